/*
 * Marks a JPEG as a demo photo and finds the mark again without decoding the picture.
 * markDemoPhoto() inserts a comment segment after the two start-of-image bytes; isDemoPhoto()
 * reads the head of the file and holdsMark() walks its segments, asking for a payload equal to the
 * whole mark.
 */
#include "demophoto.h"

#include "lcl/files.h"

#include <QByteArrayView>

namespace {

constexpr qsizetype ReadBytes = 4096;

QByteArrayView mark()
{
    return QByteArrayView(DemoPhotoMark);
}

bool holdsMark(QByteArrayView head)
{
    if (head.size() < 2 || uchar(head[0]) != 0xFF || uchar(head[1]) != 0xD8)
        return false;
    qsizetype at = 2;
    while (at + 4 <= head.size()) {
        if (uchar(head[at]) != 0xFF)
            return false;
        const uchar marker = uchar(head[at + 1]);
        // The image data starts at SOS: no header segment follows it.
        if (marker == 0xDA || marker == 0xD9)
            return false;
        // Big-endian, and counting its own two bytes but not the marker's. The 19-byte mark gives
        // 21, so a segment at 2 is followed by one at 25.
        const qsizetype length = (qsizetype(uchar(head[at + 2])) << 8) | uchar(head[at + 3]);
        if (length < 2)
            return false;
        if (marker == 0xFE && length - 2 == mark().size() && at + 2 + length <= head.size() &&
            head.sliced(at + 4, length - 2) == mark())
            return true;
        at += 2 + length;
    }
    return false;
}

} // namespace

QByteArray markDemoPhoto(const QByteArray &jpeg)
{
    if (jpeg.size() < 2 || uchar(jpeg[0]) != 0xFF || uchar(jpeg[1]) != 0xD8)
        return jpeg;
    const qsizetype length = mark().size() + 2;
    QByteArray segment;
    segment.append(char(0xFF)).append(char(0xFE)).append(char(length >> 8)).append(char(length & 0xFF));
    segment.append(mark());
    QByteArray marked = jpeg;
    marked.insert(2, segment);
    return marked;
}

bool isDemoPhoto(const QString &path)
{
    QString reason;
    const QByteArray head = Lcl::readRegularFile(path, ReadBytes, &reason);
    return holdsMark(head);
}
