#pragma once

#include "picture/picture.h"

#include <QDateTime>

// Holds the next slide's photo, decoded between ticks, so that a tick only swaps pictures and every
// slide comes on time even with large photos.
class PhotoCache
{
public:
    // Decodes the photo for a screen of `ratio` now (see loadPhoto) and keeps it, or the error it gave.
    void prepare(const QString &path, QSize viewport, qreal ratio);
    // The prepared photo when it is this one for this ratio and neither of its files has changed since,
    // else a fresh load. Throws Error as loadPhoto does.
    Picture take(const QString &path, QSize viewport, qreal ratio);

private:
    // What a file was like when its photo was prepared.
    struct Stamp
    {
        QDateTime modified;
        qint64 size = -1;
        bool operator==(const Stamp &) const = default;
    };
    static Stamp stampOf(const QString &path);

    QString m_path;
    QSize m_viewport;
    qreal m_ratio = 1;
    Stamp m_stamp;
    Stamp m_doubleStamp; // of the double-size file; not looked at when the ratio is 1
    Picture m_picture;
    QString m_error;
};
