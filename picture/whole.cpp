#include "whole.h"

#include <QIODevice>
#include <QtEndian>

namespace {

const QString CutShort = QStringLiteral("image coupée avant la fin");

// Reads exactly `size` bytes, or fails.
bool readExactly(QIODevice &device, char *data, qint64 size)
{
    return device.read(data, size) == size;
}

bool skipExactly(QIODevice &device, qint64 size)
{
    return device.skip(size) == size;
}

// Sub-blocks: a length byte, that many bytes, until a length of zero.
bool skipSubBlocks(QIODevice &device)
{
    for (;;) {
        char size = 0;
        if (!device.getChar(&size))
            return false;
        if (size == 0)
            return true;
        if (!skipExactly(device, quint8(size)))
            return false;
    }
}

QString gifReason(QIODevice &device)
{
    char header[13];
    if (!readExactly(device, header, sizeof header))
        return CutShort;
    if (!QByteArray(header, 6).startsWith("GIF8"))
        return {};
    const quint8 flags = quint8(header[10]);
    if ((flags & 0x80) && !skipExactly(device, 3 << ((flags & 7) + 1)))
        return CutShort;
    bool anImage = false;
    for (;;) {
        char kind = 0;
        if (!device.getChar(&kind))
            return CutShort;
        switch (quint8(kind)) {
        case 0x3b: // trailer
            return anImage ? QString() : QStringLiteral("aucune image dans le fichier GIF");
        case 0x21: // extension: a label, then its sub-blocks
            if (!skipExactly(device, 1) || !skipSubBlocks(device))
                return CutShort;
            break;
        case 0x2c: { // image: descriptor, local colour table, code size, data sub-blocks
            char descriptor[9];
            if (!readExactly(device, descriptor, sizeof descriptor))
                return CutShort;
            const quint8 local = quint8(descriptor[8]);
            if ((local & 0x80) && !skipExactly(device, 3 << ((local & 7) + 1)))
                return CutShort;
            if (!skipExactly(device, 1) || !skipSubBlocks(device))
                return CutShort;
            anImage = true;
            break;
        }
        default:
            return QStringLiteral("bloc GIF inconnu (0x%1) à l'octet %2")
                .arg(quint8(kind), 2, 16, QLatin1Char('0'))
                .arg(device.pos() - 1);
        }
    }
}

QString pngReason(QIODevice &device)
{
    char signature[8];
    if (!readExactly(device, signature, sizeof signature))
        return CutShort;
    if (QByteArray(signature, 8) != QByteArray("\x89PNG\r\n\x1a\n", 8))
        return {};
    for (;;) {
        char chunk[8];
        if (!readExactly(device, chunk, sizeof chunk))
            return CutShort;
        const quint32 length = qFromBigEndian<quint32>(chunk);
        if (length > 0x7fffffffu)
            return QStringLiteral("bloc PNG de longueur impossible à l'octet %1").arg(device.pos() - 8);
        if (!skipExactly(device, qint64(length) + 4)) // the data and its CRC
            return CutShort;
        if (QByteArray(chunk + 4, 4) == "IEND")
            return {};
    }
}

QString webpReason(QIODevice &device)
{
    char header[12];
    if (!readExactly(device, header, sizeof header))
        return CutShort;
    if (QByteArray(header, 4) != "RIFF" || QByteArray(header + 8, 4) != "WEBP")
        return {};
    const quint32 size = qFromLittleEndian<quint32>(header + 4);
    return skipExactly(device, qint64(size) - 4) ? QString() : CutShort;
}

} // namespace

QString notWholeReason(QIODevice &device, const QByteArray &format)
{
    if (format == "gif")
        return gifReason(device);
    if (format == "png")
        return pngReason(device);
    if (format == "webp")
        return webpReason(device);
    return {};
}
