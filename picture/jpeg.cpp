#include "jpeg.h"

#include "lcl/error.h"
#include "lcl/files.h"
#include "photoerror.h"

#include <QImage>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jerror.h>
#include <jpeglib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Jpeg {

namespace {

// Why libjpeg's work was cut off.
enum class Failure { Corrupt, Truncated, ReadError, TooMuchData, TooManyScans, TooMuchWork, OutOfMemory };

// libjpeg reports fatal errors by calling error_exit, which must not return: the decoding functions
// below set a jump point and keep only plain C data between it and libjpeg's calls. The source and
// the progress monitor leave the same way.
struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX]; // why a photo is cut short, in French
    int code;                      // libjpeg's error
    Failure failure;
    int systemError; // errno of a failed read
};

[[noreturn]] void stop(j_common_ptr info, Failure failure)
{
    auto *manager = reinterpret_cast<ErrorManager *>(info->err);
    manager->failure = failure;
    std::longjmp(manager->jump, 1);
}

void onError(j_common_ptr info)
{
    const int code = info->err->msg_code;
    reinterpret_cast<ErrorManager *>(info->err)->code = code;
    stop(info, code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY ? Failure::OutOfMemory : Failure::Corrupt);
}

// Reads the file's descriptor for libjpeg, counting what it hands over. Unlike libjpeg's own source,
// the end of the file ends the decode, unless the file may lack only its end marker: then it gets
// one, once, and any row that still needs data meets it as a cut.
struct Source
{
    jpeg_source_mgr base;
    int descriptor;
    qint64 delivered;
    bool endSupplied;
    JOCTET buffer[64 * 1024];
};

// Called between every row of every scan, to count each new scan and the blocks it will visit.
struct Progress
{
    jpeg_progress_mgr base;
    bool multiScan;
    int scan;              // the last scan counted
    qint64 blocks;         // blocks visited by the scans counted
    qint64 pictureBlocks;  // of all the components: one pass
    int repeatedScan;      // the last scan that libjpeg found sending bits again
    qint64 repeatedBlocks; // blocks visited by such scans
    quint32 components;    // bit i: component i has been in a scan
};

struct Session
{
    jpeg_decompress_struct info;
    ErrorManager error;
    Source source;
    Progress progress;
};

Session &sessionOf(j_common_ptr info)
{
    return *static_cast<Session *>(info->client_data);
}

void onMessage(j_common_ptr info, int level)
{
    // Told as the scan starts, before its rows are counted.
    if (info->err->msg_code == JWRN_BOGUS_PROGRESSION)
        sessionOf(info).progress.repeatedScan = reinterpret_cast<j_decompress_ptr>(info)->input_scan_number;
    // A marker where the entropy decoder needs data: libjpeg would go on with grey rows, but the
    // photo is cut short.
    if (level < 0 && (info->err->msg_code == JWRN_HIT_MARKER || info->err->msg_code == JWRN_JPEG_EOF)) {
        std::snprintf(sessionOf(info).error.message, JMSG_LENGTH_MAX, "%s",
                      sessionOf(info).source.endSupplied ? "fin du fichier avant la fin de l'image"
                                                         : "un marqueur coupe les données de l'image");
        stop(info, Failure::Truncated);
    }
}

// Whether the data read so far can be a whole photo without its end marker: a scan has begun (its
// rows check their own data) and, for a multi-scan photo, the scans begun leave nothing to refine.
// An arithmetic-coded scan reads zeros past the end without a word, so it never qualifies.
// The file may end inside a scan's header, where libjpeg has cleared the scan's component list
// before reading it: only what the progress monitor counted when each scan began is trusted here.
bool mayLackOnlyEnd(const jpeg_decompress_struct &info, const Progress &progress)
{
    if (info.input_scan_number < 1 || info.arith_code)
        return false;
    if (!progress.multiScan)
        return true;
    if (info.progressive_mode) {
        if (!info.coef_bits)
            return false;
        // The bits still to come per coefficient; -1 for none received yet.
        for (int c = 0; c < info.num_components; ++c)
            for (int k = 0; k < DCTSIZE2; ++k)
                if (info.coef_bits[c][k] != 0)
                    return false;
        return true;
    }
    // A sequential multi-scan photo sends each component in one scan.
    return progress.components == (1u << info.num_components) - 1;
}

void initSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr info)
{
    const auto common = reinterpret_cast<j_common_ptr>(info);
    Session &session = sessionOf(common);
    Source &source = session.source;
    ssize_t got;
    do
        got = ::read(source.descriptor, source.buffer, sizeof source.buffer);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
        session.error.systemError = errno;
        stop(common, Failure::ReadError);
    }
    if (got == 0) {
        if (source.delivered == 0)
            ERREXIT(info, JERR_INPUT_EMPTY);
        if (!source.endSupplied && mayLackOnlyEnd(*info, session.progress)) {
            source.endSupplied = true;
            source.buffer[0] = 0xFF;
            source.buffer[1] = JPEG_EOI;
            source.base.next_input_byte = source.buffer;
            source.base.bytes_in_buffer = 2;
            return TRUE;
        }
        std::snprintf(session.error.message, sizeof session.error.message, "fin du fichier avant la fin de l'image");
        stop(common, Failure::Truncated);
    }
    source.delivered += got;
    if (source.delivered > MaxReadBytes)
        stop(common, Failure::TooMuchData);
    source.base.next_input_byte = source.buffer;
    source.base.bytes_in_buffer = size_t(got);
    return TRUE;
}

void skipInput(j_decompress_ptr info, long count)
{
    jpeg_source_mgr &source = *info->src;
    while (count > long(source.bytes_in_buffer)) {
        count -= long(source.bytes_in_buffer);
        fillInput(info);
    }
    if (count > 0) {
        source.next_input_byte += count;
        source.bytes_in_buffer -= size_t(count);
    }
}

void termSource(j_decompress_ptr) {}

void onProgress(j_common_ptr common)
{
    auto *info = reinterpret_cast<j_decompress_ptr>(common);
    Progress &progress = sessionOf(common).progress;
    if (info->input_scan_number == progress.scan)
        return;
    progress.scan = info->input_scan_number;
    if (progress.scan > MaxScans)
        stop(common, Failure::TooManyScans);
    qint64 blocks = 0;
    for (int i = 0; i < info->comps_in_scan; ++i) {
        const jpeg_component_info &component = *info->cur_comp_info[i];
        blocks += qint64(component.width_in_blocks) * component.height_in_blocks;
        progress.components |= 1u << component.component_index;
    }
    progress.blocks += blocks;
    if (progress.repeatedScan == progress.scan)
        progress.repeatedBlocks += blocks;
    if (progress.multiScan && (progress.blocks > MaxScanPasses * progress.pictureBlocks ||
                               progress.repeatedBlocks > MaxRepeatedScanPasses * progress.pictureBlocks))
        stop(common, Failure::TooMuchWork);
}

// libjpeg's own words are English: the user reads what they mean in French, and the code for a report.
QString libjpegReason(int code)
{
    switch (code) {
    case JERR_NO_SOI:
        return QStringLiteral("le fichier ne commence pas comme un JPEG");
    case JERR_SOI_DUPLICATE:
    case JERR_SOF_DUPLICATE:
    case JERR_SOS_NO_SOF:
    case JERR_NO_IMAGE:
    case JERR_EOI_EXPECTED:
        return QStringLiteral("structure du fichier JPEG invalide");
    case JERR_BAD_LENGTH:
    case JERR_UNKNOWN_MARKER:
        return QStringLiteral("marqueur JPEG invalide");
    case JERR_BAD_HUFF_TABLE:
    case JERR_NO_HUFF_TABLE:
    case JERR_HUFF_MISSING_CODE:
        return QStringLiteral("table de Huffman invalide ou manquante");
    case JERR_NO_QUANT_TABLE:
        return QStringLiteral("table de quantification manquante");
    case JERR_ARITH_NOTIMPL:
    case JERR_SOF_UNSUPPORTED:
    case JERR_BAD_PRECISION:
    case JERR_CCIR601_NOTIMPL:
        return QStringLiteral("variante de JPEG non prise en charge");
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW:
    case JERR_EMPTY_IMAGE:
        return QStringLiteral("dimensions de l'image impossibles");
    case JERR_BAD_SAMPLING:
    case JERR_BAD_MCU_SIZE:
    case JERR_BAD_COMPONENT_ID:
    case JERR_COMPONENT_COUNT:
    case JERR_BAD_J_COLORSPACE:
        return QStringLiteral("composantes de couleur invalides");
    case JERR_BAD_PROGRESSION:
    case JERR_BAD_DCT_COEF:
        return QStringLiteral("données de l'image invalides");
    default:
        return QStringLiteral("erreur n° %1 de libjpeg").arg(code);
    }
}

QString failureMessage(const QString &path, const Session &session)
{
    const ErrorManager &error = session.error;
    const QString detail =
        error.failure == Failure::Truncated ? QString::fromUtf8(error.message) : libjpegReason(error.code);
    QString reason;
    switch (error.failure) {
    case Failure::Truncated:
        reason = QStringLiteral("le fichier JPEG est tronqué (%1)").arg(detail);
        break;
    case Failure::ReadError:
        reason = Lcl::systemErrorReason(error.systemError);
        break;
    case Failure::TooMuchData:
        reason = QStringLiteral("le décodage demanderait de lire plus de %1 Mio").arg(MaxReadBytes >> 20);
        break;
    case Failure::TooManyScans:
        reason = QStringLiteral("plus de %1 passes (scans) : JPEG progressif refusé").arg(MaxScans);
        break;
    case Failure::TooMuchWork:
        reason = QStringLiteral("JPEG progressif trop long à décoder (%1 × %2 pixels, %3 passes) : "
                                "enregistrez la photo en JPEG non progressif")
                     .arg(session.info.image_width)
                     .arg(session.info.image_height)
                     .arg(session.progress.scan);
        break;
    case Failure::OutOfMemory:
        reason = QStringLiteral("mémoire insuffisante");
        break;
    case Failure::Corrupt:
        reason = QStringLiteral("ce n'est pas une image JPEG valide (%1)").arg(detail);
        break;
    }
    return photoLoadError(path, reason);
}

void start(Session &session, int descriptor)
{
    jpeg_decompress_struct &info = session.info;
    info.err = jpeg_std_error(&session.error.base);
    session.error.base.error_exit = onError;
    session.error.base.emit_message = onMessage;
    jpeg_create_decompress(&info);
    info.client_data = &session;
    // A backstop: the coefficients are counted before decoding, but libjpeg knows its own needs best.
    info.mem->max_memory_to_use = MaxBufferedBytes + (32 << 20);

    Source &source = session.source;
    source.descriptor = descriptor;
    source.base.init_source = initSource;
    source.base.fill_input_buffer = fillInput;
    source.base.skip_input_data = skipInput;
    source.base.resync_to_restart = jpeg_resync_to_restart;
    source.base.term_source = termSource;
    info.src = &source.base;

    session.progress.base.progress_monitor = onProgress;
    info.progress = &session.progress.base;
}

// Returns false with the error in session.error when libjpeg gave up.
bool readHeaderC(Session &session)
{
    if (setjmp(session.error.jump))
        return false;
    jpeg_save_markers(&session.info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&session.info, TRUE);
    session.progress.multiScan = jpeg_has_multiple_scans(&session.info);
    qint64 blocks = 0;
    for (int i = 0; i < session.info.num_components; ++i)
        blocks += qint64(session.info.comp_info[i].width_in_blocks) * session.info.comp_info[i].height_in_blocks;
    session.progress.pictureBlocks = blocks;
    return true;
}

// The memory a multi-scan photo's coefficients take, as libjpeg allocates them; 0 for one scan.
qint64 bufferedBytes(const Session &session)
{
    if (!session.progress.multiScan)
        return 0;
    const auto roundUp = [](qint64 value, qint64 step) { return (value + step - 1) / step * step; };
    qint64 blocks = 0;
    for (int i = 0; i < session.info.num_components; ++i) {
        const jpeg_component_info &component = session.info.comp_info[i];
        blocks += roundUp(component.width_in_blocks, component.h_samp_factor) *
                  roundUp(component.height_in_blocks, component.v_samp_factor);
    }
    return blocks * qint64(sizeof(JBLOCK));
}

bool isCmyk(const jpeg_decompress_struct &info)
{
    return info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
}

// Qt's reader takes a JPEG's CMYK as Adobe writes it (inverted), and so do we.
void cmykToRgb32(const JSAMPLE *in, uchar *out, JDIMENSION width)
{
    auto *pixel = reinterpret_cast<QRgb *>(out);
    for (JDIMENSION x = 0; x < width; ++x, in += 4) {
        const int k = in[3];
        pixel[x] = qRgb(k * in[0] / 255, k * in[1] / 255, k * in[2] / 255);
    }
}

struct RegionJob
{
    JDIMENSION left, top, width, height; // wanted, stored coordinates; may be empty
    uchar *bits;
    qsizetype bytesPerLine;
    bool throughEnd; // decode on to the end marker, to tell a whole photo from a cut one
};

bool decodeC(Session &session, const RegionJob &job)
{
    if (setjmp(session.error.jump))
        return false;
    jpeg_decompress_struct &info = session.info;
    const bool cmyk = isCmyk(info);
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    jpeg_start_decompress(&info);

    // Crop and skip with a margin of one iMCU: upsampling near an edge reads its neighbours, and
    // the pixels shown must be those of a whole decode.
    const JDIMENSION margin = JDIMENSION(info.max_h_samp_factor) * DCTSIZE;
    JDIMENSION cropLeft = job.left > margin ? job.left - margin : 0;
    const JDIMENSION cropRight = qMin(info.output_width, job.left + job.width + margin);
    JDIMENSION cropWidth = cropRight > cropLeft ? cropRight - cropLeft : 0;
    if (cropWidth > 0 && cropWidth < info.output_width)
        jpeg_crop_scanline(&info, &cropLeft, &cropWidth);

    const JDIMENSION rowMargin = JDIMENSION(info.max_v_samp_factor) * DCTSIZE;
    if (job.height > 0 && job.top > rowMargin)
        jpeg_skip_scanlines(&info, job.top - rowMargin);

    JSAMPARRAY row =
        (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, info.output_width * 4, 1);
    const JDIMENSION bottom = job.top + job.height;
    while (info.output_scanline < bottom) {
        const JDIMENSION y = info.output_scanline;
        if (jpeg_read_scanlines(&info, row, 1) != 1)
            return false;
        if (y < job.top)
            continue;
        uchar *out = job.bits + qsizetype(y - job.top) * job.bytesPerLine;
        const JSAMPLE *in = row[0] + (job.left - cropLeft) * 4;
        if (cmyk)
            cmykToRgb32(in, out, job.width);
        else
            std::memcpy(out, in, size_t(job.width) * 4);
    }

    if (!job.throughEnd) {
        jpeg_abort_decompress(&info);
        return true;
    }
    // Skipping the last row too would end the scan unread.
    const JDIMENSION rest = info.output_height - info.output_scanline;
    if (rest > 1)
        jpeg_skip_scanlines(&info, rest - 1);
    if (rest > 0 && jpeg_read_scanlines(&info, row, 1) != 1)
        return false;
    jpeg_finish_decompress(&info); // reads on to the end marker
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
    info.out_color_space = isCmyk(info) ? JCS_CMYK : JCS_EXT_BGRX;
    jpeg_calc_output_dimensions(&info);
    return true;
}

bool decodeScaledC(Session &session, const ScaledJob &job)
{
    if (setjmp(session.error.jump))
        return false;
    jpeg_decompress_struct &info = session.info;
    jpeg_start_decompress(&info);
    const bool cmyk = isCmyk(info);
    JSAMPARRAY cmykRow =
        cmyk ? (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, info.output_width * 4, 1)
             : nullptr;
    while (info.output_scanline < info.output_height) {
        uchar *out = job.bits + qsizetype(info.output_scanline) * job.bytesPerLine;
        JSAMPROW row = cmyk ? cmykRow[0] : out;
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            return false;
        if (cmyk)
            cmykToRgb32(row, out, info.output_width);
    }
    jpeg_finish_decompress(&info); // reads on to the end marker
    return true;
}

// Whether the file's last two bytes are an end marker (FF D9), as in almost every photo.
bool endsWithEndMarker(int descriptor)
{
    struct stat status;
    char last[2];
    return ::fstat(descriptor, &status) == 0 && status.st_size >= 2 &&
           ::pread(descriptor, last, 2, status.st_size - 2) == 2 && last[0] == '\xFF' && last[1] == '\xD9';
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

namespace {

// Owns an open file and its decoding session, so that every way out of decode() closes both.
class OpenSession
{
public:
    explicit OpenSession(const QString &path) : m_session(std::make_unique<Session>())
    {
        QString reason;
        m_file = Lcl::openRegularFile(path, &reason);
        if (!m_file.isOpen())
            throw Error(photoLoadError(path, reason));
        start(*m_session, m_file.descriptor());
    }
    ~OpenSession() { jpeg_destroy_decompress(&m_session->info); }
    OpenSession(const OpenSession &) = delete;
    OpenSession &operator=(const OpenSession &) = delete;

    Session &operator*() { return *m_session; }
    int descriptor() const { return m_file.descriptor(); }

private:
    Lcl::OpenFile m_file;
    std::unique_ptr<Session> m_session; // value-initialised: plain C data, all zero
};

Header headerOf(const jpeg_decompress_struct &info)
{
    Header header;
    header.size = QSize(int(info.image_width), int(info.image_height));
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        const QByteArrayView payload(reinterpret_cast<const char *>(marker->data), marker->data_length);
        if (marker->marker == JPEG_APP0 + 1 && payload.startsWith(QByteArrayView("Exif\0\0", 6))) {
            header.transformation = transformationForOrientation(exifOrientation(payload));
            header.place = exifGpsPosition(payload);
            break;
        }
    }
    return header;
}

// Refuses, before anything is decoded, a photo whose size alone would cost too much.
void checkSize(Session &session, const QString &path, const Header &header)
{
    if (qint64(header.size.width()) * header.size.height() > MaxPixels)
        throw Error(photoLoadError(path, QStringLiteral("dimensions déraisonnables (%1 × %2 pixels)")
                                             .arg(header.size.width())
                                             .arg(header.size.height())));
    const qint64 buffered = bufferedBytes(session);
    if (buffered > MaxBufferedBytes)
        throw Error(photoLoadError(
            path,
            QStringLiteral("JPEG progressif trop grand : %1 × %2 pixels demanderaient %3 Mio de mémoire (%4 au plus)")
                .arg(header.size.width())
                .arg(header.size.height())
                .arg((buffered + (1 << 20) - 1) >> 20)
                .arg(MaxBufferedBytes >> 20)));
}

// Reads the header of an open session and refuses what no decode should start on.
Header checkedHeader(Session &session, const QString &path, Header *headerOut)
{
    if (!readHeaderC(session))
        throw Error(failureMessage(path, session));
    const Header header = headerOf(session.info);
    if (headerOut)
        *headerOut = header;
    checkSize(session, path, header);
    return header;
}

} // namespace

Header readHeader(const QString &path)
{
    OpenSession session(path);
    return checkedHeader(*session, path, nullptr);
}

QImage decode(const QString &path, const std::function<QRect(const Header &)> &chooseRegion, Header *headerOut)
{
    OpenSession session(path);
    const Header header = checkedHeader(*session, path, headerOut);

    const QRect region = chooseRegion(header);
    QImage image;
    if (!region.isEmpty()) {
        image = QImage(region.size(), QImage::Format_RGB32);
        if (image.isNull())
            throw Error(photoLoadError(path, QStringLiteral("mémoire insuffisante")));
    }
    // A multi-scan photo is read whole before its first row anyway.
    const bool throughEnd = !(*session).progress.multiScan && !endsWithEndMarker(session.descriptor());
    const QRect part = region.isEmpty() ? QRect() : region; // nothing to show: no rows at all
    const RegionJob job{JDIMENSION(part.left()),
                        JDIMENSION(part.top()),
                        JDIMENSION(part.width()),
                        JDIMENSION(part.height()),
                        image.bits(),
                        image.bytesPerLine(),
                        throughEnd};
    if (!decodeC(*session, job))
        throw Error(failureMessage(path, *session));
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
    if (!prepareScaledC(*session, reducedScale(header.size, minimumSize(header))))
        throw Error(failureMessage(path, *session));
    const jpeg_decompress_struct &info = (*session).info;
    QImage image(int(info.output_width), int(info.output_height), QImage::Format_RGB32);
    if (image.isNull())
        throw Error(photoLoadError(path, QStringLiteral("mémoire insuffisante")));
    if (!decodeScaledC(*session, {image.bits(), image.bytesPerLine()}))
        throw Error(failureMessage(path, *session));
    return image;
}

} // namespace Jpeg
