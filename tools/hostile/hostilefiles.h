#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QSysInfo>

#include <optional>

// Hostile inputs made small, for the tests, the benchmarks and the fuzzer's seeds: JPEG bombs built
// from real encodings, and files that are not what their name says.
namespace Hostile {

struct JpegOptions
{
    bool progressive = false;
    bool cmyk = false; // the picture's RGB stored as Adobe's inverted CMYK
    int quality = 90;
    int sampling = 2;         // horizontal and vertical factor of the first component (2: 4:2:0, 1: 4:4:4)
    int verticalSampling = 0; // of the first component, when not `sampling`
    // Progressive, in a valid progression of 128 scans: DC, luma AC, then each AC coefficient of each
    // chroma component in a scan of its own.
    bool scanPerChromaCoefficient = false;
    // Sequential (not progressive), in one scan per component.
    bool scanPerComponent = false;
};

// Encodes `image` with libjpeg.
QByteArray jpeg(const QImage &image, const JpegOptions &options = {});
// A flat grey picture of `size`, encoded small: its blocks carry almost no data.
QByteArray flatJpeg(QSize size, const JpegOptions &options = {});

// The file with its last scan repeated `times` more: each copy is decoded again over the whole picture.
QByteArray repeatLastScan(const QByteArray &jpeg, int times);
// The file with the size in its frame header changed, its data left as it is.
QByteArray withDeclaredSize(const QByteArray &jpeg, QSize size);
// The first half of the file, closed with an end marker as if it were whole.
QByteArray halfWithEndMarker(const QByteArray &jpeg);
// A multi-scan file cut in its second scan's header, right after the count of the scan's components:
// libjpeg has then forgotten the previous scan's components and not yet read the new ones.
QByteArray cutAfterSecondScanCount(const QByteArray &jpeg);
// A valid little PNG whose header declares `size`.
QByteArray pngWithDeclaredSize(QSize size);

// An APP1 "Exif" payload: a first directory (an orientation tag when asked, and the pointer to the GPS
// directory), then the GPS directory with the tags given, their values past it. Each triplet is
// degrees, minutes and seconds as numerator and denominator pairs; an empty reference or triplet is left
// out. The hostile fields, when set, are written in place of what the layout says.
struct ExifGps
{
    QByteArray latitudeRef = "N";
    QList<quint32> latitude{49, 1, 56, 1, 1284, 100}; // 49° 56' 12.84" (Vianden)
    QByteArray longitudeRef = "E";
    QList<quint32> longitude{6, 1, 12, 1, 6, 1}; // 6° 12' 6"
    QByteArray status{};                         // GPSStatus, "A" or "V"; empty: none
    int orientation = 0;                         // 0: no orientation tag
    quint16 rationalType = 5;                    // RATIONAL
    QSysInfo::Endian order = QSysInfo::LittleEndian;
    std::optional<quint32> gpsDirectory{};   // the pointer in the first directory
    std::optional<quint32> gpsEntries{};     // the GPS directory's count of entries
    std::optional<quint32> latitudeCount{};  // GPSLatitude's count of values
    std::optional<quint32> latitudeOffset{}; // where GPSLatitude's values are said to be
};
QByteArray exifGps(const ExifGps &gps);
// The JPEG with `app1` as an APP1 segment right after its start marker.
QByteArray withApp1(const QByteArray &jpeg, const QByteArray &app1);

// A file of `size` bytes starting with `head` and holding nothing but a hole after it (no disk used).
bool writeSparseFile(const QString &path, const QByteArray &head, qint64 size);

} // namespace Hostile
