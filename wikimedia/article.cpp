#include "article.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringList>

namespace Wikimedia {

namespace {

constexpr qsizetype MaxTitleBytes = 255;

bool isPercentEncoded(QStringView text, qsizetype at)
{
    const auto hex = [](QChar c) { return c.isDigit() || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); };
    return at + 2 < text.size() && text[at] == u'%' && hex(text[at + 1]) && hex(text[at + 2]);
}

} // namespace

bool isArticleTitle(const QString &title)
{
    const QString spaced = QString(title).replace(u'_', u' ');
    if (spaced.isEmpty() || spaced.toUtf8().size() > MaxTitleBytes || spaced.front() == u' ' || spaced.front() == u':')
        return false;
    for (qsizetype i = 0; i < spaced.size(); ++i) {
        const QChar c = spaced[i];
        if (c < u' ' || (c >= QChar(0x7F) && c <= QChar(0x9F)) || c == QChar::ReplacementCharacter ||
            QStringView(u"#<>[]|{}").contains(c) || isPercentEncoded(spaced, i) ||
            (c.isSurrogate() && !(c.isHighSurrogate() && i + 1 < spaced.size() && spaced[i + 1].isLowSurrogate())) ||
            (c.isLowSurrogate() && !(i > 0 && spaced[i - 1].isHighSurrogate())))
            return false;
    }
    // A title resolves as a path: "." and ".." segments would lead elsewhere on the wiki.
    const QStringList segments = spaced.split(u'/');
    for (const QString &segment : segments)
        if (segment == u"." || segment == u"..")
            return false;
    if (spaced.contains(QStringLiteral("~~~")))
        return false;
    for (const char *prefix : {"Spécial:", "Special:", "Média:", "Media:"})
        if (spaced.startsWith(QString::fromUtf8(prefix), Qt::CaseInsensitive))
            return false;
    return true;
}

QString articleAddress(const QString &title)
{
    if (!isArticleTitle(title))
        return {};
    // As MediaWiki's wfUrlencode: what RFC 3986 leaves unreserved, and ;@$!*(),/: kept.
    const QByteArray kept = ";@$!*(),/:";
    const QByteArray bytes = QString(title).replace(u' ', u'_').toUtf8();
    QByteArray encoded = ArticleBase;
    for (const char c : bytes) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || kept.contains(c);
        if (plain) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += QByteArray(1, c).toHex().toUpper();
        }
    }
    return QString::fromLatin1(encoded);
}

QString articleTitle(const QString &address)
{
    const QString base = QString::fromLatin1(ArticleBase);
    if (!address.startsWith(base))
        return {};
    const QString path = address.mid(base.size());
    // Anything but what an encoded title holds: a query, a fragment, a space, a character not encoded.
    for (const QChar c : path)
        if (c > u'~' || c <= u' ' || QStringView(u"?#\"<>\\^`{|}[]").contains(c))
            return {};
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString title = QString(decoder(QByteArray::fromPercentEncoding(path.toLatin1()))).replace(u'_', u' ');
    if (decoder.hasError() || !isArticleTitle(title))
        return {};
    return title;
}

} // namespace Wikimedia
