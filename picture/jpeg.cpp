#include "jpeg.h"

#include "lcl/error.h"
#include "photoerror.h"

#include <QFile>
#include <QImage>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

namespace Jpeg {

namespace {

// libjpeg reports fatal errors by calling error_exit, which must not return: the decoding functions
// below set a jump point and keep only plain C data between it and libjpeg's calls.
struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated;
};

void onError(j_common_ptr info)
{
    auto *manager = reinterpret_cast<ErrorManager *>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

void onMessage(j_common_ptr info, int level)
{
    // Running out of data shows as a warning and grey rows; for us it is a broken file.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) {
        auto *manager = reinterpret_cast<ErrorManager *>(info->err);
        manager->truncated = true;
        (*info->err->format_message)(info, manager->message);
        std::longjmp(manager->jump, 1);
    }
}

struct Session
{
    jpeg_decompress_struct info;
    ErrorManager error;
    std::FILE *file;
};

QString corrupt(const QString &path, const Session &session)
{
    const QString detail = QString::fromLocal8Bit(session.error.message);
    if (session.error.truncated)
        return photoLoadError(path, QStringLiteral("le fichier JPEG est tronqué (%1)").arg(detail));
    return photoLoadError(path, QStringLiteral("ce n'est pas une image JPEG valide (%1)").arg(detail));
}

bool open(Session &session, const QString &path)
{
    std::memset(&session, 0, sizeof session);
    session.file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!session.file)
        return false;
    session.info.err = jpeg_std_error(&session.error.base);
    session.error.base.error_exit = onError;
    session.error.base.emit_message = onMessage;
    jpeg_create_decompress(&session.info);
    jpeg_stdio_src(&session.info, session.file);
    return true;
}

void close(Session &session)
{
    jpeg_destroy_decompress(&session.info);
    if (session.file)
        std::fclose(session.file);
}

// Returns false with the error in session.error when libjpeg gave up.
bool readHeaderC(Session &session, long *scanStart)
{
    if (setjmp(session.error.jump))
        return false;
    jpeg_save_markers(&session.info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&session.info, TRUE);
    *scanStart = std::ftell(session.file) - long(session.info.src->bytes_in_buffer);
    return true;
}

struct RegionJob
{
    JDIMENSION left, top, width, height; // wanted, stored coordinates
    uchar *bits;
    qsizetype bytesPerLine;
};

bool decodeC(Session &session, const RegionJob &job)
{
    if (setjmp(session.error.jump))
        return false;
    jpeg_decompress_struct &info = session.info;
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);

    // Crop and skip with a margin of one iMCU: upsampling near an edge reads its neighbours, and
    // the pixels shown must be those of a whole decode.
    const JDIMENSION margin = JDIMENSION(info.max_h_samp_factor) * DCTSIZE;
    JDIMENSION cropLeft = job.left > margin ? job.left - margin : 0;
    const JDIMENSION cropRight = qMin(info.output_width, job.left + job.width + margin);
    JDIMENSION cropWidth = cropRight - cropLeft;
    if (cropWidth < info.output_width)
        jpeg_crop_scanline(&info, &cropLeft, &cropWidth);

    const JDIMENSION rowMargin = JDIMENSION(info.max_v_samp_factor) * DCTSIZE;
    if (job.top > rowMargin)
        jpeg_skip_scanlines(&info, job.top - rowMargin);

    JSAMPARRAY row =
        (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, info.output_width * 4, 1);
    const JDIMENSION bottom = job.top + job.height;
    while (info.output_scanline < bottom) {
        const JDIMENSION y = info.output_scanline;
        if (jpeg_read_scanlines(&info, row, 1) != 1)
            return false;
        if (y >= job.top)
            std::memcpy(job.bits + qsizetype(y - job.top) * job.bytesPerLine, row[0] + (job.left - cropLeft) * 4,
                        size_t(job.width) * 4);
    }
    jpeg_abort_decompress(&info);
    return true;
}

struct ScaledJob
{
    uchar *bits;
    qsizetype bytesPerLine;
};

// Sets the scale and the output colour space; the output size is then in info.output_width/height.
bool prepareScaledC(Session &session, int scale)
{
    if (setjmp(session.error.jump))
        return false;
    jpeg_decompress_struct &info = session.info;
    info.scale_num = unsigned(scale);
    info.scale_denom = DCTSIZE;
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_calc_output_dimensions(&info);
    return true;
}

bool decodeScaledC(Session &session, const ScaledJob &job)
{
    if (setjmp(session.error.jump))
        return false;
    jpeg_decompress_struct &info = session.info;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = job.bits + qsizetype(info.output_scanline) * job.bytesPerLine;
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            return false;
    }
    jpeg_finish_decompress(&info);
    return true;
}

// A whole JPEG ends with an EOI marker (FF D9). Inside entropy-coded data FF is always followed by
// 00 or a restart marker, so the first FF D9 after the first scan is the end of the picture.
bool hasEndMarker(const QString &path, long scanStart)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    if (size >= 2 && file.seek(size - 2) && file.read(2) == "\xFF\xD9")
        return true; // the usual case, read in two bytes
    if (!file.seek(scanStart))
        return false;
    char previous = 0;
    QByteArray chunk;
    while (!(chunk = file.read(1 << 16)).isEmpty()) {
        for (const char c : chunk) {
            if (previous == '\xFF' && c == '\xD9')
                return true;
            previous = c;
        }
    }
    return false;
}

quint32 readUnsigned(QByteArrayView bytes, qsizetype at, int length, bool bigEndian)
{
    quint32 value = 0;
    for (int i = 0; i < length; ++i) {
        const quint32 byte = static_cast<uchar>(bytes[at + (bigEndian ? i : length - 1 - i)]);
        value = value << 8 | byte;
    }
    return value;
}

} // namespace

QImageIOHandler::Transformations transformationForOrientation(int orientation)
{
    switch (orientation) {
    case 2:
        return QImageIOHandler::TransformationMirror;
    case 3:
        return QImageIOHandler::TransformationRotate180;
    case 4:
        return QImageIOHandler::TransformationFlip;
    case 5:
        return QImageIOHandler::TransformationFlipAndRotate90;
    case 6:
        return QImageIOHandler::TransformationRotate90;
    case 7:
        return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8:
        return QImageIOHandler::TransformationRotate270;
    default:
        return QImageIOHandler::TransformationNone;
    }
}

int exifOrientation(QByteArrayView app1)
{
    // "Exif\0\0", then a TIFF header whose first directory may hold tag 0x0112.
    if (!app1.startsWith(QByteArrayView("Exif\0\0", 6)))
        return 1;
    const QByteArrayView tiff = app1.sliced(6);
    if (tiff.size() < 8)
        return 1;
    const bool big = tiff.startsWith("MM");
    if (!big && !tiff.startsWith("II"))
        return 1;
    const quint32 directory = readUnsigned(tiff, 4, 4, big);
    if (directory > quint32(tiff.size()) - 2)
        return 1;
    const quint32 entries = readUnsigned(tiff, directory, 2, big);
    for (quint32 i = 0; i < entries; ++i) {
        const qsizetype entry = qsizetype(directory) + 2 + qsizetype(i) * 12;
        if (entry + 12 > tiff.size())
            return 1;
        if (readUnsigned(tiff, entry, 2, big) == 0x0112) {
            const quint32 value = readUnsigned(tiff, entry + 8, 2, big);
            return value >= 1 && value <= 8 ? int(value) : 1;
        }
    }
    return 1;
}

namespace {

// Owns an open decoding session, so that every way out of decode() closes it.
class OpenSession
{
public:
    explicit OpenSession(const QString &path)
    {
        if (!open(m_session, path))
            throw Error(photoLoadError(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    ~OpenSession() { close(m_session); }
    OpenSession(const OpenSession &) = delete;
    OpenSession &operator=(const OpenSession &) = delete;

    Session &operator*() { return m_session; }

private:
    Session m_session;
};

Header headerOf(const jpeg_decompress_struct &info)
{
    Header header;
    header.size = QSize(int(info.image_width), int(info.image_height));
    header.supported = info.jpeg_color_space != JCS_CMYK && info.jpeg_color_space != JCS_YCCK;
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        const QByteArrayView payload(reinterpret_cast<const char *>(marker->data), marker->data_length);
        if (marker->marker == JPEG_APP0 + 1 && payload.startsWith(QByteArrayView("Exif\0\0", 6))) {
            header.transformation = transformationForOrientation(exifOrientation(payload));
            break;
        }
    }
    return header;
}

// Reads the header of an open session and refuses what no decode should start on.
Header checkedHeader(Session &session, const QString &path, Header *headerOut)
{
    long scanStart = 0;
    if (!readHeaderC(session, &scanStart))
        throw Error(corrupt(path, session));
    const Header header = headerOf(session.info);
    if (headerOut)
        *headerOut = header;
    if (qint64(header.size.width()) * header.size.height() > MaxPixels)
        throw Error(photoLoadError(path, QStringLiteral("dimensions déraisonnables (%1 × %2 pixels)")
                                             .arg(header.size.width())
                                             .arg(header.size.height())));
    if (!hasEndMarker(path, scanStart))
        throw Error(photoLoadError(path, QStringLiteral("le fichier JPEG est tronqué (pas de marque de fin)")));
    return header;
}

} // namespace

QImage decode(const QString &path, const std::function<QRect(const Header &)> &chooseRegion, Header *headerOut)
{
    OpenSession session(path);
    const Header header = checkedHeader(*session, path, headerOut);
    const QRect region = header.supported ? chooseRegion(header) : QRect();
    if (region.isEmpty())
        return {};
    QImage image(region.size(), QImage::Format_RGB32);
    if (image.isNull())
        throw Error(photoLoadError(path, QStringLiteral("mémoire insuffisante")));
    const RegionJob job{JDIMENSION(region.left()),
                        JDIMENSION(region.top()),
                        JDIMENSION(region.width()),
                        JDIMENSION(region.height()),
                        image.bits(),
                        image.bytesPerLine()};
    if (!decodeC(*session, job))
        throw Error(corrupt(path, *session));
    return image;
}

int reducedScale(QSize stored, QSize minimum)
{
    // libjpeg rounds a scaled size up.
    const auto scaled = [](int length, int scale) { return (qint64(length) * scale + DCTSIZE - 1) / DCTSIZE; };
    for (int scale = 1; scale < DCTSIZE; ++scale)
        if (scaled(stored.width(), scale) >= minimum.width() && scaled(stored.height(), scale) >= minimum.height())
            return scale;
    return DCTSIZE;
}

QImage decodeScaled(const QString &path, const std::function<QSize(const Header &)> &minimumSize, Header *headerOut)
{
    OpenSession session(path);
    const Header header = checkedHeader(*session, path, headerOut);
    if (!header.supported)
        return {};
    if (!prepareScaledC(*session, reducedScale(header.size, minimumSize(header))))
        throw Error(corrupt(path, *session));
    const jpeg_decompress_struct &info = (*session).info;
    QImage image(int(info.output_width), int(info.output_height), QImage::Format_RGB32);
    if (image.isNull())
        throw Error(photoLoadError(path, QStringLiteral("mémoire insuffisante")));
    if (!decodeScaledC(*session, {image.bits(), image.bytesPerLine()}))
        throw Error(corrupt(path, *session));
    return image;
}

} // namespace Jpeg
