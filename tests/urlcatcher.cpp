#include "urlcatcher.h"

#include <QDesktopServices>

UrlCatcher::UrlCatcher(const QString &scheme) : m_scheme(scheme)
{
    QDesktopServices::setUrlHandler(m_scheme, this, "open");
}

// Unset however the test ends, so that no later one hands an address to a deleted object.
UrlCatcher::~UrlCatcher()
{
    QDesktopServices::unsetUrlHandler(m_scheme);
}
