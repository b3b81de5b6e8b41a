// Import of a 24-megapixel JPEG into both frames (the photo and its @2x file): decoded at a reduced
// DCT scale, turned upright and fitted, against a whole decode followed by smooth scales, side by
// side; then the peak memory of each.
#include "benchsupport.h"

#include "photos/importer.h"
#include "picture/fit.h"
#include "picture/picture.h"

#include <QApplication>
#include <QDir>
#include <QImageReader>

#include <cstdio>
#include <functional>

using namespace Bench;

namespace {

// Runs two ways of importing the same photos and compares their time and their peak memory. Both
// share the Import signature and return the size of the smaller frame's picture, so that timed and
// peakGrowthMib can take either one. The timings come first, and a separate pass over the same
// photos then measures memory. Every run overwrites the same two files in a temporary directory.
constexpr int Rounds = 3;

using Import = std::function<QSize(const QString &source, const QString &target)>;

// As the import does: decoded for the double-size frame, the photo scaled from that, both written.
QSize ours(const QString &source, const QString &target)
{
    const FittedPhoto photo = readFitted(source, DoublePhotoFrame);
    // The size is worked out from the original's dimensions, so the rounding of the double-size
    // picture does not carry over into it. It already holds the proportions, which is why the
    // scale may ignore them.
    const QImage single =
        photo.image.scaled(fittedSize(photo.original), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    writeJpeg(single, target);
    writeJpeg(photo.image, doubleSizePath(target));
    return single.size();
}

QSize wholeDecode(const QString &source, const QString &target)
{
    QImageReader reader(source);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    const QImage fitted = fitInFrame(image);
    writeJpeg(fitted, target);
    writeJpeg(fitInFrame(image, DoublePhotoFrame), doubleSizePath(target));
    return fitted.size();
}

double timed(const Import &import, const QString &source, const QString &target)
{
    QElapsedTimer timer;
    timer.start();
    const QSize size = import(source, target);
    const double ms = msecsSince(timer);
    // 4000 × 400 / 6000 is 266.67, cut to 266. Either way of importing must give this size or the
    // run stops.
    if (size != QSize(400, 266))
        qFatal("bench: %s imported at %dx%d", qPrintable(source), size.width(), size.height());
    return ms;
}

// Growth of the peak resident memory over one import, in MiB.
double peakGrowthMib(const Import &import, const QString &source, const QString &target)
{
    // Without the reset, a higher peak left by an earlier import would hide this one's. -1 tells
    // the caller that nothing was measured.
    if (!resetPeakRss())
        return -1;
    const qint64 before = statusKib("VmRSS");
    import(source, target);
    return double(statusKib("VmHWM") - before) / 1024;
}

} // namespace

int main(int argc, char *argv[])
{
    useOffscreenPlatform();
    const QApplication app(argc, argv);
    printMachine("Import of a 24-megapixel JPEG into the 400 × 300 and 800 × 600 frames");
    printNote(QStringLiteral("ours: reduced-scale decode (libjpeg-turbo) for 800 × 600, upright, fitted into both "
                             "frames, both written; baseline: the whole decode with QImageReader (autoTransform), "
                             "fitInFrame into both frames, both written"));

    const QStringList photos = cachedPhotos(QStringLiteral("24mp"), QSize(6000, 4000), 4, 90, true);
    const QTemporaryDir out;
    const QString target = QDir(out.path()).filePath(QStringLiteral("photo.jpg"));

    QList<double> oursMs, baselineMs;
    for (int round = 0; round < Rounds; ++round) {
        for (const QString &photo : photos) {
            // Rounds 0 and 2 start with the baseline and round 1 with ours, so neither always
            // finds the file already read by the other. Four photos over three rounds give 12
            // samples each.
            if (round % 2) {
                oursMs.append(timed(ours, photo, target));
                baselineMs.append(timed(wholeDecode, photo, target));
            } else {
                baselineMs.append(timed(wholeDecode, photo, target));
                oursMs.append(timed(ours, photo, target));
            }
        }
    }
    printRow(QStringLiteral("import of one photo, median of %1").arg(oursMs.size()), median(oursMs), median(baselineMs),
             "ms");
    std::printf("  %-44s %.1f×\n", "speed-up (baseline / ours)", median(baselineMs) / median(oursMs));

    QList<double> oursMib, baselineMib;
    for (const QString &photo : photos) {
        oursMib.append(peakGrowthMib(ours, photo, target));
        baselineMib.append(peakGrowthMib(wholeDecode, photo, target));
    }
    // A single refused reset drops the whole row, since a -1 among the samples would shift the
    // median.
    if (oursMib.contains(-1.0)) {
        printNote(QStringLiteral("peak RSS: /proc/self/clear_refs refused, not measured"));
        return 0;
    }
    printRow(QStringLiteral("peak RSS growth during one import, median of %1").arg(oursMib.size()), median(oursMib),
             median(baselineMib), "MiB", 1);
    std::printf("  %-44s %.1f MiB\n", "the whole image, 32 bits a pixel", 6000.0 * 4000 * 4 / (1024 * 1024));
    return 0;
}
