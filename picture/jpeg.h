#pragma once

#include <QImageIOHandler>
#include <QRect>
#include <QString>

#include <functional>

// JPEG decoding of just a region, straight on libjpeg-turbo: a 24-megapixel photo shown in a
// 400 x 300 control needs neither its whole decode nor its whole image in memory.
namespace Jpeg {

// Beyond this many pixels a photo is refused before anything is decoded.
inline constexpr qint64 MaxPixels = 160'000'000;

struct Header
{
    QSize size; // as stored, before the EXIF orientation is applied
    QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone;
    bool supported = true; // false for colour spaces left to Qt's reader (CMYK)
};

// Reads the header, then decodes the region (stored coordinates) that chooseRegion picks from it, in
// one pass over the file; an empty region, or a colour space left to Qt, decodes nothing. The image is
// Format_RGB32, not yet turned upright. Throws Error naming the file when it is not a JPEG, declares
// dimensions beyond MaxPixels, or is corrupt or cut short.
QImage decode(const QString &path, const std::function<QRect(const Header &)> &chooseRegion, Header *header);

// The smallest DCT scale n/8 (n from 1 to 8) at which a picture of `stored` size still decodes to at
// least `minimum` in both directions; 8 when even the whole size falls short.
int reducedScale(QSize stored, QSize minimum);

// Reads the header, then decodes the whole picture at the reduced scale (see reducedScale) that still
// gives at least the size minimumSize picks from the header (stored coordinates), in one pass over the
// file; a colour space left to Qt decodes nothing. The image is Format_RGB32, not yet turned upright.
// Throws Error as decode() does.
QImage decodeScaled(const QString &path, const std::function<QSize(const Header &)> &minimumSize, Header *header);

// Maps an EXIF orientation value (1..8) to the transformation that turns the picture upright.
QImageIOHandler::Transformations transformationForOrientation(int orientation);
// The orientation value of an APP1 "Exif" payload, or 1 when there is none or it cannot be read.
int exifOrientation(QByteArrayView app1);

} // namespace Jpeg
