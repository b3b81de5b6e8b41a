#include "benchsupport.h"

#include "app/tourelix.h"
#include "catalogue/photopath.h"
#include "tools/makepics/scene.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <utility>

#include <unistd.h>

namespace Bench {

namespace {

// /proc files report no size, so they are read whole rather than line by line.
QByteArray firstLineStartingWith(const QString &path, QByteArrayView key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines)
        if (line.startsWith(key))
            return line.trimmed();
    return {};
}

// Film-like grain: flat painted areas compress far better than a camera's photo, and the entropy
// decoding that a partial decode cannot skip grows with the file.
void addGrain(QImage &image)
{
    quint32 state = 0x9e3779b9u;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int luma = int(state & 31) - 16;
            const int chroma = int((state >> 8) & 7) - 4;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + luma + chroma, 0, 255), std::clamp(qGreen(p) + luma, 0, 255),
                           std::clamp(qBlue(p) + luma - chroma, 0, 255));
        }
    }
}

void linkOrCopy(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return;
    if (!QFile::copy(from, to))
        qFatal("bench: cannot copy %s to %s", qPrintable(from), qPrintable(to));
}

} // namespace

void useOffscreenPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Two harmless warnings of a headless run would otherwise interleave with the figures.
    static const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (message.startsWith(u"This plugin does not support propagateSizeHints") ||
                message.startsWith(u"QStandardPaths: XDG_RUNTIME_DIR not set"))
                return;
            previous(type, context, message);
        });
}

void printMachine(const char *benchmark)
{
    QByteArray cpu = firstLineStartingWith(QStringLiteral("/proc/cpuinfo"), "model name");
    cpu = cpu.mid(cpu.indexOf(':') + 1).trimmed();
    const QByteArray load = firstLineStartingWith(QStringLiteral("/proc/loadavg"), "").split(' ').mid(0, 3).join(' ');
    std::printf("== %s  [CPU %s, %d cores, load %s, Qt %s]\n", benchmark, cpu.isEmpty() ? "?" : cpu.constData(),
                QThread::idealThreadCount(), load.constData(), qVersion());
    std::fflush(stdout);
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double msecsSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void printRow(const QString &label, double ours, double baseline, const char *unit, int decimals)
{
    std::printf("  %-44s ours %10.*f %-4s  baseline %10.*f %-4s  ratio %6.3f\n", qPrintable(label), decimals, ours,
                unit, decimals, baseline, unit, baseline != 0 ? ours / baseline : 0.0);
    std::fflush(stdout);
}

void printNote(const QString &text)
{
    std::printf("  %s\n", qPrintable(text));
    std::fflush(stdout);
}

qint64 statusKib(const char *field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines)
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

bool resetPeakRss()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}

QString cacheDir()
{
    return QStringLiteral(BENCH_CACHE_DIR);
}

QString demoDir()
{
    return QStringLiteral(BENCH_DEMO_DIR);
}

QString dataDir()
{
    return QStringLiteral(BENCH_DATA_DIR);
}

QStringList cachedPhotos(const QString &prefix, QSize size, int count, int quality, bool grain)
{
    QDir().mkpath(cacheDir());
    QStringList paths;
    bool told = false;
    for (int n = 1; n <= count; ++n) {
        const QString path = QDir(cacheDir()).filePath(QStringLiteral("%1-%2.jpg").arg(prefix).arg(n));
        paths.append(path);
        if (QFileInfo::exists(path))
            continue;
        if (!std::exchange(told, true)) {
            std::printf("  (painting %d×%d photos into %s, once)\n", size.width(), size.height(),
                        qPrintable(cacheDir()));
            std::fflush(stdout);
        }
        QImage image = paintCastleScene(QStringLiteral("%1 %2").arg(prefix).arg(n).toUtf8(), size);
        if (grain)
            addGrain(image);
        // Written aside and renamed, so that an interrupted run leaves no half photo in the cache.
        const QString partial = path + QStringLiteral(".part");
        if (!image.save(partial, "jpeg", quality) || !QFile::rename(partial, path))
            qFatal("bench: cannot write %s", qPrintable(path));
    }
    return paths;
}

void writeLuxembourg(const WorkDir &dir, int count, const QStringList &photos)
{
    QByteArray catalogue;
    QDir(dir.path()).mkpath(QStringLiteral("pics"));
    for (int n = 0; n < count; ++n) {
        const QByteArray name = "Château de Banc-d'essai n° " + QByteArray::number(n + 1);
        catalogue += "LUX B " + name + '\n';
        linkOrCopy(photos[n % photos.size()], QDir(dir.path()).filePath(photoPath(name)));
    }
    dir.writeCatalogue(catalogue);
}

PaintCounter::PaintCounter(QWidget *widget)
{
    widget->installEventFilter(this);
}

bool PaintCounter::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        ++m_count;
        if (onPaint)
            onPaint();
    }
    return false;
}

void showAndWait(TfTourelix &form)
{
    PaintCounter counter(&form);
    form.show();
    waitForPaint(counter, 0);
}

void waitForPaint(const PaintCounter &counter, int before)
{
    QElapsedTimer timer;
    timer.start();
    while (counter.count() == before) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (timer.elapsed() > 10'000)
            qFatal("bench: nothing painted within 10 s");
    }
}

} // namespace Bench
