// Reading the catalogue (readCastlesFile), demo size and one million lines, against a raw read of
// the same bytes; then files no catalogue should be: a 2 GB sparse file and a 100 MB line.
#include "benchsupport.h"

#include "catalogue/readcastles.h"
#include "tools/hostile/hostilefiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

using namespace Bench;

namespace {

constexpr int MillionLines = 1'000'000;

// Lines of every kind the reader sorts: all codes, both flags, accented names of varied length.
QString millionLineCatalogue()
{
    const QString path = QDir(cacheDir()).filePath(QStringLiteral("castles-1M.txt"));
    if (QFileInfo::exists(path))
        return path;
    QDir().mkpath(cacheDir());
    static constexpr const char *Heads[] = {"LUX B ", "LUX   ", "BEL   ", "NLD   ", "FRA 1 ", "FRA   "};
    static constexpr const char *Kinds[] = {"Château de ", "Forteresse d'", "Burg ", "Kasteel ", "Citadelle de "};
    static constexpr const char *Places[] = {
        "Vianden",    "Esch-sur-Sûre",       "Beaufort",   "Carcassonne", "Gaasbeek",
        "Muiderslot", "Châteauneuf-du-Pape", "Bourscheid", "Montségur"};
    QByteArray bytes;
    bytes.reserve(MillionLines * 36);
    for (int n = 0; n < MillionLines; ++n) {
        bytes += Heads[n % 6];
        bytes += Kinds[n % 5];
        bytes += Places[(n / 7) % 9];
        bytes += ' ';
        bytes += QByteArray::number(n);
        bytes += '\n';
    }
    const QString partial = path + QStringLiteral(".part");
    QFile file(partial);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        qFatal("bench: cannot write %s", qPrintable(partial));
    file.close();
    if (!QFile::rename(partial, path))
        qFatal("bench: cannot write %s", qPrintable(path));
    return path;
}

double timeRead(const QString &path)
{
    TCastles lu, bnl, f1, f2, all;
    QElapsedTimer timer;
    timer.start();
    readCastlesFile(path, lu, bnl, f1, f2, all);
    return msecsSince(timer);
}

double timeRawRead(const QString &path, qsizetype &lines)
{
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("bench: cannot read %s", qPrintable(path));
    const QByteArray bytes = file.readAll();
    lines = std::count(bytes.cbegin(), bytes.cend(), '\n'); // QByteArray::count(char) is far slower in Qt 6.4
    return msecsSince(timer);
}

// Reading the file once and nothing more: 64 KiB at a time into one buffer.
double timeReadOnce(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("bench: cannot read %s", qPrintable(path));
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    while (file.read(chunk.data(), chunk.size()) > 0) {
    }
    return msecsSince(timer);
}

// Files no catalogue should be, made sparse (no disk used): time against one plain read, and the peak
// memory of reading them.
void benchHostile(const QString &title, const QString &path, int repetitions)
{
    timeReadOnce(path);
    QList<double> ours, baseline;
    double peakMib = 0;
    for (int i = 0; i < repetitions; ++i) {
        resetPeakRss();
        const qint64 before = statusKib("VmRSS");
        ours.append(timeRead(path));
        peakMib = std::max(peakMib, double(statusKib("VmHWM") - before) / 1024);
        baseline.append(timeReadOnce(path));
    }
    std::printf(" %s: %.0f MB, median of %d, peak memory of reading it %.1f MiB above the program's own\n",
                qPrintable(title), double(QFileInfo(path).size()) / 1e6, repetitions, peakMib);
    printRow(QStringLiteral("time"), median(ours), median(baseline), "ms", 1);
}

QString sparseFile(const QString &name, const QByteArray &head, qint64 size)
{
    const QString path = QDir(cacheDir()).filePath(name);
    if (!Hostile::writeSparseFile(path, head, size))
        qFatal("bench: cannot write %s", qPrintable(path));
    return path;
}

void benchFile(const QString &title, const QString &path, int repetitions)
{
    qsizetype lines = 0;
    timeRawRead(path, lines); // the page cache is warm for both
    timeRead(path);
    QList<double> ours, baseline;
    for (int i = 0; i < repetitions; ++i) {
        ours.append(timeRead(path));
        baseline.append(timeRawRead(path, lines));
    }
    const double megabytes = double(QFileInfo(path).size()) / 1e6;
    const double oursMs = median(ours), baselineMs = median(baseline);
    std::printf(" %s: %lld lines, %.3f MB, median of %d\n", qPrintable(title), qlonglong(lines), megabytes,
                repetitions);
    printRow(QStringLiteral("time"), oursMs, baselineMs, "ms", 3);
    printRow(QStringLiteral("throughput"), megabytes / oursMs * 1000, megabytes / baselineMs * 1000, "MB/s", 1);
}

} // namespace

int main(int argc, char *argv[])
{
    const QCoreApplication app(argc, argv);
    printMachine("ReadCastles (readCastlesFile)");
    printNote(QStringLiteral("baseline: QFile::readAll of the same file and counting its lines (std::count)"));
    benchFile(QStringLiteral("demo catalogue"), QDir(dataDir()).filePath(QStringLiteral("castles.txt")), 201);
    benchFile(QStringLiteral("generated catalogue"), millionLineCatalogue(), 9);
    printNote(QStringLiteral("files no catalogue should be; baseline: reading the file once, 64 KiB at a time"));
    benchHostile(QStringLiteral("2 GB sparse file (one line of NUL bytes)"),
                 sparseFile(QStringLiteral("sparse-2g.txt"), {}, qint64(2) << 30), 3);
    QByteArray line = "LUX B " + QByteArray(100 << 20, 'n') + '\n';
    for (int i = 0; i < 40; ++i)
        line += "LUX B Vianden " + QByteArray::number(i) + '\n';
    const QString longLine = QDir(cacheDir()).filePath(QStringLiteral("line-100m.txt"));
    QFile file(longLine);
    if (!file.open(QIODevice::WriteOnly) || file.write(line) != line.size())
        qFatal("bench: cannot write %s", qPrintable(longLine));
    file.close();
    line.clear();
    benchHostile(QStringLiteral("a line of 100 MB, then 40 lines"), longLine, 5);
    return 0;
}
