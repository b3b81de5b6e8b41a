// The map: the projection against published values, the built-in borders, the regions' frames, the
// reader of the map file, and the map widget as a player uses it.
#include "lcl/contrast.h"
#include "lcl/error.h"
#include "map/geodesic.h"
#include "map/geography.h"
#include "map/mapview.h"
#include "map/markgroups.h"
#include "map/projection.h"
#include "map/viewport.h"
#include "markmodel.h"

#include <QAccessible>
#include <QFile>
#include <QHelpEvent>
#include <QPainterPath>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <numbers>

namespace {

QPointF at(double latitude, double longitude)
{
    return Map::toLambert93(latitude, longitude);
}

bool inside(const Map::Country &country, const QPointF &point)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const QPolygonF &ring : country.rings)
        path.addPolygon(ring);
    return path.contains(point);
}

bool near(const QPointF &a, const QPointF &b, double tolerance)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

QByteArray text(const QPointF &point)
{
    return QStringLiteral("(%1, %2)").arg(point.x(), 0, 'f', 3).arg(point.y(), 0, 'f', 3).toUtf8();
}

// Turns of the wheel at `position`, 120 a notch as a common mouse sends them (negative: towards the user).
void turnWheel(QWidget *widget, const QPointF &position, int delta)
{
    QWheelEvent wheel(position, widget->mapToGlobal(position), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

// Castles of Luxembourg at places close to their own: 5 to 30 km apart, one blob on the Benelux map, and two
// pairs that stand closer than a mark even at the deepest zoom (the two Ansembourg castles, Thüngen and the Bock).
QList<Mark> luxembourgCastles()
{
    return {{QStringLiteral("Vianden"), 49.9347, 6.2025},
            {QStringLiteral("Bourscheid"), 49.9094, 6.0650},
            {QStringLiteral("Clervaux"), 50.0547, 6.0306},
            {QStringLiteral("Beaufort"), 49.8355, 6.2904},
            {QStringLiteral("Larochette"), 49.7858, 6.2186},
            {QStringLiteral("Esch-sur-Sûre"), 49.9114, 5.9361},
            {QStringLiteral("Wiltz"), 49.9656, 5.9317},
            {QStringLiteral("Brandenbourg"), 49.9117, 6.1375},
            {QStringLiteral("Hollenfels"), 49.7125, 6.0486},
            {QStringLiteral("Vieux château d'Ansembourg"), 49.7003, 6.0394},
            {QStringLiteral("Nouveau château d'Ansembourg"), 49.7022, 6.0411},
            {QStringLiteral("Septfontaines"), 49.7011, 5.9672},
            {QStringLiteral("Mersch"), 49.7489, 6.1064},
            {QStringLiteral("Schoenfels"), 49.7192, 6.0897},
            {QStringLiteral("Useldange"), 49.7686, 5.9822},
            {QStringLiteral("Koerich"), 49.6706, 5.9500},
            {QStringLiteral("Bettembourg"), 49.5186, 6.1022},
            {QStringLiteral("Schengen"), 49.4706, 6.3661},
            {QStringLiteral("Stolzembourg"), 49.9653, 6.1669},
            {QStringLiteral("Bourglinster"), 49.7261, 6.2169},
            {QStringLiteral("Fort Thüngen"), 49.6178, 6.1400},
            {QStringLiteral("Casemates du Bock"), 49.6117, 6.1372}};
}

QList<QList<int>> membersOf(const QList<Map::MarkGroup> &groups)
{
    QList<QList<int>> members;
    for (const Map::MarkGroup &group : groups)
        members.append(group.members);
    return members;
}

int groupsOfSeveral(const MapView &view)
{
    return int(std::count_if(view.groups().begin(), view.groups().end(),
                             [](const Map::MarkGroup &group) { return group.members.size() > 1; }));
}

// The colour at `position` (widget coordinates) of a widget's picture, whatever its pixel ratio.
QColor pixelAt(const QImage &image, const QPointF &position)
{
    return image.pixelColor((position * image.devicePixelRatio()).toPoint());
}

// The share of pixels that two pictures of one size have alike.
double alike(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 0;
    qint64 same = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            same += a.pixel(x, y) == b.pixel(x, y);
    return double(same) / (qint64(a.width()) * a.height());
}

// A shown Benelux map, so that the mouse's events reach it as a player's do.
struct BeneluxView
{
    BeneluxView()
    {
        view.resize(700, 500);
        view.setRegion(RegionId::Benelux);
        view.show();
    }
    MapView view;
};

QPalette paletteOn(const QColor &window, const QColor &base, const QColor &text)
{
    QPalette palette(window);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::WindowText, text);
    return palette;
}

} // namespace

class TestMap : public QObject
{
    Q_OBJECT

private slots:
    // IGN, NT/G 71 "Projection cartographique conique conforme de Lambert" (algorithmes ALG0001, ALG0003,
    // ALG0054), its test sets ("jeux d'essai"): angles in radians, lengths in metres.
    void isometricLatitude_data()
    {
        QTest::addColumn<double>("phi");
        QTest::addColumn<double>("expected");
        QTest::newRow("ALG0001 a") << 0.87266462600 << 1.00552653649;
        QTest::newRow("ALG0001 b") << -0.30000000000 << -0.30261690063;
        QTest::newRow("ALG0001 c") << 0.19998903370 << 0.20000000001;
    }
    void isometricLatitude()
    {
        QFETCH(double, phi);
        QFETCH(double, expected);
        QVERIFY(std::abs(Map::isometricLatitude(phi, 0.08199188998) - expected) < 1e-10);
    }

    void conicProjection()
    {
        // ALG0003's test set (Lambert I on Clarke 1880 IGN).
        Map::ConicConformal p;
        p.e = 0.0824832568;
        p.n = 0.760405966;
        p.c = 11603796.9767;
        p.lambdaC = 0.04079234433;
        p.xs = 600000.0;
        p.ys = 5657616.674;
        const QPointF xy = p.project(0.14551209900, 0.87266462600);
        QVERIFY2(std::abs(xy.x() - 1029705.0818) < 1e-3, qPrintable(QString::number(xy.x(), 'f', 4)));
        QVERIFY2(std::abs(xy.y() - 272723.8510) < 1e-3, qPrintable(QString::number(xy.y(), 'f', 4)));
    }

    void latitudeFromIsometric_data()
    {
        // ALG0002's test set, inverse of ALG0001's.
        QTest::addColumn<double>("l");
        QTest::addColumn<double>("expected");
        QTest::newRow("ALG0002 a") << 1.00552653648 << 0.87266462600;
        QTest::newRow("ALG0002 b") << -0.30261690060 << -0.29999999997;
        QTest::newRow("ALG0002 c") << 0.20000000000 << 0.19998903369;
    }
    void latitudeFromIsometric()
    {
        QFETCH(double, l);
        QFETCH(double, expected);
        const double phi = Map::latitudeFromIsometric(l, 0.08199188998, 1e-11);
        QVERIFY2(std::abs(phi - expected) < 1e-11, qPrintable(QString::number(phi, 'f', 12)));
    }

    void conicInverse()
    {
        // ALG0004's test set: the point of ALG0003's, its coordinates rounded to the millimetre.
        Map::ConicConformal p;
        p.e = 0.0824832568;
        p.n = 0.760405966;
        p.c = 11603796.9767;
        p.lambdaC = 0.04079234433;
        p.xs = 600000.0;
        p.ys = 5657616.674;
        const Map::Angles angles = p.unproject(QPointF(1029705.083, 272723.849), 1e-11);
        QVERIFY2(std::abs(angles.lambda - 0.14551209925) < 1e-11, qPrintable(QString::number(angles.lambda, 'f', 12)));
        QVERIFY2(std::abs(angles.phi - 0.87266462567) < 1e-11, qPrintable(QString::number(angles.phi, 'f', 12)));
        // And back, for a cone of the south too (ALG0054's first set, n and c negative).
        const Map::ConicConformal south =
            Map::ConicConformal::secant(6378388.0, 0.081991890, 0, 0, -0.57595865300, -0.78539816300, 0, 0);
        const Map::Angles there = south.unproject(south.project(0.3, -0.7));
        QVERIFY2(std::abs(there.lambda - 0.3) < 1e-11 && std::abs(there.phi + 0.7) < 1e-11,
                 qPrintable(QStringLiteral("%1 %2").arg(there.lambda, 0, 'f', 12).arg(there.phi, 0, 'f', 12)));
    }

    void secantConstants_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("e");
        QTest::addColumn<double>("lambda0");
        QTest::addColumn<double>("phi0");
        QTest::addColumn<double>("phi1");
        QTest::addColumn<double>("phi2");
        QTest::addColumn<double>("x0");
        QTest::addColumn<double>("y0");
        QTest::addColumn<double>("n");
        QTest::addColumn<double>("c");
        QTest::addColumn<double>("ys");
        QTest::newRow("ALG0054 a") << 6378388.0 << 0.081991890 << 0.0 << 0.0 << -0.57595865300 << -0.78539816300 << 0.0
                                   << 0.0 << -0.63049633000 << -12453174.1795 << -12453174.1795;
        QTest::newRow("ALG0054 b, pole as origin")
            << 6378388.0 << 0.081991890 << 0.07623554539 << std::numbers::pi / 2 << 0.86975574400 << 0.89302680100
            << 150000.0 << 5400000.0 << 0.77164218670 << 11565915.8294 << 5400000.0;
        // Lambert-93's constants as IGN publishes them.
        const double deg = std::numbers::pi / 180;
        const double flattening = 1 / 298.257222101;
        QTest::newRow("Lambert-93") << 6378137.0 << std::sqrt(flattening * (2 - flattening)) << 3 * deg << 46.5 * deg
                                    << 44 * deg << 49 * deg << 700000.0 << 6600000.0 << 0.7256077650 << 11754255.426
                                    << 12655612.050;
    }
    void secantConstants()
    {
        QFETCH(double, a);
        QFETCH(double, e);
        QFETCH(double, lambda0);
        QFETCH(double, phi0);
        QFETCH(double, phi1);
        QFETCH(double, phi2);
        QFETCH(double, x0);
        QFETCH(double, y0);
        QFETCH(double, n);
        QFETCH(double, c);
        QFETCH(double, ys);
        const Map::ConicConformal p = Map::ConicConformal::secant(a, e, lambda0, phi0, phi1, phi2, x0, y0);
        QVERIFY2(std::abs(p.n - n) < 1e-9, qPrintable(QString::number(p.n, 'f', 11)));
        QVERIFY2(std::abs(p.c - c) < 1e-2, qPrintable(QString::number(p.c, 'f', 4)));
        QVERIFY2(std::abs(p.ys - ys) < 1e-2, qPrintable(QString::number(p.ys, 'f', 4)));
        QCOMPARE(p.xs, x0);
        QCOMPARE(p.lambdaC, lambda0);
    }

    void lambert93_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<double>("east");
        QTest::addColumn<double>("north");
        // The origin by definition; the cities as PROJ (EPSG:4326 to EPSG:2154) gives them.
        QTest::newRow("origin") << 46.5 << 3.0 << 700000.0 << 6600000.0;
        QTest::newRow("Paris") << 48.8566 << 2.3522 << 652469.023 << 6862035.259;
        QTest::newRow("Lille") << 50.6292 << 3.0573 << 704061.146 << 7059136.589;
        QTest::newRow("Strasbourg") << 48.5734 << 7.7521 << 1050362.695 << 6840899.647;
        QTest::newRow("Nice") << 43.7102 << 7.2620 << 1043410.160 << 6299400.043;
        QTest::newRow("Bordeaux") << 44.8378 << -0.5792 << 417241.539 << 6421813.346;
        QTest::newRow("Nantes") << 47.2184 << -1.5536 << 355577.802 << 6689723.103;
    }
    void lambert93()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(double, east);
        QFETCH(double, north);
        const QPointF xy = Map::toLambert93(latitude, longitude);
        QVERIFY2(std::abs(xy.x() - east) < 0.01, qPrintable(QString::number(xy.x(), 'f', 3)));
        QVERIFY2(std::abs(xy.y() - north) < 0.01, qPrintable(QString::number(xy.y(), 'f', 3)));
    }

    // Lambert-93 back to degrees, for the same cities: where a click on the map falls.
    void lambert93Inverse_data() { lambert93_data(); }
    void lambert93Inverse()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(double, east);
        QFETCH(double, north);
        const GeoPoint point = Map::fromLambert93(QPointF(east, north));
        // 1e-7 degree is 1 cm; PROJ's figures are given to the millimetre.
        QVERIFY2(std::abs(point.latitude - latitude) < 1e-7 && std::abs(point.longitude - longitude) < 1e-7,
                 qPrintable(QStringLiteral("%1 %2").arg(point.latitude, 0, 'f', 9).arg(point.longitude, 0, 'f', 9)));
    }

    void geodesicDistance_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("f");
        QTest::addColumn<double>("latitude1");
        QTest::addColumn<double>("latitude2");
        QTest::addColumn<double>("longitudes"); // the second point's longitude, the first's being 0
        QTest::addColumn<double>("expected");   // metres
        const auto dms = [](double degrees, double minutes, double seconds) {
            const double sign = degrees < 0 || minutes < 0 ? -1 : 1;
            return sign * (std::abs(degrees) + std::abs(minutes) / 60 + seconds / 3600);
        };
        const double bessel = 1 / 299.1528128, international = 1 / 297.0;
        // T. Vincenty, Survey Review XXIII (176), 1975: the test lines of his table, (a) on Bessel's ellipsoid,
        // the others on the International one; (d) and (e) nearly cross the Earth.
        QTest::newRow("Vincenty (a)") << 6377397.155 << bessel << dms(55, 45, 0) << dms(-33, 26, 0) << dms(108, 13, 0)
                                      << 14110526.170;
        QTest::newRow("Vincenty (b)") << 6378388.0 << international << dms(37, 19, 54.95367) << dms(26, 7, 42.83946)
                                      << dms(41, 28, 35.50729) << 4085966.703;
        QTest::newRow("Vincenty (c)") << 6378388.0 << international << dms(35, 16, 11.24862) << dms(67, 22, 14.77638)
                                      << dms(137, 47, 28.31435) << 8084823.839;
        QTest::newRow("Vincenty (d)") << 6378388.0 << international << dms(1, 0, 0) << dms(0, -59, 53.83076)
                                      << dms(179, 17, 48.02997) << 19960000.000;
        QTest::newRow("Vincenty (e)") << 6378388.0 << international << dms(1, 0, 0) << dms(1, 1, 15.18952)
                                      << dms(179, 46, 17.84244) << 19780006.558;
        // GeographicLib's example (GeodSolve -i 40.6 -73.8 51.6 -0.5, on WGS84), moved 73.8° east.
        const double wgs84 = 1 / 298.257223563;
        QTest::newRow("JFK to LHR") << 6378137.0 << wgs84 << 40.6 << 51.6 << 73.3 << 5551759.400319;
        // The meridian quadrant of WGS84, equator to pole.
        QTest::newRow("quadrant") << 6378137.0 << wgs84 << 0.0 << 90.0 << 0.0 << 10001965.729;
        QTest::newRow("same point") << 6378137.0 << wgs84 << 49.935 << 49.935 << 0.0 << 0.0;
    }
    void geodesicDistance()
    {
        QFETCH(double, a);
        QFETCH(double, f);
        QFETCH(double, latitude1);
        QFETCH(double, latitude2);
        QFETCH(double, longitudes);
        QFETCH(double, expected);
        const Map::Ellipsoid ellipsoid{a, f};
        const double there = Map::geodesicDistance({latitude1, 0}, {latitude2, longitudes}, ellipsoid);
        QVERIFY2(std::abs(there - expected) < 1e-3, qPrintable(QString::number(there, 'f', 4)));
        // Both ways, and moved along the equator across the antimeridian.
        const double back = Map::geodesicDistance({latitude2, longitudes - 170}, {latitude1, -170}, ellipsoid);
        QVERIFY2(std::abs(back - expected) < 1e-3, qPrintable(QString::number(back, 'f', 4)));
    }

    void builtInMap()
    {
        QFile file(QStringLiteral(":/tourelix/map.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.size() < 512 * 1024, qPrintable(QString::number(file.size())));
        const Map::Geography &map = Map::builtInGeography();
        struct Place
        {
            const char *code;
            double latitude, longitude;
        };
        // A town inside each country of the catalogue (and Corte, in Corsica), and one in a neighbour.
        for (const Place &place :
             {Place{"FRA", 48.8566, 2.3522}, Place{"FRA", 42.3063, 9.1500}, Place{"BEL", 50.8503, 4.3517},
              Place{"NLD", 52.3676, 4.9041}, Place{"LUX", 49.6116, 6.1319}, Place{"DEU", 50.9375, 6.9603}}) {
            const Map::Country *country = map.country(place.code);
            QVERIFY2(country, place.code);
            QVERIFY2(inside(*country, at(place.latitude, place.longitude)), place.code);
        }
        QVERIFY(!inside(*map.country("FRA"), at(49.6116, 6.1319)));
        // Metropolitan France only: overseas France would stretch it over oceans.
        const QRectF france = map.country("FRA")->bounds;
        QVERIFY2(france.width() < 1.3e6 && france.height() < 1.3e6,
                 qPrintable(QStringLiteral("%1 × %2 m").arg(france.width()).arg(france.height())));
        QVERIFY(!map.borders.isEmpty());
    }

    // Towns on the border rivers, which a map true to a kilometre puts in Germany.
    void borderTowns_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::newRow("Vianden, on the Our") << 49.9350 << 6.2017;
        QTest::newRow("Schengen, on the Moselle") << 49.4706 << 6.3661;
        QTest::newRow("Wasserbillig, at the Sûre's mouth") << 49.7153 << 6.5014;
    }
    void borderTowns()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        const Map::Geography &map = Map::builtInGeography();
        QVERIFY(inside(*map.country("LUX"), at(latitude, longitude)));
        for (const char *code : {"DEU", "FRA", "BEL"})
            QVERIFY2(!inside(*map.country(code), at(latitude, longitude)), code);
    }

    // Each border is simplified once for both its countries: every point of a border near Luxembourg is a point
    // of two countries' outlines, so that neighbours meet without a gap or an overlap.
    void neighboursMeet()
    {
        const Map::Geography &map = Map::builtInGeography();
        const QRectF around = map.country("LUX")->bounds.adjusted(-20000, -20000, 20000, 20000);
        QHash<QPair<double, double>, QSet<QByteArray>> owners;
        for (const Map::Country &country : map.countries)
            if (country.bounds.intersects(around))
                for (const QPolygonF &ring : country.rings)
                    for (const QPointF &point : ring)
                        owners[{point.x(), point.y()}].insert(country.code);
        int checked = 0;
        for (const QPolygonF &border : map.borders)
            for (const QPointF &point : border)
                if (around.contains(point)) {
                    QVERIFY2(owners.value({point.x(), point.y()}).size() >= 2,
                             qPrintable(QStringLiteral("%1 %2").arg(point.x()).arg(point.y())));
                    ++checked;
                }
        QVERIFY(checked > 100);
    }

    void frames()
    {
        const Map::Geography &map = Map::builtInGeography();
        const QRectF luxembourg = Map::regionFrame(map, RegionId::Luxembourg);
        const QRectF benelux = Map::regionFrame(map, RegionId::Benelux);
        const QRectF france = Map::regionFrame(map, RegionId::France1);
        const QRectF all = Map::regionFrame(map, RegionId::All);
        QVERIFY(!luxembourg.isEmpty());
        QVERIFY(benelux.contains(luxembourg));
        QVERIFY(all.contains(benelux));
        QVERIFY(all.contains(france));
        QCOMPARE(Map::regionFrame(map, RegionId::France2), france);
        QVERIFY(luxembourg.width() < 150000 && luxembourg.height() < 150000);
        QVERIFY(!luxembourg.contains(at(50.8503, 4.3517))); // Brussels
        for (const QPointF &town : {at(52.3676, 4.9041), at(50.8503, 4.3517), at(49.6116, 6.1319), at(53.2194, 6.5665)})
            QVERIFY(benelux.contains(town));
        QVERIFY(!benelux.contains(at(43.7102, 7.2620))); // Nice
        // Paris, Nice, Brest, Strasbourg, Perpignan, Dunkirk and Corsica's southern tip.
        for (const QPointF &town : {at(48.8566, 2.3522), at(43.7102, 7.2620), at(48.3904, -4.4861), at(48.5734, 7.7521),
                                    at(42.6887, 2.8948), at(51.0344, 2.3768), at(41.3875, 9.1594)})
            QVERIFY(france.contains(town));
        QVERIFY(!france.contains(at(52.3676, 4.9041))); // Amsterdam
        QVERIFY(all.contains(at(53.2194, 6.5665)) && all.contains(at(41.3875, 9.1594)));
    }

    void reader_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error"); // empty for a good file
        const QByteArray head = "tourelix-map 1\n# a comment\ncountry LUX Luxembourg\n";
        const QByteArray ring = "ring 3\n6.0 49.5\n6.5 49.5\n6.2 50.1\n";
        QTest::newRow("good") << head + ring + "border 2\n6.0 49.5\n6.5 49.5\n" << QString();
        QTest::newRow("good, CRLF") << QByteArray(head + ring).replace("\n", "\r\n") << QString();
        QTest::newRow("no header") << QByteArray("country LUX Luxembourg\n") << QStringLiteral("ligne 1 :");
        QTest::newRow("other version") << QByteArray("tourelix-map 2\n") << QStringLiteral("ligne 1 :");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("ligne 0 :");
        QTest::newRow("ring before country") << QByteArray("tourelix-map 1\n") + ring << QStringLiteral("ligne 2 :");
        QTest::newRow("bad code") << QByteArray("tourelix-map 1\ncountry LUXE Luxembourg\n")
                                  << QStringLiteral("ligne 2 :");
        QTest::newRow("unknown word") << head + "river 2\n" << QStringLiteral("ligne 4 : mot inconnu « river »");
        QTest::newRow("count too large") << head + "ring 999999999999\n" << QStringLiteral("ligne 4 :");
        QTest::newRow("negative count") << head + "ring -3\n" << QStringLiteral("ligne 4 :");
        QTest::newRow("ring of two") << head + "ring 2\n6.0 49.5\n6.5 49.5\n" << QStringLiteral("ligne 4 :");
        QTest::newRow("cut short") << head + "ring 3\n6.0 49.5\n" << QStringLiteral("ligne 5 : le fichier s'arrête");
        QTest::newRow("not a number") << head + "ring 3\n6.0 49.5\nsix 49.5\n6.2 50.1\n"
                                      << QStringLiteral("ligne 6 : point invalide");
        QTest::newRow("one number") << head + "ring 3\n6.0 49.5\n6.5\n6.2 50.1\n"
                                    << QStringLiteral("ligne 6 : point invalide");
        QTest::newRow("nan") << head + "ring 3\n6.0 49.5\nnan 49.5\n6.2 50.1\n"
                             << QStringLiteral("ligne 6 : point invalide");
        QTest::newRow("latitude past the pole") << head + "ring 3\n6.0 49.5\n6.5 95\n6.2 50.1\n"
                                                << QStringLiteral("ligne 6 : point invalide");
        QTest::newRow("too large") << head + QByteArray(Map::MaxMapBytes, '#') << QStringLiteral("dépasse 4 Mio");
    }
    void reader()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        const QString name = QStringLiteral("essai.txt");
        try {
            const Map::Geography map = Map::readGeography(text, name);
            QVERIFY2(error.isEmpty(), "read a bad file");
            QCOMPARE(map.countries.size(), 1);
            QCOMPARE(map.countries[0].code, QByteArray("LUX"));
            QCOMPARE(map.countries[0].rings.size(), 1);
            QVERIFY(map.countries[0].bounds.contains(at(49.7, 6.2)));
        } catch (const Error &e) {
            QVERIFY2(!error.isEmpty(), qPrintable(e.message()));
            QVERIFY2(e.message().contains(name) && e.message().contains(error), qPrintable(e.message()));
        }
    }

    void marksFollowPlaces_data()
    {
        QTest::addColumn<int>("region");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<double>("step");
        QTest::newRow("Luxembourg") << int(RegionId::Luxembourg) << 49.93 << 6.20 << 0.02;
        QTest::newRow("Benelux") << int(RegionId::Benelux) << 50.85 << 4.35 << 0.2;
        QTest::newRow("France I") << int(RegionId::France1) << 47.60 << 1.20 << 0.5;
        QTest::newRow("Liste complète") << int(RegionId::All) << 43.70 << 7.26 << 0.5;
    }
    void marksFollowPlaces()
    {
        QFETCH(int, region);
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(double, step);
        MapView view;
        view.resize(700, 500);
        view.setRegion(RegionId(region));
        setMarks(view, {{QStringLiteral("ici"), latitude, longitude},
                        {QStringLiteral("à l'est"), latitude, longitude + step},
                        {QStringLiteral("au nord"), latitude + step, longitude}});
        const QPointF here = view.markPosition(0), east = view.markPosition(1), north = view.markPosition(2);
        QVERIFY(QRectF(view.rect()).contains(here));
        QVERIFY2(east.x() > here.x() + 5, qPrintable(QStringLiteral("%1 %2").arg(east.x()).arg(here.x())));
        QVERIFY(std::abs(east.y() - here.y()) < std::abs(east.x() - here.x()));
        QVERIFY2(north.y() < here.y() - 5, qPrintable(QStringLiteral("%1 %2").arg(north.y()).arg(here.y())));
        QVERIFY(std::abs(north.x() - here.x()) < std::abs(north.y() - here.y()));
    }

    void frameFitsAndStays()
    {
        MapView view;
        view.setRegion(RegionId::France2);
        const QRectF frame = view.frame();
        QCOMPARE(frame, Map::regionFrame(Map::builtInGeography(), RegionId::France2));
        view.resize(900, 400);
        const Mark brest{QStringLiteral("Brest"), 48.3904, -4.4861};
        setMarks(view, {brest});
        const QPointF alone = view.markPosition(0);
        QList<Mark> many;
        for (int i = 0; i < 163; ++i)
            many.append({QString::number(i), 42.5 + i * 0.05, -1.0 + i * 0.06});
        many.append(brest);
        setMarks(view, many);
        QCOMPARE(view.frame(), frame);
        QCOMPARE(view.markPosition(int(many.size()) - 1), alone);
        // Brest, Strasbourg, Dunkirk and Corsica's tip within the widget, wide or tall, with the aspect kept.
        setMarks(view, {{QStringLiteral("Brest"), 48.3904, -4.4861},
                        {QStringLiteral("Strasbourg"), 48.5734, 7.7521},
                        {QStringLiteral("Dunkerque"), 51.0344, 2.3768},
                        {QStringLiteral("Bonifacio"), 41.3875, 9.1594}});
        QList<double> aspects;
        for (const QSize size : {QSize(900, 400), QSize(400, 900)}) {
            view.resize(size);
            for (int i = 0; i < 4; ++i)
                QVERIFY(QRectF(view.rect()).contains(view.markPosition(i)));
            aspects.append((view.markPosition(3).y() - view.markPosition(2).y()) /
                           (view.markPosition(1).x() - view.markPosition(0).x()));
        }
        QVERIFY(std::abs(aspects[0] - aspects[1]) < 1e-9);
    }

    // The viewport both ways, and its limits: never beyond the whole frame, never closer than 16 times it, the
    // middle on the frame, and the point under the pointer held where the limits allow. A frame of 1000 × 500 m
    // in a square widget fills its width, from y = 100 to 300 px.
    void viewport_data()
    {
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QPointF>("around"); // pixels
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("zoom");    // after
        QTest::addColumn<QPointF>("heldAt"); // where the metres that were under `around` are after
        const QRectF wide(0, 0, 1000, 500);
        const QSizeF square(400, 400);
        QTest::newRow("in at the middle") << wide << square << QPointF(200, 200) << 2.0 << 2.0 << QPointF(200, 200);
        QTest::newRow("in near a corner") << wide << square << QPointF(10, 150) << 2.0 << 2.0 << QPointF(10, 150);
        QTest::newRow("in beyond the frame, pulled back")
            << wide << square << QPointF(200, 20) << 4.0 << 4.0 << QPointF(200, -120);
        QTest::newRow("in past 16 times") << wide << square << QPointF(200, 200) << 40.0 << 16.0 << QPointF(200, 200);
        QTest::newRow("out past the whole frame")
            << wide << square << QPointF(300, 120) << 0.25 << 1.0 << QPointF(300, 120);
        QTest::newRow("tall frame in a wide widget") << QRectF(700000, 6100000, 200000, 800000) << QSizeF(900, 300)
                                                     << QPointF(480, 60) << 8.0 << 8.0 << QPointF(480, 60);
    }
    void viewport()
    {
        QFETCH(QRectF, frame);
        QFETCH(QSizeF, size);
        QFETCH(QPointF, around);
        QFETCH(double, factor);
        QFETCH(double, zoom);
        QFETCH(QPointF, heldAt);
        Map::Viewport view(frame, size);
        // The whole frame, centred, touching two opposite sides.
        QVERIFY(view.showsAll());
        QVERIFY(near(view.toPixels(frame.center()), QPointF(size.width() / 2, size.height() / 2), 1e-9));
        const QRectF drawn = QRectF(view.toPixels(frame.topLeft()), view.toPixels(frame.bottomRight())).normalized();
        QVERIFY2(QRectF(QPointF(), size).adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(drawn), text(drawn.topLeft()));
        QVERIFY(std::abs(drawn.width() - size.width()) < 1e-6 || std::abs(drawn.height() - size.height()) < 1e-6);
        // North is up.
        QVERIFY(view.toPixels(frame.center() + QPointF(0, 1)).y() < size.height() / 2);

        const QPointF held = view.toMetres(around);
        view.zoomAround(around, factor);
        QCOMPARE(view.zoom(), zoom);
        QVERIFY2(near(view.toPixels(held), heldAt, 1e-6), text(view.toPixels(held)));
        // Both ways, and as a painter maps them.
        for (const QPointF &pixel : {QPointF(0, 0), QPointF(size.width(), size.height()), around, QPointF(17.5, 3)}) {
            const QPointF metres = view.toMetres(pixel);
            QVERIFY2(near(view.toPixels(metres), pixel, 1e-6), text(view.toPixels(metres)));
            QVERIFY(near(view.transform().map(metres), pixel, 1e-6));
        }
        QVERIFY(frame.contains(view.centre()));
        QCOMPARE(view.visibleMetres().center(), view.centre());
        view.showAll();
        QVERIFY(view.showsAll());
        QVERIFY(near(view.toPixels(frame.center()), QPointF(size.width() / 2, size.height() / 2), 1e-9));
    }

    // A pan stops with the middle on the frame's edge; a fit shows the whole rectangle, no closer than 16 times
    // the frame.
    void viewportPansAndFits()
    {
        const QRectF frame(0, 0, 1000, 500);
        Map::Viewport view(frame, QSizeF(400, 200));
        const Map::Viewport whole = view;
        view.panBy(QPointF(50, 30));
        QCOMPARE(view, whole); // nothing more to show
        view.zoomAround(QPointF(200, 100), 4);
        view.panBy(QPointF(-10, 0)); // the map follows the pointer: west goes off the left edge
        QVERIFY(std::abs(view.centre().x() - (500 + 10 / view.scale())) < 1e-9);
        view.panBy(QPointF(100000, -100000));
        QCOMPARE(view.centre(), frame.topLeft()); // west and, as north went up, south
        view.setSize(QSizeF(800, 400));
        QCOMPARE(view.zoom(), 4.0);
        QCOMPARE(view.centre(), frame.topLeft());

        const QRectF castles(600, 300, 80, 20);
        view.fit(castles, 10);
        QVERIFY(view.visibleMetres().contains(castles));
        QVERIFY(std::abs(view.toPixels(castles.topLeft()).x() - 10) < 1e-6); // the width decides here
        view.fit(QRectF(600, 300, 0, 0), 10);
        QCOMPARE(view.zoom(), Map::Viewport::MaxZoom);
        QVERIFY(near(view.toPixels(QPointF(600, 300)), QPointF(400, 200), 1e-6));
    }

    // The wheel zooms around the pointer, up to 16 times the region and back to the whole of it.
    void wheelZoomsAroundPointer()
    {
        BeneluxView shown;
        MapView &view = shown.view;
        QSignalSpy changed(&view, &MapView::viewportChanged);
        const QPointF pointer = view.viewport().toPixels(at(49.75, 6.10)); // Luxembourg
        const QPointF metres = view.viewport().toMetres(pointer);
        turnWheel(&view, pointer, 120);
        QVERIFY2(std::abs(view.viewport().zoom() - std::sqrt(2.0)) < 1e-9, text({view.viewport().zoom(), 0}));
        QVERIFY(!changed.isEmpty());
        for (int notch = 0; notch < 12; ++notch) {
            turnWheel(&view, pointer, 120);
            QVERIFY2(near(view.viewport().toPixels(metres), pointer, 1e-6), text(view.viewport().toPixels(metres)));
        }
        QCOMPARE(view.viewport().zoom(), Map::Viewport::MaxZoom);
        turnWheel(&view, pointer, -120 * 20);
        QVERIFY(view.viewport().showsAll());
        QCOMPARE(view.viewport().centre(), view.frame().center());
    }

    // A drag moves the map with the pointer and chooses nothing; a click without a drag still chooses.
    void dragPans()
    {
        BeneluxView shown;
        MapView &view = shown.view;
        setMarks(view, {{QStringLiteral("Vianden"), 49.9347, 6.2025}});
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy chosen(view.selectionModel(), &QItemSelectionModel::currentChanged);
        view.zoomAround(view.markPosition(0), 4);
        const QPoint from = view.markPosition(0).toPoint();
        const QPointF metres = view.viewport().toMetres(from);
        QTest::mousePress(&view, Qt::LeftButton, {}, from);
        QTest::mouseMove(&view, from + QPoint(2, 0)); // a tremor
        QTest::mouseMove(&view, from + QPoint(40, 10));
        QTest::mouseMove(&view, from + QPoint(-60, 30));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, from + QPoint(-60, 30));
        QVERIFY2(near(view.viewport().toPixels(metres), from + QPoint(-60, 30), 1e-6),
                 text(view.viewport().toPixels(metres)));
        QCOMPARE(chosen.size(), 0);
        QCOMPARE(view.chosen(), -1);
        QTest::mouseClick(&view, Qt::LeftButton, {}, view.markPosition(0).toPoint());
        QCOMPARE(chosen.size(), 1);
        // At the whole region a drag has nothing to show more.
        view.showAll();
        const Map::Viewport whole = view.viewport();
        QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(300, 200));
        QTest::mouseMove(&view, QPoint(500, 300));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(500, 300));
        QCOMPARE(view.viewport(), whole);
    }

    // `+`, `-` and a double click zoom; `0` and showAll() show the whole region again.
    void keysAndDoubleClickZoom_data()
    {
        QTest::addColumn<QList<int>>("keys"); // 0 for a double click at the middle of Luxembourg
        QTest::addColumn<double>("zoom");
        QTest::newRow("+") << QList<int>{Qt::Key_Plus} << 2.0;
        QTest::newRow("+ + -") << QList<int>{Qt::Key_Plus, Qt::Key_Equal, Qt::Key_Minus} << 2.0;
        QTest::newRow("- at the whole") << QList<int>{Qt::Key_Minus} << 1.0;
        QTest::newRow("double click") << QList<int>{0} << 2.0;
        QTest::newRow("+ + 0") << QList<int>{Qt::Key_Plus, Qt::Key_Plus, Qt::Key_0} << 1.0;
    }
    void keysAndDoubleClickZoom()
    {
        QFETCH(QList<int>, keys);
        QFETCH(double, zoom);
        BeneluxView shown;
        MapView &view = shown.view;
        const QPointF luxembourg = view.viewport().toPixels(at(49.75, 6.10));
        for (const int key : keys) {
            if (key)
                QTest::keyClick(&view, Qt::Key(key));
            else
                QTest::mouseDClick(&view, Qt::LeftButton, {}, luxembourg.toPoint());
        }
        QCOMPARE(view.viewport().zoom(), zoom);
        if (keys == QList<int>{0})
            QVERIFY(near(view.viewport().toPixels(at(49.75, 6.10)), luxembourg, 1));
        view.zoomAround(luxembourg, 3);
        view.showAll();
        QVERIFY(view.viewport().showsAll());
    }

    // Marks that would overlap merge into a group, until no two groups or marks overlap; the chosen one stays out.
    void groupMarks_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<int>("alone");
        QTest::addColumn<QList<QList<int>>>("groups");
        // Radii of 6 for a mark and 11 for a group: two marks merge under 12, a mark and a group under 17.
        QTest::newRow("apart") << QList<QPointF>{{0, 0}, {12, 0}, {0, 12}} << -1 << QList<QList<int>>{{0}, {1}, {2}};
        QTest::newRow("two close, one apart")
            << QList<QPointF>{{0, 0}, {100, 0}, {11, 0}} << -1 << QList<QList<int>>{{0, 2}, {1}};
        QTest::newRow("one place") << QList<QPointF>{{5, 5}, {5, 5}, {5, 5}} << -1 << QList<QList<int>>{{0, 1, 2}};
        // 14.9 from both marks, but 14 from the group they make, whose disc is larger.
        QTest::newRow("a group reaches further")
            << QList<QPointF>{{0, 0}, {10, 0}, {5, 14}} << -1 << QList<QList<int>>{{0, 1, 2}};
        QTest::newRow("two groups overlap")
            << QList<QPointF>{{0, 0}, {4, 0}, {20, 0}, {24, 0}} << -1 << QList<QList<int>>{{0, 1, 2, 3}};
        QTest::newRow("two groups apart")
            << QList<QPointF>{{0, 0}, {4, 0}, {30, 0}, {34, 0}} << -1 << QList<QList<int>>{{0, 1}, {2, 3}};
        QTest::newRow("the chosen one stays out")
            << QList<QPointF>{{5, 5}, {5, 5}, {5, 5}} << 1 << QList<QList<int>>{{0, 2}, {1}};
        QTest::newRow("none") << QList<QPointF>{} << -1 << QList<QList<int>>{};
    }
    void groupMarks()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(int, alone);
        QFETCH(QList<QList<int>>, groups);
        const QList<Map::MarkGroup> found = Map::groupMarks(points, 6, 11, alone);
        QCOMPARE(membersOf(found), groups);
        for (const Map::MarkGroup &group : found) {
            QPointF sum;
            for (const int member : group.members)
                sum += points[member];
            QVERIFY(near(group.centre, sum / double(group.members.size()), 1e-9));
            for (const Map::MarkGroup &other : found) {
                const QPointF offset = other.centre - group.centre;
                const double reach = (group.members.size() > 1 ? 11 : 6) + (other.members.size() > 1 ? 11 : 6);
                QVERIFY(&other == &group || std::hypot(offset.x(), offset.y()) >= reach ||
                        group.members.contains(alone) || other.members.contains(alone));
            }
        }
    }

    // Luxembourg's castles are one group with their count on the Benelux map; zoomed in, they stand apart, each
    // a mark of its own. A click on the group zooms to fit its marks, and chooses none.
    void groupsSplitWhenZoomed()
    {
        BeneluxView shown;
        MapView &view = shown.view;
        setMarks(view, luxembourgCastles().first(5) + QList<Mark>{{QStringLiteral("Gravensteen"), 51.0573, 3.7204}});
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(membersOf(view.groups()), (QList<QList<int>>{{0, 1, 2, 3, 4}, {5}}));
        const QPointF group = view.viewport().toPixels(view.groups()[0].centre);
        QCOMPARE(view.groupAt(group), 0);
        QCOMPARE(view.markAt(group), -1);
        QCOMPARE(view.markAt(view.markPosition(5)), 5);
        QHelpEvent help(QEvent::ToolTip, group.toPoint(), view.mapToGlobal(group.toPoint()));
        QApplication::sendEvent(&view, &help);
        const QString tip = QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText();
        QVERIFY2(tip.startsWith(u"5 châteaux : Vianden, Bourscheid"), qPrintable(tip));
        // Its count shows in the group's disc, in the colour that reads on it.
        const QImage image = view.grab().toImage();
        const MapColors colors = mapColors(view.palette());
        int ink = 0;
        for (int dy = -5; dy <= 5; ++dy)
            for (int dx = -5; dx <= 5; ++dx)
                ink += pixelAt(image, group + QPointF(dx, dy)) == Lcl::readableOn(colors.marks[0]);
        QVERIFY2(ink >= 8, qPrintable(QString::number(ink)));

        QSignalSpy chosen(view.selectionModel(), &QItemSelectionModel::currentChanged);
        QTest::mouseClick(&view, Qt::LeftButton, {}, group.toPoint());
        QCOMPARE(chosen.size(), 0);
        QVERIFY(view.viewport().zoom() > 4);
        for (int i = 0; i < 5; ++i) {
            QVERIFY(QRectF(view.rect()).contains(view.markPosition(i)));
            QCOMPARE(view.markAt(view.markPosition(i)), i);
        }
        QCOMPARE(groupsOfSeveral(view), 0);
        view.showAll();
        QCOMPARE(groupsOfSeveral(view), 1);
        view.zoomAround(group, 16);
        QCOMPARE(groupsOfSeveral(view), 0);
    }

    // The arrows reach every castle of the blob, whatever mark they start from, and the map zooms in until the
    // chosen mark stands apart, in view; the two pairs closer than a mark at 16 times are reached all the same.
    void arrowsReachEveryCastleOfACluster()
    {
        BeneluxView shown;
        MapView &view = shown.view;
        QList<Mark> marks = luxembourgCastles();
        marks.append({{QStringLiteral("Gravensteen"), 51.0573, 3.7204},
                      {QStringLiteral("Muiderslot"), 52.3337, 5.0714},
                      {QStringLiteral("Bouillon"), 49.7936, 5.0669}});
        setMarks(view, marks);
        QVERIFY(groupsOfSeveral(view) > 0);
        QList<int> reached{0}, frontier{0};
        while (!frontier.isEmpty()) {
            const int from = frontier.takeFirst();
            for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
                view.showAll();
                chooseRow(view, from);
                QTest::keyClick(&view, key);
                const int to = view.chosen();
                if (to == from)
                    continue;
                QVERIFY(QRectF(view.rect()).contains(view.markPosition(to)));
                if (view.viewport().zoom() < Map::Viewport::MaxZoom)
                    for (const Map::MarkGroup &group : view.groups()) {
                        const QPointF offset = view.viewport().toPixels(group.centre) - view.markPosition(to);
                        QVERIFY2(group.members.first() == to || std::hypot(offset.x(), offset.y()) >= 15,
                                 qPrintable(marks[to].name));
                    }
                if (!reached.contains(to)) {
                    reached.append(to);
                    frontier.append(to);
                }
            }
        }
        QCOMPARE(reached.size(), marks.size());
    }

    // While the size changes, or a zoom or a drag goes on, each frame is the map drawn before, scaled and moved
    // (nearly the map, not drawn anew); once they pause, the map is drawn anew at full quality. A jump to the
    // whole region is drawn anew at once.
    void framesWhileChanging_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("resize") << QStringLiteral("resize");
        QTest::newRow("wheel") << QStringLiteral("wheel");
        QTest::newRow("+") << QStringLiteral("+");
        QTest::newRow("drag") << QStringLiteral("drag");
    }
    void framesWhileChanging()
    {
        QFETCH(QString, change);
        BeneluxView shown;
        MapView &view = shown.view;
        setMarks(view, luxembourgCastles());
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.zoomAround(view.viewport().toPixels(at(50.5, 4.5)), 2);
        view.redraw();
        QVERIFY(view.isSettled());
        const QPoint middle = view.rect().center();
        if (change == u"resize") {
            view.resize(760, 540);
        } else if (change == u"wheel") {
            turnWheel(&view, middle, 120);
        } else if (change == u"+") {
            QTest::keyClick(&view, Qt::Key_Plus);
        } else {
            QTest::mousePress(&view, Qt::LeftButton, {}, middle);
            QTest::mouseMove(&view, middle + QPoint(30, 10));
            QTest::mouseMove(&view, middle + QPoint(-40, 25));
            QTest::mouseRelease(&view, Qt::LeftButton, {}, middle + QPoint(-40, 25));
        }
        QVERIFY(!view.isSettled());
        const QImage frame = view.grab().toImage();
        QTRY_VERIFY(view.isSettled());
        const QImage settled = view.grab().toImage();
        view.redraw();
        QCOMPARE(settled, view.grab().toImage());
        const double share = alike(frame, settled);
        QVERIFY2(share > 0.8 && share < 1, qPrintable(QString::number(share)));

        view.showAll();
        QVERIFY(view.isSettled());
    }

    void clickChoosesMark()
    {
        MapView view;
        view.resize(700, 600);
        view.setRegion(RegionId::Luxembourg);
        setMarks(view, {{QStringLiteral("Vianden"), 49.9347, 6.2025},
                        {QStringLiteral("Bourscheid"), 49.9097, 6.0650, MarkKind::Right},
                        {QStringLiteral("Beaufort"), 49.8350, 6.2906, MarkKind::Wrong}});
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy chosen(view.selectionModel(), &QItemSelectionModel::currentChanged);
        for (int index : {2, 0, 1}) {
            QTest::mouseClick(&view, Qt::LeftButton, {}, view.markPosition(index).toPoint());
            QCOMPARE(chosen.size(), 1);
            QCOMPARE(chosen.takeFirst().at(0).value<QModelIndex>().row(), index);
            QCOMPARE(view.chosen(), index);
            QCOMPARE(view.accessibleDescription(), view.markName(index));
        }
        // Away from every mark nothing is chosen anew.
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(chosen.size(), 0);
        QCOMPARE(view.chosen(), 1);
        // A choice made elsewhere, in the selection the map shares with a list, rings the mark.
        chooseRow(view, 2);
        QCOMPARE(view.chosen(), 2);
        QCOMPARE(view.accessibleDescription(), QStringLiteral("Beaufort"));
    }

    // The marks follow the model: rows inserted and removed, a place given or taken away, a kind changed. The ring
    // stays on the current row's mark, whatever number the marks give it now.
    void followsTheModel()
    {
        MapView view;
        view.resize(700, 600);
        view.setRegion(RegionId::Luxembourg);
        QStandardItemModel *model = setMarks(
            view, {{QStringLiteral("Vianden"), 49.9347, 6.2025}, {QStringLiteral("Schengen"), 49.4706, 6.3661}});
        const auto ringsCurrent = [&view] {
            const int row = view.currentIndex().row();
            for (int mark = 0; mark < view.markCount(); ++mark)
                if (!view.isLinkedMark(mark) && view.markIndex(mark).row() == row)
                    return view.chosen() == mark;
            return view.chosen() == -1;
        };
        chooseRow(view, 1);
        QCOMPARE(view.chosen(), 1);
        auto *placeless = new QStandardItem(QStringLiteral("Bock"));
        model->insertRow(0, placeless);
        QCOMPARE(view.markCount(), 2);
        QCOMPARE(view.markIndex(0).row(), 1);
        QCOMPARE(view.markName(view.chosen()), QStringLiteral("Schengen"));
        QVERIFY(ringsCurrent());
        placeless->setData(QVariant::fromValue(GeoPoint{49.6117, 6.1372}), Map::PlaceRole);
        QCOMPARE(view.markCount(), 3);
        QCOMPARE(view.markName(0), QStringLiteral("Bock"));
        QCOMPARE(view.chosen(), 2);
        QVERIFY(ringsCurrent());
        placeless->setData(int(MarkKind::Wrong), Map::KindRole);
        QCOMPARE(view.markKind(0), MarkKind::Wrong);
        model->removeRow(2);
        QCOMPARE(view.markCount(), 2);
        QVERIFY(ringsCurrent());
        model->item(1)->setData(QVariant(), Map::PlaceRole);
        QCOMPARE(view.markCount(), 1);
        QCOMPARE(view.markName(0), QStringLiteral("Bock"));
        QVERIFY(ringsCurrent());
        model->clear();
        QCOMPARE(view.markCount(), 0);
        QCOMPARE(view.chosen(), -1);
    }

    void keysMoveBetweenMarks()
    {
        MapView view;
        view.resize(700, 600);
        view.setRegion(RegionId::Luxembourg);
        // West, east and north of a middle one.
        setMarks(view, {{QStringLiteral("milieu"), 49.75, 6.10},
                        {QStringLiteral("ouest"), 49.75, 5.90},
                        {QStringLiteral("est"), 49.76, 6.35},
                        {QStringLiteral("nord"), 50.05, 6.12}});
        QCOMPARE(view.accessibleName(), QStringLiteral("Carte"));
        QCOMPARE(view.focusPolicy(), Qt::StrongFocus);
        QSignalSpy chosen(view.selectionModel(), &QItemSelectionModel::currentChanged);
        QTest::keyClick(&view, Qt::Key_Right);
        QCOMPARE(view.chosen(), 0);
        QTest::keyClick(&view, Qt::Key_Right);
        QCOMPARE(view.chosen(), 2);
        QTest::keyClick(&view, Qt::Key_Left);
        QCOMPARE(view.chosen(), 0);
        QTest::keyClick(&view, Qt::Key_Left);
        QCOMPARE(view.chosen(), 1);
        QTest::keyClick(&view, Qt::Key_Left); // nothing further west
        QCOMPARE(view.chosen(), 1);
        QTest::keyClick(&view, Qt::Key_Up);
        QCOMPARE(view.chosen(), 3);
        QCOMPARE(chosen.size(), 5);
        QCOMPARE(chosen.last().at(0).value<QModelIndex>().row(), 3);
    }

    // A wrong answer's linked mark lies between the others: the arrows, or clicks, reach it and ring it (its
    // row made current, the screen reader's focus on it), and the next arrow goes on from it, so that every mark
    // is reached in turn. A row chosen elsewhere rings its own mark.
    void linkedMarkKeepsTheRing_data()
    {
        QTest::addColumn<int>("key"); // 0: the marks are clicked
        QTest::addColumn<bool>("alongLongitude");
        QTest::addColumn<QStringList>("visits");
        const QStringList eastward{QStringLiteral("Clervaux"), QStringLiteral("Beaufort"), QStringLiteral("Larochette"),
                                   QStringLiteral("Vianden")};
        QStringList westward = eastward;
        std::reverse(westward.begin(), westward.end());
        QTest::newRow("right") << int(Qt::Key_Right) << true << eastward;
        QTest::newRow("left") << int(Qt::Key_Left) << true << westward;
        QTest::newRow("down") << int(Qt::Key_Down) << false << eastward;
        QTest::newRow("up") << int(Qt::Key_Up) << false << westward;
        QTest::newRow("clicks") << 0 << true << QStringList{QStringLiteral("Vianden"),  QStringLiteral("Beaufort"),
                                                            QStringLiteral("Clervaux"), QStringLiteral("Beaufort"),
                                                            QStringLiteral("Vianden"),  QStringLiteral("Larochette")};
    }
    void linkedMarkKeepsTheRing()
    {
        QFETCH(int, key);
        QFETCH(bool, alongLongitude);
        QFETCH(QStringList, visits);
        MapView view;
        view.resize(700, 600);
        view.setRegion(RegionId::Luxembourg);
        // In a row, eastward or southward: Vianden's answer, Beaufort, is second.
        const auto place = [alongLongitude](int step) {
            return alongLongitude ? GeoPoint{49.75, 5.90 + 0.15 * step} : GeoPoint{50.05 - 0.12 * step, 6.10};
        };
        const GeoPoint clervaux = place(0), beaufort = place(1), larochette = place(2), vianden = place(3);
        setMarks(view, {{QStringLiteral("Clervaux"), clervaux.latitude, clervaux.longitude, MarkKind::Right},
                        {QStringLiteral("Vianden"),
                         vianden.latitude,
                         vianden.longitude,
                         MarkKind::Wrong,
                         {},
                         {},
                         beaufort,
                         QStringLiteral("Beaufort")},
                        {QStringLiteral("Larochette"), larochette.latitude, larochette.longitude, MarkKind::Right}});
        const QStringList marks{QStringLiteral("Clervaux"), QStringLiteral("Vianden"), QStringLiteral("Beaufort"),
                                QStringLiteral("Larochette")};
        QCOMPARE(view.markCount(), marks.size());
        view.show();
        view.activateWindow();
        QTRY_VERIFY(view.isActiveWindow());
        view.setFocus();
        QAccessibleInterface *map = QAccessible::queryAccessibleInterface(&view);

        if (key != 0)
            chooseRow(view, view.markIndex(int(marks.indexOf(visits.first()))).row());
        for (const QString &name : visits) {
            const int mark = int(marks.indexOf(name));
            if (key == 0)
                QTest::mouseClick(&view, Qt::LeftButton, {}, view.markPosition(mark).toPoint());
            else if (name != visits.first())
                QTest::keyClick(&view, Qt::Key(key));
            QCOMPARE(view.markName(view.chosen()), name);
            QCOMPARE(view.chosen(), mark);
            QCOMPARE(view.currentIndex().row(), view.markIndex(mark).row());
            QCOMPARE(view.accessibleDescription(), name);
            QCOMPARE(map->focusChild(), map->child(mark));
        }
        if (key != 0) {
            QTest::keyClick(&view, Qt::Key(key)); // nothing further
            QCOMPARE(view.markName(view.chosen()), visits.last());
        }

        chooseRow(view, 0);
        chooseRow(view, 1);
        QCOMPARE(view.markName(view.chosen()), QStringLiteral("Vianden"));
    }

    // "Placer les châteaux": the marks hide, the cross moves by keys and is placed by Return or a click, and the
    // place given back is the one under it, in degrees.
    void answerMode()
    {
        MapView view;
        view.resize(700, 600);
        view.setRegion(RegionId::Luxembourg);
        setMarks(view, {{QStringLiteral("Vianden"), 49.9350, 6.2017}, {QStringLiteral("Schengen"), 49.4706, 6.3661}});
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QPointF vianden = view.markPosition(0), schengen = view.markPosition(1);
        QList<GeoPoint> placed;
        connect(&view, &MapView::placeChosen, this, [&placed](const GeoPoint &place) { placed.append(place); });
        QSignalSpy chosen(view.selectionModel(), &QItemSelectionModel::currentChanged);

        QAccessibleInterface *const readable = QAccessible::queryAccessibleInterface(&view);
        QCOMPARE(readable->childCount(), 2);
        view.askPlace();
        QVERIFY(view.isAsking());
        QCOMPARE(view.markAt(vianden), -1); // hidden, from the screen reader too
        QCOMPARE(readable->childCount(), 0);
        // A choice made elsewhere (the quiz beside, a download ending) neither rings nor zooms.
        const Map::Viewport whole = view.viewport();
        chooseRow(view, 0);
        QCOMPARE(view.chosen(), -1);
        QVERIFY(view.viewport() == whole);
        chosen.clear();
        const QPointF middle(view.width() / 2.0, view.height() / 2.0);
        QVERIFY2(QLineF(view.crossPosition(), middle).length() < 0.5,
                 qPrintable(QString::number(view.crossPosition().x())));
        QTest::keyClick(&view, Qt::Key_Right);
        QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
        const QPointF moved = middle + QPointF(MapView::CrossStep, 5 * MapView::CrossStep);
        QVERIFY(QLineF(view.crossPosition(), moved).length() < 0.5);
        QVERIFY(placed.isEmpty());
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(placed.size(), 1);
        QVERIFY(!view.isAsking());
        // Placed once: keys and clicks no longer move or place it.
        QTest::keyClick(&view, Qt::Key_Left);
        QTest::keyClick(&view, Qt::Key_Return);
        QTest::mouseClick(&view, Qt::LeftButton, {}, vianden.toPoint());
        QCOMPARE(placed.size(), 1);
        QVERIFY(QLineF(view.crossPosition(), moved).length() < 0.5);

        // A click on the place of Vianden's hidden mark places it there, within a pixel (about 200 m here).
        view.askPlace();
        QTest::mouseClick(&view, Qt::LeftButton, {}, vianden.toPoint());
        QCOMPARE(placed.size(), 2);
        QCOMPARE(chosen.size(), 0);
        QVERIFY2(std::abs(placed[1].latitude - 49.9350) < 0.003 && std::abs(placed[1].longitude - 6.2017) < 0.004,
                 qPrintable(QStringLiteral("%1 %2").arg(placed[1].latitude).arg(placed[1].longitude)));
        // The answer against the truth: the cross where it was put, the marks still hidden.
        view.showPlacement({49.4706, 6.3661}, placed[1]);
        QVERIFY(QLineF(view.crossPosition(), vianden).length() < 1);
        QCOMPARE(view.markAt(schengen), -1);
        view.endPlacing();
        QCOMPARE(view.markAt(schengen), 1);
        QCOMPARE(view.chosen(), 0); // the current row's ring again
        QCOMPARE(readable->childCount(), 2);
        QTest::mouseClick(&view, Qt::LeftButton, {}, schengen.toPoint());
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(placed.size(), 2);

        // Each castle is asked on the whole region; zoomed in, the view follows the cross to the frame's edge.
        QTest::keyClick(&view, Qt::Key_Plus);
        QVERIFY(!view.viewport().showsAll());
        view.askPlace();
        QVERIFY(view.viewport().showsAll());
        QTest::keyClick(&view, Qt::Key_Plus);
        QTest::keyClick(&view, Qt::Key_Plus);
        const QPointF before = view.viewport().centre();
        for (int step = 0; step < 60; ++step) {
            QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
            QVERIFY(QRectF(view.rect()).contains(view.crossPosition()));
        }
        QVERIFY(view.viewport().centre().x() > before.x());
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(placed.size(), 3);
        QVERIFY2(placed[2].longitude > 6.5, qPrintable(QString::number(placed[2].longitude))); // east of Luxembourg
    }

    void colours_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << paletteOn(QColor(0xef, 0xef, 0xef), Qt::white, Qt::black) << false;
        QTest::newRow("dark") << paletteOn(QColor(0x30, 0x30, 0x30), QColor(0x1e, 0x1e, 0x1e), QColor(0xee, 0xee, 0xee))
                              << true;
        QTest::newRow("grey base") << paletteOn(QColor(0x80, 0x80, 0x80), QColor(0x90, 0x90, 0x90), Qt::black) << false;
    }
    void colours()
    {
        QFETCH(QPalette, palette);
        QFETCH(bool, dark);
        const MapColors c = mapColors(palette);
        QCOMPARE(c.sea.lightnessF() < 0.5, dark);
        // Land and sea told apart; borders and marks readable on what lies under them (3:1 for graphics).
        QVERIFY(Lcl::contrastRatio(c.land, c.sea) >= 1.15);
        for (const QColor &ground : {c.land, c.neighbour})
            QVERIFY(Lcl::contrastRatio(c.border, ground) >= 3);
        for (const QColor &mark : c.marks) {
            for (const QColor &ground : {c.land, c.neighbour, c.sea})
                QVERIFY2(Lcl::contrastRatio(mark, ground) >= 3, qPrintable(mark.name() + " on " + ground.name()));
            QVERIFY(Lcl::contrastRatio(mark, c.outline) >= 1.5);
        }
        for (const QColor &ground : {c.land, c.neighbour, c.sea})
            QVERIFY(Lcl::contrastRatio(c.chosen, ground) >= 3);
    }

    void drawsLandAndSea()
    {
        MapView view;
        view.resize(600, 600);
        view.setRegion(RegionId::France1);
        setMarks(view, {{QStringLiteral("Paris"), 48.8566, 2.3522}, {QStringLiteral("golfe"), 45.5, -3.5}});
        const QImage image = view.grab().toImage();
        const MapColors colors = mapColors(view.palette());
        auto pixelNear = [&](int index) {
            // Beside the mark, off its shape.
            return pixelAt(image, view.markPosition(index) + QPointF(0, 25));
        };
        QCOMPARE(pixelNear(0).rgb(), colors.land.rgb());
        QCOMPARE(pixelNear(1).rgb(), colors.sea.rgb());
        QCOMPARE(pixelAt(image, view.markPosition(0)).rgb(), colors.mark(MarkKind::Plain).rgb());
        // Switzerland is a neighbour on France's map.
        setMarks(view, {{QStringLiteral("Berne"), 46.95, 7.45}});
        QCOMPARE(pixelAt(view.grab().toImage(), view.markPosition(0) + QPointF(0, 25)).rgb(), colors.neighbour.rgb());
    }
};

QTEST_MAIN(TestMap)
#include "tst_map.moc"
