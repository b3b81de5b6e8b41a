// libFuzzer target for the JPEG header reader and the region decoder, which read files: each input is
// written to one temporary file. Run with TOURELIX_JPEG_SEEDS=<folder> it writes a few tiny JPEGs
// there instead, as seeds.
#include "lcl/error.h"
#include "picture/jpeg.h"
#include "tools/hostile/hostilefiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <unistd.h>

namespace {

// Larger pictures are only decoded in part: a whole decode of them would slow the fuzzer down.
constexpr qint64 WholeDecodeLimit = 256 * 256;
constexpr int RegionSide = 48;

QString inputPath;

[[noreturn]] void fail(const char *what, const QSize size)
{
    std::fprintf(stderr, "jpeg_fuzz: %s (picture of %d x %d)\n", what, size.width(), size.height());
    std::abort();
}

struct Seed
{
    const char *name;
    int width, height;
    int components;
    int hSampling, vSampling; // of the first component
    bool progressive;
    int restartRows;
    QByteArray exif;       // APP1 payload, or empty
    int repeatedScans = 0; // copies of the last scan added
    QSize declared = {};   // a size written over the frame header's
};

QByteArray exifWithOrientation(bool bigEndian, int orientation)
{
    QByteArray tiff = bigEndian ? QByteArray("MM\0\x2A\0\0\0\x08", 8) : QByteArray("II\x2A\0\x08\0\0\0", 8);
    const auto put16 = [&](int v) {
        const char high = char(v >> 8), low = char(v & 0xFF);
        tiff.append(bigEndian ? high : low).append(bigEndian ? low : high);
    };
    put16(1);      // one directory entry
    put16(0x0112); // orientation
    put16(3);      // SHORT
    tiff += bigEndian ? QByteArray("\0\0\0\x01", 4) : QByteArray("\x01\0\0\0", 4);
    put16(orientation);
    put16(0);
    tiff += QByteArray(4, '\0'); // no next directory
    return QByteArray("Exif\0\0", 6) + tiff;
}

QByteArray encode(const Seed &seed)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(seed.width);
    info.image_height = JDIMENSION(seed.height);
    info.input_components = seed.components;
    info.in_color_space = seed.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 75, TRUE);
    info.comp_info[0].h_samp_factor = seed.hSampling;
    info.comp_info[0].v_samp_factor = seed.vSampling;
    info.restart_in_rows = seed.restartRows;
    if (seed.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    if (!seed.exif.isEmpty())
        jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET *>(seed.exif.constData()),
                          unsigned(seed.exif.size()));
    QByteArray row(seed.width * seed.components, Qt::Uninitialized);
    while (info.next_scanline < info.image_height) {
        const int y = int(info.next_scanline);
        for (int i = 0; i < row.size(); ++i)
            row[i] = char((i * 37 + y * 11) ^ (y * i));
        auto *rowPointer = reinterpret_cast<JSAMPROW>(row.data());
        jpeg_write_scanlines(&info, &rowPointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

void writeSeeds(const QString &folder)
{
    const Seed seeds[] = {
        {"colour-420.jpg", 16, 16, 3, 2, 2, false, 0, {}},
        {"colour-444-odd.jpg", 35, 21, 3, 1, 1, false, 0, {}},
        {"grey.jpg", 24, 17, 1, 1, 1, false, 0, {}},
        {"progressive-restarts-exif-6.jpg", 40, 24, 3, 2, 2, true, 1, exifWithOrientation(true, 6)},
        {"colour-422-exif-3.jpg", 19, 33, 3, 2, 1, false, 2, exifWithOrientation(false, 3)},
        {"gps.jpg", 17, 13, 3, 2, 2, false, 0, Hostile::exifGps({})},
        {"gps-big-endian-south-west-exif-8.jpg", 21, 11, 1, 1, 1, false, 0,
         Hostile::exifGps({.latitudeRef = "S", .longitudeRef = "W", .orientation = 8, .order = QSysInfo::BigEndian})},
        {"wide-420.jpg", 150, 9, 3, 2, 2, false, 0, {}},
        // Bombs made small: more scans than allowed, and a huge declared size.
        {"progressive-many-scans.jpg", 16, 16, 3, 2, 2, true, 0, {}, Jpeg::MaxScans + 20},
        {"progressive-declaring-12600.jpg", 40, 24, 3, 2, 2, true, 0, {}, 0, {12600, 12600}},
        {"baseline-declaring-12600.jpg", 40, 24, 3, 2, 2, false, 0, {}, 0, {12600, 12600}},
    };
    QDir().mkpath(folder);
    const auto write = [&folder](const char *name, const QByteArray &bytes) {
        QFile file(folder + u'/' + QLatin1String(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0) {
            std::fprintf(stderr, "jpeg_fuzz: cannot write %s\n", qPrintable(file.fileName()));
            std::exit(1);
        }
    };
    for (const Seed &seed : seeds) {
        QByteArray bytes = Hostile::repeatLastScan(encode(seed), seed.repeatedScans);
        if (seed.declared.isValid())
            bytes = Hostile::withDeclaredSize(bytes, seed.declared);
        write(seed.name, bytes);
    }
    // An EXIF payload alone: the direct calls read it whole.
    write("exif-gps-payload", Hostile::exifGps({.status = "A", .orientation = 3}));
    // Files ending inside a later scan's header, where libjpeg holds no scan's components.
    QImage small(24, 16, QImage::Format_RGB32);
    small.fill(Qt::darkCyan);
    write("scan-per-component-cut-in-header.jpg",
          Hostile::cutAfterSecondScanCount(Hostile::jpeg(small, {.scanPerComponent = true})));
    write("progressive-cut-in-header.jpg",
          Hostile::cutAfterSecondScanCount(Hostile::jpeg(small, {.progressive = true})));
}

void removeInput()
{
    QFile::remove(inputPath);
}

// The stored rectangle of the centre, as a control of RegionSide pixels shows it.
QRect centreRegion(const QSize size)
{
    const int width = qMin(size.width(), RegionSide);
    const int height = qMin(size.height(), RegionSide);
    return QRect((size.width() - width) / 2, (size.height() - height) / 2, width, height);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (const QByteArray seeds = qgetenv("TOURELIX_JPEG_SEEDS"); !seeds.isEmpty()) {
        writeSeeds(QFile::decodeName(seeds));
        std::exit(0);
    }
    inputPath = QDir::tempPath() + QStringLiteral("/tourelix-jpeg-fuzz-%1.jpg").arg(getpid());
    std::atexit(removeInput);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView input(data, static_cast<qsizetype>(size));
    const int orientation = Jpeg::exifOrientation(input);
    if (orientation < 1 || orientation > 8)
        fail("EXIF orientation out of range", {});
    if (const std::optional<GeoPoint> place = Jpeg::exifGpsPosition(input); place && !place->isValid())
        fail("EXIF GPS position out of range", {});

    QFile file(inputPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(input.data(), input.size()) != input.size())
        std::abort();
    file.close();

    Jpeg::Header header;
    QRect region;
    QImage part;
    try {
        part = Jpeg::decode(
            inputPath,
            [&region](const Jpeg::Header &found) {
                if (found.size.isEmpty() || qint64(found.size.width()) * found.size.height() > Jpeg::MaxPixels)
                    fail("the decoder accepted a size it should refuse", found.size);
                region = centreRegion(found.size);
                return region;
            },
            &header);
    } catch (const Error &) {
        return 0;
    }
    const QSize full = header.size;
    if (header.place && !header.place->isValid())
        fail("the header's GPS position is out of range", full);
    if (part.size() != region.size() || part.format() != QImage::Format_RGB32)
        fail("decode returned an image of the wrong size or format", full);

    // The region must hold the pixels of a whole decode.
    if (qint64(full.width()) * full.height() <= WholeDecodeLimit) {
        QImage whole;
        try {
            whole = Jpeg::decode(
                inputPath, [full](const Jpeg::Header &) { return QRect(QPoint(0, 0), full); }, nullptr);
        } catch (const Error &) {
            return 0; // broken below the centre
        }
        if (whole.copy(region) != part)
            fail("the centre differs from the same pixels of a whole decode", full);
    }
    return 0;
}
