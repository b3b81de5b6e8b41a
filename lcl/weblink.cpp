/*
 * Reduces an address to a checked URL and builds the link's markup from that URL, never from the
 * raw address.
 */
#include "weblink.h"

namespace Lcl {

QUrl webLink(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty())
        return {};
    return url;
}

QString linkHtml(const QString &address, const QString &text)
{
    const QUrl url = webLink(address);
    if (url.isEmpty())
        return text.toHtmlEscaped();
    // Both values go in through one arg() call, so a "%2" inside the encoded URL is not taken for
    // the second place marker.
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), text.toHtmlEscaped());
}

} // namespace Lcl
