// Start-up to the first painted window: the program against the demo data, and a bare main window
// with a menu bar, each a child process that ends at its first paint. Runs alternate.
#include "benchsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <chrono>
#include <cstdio>

using namespace Bench;

namespace {

constexpr int Runs = 15;

struct Run
{
    double wallMs = 0;       // spawn to exit, as this process sees it
    double firstPaintMs = 0; // spawn to the first paint flushed, as the child reports it
};

Run runProbe(const QString &probe, const char *mode)
{
    QProcess process;
    process.setWorkingDirectory(demoDir());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const auto spawn = std::chrono::steady_clock::now();
    environment.insert(
        QStringLiteral("BENCH_SPAWN_NS"),
        QString::number(std::chrono::duration_cast<std::chrono::nanoseconds>(spawn.time_since_epoch()).count()));
    process.setProcessEnvironment(environment);
    process.start(probe, {QString::fromLatin1(mode)});
    // Its warnings are read only when it fails: they would bury the figures.
    if (!process.waitForFinished(30'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qFatal("bench: %s %s failed: %s\n%s", qPrintable(probe), mode, qPrintable(process.errorString()),
               process.readAllStandardError().constData());
    const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - spawn).count();
    const QByteArray output = process.readAllStandardOutput().trimmed();
    if (!output.startsWith("first-paint-ms "))
        qFatal("bench: unexpected output from %s %s: %s", qPrintable(probe), mode, output.constData());
    return {wall, output.mid(15).toDouble()};
}

} // namespace

int main(int argc, char *argv[])
{
    const QCoreApplication app(argc, argv);
    printMachine("Start-up to the first painted window (child process, offscreen)");
    printNote(QStringLiteral("baseline: a bare QMainWindow with a menu bar, same probe, same folder; runs alternate"));

    const QString probe = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench_startup_probe"));
    if (!QFileInfo::exists(QDir(demoDir()).filePath(QStringLiteral("castles.txt"))))
        qFatal("bench: no demo data in %s (build the \"demo\" target)", qPrintable(demoDir()));
    runProbe(probe, "tourelix"); // warm the page cache for both
    runProbe(probe, "bare");

    QList<double> oursWall, bareWall, oursPaint, barePaint;
    for (int i = 0; i < Runs; ++i) {
        const bool oursFirst = i % 2 == 0;
        const Run first = runProbe(probe, oursFirst ? "tourelix" : "bare");
        const Run second = runProbe(probe, oursFirst ? "bare" : "tourelix");
        const Run &ours = oursFirst ? first : second;
        const Run &bare = oursFirst ? second : first;
        oursWall.append(ours.wallMs);
        bareWall.append(bare.wallMs);
        oursPaint.append(ours.firstPaintMs);
        barePaint.append(bare.firstPaintMs);
    }
    printRow(QStringLiteral("spawn to exit, median of %1").arg(Runs), median(oursWall), median(bareWall), "ms", 1);
    printRow(QStringLiteral("spawn to first paint, median of %1").arg(Runs), median(oursPaint), median(barePaint), "ms",
             1);
    return 0;
}
