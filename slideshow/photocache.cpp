#include "photocache.h"

#include "lcl/error.h"

#include <QFileInfo>

PhotoCache::Stamp PhotoCache::stampOf(const QString &path)
{
    const QFileInfo info(path);
    return {info.lastModified(), info.exists() ? info.size() : -1};
}

void PhotoCache::prepare(const QString &path, QSize viewport, qreal ratio)
{
    m_path = path;
    m_viewport = viewport;
    m_ratio = ratio;
    m_stamp = stampOf(path);
    m_doubleStamp = ratio > 1 ? stampOf(doubleSizePath(path)) : Stamp();
    m_error.clear();
    m_picture = {};
    try {
        m_picture = loadPhoto(path, viewport, ratio);
    } catch (const Error &e) {
        m_error = e.message();
    }
}

Picture PhotoCache::take(const QString &path, QSize viewport, qreal ratio)
{
    const bool ready = !m_path.isEmpty() && path == m_path && viewport == m_viewport && ratio == m_ratio &&
                       stampOf(path) == m_stamp && (ratio <= 1 || stampOf(doubleSizePath(path)) == m_doubleStamp);
    m_path.clear();
    if (!ready)
        return loadPhoto(path, viewport, ratio);
    if (!m_error.isEmpty())
        throw Error(m_error);
    return std::move(m_picture);
}
