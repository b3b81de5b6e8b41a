// The map widget drawn at 1600 × 1200 with 163 marks: the first paint at a size (land, sea and borders
// drawn from the projected outlines, and the marks' pictures) and every later one (the drawn map copied,
// then the marks), beside the copy of a full-size picture alone; one paint while the window is resized (the
// map drawn before, scaled) and one while the wheel zooms (the same, and the marks grouped anew), each beside
// a full redraw of the same view; at ratio 1, then at ratio 2 in a child process (a screen's ratio is fixed
// when the application starts). Also the size of the map data file built into the program, and the time to
// read it; the same paints on Luxembourg's map, where the borders are finest.
#include "benchsupport.h"

#include "map/geography.h"
#include "map/mapview.h"
#include "tests/markmodel.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QThread>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>

using namespace Bench;

namespace {

constexpr char ChildOption[] = "--ratio-2";

double medianMs(int runs, const std::function<void()> &work, const std::function<void()> &setUp = {})
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        if (setUp) {
            setUp();
            // A rest after the set-up, as a paint follows an event: on a busy machine the scheduler would
            // otherwise charge the set-up's long run of work to the first moments of what is measured.
            QThread::msleep(20);
        }
        QElapsedTimer timer;
        timer.start();
        work();
        times.append(msecsSince(timer));
    }
    return median(times);
}

// The processor time of one run: on a machine shared with other work, a paint of a few milliseconds that
// loses the processor once takes twice as long by the clock, which says more of the machine than of the paint.
double cpuMs(const std::function<void()> &setUp, const std::function<void()> &work)
{
    setUp();
    QThread::msleep(20);
    const std::clock_t start = std::clock();
    work();
    return double(std::clock() - start) * 1000.0 / CLOCKS_PER_SEC;
}

struct Step
{
    double ours, baseline, oursCpu, baselineCpu;
};

// Ours and the baseline in turn, each after its own set-up, the median of each, by the clock and in processor
// time.
Step sideBySide(const std::function<void()> &setUp, const std::function<void()> &ours,
                const std::function<void()> &baseline)
{
    QList<double> oursTimes, baselineTimes, oursCpu, baselineCpu;
    for (int round = 0; round < 15; ++round) {
        oursTimes.append(medianMs(1, ours, setUp));
        baselineTimes.append(medianMs(1, baseline, setUp));
        oursCpu.append(cpuMs(setUp, ours));
        baselineCpu.append(cpuMs(setUp, baseline));
    }
    return {median(oursTimes), median(baselineTimes), median(oursCpu), median(baselineCpu)};
}

void printStep(const QString &label, const Step &step)
{
    printRow(label, step.ours, step.baseline, "ms");
    printNote(QStringLiteral("  the same in processor time: ours %1 ms, baseline %2 ms, ratio %3")
                  .arg(step.oursCpu, 0, 'f', 2)
                  .arg(step.baselineCpu, 0, 'f', 2)
                  .arg(step.oursCpu / step.baselineCpu, 0, 'f', 3));
}

// One paint while the size or the zoom changes (the map drawn before, scaled), beside a full redraw of the same
// view.
void measureSteps(MapView &view, const std::function<void()> &paint, const std::function<void()> &fullPaint,
                  const QString &at)
{
    // A window's edge dragged a few pixels at a time, from the map drawn at 1600 × 1200.
    int step = 0;
    const auto resized = [&] {
        view.resize(1600, 1200);
        view.redraw();
        ++step;
        view.resize(1600 - 4 * (step % 7 + 1), 1200 - 3 * (step % 7 + 1));
    };
    printStep(QStringLiteral("resize step: one paint during a resize") + at, sideBySide(resized, paint, fullPaint));

    // A notch of the wheel from twice the frame, around its middle.
    view.resize(1600, 1200);
    const QPointF middle(800, 600);
    const auto atTwice = [&] {
        view.showAll();
        view.zoomAround(middle, 2);
        view.redraw();
    };
    const auto notch = [&] { view.zoomAround(middle, std::sqrt(2.0)); };
    const Step zoom = sideBySide(
        atTwice,
        [&] {
            notch();
            paint();
        },
        [&] {
            notch();
            fullPaint();
        });
    printStep(QStringLiteral("zoom step: one paint during a zoom") + at, zoom);
}

void measurePaints(const Map::Geography &geography, RegionId region, const QString &what)
{
    QList<Mark> marks;
    for (int i = 0; i < 163; ++i)
        marks.append(
            {QStringLiteral("Château %1").arg(i), 42.5 + (i % 13) * 0.7, -4.0 + (i / 13) * 0.9, MarkKind(i % 3)});
    MapView view(geography);
    view.setRegion(region);
    setMarks(view, marks);
    chooseRow(view, 7);
    view.resize(1600, 1200);
    const qreal ratio = view.devicePixelRatioF();
    QImage target(view.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(ratio);
    auto paint = [&] {
        QPainter painter(&target);
        view.render(&painter);
    };
    // What a paint does once a new size or zoom has settled.
    auto firstPaint = [&] {
        view.redraw();
        paint();
    };
    paint();
    const double first = medianMs(9, firstPaint);
    const double later = medianMs(31, paint);
    QPixmap copy(view.size() * ratio);
    copy.setDevicePixelRatio(ratio);
    copy.fill(Qt::gray);
    const double copyOnly = medianMs(31, [&] {
        QPainter painter(&target);
        painter.drawPixmap(0, 0, copy);
    });
    const QString at = QStringLiteral(" (%1, ratio %2)").arg(what).arg(ratio);
    printRow(QStringLiteral("first paint at a size") + at, first, copyOnly, "ms");
    printRow(QStringLiteral("later paints: copy and 163 marks") + at, later, copyOnly, "ms");
    measureSteps(view, paint, firstPaint, at);
}

} // namespace

int main(int argc, char *argv[])
{
    const bool child = argc > 1 && qstrcmp(argv[1], ChildOption) == 0;
    if (child)
        qputenv("QT_SCALE_FACTOR", "2");
    useOffscreenPlatform();
    const QApplication app(argc, argv);

    QFile data(QStringLiteral(":/tourelix/map.txt"));
    if (!data.open(QIODevice::ReadOnly))
        return 1;
    QElapsedTimer readTimer;
    readTimer.start();
    const Map::Geography geography = Map::readGeography(data.readAll(), data.fileName());
    const double read = msecsSince(readTimer);
    if (child) {
        measurePaints(geography, RegionId::All, QStringLiteral("full list"));
        return 0;
    }

    printMachine("Map of the full list, 1600 × 1200, 163 marks (offscreen)");
    printNote(QStringLiteral("baseline: copying a picture of the widget's size; for a resize or zoom step, the map "
                             "drawn anew at that size or zoom"));
    qsizetype points = 0;
    for (const Map::Country &country : geography.countries)
        for (const QPolygonF &ring : country.rings)
            points += ring.size();
    for (const QPolygonF &border : geography.borders)
        points += border.size();
    printNote(QStringLiteral("map data: %1 bytes, %2 countries, %3 points; read and projected in %4 ms")
                  .arg(data.size())
                  .arg(geography.countries.size())
                  .arg(points)
                  .arg(read, 0, 'f', 1));
    measurePaints(geography, RegionId::All, QStringLiteral("full list"));
    // The finest borders, and the neighbours drawn around them.
    measurePaints(geography, RegionId::Luxembourg, QStringLiteral("Luxembourg"));
    std::fflush(stdout);

    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(ChildOption)});
    return process.waitForFinished(-1) && process.exitCode() == 0 ? 0 : 1;
}
