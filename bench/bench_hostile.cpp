// Loading hostile photos as a question does (loadPicture for the 400 x 300 frame), each made by the
// benchmark, side by side with a normal 24-megapixel photo in the same run: wall and CPU time, and the
// peak resident memory above the program's own (VmHWM over VmRSS before the load). Last, a 50-megapixel
// progressive photo, loaded so and decoded whole by libjpeg-turbo alone.
#include "benchsupport.h"

#include "lcl/error.h"
#include "picture/jpeg.h"
#include "picture/picture.h"
#include "tools/hostile/hostilefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include <jpeglib.h>

using namespace Bench;

namespace {

constexpr int Runs = 3;
const QSize Frame(400, 300);

double cpuMsecs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Load
{
    double wallMs = 0, cpuMs = 0, peakMib = 0;
    QString outcome;
};

// The reference for the region decode: libjpeg-turbo's plain whole decode, every row in turn.
QString decodeWhole(const QString &path)
{
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        qFatal("bench: cannot read %s", qPrintable(path));
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error); // a failure ends the benchmark: the photo is made here
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    std::vector<JSAMPLE> row(size_t(info.output_width) * 4);
    JSAMPROW rows[1] = {row.data()};
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, rows, 1);
    const QString outcome = QStringLiteral("decoded whole, %1 × %2").arg(info.output_width).arg(info.output_height);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return outcome;
}

// One load, measured.
Load loadOnce(const QString &path, bool libjpegAlone)
{
    Load load;
    if (!resetPeakRss())
        qFatal("bench: the kernel does not let VmHWM be reset");
    const qint64 before = statusKib("VmRSS");
    const double cpu = cpuMsecs();
    QElapsedTimer timer;
    timer.start();
    try {
        if (libjpegAlone) {
            load.outcome = decodeWhole(path);
        } else {
            const Picture picture = loadPicture(path, Frame);
            load.outcome =
                QStringLiteral("shown, %1 × %2").arg(picture.fullSize.width()).arg(picture.fullSize.height());
        }
    } catch (const Error &e) {
        // The reason, after the file's name.
        const QString message = e.message();
        load.outcome = QStringLiteral("refused: ") + message.mid(message.indexOf(QStringLiteral(" » : ")) + 5);
    }
    load.wallMs = msecsSince(timer);
    load.cpuMs = cpuMsecs() - cpu;
    load.peakMib = double(statusKib("VmHWM") - before) / 1024;
    return load;
}

// Median times and the largest peak of a few loads.
Load measure(const QString &path, bool libjpegAlone = false)
{
    QList<double> wall, cpu;
    Load result;
    for (int run = 0; run < Runs; ++run) {
        const Load load = loadOnce(path, libjpegAlone);
        wall.append(load.wallMs);
        cpu.append(load.cpuMs);
        result.peakMib = std::max(result.peakMib, load.peakMib);
        result.outcome = load.outcome;
    }
    result.wallMs = median(wall);
    result.cpuMs = median(cpu);
    return result;
}

// A hostile file, made once into the cache (some take seconds to encode).
QString made(const QString &name, const std::function<void(const QString &)> &make)
{
    const QString folder = QDir(cacheDir()).filePath(QStringLiteral("hostile"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    if (QFileInfo::exists(path))
        return path;
    const QString partial = path + QStringLiteral(".part");
    make(partial);
    if (!QFile::rename(partial, path))
        qFatal("bench: cannot write %s", qPrintable(path));
    return path;
}

std::function<void(const QString &)> bytes(const std::function<QByteArray()> &make)
{
    return [make](const QString &path) {
        QFile file(path);
        const QByteArray data = make();
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            qFatal("bench: cannot write %s", qPrintable(path));
    };
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("bench: cannot read %s", qPrintable(path));
    return file.readAll();
}

QImage noise(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    quint32 state = 0x2545F491u;
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            line[x] = 0xFF000000u | (state & 0xFFFFFF);
        }
    }
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    useOffscreenPlatform();
    const QGuiApplication app(argc, argv);
    printMachine("Hostile photos (loadPicture for the 400 × 300 frame)");
    printNote(QStringLiteral("wall and CPU time: median of %1 loads; peak: VmHWM above VmRSS before the load, "
                             "largest of the %1")
                  .arg(Runs));
    printNote(QStringLiteral("limits: %1 MP, %2 MiB of coefficients, %3 scans, blocks visited by the scans of %4 "
                             "passes over the picture, %5 MiB read, %6 MiB for Qt's readers")
                  .arg(Jpeg::MaxPixels / 1'000'000)
                  .arg(Jpeg::MaxBufferedBytes >> 20)
                  .arg(Jpeg::MaxScans)
                  .arg(Jpeg::MaxScanPasses)
                  .arg(Jpeg::MaxReadBytes >> 20)
                  .arg(MaxDecodedBytes >> 20));

    const QString normal = cachedPhotos(QStringLiteral("24mp"), QSize(6000, 4000), 1, 90, true).first();
    const auto reencoded = [&normal](Hostile::JpegOptions options) {
        return bytes([&normal, options] { return Hostile::jpeg(QImage(normal), options); });
    };
    const Hostile::JpegOptions progressive{.progressive = true};
    const QByteArray small = Hostile::jpeg(noise({400, 300}));
    const QByteArray smallProgressive = Hostile::flatJpeg({400, 300}, progressive);

    struct Case
    {
        QString label, path;
        bool libjpegAlone = false;
    };
    const QString large = cachedPhotos(QStringLiteral("50mp"), QSize(8659, 5774), 1, 90, true).first();
    const QString largeProgressive = made(QStringLiteral("50mp-progressive.jpg"), bytes([&large] {
                                              QImageReader reader(large);
                                              reader.setAllocationLimit(0); // 200 MB, over Qt's default
                                              return Hostile::jpeg(reader.read(), {.progressive = true});
                                          }));
    const QList<Case> cases = {
        {QStringLiteral("normal 24 MP photo (baseline 4:2:0)"), normal},
        {QStringLiteral("the same, progressive"), made(QStringLiteral("24mp-progressive.jpg"), reencoded(progressive))},
        {QStringLiteral("the same, progressive CMYK 4:4:4 (largest buffer)"),
         made(QStringLiteral("24mp-progressive-cmyk.jpg"),
              reencoded({.progressive = true, .cmyk = true, .sampling = 1}))},
        {QStringLiteral("flat 12600 × 12600 baseline (largest size)"),
         made(QStringLiteral("flat-12600.jpg"), bytes([] {
                  return Hostile::flatJpeg({12600, 12600});
              }))},
        {QStringLiteral("noise 24 MP, quality 100, 4:4:4, baseline"),
         made(QStringLiteral("noise-24mp.jpg"), bytes([] {
                  return Hostile::jpeg(noise({6000, 4000}), {.quality = 100, .sampling = 1});
              }))},
        {QStringLiteral("noise 24 MP, quality 100, 4:4:4, progressive"),
         made(QStringLiteral("noise-24mp-progressive.jpg"), bytes([] {
                  return Hostile::jpeg(noise({6000, 4000}), {.progressive = true, .quality = 100, .sampling = 1});
              }))},
        {QStringLiteral("progressive 400 × 300 declaring 12600 × 12600"),
         made(QStringLiteral("progressive-declaring-12600.jpg"), bytes([&] {
                  return Hostile::withDeclaredSize(smallProgressive, {12600, 12600});
              }))},
        {QStringLiteral("progressive 8000 × 8000, 5000 scans"),
         made(QStringLiteral("progressive-8000-5000-scans.jpg"), bytes([] {
                  return Hostile::repeatLastScan(Hostile::flatJpeg({8000, 8000}, {.progressive = true}), 4990);
              }))},
        {QStringLiteral("progressive 400 × 300, 5000 scans"),
         made(QStringLiteral("progressive-400-5000-scans.jpg"),
              bytes([&] { return Hostile::repeatLastScan(smallProgressive, 4990); }))},
        {QStringLiteral("baseline 400 × 300 declaring 12600 × 12600"),
         made(QStringLiteral("baseline-declaring-12600.jpg"), bytes([&] {
                  return Hostile::withDeclaredSize(small, {12600, 12600});
              }))},
        {QStringLiteral("half the normal photo, with its end marker"),
         made(QStringLiteral("24mp-half.jpg"),
              bytes([&normal] { return Hostile::halfWithEndMarker(readAll(normal)); }))},
        {QStringLiteral("8 GB sparse file, no end marker"),
         made(QStringLiteral("sparse-8g.jpg"),
              [&](const QString &path) {
                  if (!Hostile::writeSparseFile(path, small.chopped(2), qint64(8) << 30))
                      qFatal("bench: cannot write %s", qPrintable(path));
              })},
        {QStringLiteral("PNG 5000 × 5000 (Qt's reader, near its limit)"),
         made(QStringLiteral("flat-5000.png"),
              [](const QString &path) {
                  QImage image(5000, 5000, QImage::Format_RGB32);
                  image.fill(QColor(120, 130, 140));
                  if (!image.save(path, "png"))
                      qFatal("bench: cannot write %s", qPrintable(path));
              })},
        {QStringLiteral("PNG declaring 30000 × 30000"), made(QStringLiteral("declaring-30000.png"), bytes([] {
                                                                 return Hostile::pngWithDeclaredSize({30000, 30000});
                                                             }))},
        {QStringLiteral("normal 50 MP photo, progressive (10 scans)"), largeProgressive},
        {QStringLiteral("the same, whole decode by libjpeg-turbo alone"), largeProgressive, true},
    };

    const Load reference = measure(normal);
    std::printf("  %-52s %10s %9s %7s %9s %9s  %s\n", "photo", "file", "wall ms", "ratio", "CPU ms", "peak MiB",
                "outcome");
    for (const auto &[label, path, libjpegAlone] : cases) {
        const Load load = path == normal ? reference : measure(path, libjpegAlone);
        std::printf("  %-52s %7.1f MB %9.1f %7.2f %9.1f %9.1f  %s\n", qPrintable(label),
                    double(QFileInfo(path).size()) / 1e6, load.wallMs, load.wallMs / reference.wallMs, load.cpuMs,
                    load.peakMib, qPrintable(load.outcome.left(110)));
        std::fflush(stdout);
    }
    printNote(QStringLiteral("ratio: wall time over the normal photo's, measured in this run"));
    return 0;
}
