#pragma once

#include "geo/geopoint.h"
#include "picture/exif.h"

#include <QImageIOHandler>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

// JPEG decoding of just a region, straight on libjpeg-turbo: a 24-megapixel photo shown in a
// 400 x 300 control needs neither its whole decode nor its whole image in memory.
//
// A photo costs bounded time and memory whatever its header declares; past these limits it is
// refused with the reason.
namespace Jpeg {

// Beyond this many pixels a photo is refused before anything is decoded.
inline constexpr qint64 MaxPixels = 160'000'000;
// A progressive (multi-scan) photo keeps all its DCT coefficients, 128 bytes per 8 x 8 block, until
// its last scan: enough for 50 megapixels in any sampling, CMYK included (400 MB), with room for the
// blocks that round a size up to whole MCUs.
inline constexpr qint64 MaxBufferedBytes = 416 << 20;
// Scans of one photo.
inline constexpr int MaxScans = 100;
// Each scan of a multi-scan photo walks the blocks of its components again. A real photo's scans each
// visit a component's blocks at most once, so a photo of up to this many scans can never reach this
// many whole passes over its blocks; a bomb repeating scans over the same blocks is refused as it
// reaches them. Whatever the content, the cost is then at most that of a real photo of the same size.
inline constexpr int MaxScanPasses = 20;
// Scans that send again bits that earlier scans already sent (an inconsistent progression, in
// libjpeg's words) are what a bomb repeats; no valid photo has any, a careless encoder a few.
inline constexpr int MaxRepeatedScanPasses = 2;
// Compressed bytes read from any photo: the decoder reads no further than the visible part needs, or
// on to the end marker when it must tell a whole photo from a cut one.
inline constexpr qint64 MaxReadBytes = 128 << 20;

struct Header
{
    QSize size; // as stored, before the EXIF orientation is applied
    QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone;
    std::optional<GeoPoint> place; // where it was taken, from the same EXIF segment (exifGpsPosition)
};

// Reads only the header of the regular file at `path` (its segments up to the first scan, at most
// MaxReadBytes of them). Throws Error naming the file as decode() does when it is no JPEG or past the
// limits on its size.
Header readHeader(const QString &path);

// Reads the header, then decodes the region (stored coordinates) that chooseRegion picks from it, in
// one pass over the file; an empty region decodes no pixels, but the file is still checked whole. The
// image is Format_RGB32 (CMYK turned to RGB as Qt's reader does), not yet turned upright. Throws Error
// naming the file when it is not a regular file or not a JPEG, is past the limits above, or is corrupt
// or cut short: the decoder runs out of data or meets a marker before the last row it needs. A file
// lacking only its end marker is whole when its scans end at their last rows and, for a multi-scan
// photo, leave every coefficient complete.
QImage decode(const QString &path, const std::function<QRect(const Header &)> &chooseRegion, Header *header);

// The smallest DCT scale n/8 (n from 1 to 8) at which a picture of `stored` size still decodes to at
// least `minimum` in both directions; 8 when even the whole size falls short.
int reducedScale(QSize stored, QSize minimum);

// Reads the header, then decodes the whole picture at the reduced scale (see reducedScale) that still
// gives at least the size minimumSize picks from the header (stored coordinates), in one pass over the
// file, on to its end marker. The image is Format_RGB32, not yet turned upright. Throws Error as
// decode() does.
QImage decodeScaled(const QString &path, const std::function<QSize(const Header &)> &minimumSize, Header *header);

// Maps an EXIF orientation value (1..8) to the transformation that turns the picture upright.
QImageIOHandler::Transformations transformationForOrientation(int orientation);

} // namespace Jpeg
