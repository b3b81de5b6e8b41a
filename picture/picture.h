#pragma once

#include <QImage>
#include <QImageIOHandler>
#include <QPoint>
#include <QSize>
#include <QString>

// The part of a picture that a control of a given size can show when the picture is drawn at its
// natural size and centred: only that part is decoded.
struct Picture
{
    QImage image;   // the visible part, already turned upright
    QPoint topLeft; // where it goes in the control
    QSize fullSize; // the whole picture's size, upright
};

// Where a picture of `full` size lands when centred in `viewport`: the visible rectangle in the
// picture's coordinates and its top-left corner in the viewport's.
struct Placement
{
    QRect source;
    QPoint target;
};
Placement centredPlacement(QSize full, QSize viewport);

// A picture as stored, turned upright by the EXIF transformation read with it.
QImage turnUpright(QImage image, QImageIOHandler::Transformations transformation);
// The size of a picture stored at `stored` once turned upright (the transposition is its own inverse).
QSize uprightSize(QSize stored, QImageIOHandler::Transformations transformation);

// The image format for a file name, chosen by its extension only (".jpg" is JPEG), or empty.
QByteArray formatForFileName(const QString &path);

// Pictures of other formats than JPEG are decoded whole by Qt's readers: beyond this many bytes of
// decoded picture they are refused: a 24-megapixel picture decodes within a second.
inline constexpr qint64 MaxDecodedBytes = 96 << 20;

// Loads the picture at `path` for a control of `viewport` size. Throws Error naming the file when it
// is missing, not a regular file, unreadable, past the decoding limits or not a valid picture of the
// format its extension names.
Picture loadPicture(const QString &path, QSize viewport);
