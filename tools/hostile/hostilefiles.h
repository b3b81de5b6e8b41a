#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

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

// A file of `size` bytes starting with `head` and holding nothing but a hole after it (no disk used).
bool writeSparseFile(const QString &path, const QByteArray &head, qint64 size);

} // namespace Hostile
