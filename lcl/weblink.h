#pragma once

#include <QString>
#include <QUrl>

namespace Lcl {

// The one rule for an address read from a file or a server that may become a link: an absolute http or
// https URL with a host, read strictly. Gives the URL, or an empty one for anything else.
QUrl webLink(const QString &address);

// `text` as a link to `address` when webLink() takes it, else as text; both escaped for rich text.
QString linkHtml(const QString &address, const QString &text);

} // namespace Lcl
