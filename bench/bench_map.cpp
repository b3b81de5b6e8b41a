// The map widget drawn at 1600 × 1200 with 163 marks: the first paint at a size (land, sea and borders
// drawn from the projected outlines) and every later one (the drawn map copied, then the marks), beside
// the copy alone. Also the size of the map data file built into the program.
#include "benchsupport.h"

#include "map/geography.h"
#include "map/mapview.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <functional>

using namespace Bench;

namespace {

double medianMs(int runs, const std::function<void()> &work)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.append(msecsSince(timer));
    }
    return median(times);
}

} // namespace

int main(int argc, char *argv[])
{
    useOffscreenPlatform();
    const QApplication app(argc, argv);
    printMachine("Map of the full list, 1600 × 1200, 163 marks (offscreen)");

    QFile data(QStringLiteral(":/tourelix/map.txt"));
    data.open(QIODevice::ReadOnly);
    QElapsedTimer readTimer;
    readTimer.start();
    const Map::Geography geography = Map::readGeography(data.readAll(), data.fileName());
    const double read = msecsSince(readTimer);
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

    QList<MapMark> marks;
    for (int i = 0; i < 163; ++i)
        marks.append(
            {QStringLiteral("Château %1").arg(i), 42.5 + (i % 13) * 0.7, -4.0 + (i / 13) * 0.9, MarkKind(i % 3)});
    MapView view(geography);
    view.setRegion(RegionId::All);
    view.setMarks(marks);
    view.setChosen(7);
    view.resize(1600, 1200);

    for (const qreal ratio : {1.0, 2.0}) {
        QImage target(view.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(ratio);
        auto paint = [&] {
            QPainter painter(&target);
            view.render(&painter);
        };
        // A new size drops the drawn map: the next paint draws it again.
        auto firstPaint = [&] {
            view.resize(1600, 1199);
            view.resize(1600, 1200);
            paint();
        };
        paint();
        const double first = medianMs(9, firstPaint);
        const double later = medianMs(31, paint);
        const QPixmap copy(view.size() * ratio);
        const double copyOnly = medianMs(31, [&] {
            QPainter painter(&target);
            painter.drawPixmap(0, 0, copy);
        });
        const QString at = QStringLiteral(" (ratio %1)").arg(ratio);
        printRow(QStringLiteral("first paint at a size") + at, first, copyOnly, "ms");
        printRow(QStringLiteral("later paints: copy and 163 marks") + at, later, copyOnly, "ms");
    }
    return 0;
}
