#include "hostilefiles.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace Hostile {

namespace {

// Where the frame header (SOF0 to SOF2) starts, or -1.
qsizetype frameHeader(const QByteArray &jpeg)
{
    for (qsizetype at = 2; at + 3 < jpeg.size();) {
        if (uchar(jpeg[at]) != 0xFF)
            return -1;
        const uchar marker = uchar(jpeg[at + 1]);
        if (marker >= 0xC0 && marker <= 0xC2)
            return at;
        at += 2 + (uchar(jpeg[at + 2]) << 8 | uchar(jpeg[at + 3]));
    }
    return -1;
}

quint32 crc32(QByteArrayView bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        crc ^= uchar(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
    }
    return ~crc;
}

void putBigEndian(QByteArray &bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (24 - 8 * i));
}

// Encodes a picture of `size` whose RGB rows fillRow writes, one at a time.
QByteArray encode(QSize size, const JpegOptions &options, const std::function<void(int, uchar *)> &fillRow)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&info, &buffer, &length);
    info.image_width = JDIMENSION(size.width());
    info.image_height = JDIMENSION(size.height());
    info.input_components = options.cmyk ? 4 : 3;
    info.in_color_space = options.cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, options.quality, TRUE);
    info.comp_info[0].h_samp_factor = options.sampling;
    info.comp_info[0].v_samp_factor = options.verticalSampling > 0 ? options.verticalSampling : options.sampling;
    std::vector<jpeg_scan_info> scans;
    if (options.scanPerChromaCoefficient) {
        scans.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 0});
        scans.push_back({1, {0, 0, 0, 0}, 1, 63, 0, 0});
        for (int component = 1; component <= 2; ++component)
            for (int k = 1; k < DCTSIZE2; ++k)
                scans.push_back({1, {component, 0, 0, 0}, k, k, 0, 0});
    } else if (options.scanPerComponent) {
        for (int component = 0; component < info.num_components; ++component)
            scans.push_back({1, {component, 0, 0, 0}, 0, DCTSIZE2 - 1, 0, 0});
    } else if (options.progressive) {
        jpeg_simple_progression(&info);
    }
    if (!scans.empty()) {
        info.scan_info = scans.data();
        info.num_scans = int(scans.size());
    }
    jpeg_start_compress(&info, TRUE);
    QByteArray rgb(size.width() * 3, Qt::Uninitialized);
    QByteArray row(size.width() * info.input_components, Qt::Uninitialized);
    while (info.next_scanline < info.image_height) {
        fillRow(int(info.next_scanline), reinterpret_cast<uchar *>(rgb.data()));
        if (options.cmyk) {
            // Inverted CMYK with no black: reads back as the same RGB.
            for (int x = 0; x < size.width(); ++x) {
                row[4 * x] = rgb[3 * x];
                row[4 * x + 1] = rgb[3 * x + 1];
                row[4 * x + 2] = rgb[3 * x + 2];
                row[4 * x + 3] = char(255);
            }
        } else {
            row = rgb;
        }
        auto *rowPointer = reinterpret_cast<JSAMPROW>(row.data());
        jpeg_write_scanlines(&info, &rowPointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(length));
    std::free(buffer);
    return bytes;
}

} // namespace

QByteArray jpeg(const QImage &image, const JpegOptions &options)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    return encode(rgb.size(), options,
                  [&rgb](int y, uchar *row) { std::memcpy(row, rgb.constScanLine(y), size_t(rgb.width()) * 3); });
}

QByteArray flatJpeg(QSize size, const JpegOptions &options)
{
    return encode(size, options, [size](int, uchar *row) { std::memset(row, 120, size_t(size.width()) * 3); });
}

QByteArray repeatLastScan(const QByteArray &jpeg, int times)
{
    const qsizetype end = jpeg.lastIndexOf("\xFF\xD9");
    const qsizetype last = jpeg.lastIndexOf("\xFF\xDA");
    if (end < 0 || last < 0 || last > end)
        return jpeg;
    const QByteArray scan = jpeg.sliced(last, end - last);
    return jpeg.first(end) + scan.repeated(times) + jpeg.sliced(end);
}

QByteArray withDeclaredSize(const QByteArray &jpeg, QSize size)
{
    QByteArray bytes = jpeg;
    const qsizetype frame = frameHeader(bytes);
    if (frame < 0)
        return bytes;
    bytes[frame + 5] = char(size.height() >> 8);
    bytes[frame + 6] = char(size.height() & 0xFF);
    bytes[frame + 7] = char(size.width() >> 8);
    bytes[frame + 8] = char(size.width() & 0xFF);
    return bytes;
}

QByteArray halfWithEndMarker(const QByteArray &jpeg)
{
    return jpeg.first(jpeg.size() / 2) + "\xFF\xD9";
}

QByteArray cutAfterSecondScanCount(const QByteArray &jpeg)
{
    const QByteArray startOfScan("\xFF\xDA", 2);
    const qsizetype first = jpeg.indexOf(startOfScan);
    const qsizetype second = first < 0 ? -1 : jpeg.indexOf(startOfScan, first + 2);
    if (second < 0)
        return jpeg;
    // The marker, the segment's length (2 bytes) and the component count (1 byte).
    return jpeg.first(second + 5);
}

QByteArray pngWithDeclaredSize(QSize size)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    // Signature (8 bytes), then the IHDR chunk: length, type, width, height, ..., CRC of type and data.
    putBigEndian(png, 16, quint32(size.width()));
    putBigEndian(png, 20, quint32(size.height()));
    putBigEndian(png, 29, crc32(QByteArrayView(png).sliced(12, 17)));
    return png;
}

QByteArray exifGps(const ExifGps &gps)
{
    const bool big = gps.order == QSysInfo::BigEndian;
    const auto put = [big](QByteArray &out, quint32 value, int length) {
        for (int i = 0; i < length; ++i) {
            const int shift = 8 * (big ? length - 1 - i : i);
            out.append(char(value >> shift & 0xFF));
        }
    };
    struct Tag
    {
        quint16 tag, type;
        quint32 count;
        QByteArray values; // in the field when 4 bytes or fewer
    };
    QList<Tag> tags;
    const auto addRef = [&tags](quint16 tag, const QByteArray &ref) {
        if (!ref.isEmpty())
            tags.append({tag, 2, quint32(ref.size() + 1), ref + '\0'});
    };
    const auto addTriplet = [&tags, &put, &gps](quint16 tag, const QList<quint32> &numbers) {
        if (numbers.isEmpty())
            return;
        QByteArray values;
        for (const quint32 number : numbers)
            put(values, number, 4);
        tags.append({tag, gps.rationalType, quint32(numbers.size() / 2), values});
    };
    addRef(1, gps.latitudeRef);
    addTriplet(2, gps.latitude);
    addRef(3, gps.longitudeRef);
    addTriplet(4, gps.longitude);
    addRef(9, gps.status);

    QByteArray tiff(big ? "MM" : "II");
    put(tiff, 42, 2);
    put(tiff, 8, 4);
    const int firstEntries = gps.orientation ? 2 : 1;
    put(tiff, quint32(firstEntries), 2);
    if (gps.orientation) {
        put(tiff, 0x0112, 2);
        put(tiff, 3, 2);
        put(tiff, 1, 4);
        put(tiff, quint32(gps.orientation), 2);
        put(tiff, 0, 2);
    }
    const quint32 gpsAt = quint32(8 + 2 + 12 * firstEntries + 4);
    put(tiff, 0x8825, 2);
    put(tiff, 4, 2); // LONG
    put(tiff, 1, 4);
    put(tiff, gps.gpsDirectory.value_or(gpsAt), 4);
    put(tiff, 0, 4); // no next directory
    put(tiff, gps.gpsEntries.value_or(quint32(tags.size())), 2);
    quint32 valuesAt = gpsAt + 2 + 12 * quint32(tags.size()) + 4;
    QByteArray values;
    for (const Tag &tag : tags) {
        const bool latitude = tag.tag == 2;
        put(tiff, tag.tag, 2);
        put(tiff, tag.type, 2);
        put(tiff, latitude && gps.latitudeCount ? *gps.latitudeCount : tag.count, 4);
        if (tag.values.size() <= 4) {
            tiff += tag.values.leftJustified(4, '\0');
        } else {
            put(tiff, latitude && gps.latitudeOffset ? *gps.latitudeOffset : valuesAt, 4);
            values += tag.values;
            valuesAt += quint32(tag.values.size());
        }
    }
    put(tiff, 0, 4);
    return QByteArray("Exif\0\0", 6) + tiff + values;
}

QByteArray withApp1(const QByteArray &jpeg, const QByteArray &app1)
{
    const int length = int(app1.size()) + 2;
    return jpeg.left(2) + "\xFF\xE1" + char(length >> 8) + char(length & 0xFF) + app1 + jpeg.mid(2);
}

bool writeSparseFile(const QString &path, const QByteArray &head, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(head) == head.size() &&
           file.resize(size);
}

} // namespace Hostile
