#pragma once

#include "picture/picture.h"

#include <QDateTime>

// Holds the next slide's photo, decoded between ticks, so that a tick only swaps pictures and every
// slide comes on time even with large photos.
class PhotoCache
{
public:
    // Decodes the photo now and keeps it, or the error it gave.
    void prepare(const QString &path, QSize viewport);
    // The prepared photo when it is this one and its file has not changed since, else a fresh load.
    // Throws Error as loadPicture does.
    Picture take(const QString &path, QSize viewport);

private:
    QString m_path;
    QSize m_viewport;
    QDateTime m_modified;
    qint64 m_size = -1;
    Picture m_picture;
    QString m_error;
};
