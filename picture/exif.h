#pragma once

#include "geo/geopoint.h"

#include <QByteArrayView>

#include <optional>

// What a photo's APP1 "Exif" segment tells beside its pixels. The payload is untrusted: every offset,
// count and value is checked against it, and a directory is read only where the one before points, so
// reading costs at most a pass over the payload whatever it holds.
namespace Jpeg {

// The orientation value of an APP1 "Exif" payload, or 1 when there is none or it cannot be read.
int exifOrientation(QByteArrayView app1);

// Where the photo was taken, from the GPS directory of an APP1 "Exif" payload: GPSLatitudeRef "N" or "S",
// GPSLatitude, GPSLongitudeRef "E" or "W" and GPSLongitude, each of the two an unsigned RATIONAL triplet of
// degrees, minutes and seconds, in decimal degrees. None when any of the four is missing or unreadable (an
// offset past the end, a zero denominator, another type or count), when the receiver said its
// measurement void (GPSStatus "V"), or when the position is out of range or exactly 0, 0 (what devices
// without a fix write).
std::optional<GeoPoint> exifGpsPosition(QByteArrayView app1);

} // namespace Jpeg
