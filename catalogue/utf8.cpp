#include "utf8.h"

#include <array>

namespace Utf8 {

namespace {

bool isContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Multi-byte trimmable code points, as their UTF-8 bytes. U+0080..U+009F are handled by range.
constexpr std::array<QByteArrayView, 6> trimmableSequences{
    QByteArrayView("\xC2\xA0"),     // U+00A0 no-break space
    QByteArrayView("\xE2\x80\x87"), // U+2007 figure space
    QByteArrayView("\xE2\x80\x8E"), // U+200E left-to-right mark
    QByteArrayView("\xE2\x80\x8F"), // U+200F right-to-left mark
    QByteArrayView("\xE2\x80\xA6"), // U+2026 ellipsis
    QByteArrayView("\xEF\xBB\xBF"), // U+FEFF byte-order mark
};

bool isTrimmableByte(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b <= 0x20 || b == 0x7F;
}

bool isC1Control(QByteArrayView two)
{
    return two.size() == 2 && static_cast<unsigned char>(two[0]) == 0xC2 &&
           static_cast<unsigned char>(two[1]) >= 0x80 && static_cast<unsigned char>(two[1]) <= 0x9F;
}

// Bytes of the trimmable character at the start (or end) of s, or 0. Matching whole sequences is
// enough at both ends because no lead byte of these sequences can be a continuation byte.
qsizetype trimmablePrefix(QByteArrayView s)
{
    if (s.isEmpty())
        return 0;
    if (isTrimmableByte(s.front()))
        return 1;
    if (isC1Control(s.first(qMin<qsizetype>(2, s.size()))))
        return 2;
    for (const QByteArrayView seq : trimmableSequences)
        if (s.startsWith(seq))
            return seq.size();
    return 0;
}

qsizetype trimmableSuffix(QByteArrayView s)
{
    if (s.isEmpty())
        return 0;
    if (isTrimmableByte(s.back()))
        return 1;
    if (s.size() >= 2 && isC1Control(s.last(2)))
        return 2;
    for (const QByteArrayView seq : trimmableSequences)
        if (s.endsWith(seq))
            return seq.size();
    return 0;
}

} // namespace

qsizetype charLength(QByteArrayView s, qsizetype pos)
{
    const auto lead = static_cast<unsigned char>(s[pos]);
    qsizetype need = 0;
    if (lead >= 0xC0 && lead <= 0xDF)
        need = 1;
    else if (lead >= 0xE0 && lead <= 0xEF)
        need = 2;
    else if (lead >= 0xF0 && lead <= 0xF7)
        need = 3;
    if (need == 0 || pos + need >= s.size())
        return 1;
    for (qsizetype i = 1; i <= need; ++i)
        if (!isContinuation(s[pos + i]))
            return 1;
    return need + 1;
}

qsizetype codePointCount(QByteArrayView s)
{
    qsizetype count = 0;
    for (qsizetype pos = 0; pos < s.size(); pos += charLength(s, pos))
        ++count;
    return count;
}

QByteArray mid(QByteArrayView s, qsizetype first, qsizetype count)
{
    qsizetype begin = 0;
    for (qsizetype skipped = 0; skipped < first && begin < s.size(); ++skipped)
        begin += charLength(s, begin);
    qsizetype end = begin;
    if (count < 0) {
        end = s.size();
    } else {
        for (qsizetype taken = 0; taken < count && end < s.size(); ++taken)
            end += charLength(s, end);
    }
    return s.sliced(begin, end - begin).toByteArray();
}

QByteArray trimmed(QByteArrayView s)
{
    while (const qsizetype n = trimmablePrefix(s))
        s = s.sliced(n);
    while (const qsizetype n = trimmableSuffix(s))
        s.chop(n);
    return s.toByteArray();
}

} // namespace Utf8
