/*
 * Makes test pictures wholly in memory, so no sample files are read. A drawn image goes through
 * Qt's writers to become file bytes, and JPEG bytes can then have an orientation spliced in. GIF
 * bytes are put together by hand, straight from the pixels. Nothing is shared between calls, and
 * the same arguments draw the same image.
 */
#include "pictures.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QtEndian>

namespace {

// T sets the width of the field, so callers name it: a bare 42 would deduce int and write four
// bytes instead of two.
template<typename T> void append(QByteArray &bytes, T value, QSysInfo::Endian order)
{
    char field[sizeof(T)];
    if (order == QSysInfo::BigEndian)
        qToBigEndian(value, field);
    else
        qToLittleEndian(value, field);
    bytes.append(field, sizeof(T));
}

} // namespace

QImage patternImage(QSize size, bool grey)
{
    QImage image(size, QImage::Format_RGB32);
    // Seeding from the size alone makes the noise in the blue channel repeatable.
    QRandomGenerator random(size.width() * 7919 + size.height());
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 3 + y) & 0xFF, (y * 5) & 0xFF, random.bounded(256));
    }
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawLine(0, 0, size.width(), size.height()); // shows any orientation slip
    painter.end();
    return grey ? image.convertToFormat(QImage::Format_Grayscale8) : image;
}

QByteArray encode(const QImage &image, const char *format, bool progressive)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    // A failed write ends the test run, so callers never get half a file.
    if (!writer.write(image))
        qFatal("cannot encode a picture as %s: %s", format, qPrintable(writer.errorString()));
    return bytes;
}

QByteArray withOrientation(const QByteArray &jpeg, int orientation, QSysInfo::Endian order)
{
    QByteArray tiff(order == QSysInfo::BigEndian ? "MM" : "II");
    append<quint16>(tiff, 42, order);
    append<quint32>(tiff, 8, order); // the first directory, right after this header
    append<quint16>(tiff, 1, order); // one entry
    append<quint16>(tiff, 0x0112, order);
    append<quint16>(tiff, 3, order); // SHORT
    append<quint32>(tiff, 1, order); // one value
    append<quint16>(tiff, quint16(orientation), order);
    append<quint16>(tiff, 0, order); // the value field's padding
    append<quint32>(tiff, 0, order); // no next directory
    // The explicit 6 keeps both NUL bytes, where the plain constructor would stop at the first.
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // The length counts its own two bytes but not the marker: 6 + 26 bytes of payload give 34,
    // stored high byte first whatever `order` is.
    const int length = int(payload.size()) + 2;
    const QByteArray segment = QByteArray("\xFF\xE1") + char(length >> 8) + char(length & 0xFF) + payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray greyGif(const QImage &image)
{
    const auto le16 = [](QByteArray &out, int value) {
        out.append(char(value & 0xff));
        out.append(char(value >> 8));
    };
    QByteArray gif("GIF89a");
    le16(gif, image.width());
    le16(gif, image.height());
    gif.append(char(0xf6)); // a global table of 128 colours
    gif.append(char(0));
    gif.append(char(0));
    for (int i = 0; i < 128; ++i)
        gif.append(QByteArray(3, char(i * 2)));
    gif.append(char(0x2c));
    le16(gif, 0);
    le16(gif, 0);
    le16(gif, image.width());
    le16(gif, image.height());
    gif.append(char(0));
    gif.append(char(7)); // codes of 8 bits: 128 colours, clear (128) and end (129)
    // A clear code often enough that the table never grows past 8-bit codes.
    QByteArray codes;
    // Starts at the limit so that the first code written is a clear. After each clear, 100 pixels
    // add at most 99 entries from 130 on, ending at 228, short of the 256 that would need 9 bits.
    int sinceClear = 100;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (sinceClear++ == 100) {
                codes.append(char(128));
                sinceClear = 1;
            }
            // Halving gives the palette index: grey 201 becomes 100, shown as 200.
            codes.append(char(qGray(image.pixel(x, y)) / 2));
        }
    codes.append(char(129));
    // A block's length is one byte, so 600 codes go out as 255, 255 and 90.
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        gif.append(char(block.size()));
        gif.append(block);
    }
    // An empty block ends the image data.
    gif.append(char(0));
    gif.append(char(0x3b));
    return gif;
}
