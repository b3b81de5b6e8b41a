#include "html.h"

#include <QHash>
#include <QStringList>

namespace {

// The named references that turn up in Commons metadata; any other stays as written.
char32_t namedReference(QStringView name)
{
    static const QHash<QString, char32_t> names{
        {QStringLiteral("amp"), U'&'},    {QStringLiteral("lt"), U'<'},     {QStringLiteral("gt"), U'>'},
        {QStringLiteral("quot"), U'"'},   {QStringLiteral("apos"), U'\''},  {QStringLiteral("nbsp"), U' '},
        {QStringLiteral("eacute"), U'é'}, {QStringLiteral("egrave"), U'è'}, {QStringLiteral("agrave"), U'à'},
        {QStringLiteral("ccedil"), U'ç'}, {QStringLiteral("ouml"), U'ö'},   {QStringLiteral("uuml"), U'ü'},
        {QStringLiteral("auml"), U'ä'},   {QStringLiteral("copy"), U'©'},   {QStringLiteral("ndash"), U'–'},
        {QStringLiteral("mdash"), U'—'},  {QStringLiteral("hellip"), U'…'}, {QStringLiteral("laquo"), U'«'},
        {QStringLiteral("raquo"), U'»'},  {QStringLiteral("middot"), U'·'},
    };
    return names.value(name.toString(), 0);
}

// Decodes the reference at `text[at]` == '&'; returns the characters it stands for and moves `at`
// past it, or leaves `at` alone and returns nothing when it is no reference.
QString reference(QStringView text, qsizetype &at)
{
    const qsizetype end = text.indexOf(u';', at + 1);
    if (end < 0 || end - at > 12)
        return {};
    const QStringView body = text.sliced(at + 1, end - at - 1);
    char32_t code = 0;
    if (body.startsWith(u'#')) {
        bool ok = false;
        const bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
        code = hex ? body.sliced(2).toUInt(&ok, 16) : body.sliced(1).toUInt(&ok, 10);
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return {};
    } else {
        code = namedReference(body);
        if (code == 0)
            return {};
    }
    at = end + 1;
    return QString::fromUcs4(&code, 1);
}

// Where the tag starting at `text[at]` == '<' ends (just past its '>'), quoted attributes skipped.
qsizetype tagEnd(QStringView text, qsizetype at)
{
    QChar quote;
    for (qsizetype i = at + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return i + 1;
        }
    }
    return text.size();
}

QString tagName(QStringView tag)
{
    qsizetype i = 1;
    while (i < tag.size() && tag[i] == u'/')
        ++i;
    qsizetype end = i;
    while (end < tag.size() && tag[end].isLetterOrNumber())
        ++end;
    return tag.sliced(i, end - i).toString().toLower();
}

bool isBlock(const QString &name)
{
    static const QStringList blocks{
        QStringLiteral("br"), QStringLiteral("p"),  QStringLiteral("div"), QStringLiteral("li"),
        QStringLiteral("ul"), QStringLiteral("ol"), QStringLiteral("tr"),  QStringLiteral("td"),
        QStringLiteral("th"), QStringLiteral("dd"), QStringLiteral("dt"),  QStringLiteral("table"),
        QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"),  QStringLiteral("hr"),
    };
    return blocks.contains(name);
}

} // namespace

QString htmlToPlainText(QStringView html)
{
    QString text;
    text.reserve(html.size());
    qsizetype i = 0;
    while (i < html.size()) {
        const QChar c = html[i];
        if (c == u'<') {
            const qsizetype end = tagEnd(html, i);
            const QStringView tag = html.sliced(i, end - i);
            const QString name = tagName(tag);
            i = end;
            if ((name == u"script" || name == u"style") && !tag.startsWith(u"</")) {
                // Their content is code, not text.
                const qsizetype close = html.indexOf(QStringLiteral("</") + name, i, Qt::CaseInsensitive);
                i = close < 0 ? html.size() : tagEnd(html, close);
            }
            // A line break or a new block separates words; inline tags such as <a> or <bdi> do not.
            if (isBlock(name))
                text += u' ';
            continue;
        }
        if (c == u'&') {
            const QString decoded = reference(html, i);
            if (!decoded.isEmpty()) {
                text += decoded;
                continue;
            }
        }
        text += c;
        ++i;
    }
    // simplified() takes tabs and line breaks for spaces; other control characters go too.
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control || c == QChar::Nbsp)
            c = u' ';
    return text.simplified();
}
