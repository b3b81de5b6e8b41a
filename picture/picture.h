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
    QImage image;   // the visible part, already turned upright; its device pixel ratio is the file's density
    QPoint topLeft; // where it goes in the control, in the control's coordinates
    QSize fullSize; // the whole picture's size, upright, in the file's pixels
};

// Where a picture of `full` size lands when centred in `viewport`: the visible rectangle in the
// picture's coordinates and its top-left corner in the viewport's. A picture of `scale` times the
// density is placed in a viewport `scale` times larger, on whole pixels of the viewport itself, as its
// 1x picture would be.
struct Placement
{
    QRect source;
    QPoint target;
};
Placement centredPlacement(QSize full, QSize viewport, int scale = 1);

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

// The photo for screens of twice the density that may stand beside a photo: "NAME@2x.jpg" beside
// "NAME.jpg".
QString doubleSizePath(const QString &path);

// Loads the photo at `path` as a screen of device pixel ratio `ratio` shows it. Above 1, its double-size
// file when there is one and it loads, covering what the photo would (scaled down smoothly below 2);
// otherwise, and always at 1, the photo itself as loadPicture does, with no look for the other file.
// Throws as loadPicture does for the photo itself; a missing 1x photo fails even beside a double-size
// file.
Picture loadPhoto(const QString &path, QSize viewport, qreal ratio);
