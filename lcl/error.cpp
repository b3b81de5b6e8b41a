#include "error.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr char32_t FirstStrongIsolate = 0x2068;
constexpr char32_t PopDirectionalIsolate = 0x2069;
constexpr char32_t LineSeparator = 0x2028;

// The index in `text` after `count` code points from `from`, stepping forwards or backwards.
qsizetype stepCodePoints(QStringView text, qsizetype from, qsizetype count, bool forwards)
{
    qsizetype at = from;
    for (qsizetype n = 0; n < count && (forwards ? at < text.size() : at > 0); ++n) {
        if (forwards) {
            at += at + 1 < text.size() && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate() ? 2 : 1;
        } else {
            at -= at >= 2 && text[at - 1].isLowSurrogate() && text[at - 2].isHighSurrogate() ? 2 : 1;
        }
    }
    return at;
}

bool breaksParagraph(char32_t c)
{
    return QChar::direction(c) == QChar::DirB || c == LineSeparator;
}

// Characters that can move text outside the name, or end the isolate around it.
bool reorders(char32_t c)
{
    switch (QChar::direction(c)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return breaksParagraph(c);
    }
}

} // namespace

QString fileErrorMessage(const QString &what, const QString &path, const QString &reason)
{
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    return QStringLiteral("%1 « %2 » : %3").arg(what, Lcl::shownName(shown), reason);
}

namespace Lcl {

QString shownName(const QString &name, qsizetype maxLength)
{
    const qsizetype half = maxLength / 2;
    const qsizetype headEnd = stepCodePoints(name, 0, half, true);
    if (headEnd < stepCodePoints(name, name.size(), maxLength - half, false)) // more than maxLength characters
        return isolatedName(name.first(headEnd) + QChar(0x2026) +
                            name.sliced(stepCodePoints(name, name.size(), maxLength - half - 1, false)));
    return isolatedName(name);
}

QString isolatedName(const QString &name)
{
    const QList<uint> codePoints = name.toUcs4();
    if (std::none_of(codePoints.cbegin(), codePoints.cend(), reorders))
        return name;

    QList<char32_t> shown{FirstStrongIsolate};
    int isolates = 0;
    for (const uint c : codePoints) {
        const QChar::Direction direction = QChar::direction(c);
        if (direction == QChar::DirLRI || direction == QChar::DirRLI || direction == QChar::DirFSI)
            ++isolates;
        if (direction == QChar::DirPDI) {
            if (isolates == 0)
                continue; // it would end our own isolate
            --isolates;
        }
        shown.append(breaksParagraph(c) ? char32_t(QChar::ReplacementCharacter) : char32_t(c));
    }
    // An isolate the name opens and leaves open would take our own end for its own.
    for (; isolates > 0; --isolates)
        shown.append(PopDirectionalIsolate);
    shown.append(PopDirectionalIsolate);
    return QString::fromUcs4(shown.constData(), shown.size());
}

} // namespace Lcl
