#include "photocache.h"

#include "lcl/error.h"

#include <QFileInfo>

void PhotoCache::prepare(const QString &path, QSize viewport)
{
    const QFileInfo info(path);
    m_path = path;
    m_viewport = viewport;
    m_modified = info.lastModified();
    m_size = info.size();
    m_error.clear();
    m_picture = {};
    try {
        m_picture = loadPicture(path, viewport);
    } catch (const Error &e) {
        m_error = e.message();
    }
}

Picture PhotoCache::take(const QString &path, QSize viewport)
{
    const QFileInfo info(path);
    const bool ready = !m_path.isEmpty() && path == m_path && viewport == m_viewport &&
                       info.lastModified() == m_modified && info.size() == m_size;
    m_path.clear();
    if (!ready)
        return loadPicture(path, viewport);
    if (!m_error.isEmpty())
        throw Error(m_error);
    return std::move(m_picture);
}
