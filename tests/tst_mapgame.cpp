// "Placer les châteaux" without widgets: the points and their table, the texts, and a round's draw, turns,
// totals and replays.
#include "map/geodesic.h"
#include "map/geography.h"
#include "mapgame/placinground.h"
#include "mapgame/scoring.h"
#include "quiz/random.h"

#include <QSet>
#include <QTest>

using MapGame::PlacedCastle;
using MapGame::PlacingRound;
using MapGame::Target;

namespace {

// Six castles of Luxembourg, where they stand.
QList<Target> luxembourg()
{
    return {{"Château de Vianden", {49.9350, 6.2017}},    {"Château de Schengen", {49.4706, 6.3661}},
            {"Château de Clervaux", {50.0547, 6.0286}},   {"Château de Beaufort", {49.8361, 6.2914}},
            {"Château de Bourscheid", {49.9097, 6.0656}}, {"Château de Larochette", {49.7858, 6.2186}}};
}

// Whose turn each castle of a whole round was, and the names in the order asked.
struct Played
{
    QList<int> players;
    QList<QByteArray> names;
};

// Plays `round` to its end, each castle placed on its own place, or `off` degrees north of it for the castles
// named in `missed`.
Played playOut(PlacingRound &round, const QSet<QByteArray> &missed = {}, double off = 0)
{
    Played played;
    while (round.next()) {
        const Target target = *round.current();
        played.players.append(round.player());
        played.names.append(target.name);
        GeoPoint answer = target.place;
        if (missed.contains(target.name))
            answer.latitude += off;
        round.place(answer);
    }
    return played;
}

} // namespace

class TestMapGame : public QObject
{
    Q_OBJECT

private slots:
    void points_data()
    {
        QTest::addColumn<double>("share"); // of the region's span
        QTest::addColumn<int>("expected");
        QTest::newRow("on the castle") << 0.0 << 100;
        QTest::newRow("within its mark") << 0.01 << 100;
        QTest::newRow("1 % further") << 0.02 << 87;
        QTest::newRow("5 % further: half") << 0.06 << 50;
        QTest::newRow("10 % further: a quarter") << 0.11 << 25;
        QTest::newRow("20 % further") << 0.21 << 6;
        QTest::newRow("across the region") << 1.0 << 0;
        QTest::newRow("no distance to speak of") << -1.0 << 0;
    }
    void points()
    {
        QFETCH(double, share);
        QFETCH(int, expected);
        // Luxembourg's span and France's, about: the share alone counts.
        for (const double span : {120000.0, 1500000.0})
            QCOMPARE(MapGame::placingPoints(share * span, span), expected);
    }

    void pointsLikeForLikeRegions()
    {
        // On the regions' own frames: the same share of the map scores the same in Luxembourg and in France,
        // and the same kilometres score less on the smaller map.
        const Map::Geography &map = Map::builtInGeography();
        const double luxembourg = MapGame::regionSpan(Map::regionFrame(map, RegionId::Luxembourg));
        const double france = MapGame::regionSpan(Map::regionFrame(map, RegionId::France1));
        QVERIFY2(luxembourg > 50000 && luxembourg < 250000, qPrintable(QString::number(luxembourg)));
        QVERIFY2(france > 900000 && france < 2500000, qPrintable(QString::number(france)));
        QCOMPARE(MapGame::placingPoints(0.04 * luxembourg, luxembourg), MapGame::placingPoints(0.04 * france, france));
        QVERIFY(MapGame::placingPoints(10000, luxembourg) < MapGame::placingPoints(10000, france));
        QCOMPARE(MapGame::placingPoints(100, 0), 0);
        QCOMPARE(MapGame::regionSpan(QRectF()), 0.0);
    }

    void texts_data()
    {
        QTest::addColumn<double>("metres");
        QTest::addColumn<QString>("expected");
        QTest::newRow("12 km") << 12000.0 << QStringLiteral("12 km");
        QTest::newRow("12.4 km, whole") << 12400.0 << QStringLiteral("12 km");
        QTest::newRow("0.4 km, a comma") << 400.0 << QStringLiteral("0,4 km");
        QTest::newRow("9.94 km") << 9940.0 << QStringLiteral("9,9 km");
        QTest::newRow("9.96 km rounds to 10") << 9960.0 << QStringLiteral("10 km");
        QTest::newRow("40 m") << 40.0 << QStringLiteral("moins de 0,1 km");
        QTest::newRow("nothing") << 0.0 << QStringLiteral("moins de 0,1 km");
        QTest::newRow("870 km") << 870400.0 << QStringLiteral("870 km");
    }
    void texts()
    {
        QFETCH(double, metres);
        QFETCH(QString, expected);
        QCOMPARE(MapGame::distanceText(metres), expected);
    }

    void questions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // The catalogue's names begin with their kind: the question gives it its article.
        QTest::newRow("château") << QStringLiteral("Château de Vianden")
                                 << QStringLiteral("Où se trouve le Château de Vianden ?");
        QTest::newRow("old château") << QStringLiteral("Vieux château d'Ansembourg")
                                     << QStringLiteral("Où se trouve le Vieux château d'Ansembourg ?");
        QTest::newRow("citadelle") << QStringLiteral("Citadelle de Namur")
                                   << QStringLiteral("Où se trouve la Citadelle de Namur ?");
        QTest::newRow("plural") << QStringLiteral("Casemates du Bock")
                                << QStringLiteral("Où se trouvent les Casemates du Bock ?");
        QTest::newRow("Dutch") << QStringLiteral("Kasteel de Haar")
                               << QStringLiteral("Où se trouve le Kasteel de Haar ?");
        QTest::newRow("a name alone") << QStringLiteral("Gravensteen") << QStringLiteral("Où se trouve Gravensteen ?");
        QTest::newRow("a word that only begins as one")
            << QStringLiteral("Fortin") << QStringLiteral("Où se trouve Fortin ?");
        QTest::newRow("%1 in a name stays")
            << QStringLiteral("Château %1") << QStringLiteral("Où se trouve le Château %1 ?");
    }
    void questions()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(MapGame::whereIsQuestion(name), expected);
    }

    void eachCastleOnceInDrawnOrder()
    {
        QList<Target> targets = luxembourg();
        // A castle named twice and places that are none are left out.
        targets.append({"Château de Vianden", {49.0, 6.0}});
        targets.append({"Château sans place", {91.0, 6.0}});
        targets.append({"", {49.5, 6.0}});
        QSet<QList<QByteArray>> orders;
        for (const quint32 seed : {1u, 2u, 3u, 4u}) {
            Random random(seed);
            PlacingRound round;
            round.start(targets, 1, 120000, random);
            QCOMPARE(round.count(), 6);
            QCOMPARE(round.state(), PlacingRound::State::Idle);
            const Played played = playOut(round);
            QCOMPARE(played.names.size(), 6);
            QCOMPARE(QSet<QByteArray>(played.names.cbegin(), played.names.cend()).size(), 6);
            for (const PlacedCastle &castle : round.record().castles())
                if (castle.target.name == "Château de Vianden")
                    QCOMPARE(castle.target.place, luxembourg().first().place); // the first line of the name
            QCOMPARE(round.state(), PlacingRound::State::Over);
            QVERIFY(round.record().finished());
            QVERIFY(!round.next());
            orders.insert(played.names);
        }
        // The generator draws the order: four seeds, more than one order.
        QVERIFY(orders.size() > 1);
        // The same seed, the same order.
        Random a(7), b(7);
        PlacingRound first, second;
        first.start(targets, 1, 120000, a);
        second.start(targets, 1, 120000, b);
        QCOMPARE(playOut(first).names, playOut(second).names);
    }

    void answerOnceEach()
    {
        Random random(1);
        PlacingRound round;
        round.start(luxembourg(), 1, 120000, random);
        QVERIFY(!round.place({49.9, 6.1})); // nothing asked yet
        QVERIFY(round.next());
        QCOMPARE(round.number(), 1);
        QVERIFY(round.next()); // still the same castle: it waits for its answer
        QCOMPARE(round.number(), 1);
        const Target asked = *round.current();
        const PlacedCastle *placed = round.place(asked.place);
        QVERIFY(placed);
        QCOMPARE(placed->points, MapGame::MaxPoints);
        QCOMPARE(placed->distance, 0.0);
        QCOMPARE(round.state(), PlacingRound::State::Answered);
        QCOMPARE(round.current()->name, asked.name); // shown until the next castle
        QVERIFY(!round.place({45.0, 6.0}));          // a second answer does not count
        QCOMPARE(round.record().total(1), MapGame::MaxPoints);
        QCOMPARE(round.record().answered(1), 1);
        QVERIFY(round.next());
        QCOMPARE(round.number(), 2);
        QVERIFY(round.current()->name != asked.name);
    }

    void turnsAndTotals()
    {
        Random random(3);
        PlacingRound round;
        const double span = 120000;
        round.start(luxembourg(), 2, span, random);
        // Player 2 misses Vianden and Schengen by 0.5° of latitude (about 55 km): no points.
        const QSet<QByteArray> missed{"Château de Vianden", "Château de Schengen"};
        const Played played = playOut(round, missed, 0.5);
        QCOMPARE(played.players, (QList<int>{1, 2, 1, 2, 1, 2}));
        const MapGame::PlacingRecord &record = round.record();
        int expected[3] = {0, 0, 0};
        double far = 0;
        for (const PlacedCastle &castle : record.castles()) {
            QVERIFY(castle.answered());
            const bool wasMissed = missed.contains(castle.target.name);
            QCOMPARE(castle.points, wasMissed ? 0 : 100);
            QVERIFY(wasMissed ? castle.distance > 55000 && castle.distance < 56000 : castle.distance == 0);
            expected[castle.player] += castle.points;
            far += castle.distance;
        }
        QCOMPARE(record.total(1), expected[1]);
        QCOMPARE(record.total(2), expected[2]);
        QCOMPARE(record.answered(1), 3);
        QCOMPARE(record.answered(2), 3);
        QCOMPARE(record.meanDistance(), far / 6);
        QVERIFY(qAbs(record.meanDistance(1) + record.meanDistance(2) - far / 3) < 1e-6);
        // The castles missed are the farthest, first; the others follow in the order asked.
        const QList<PlacedCastle> farthest = record.farthest(PlacingRound::FarthestCount);
        QCOMPARE(farthest.size(), 5);
        QVERIFY(missed.contains(farthest[0].target.name) && missed.contains(farthest[1].target.name));
        QVERIFY(farthest[0].distance >= farthest[1].distance);
        QCOMPARE(record.farthest(1).size(), 1);
        QCOMPARE(record.farthest(0).size(), 0);
        QCOMPARE(record.leader(), expected[1] > expected[2] ? 1 : expected[1] < expected[2] ? 2 : 0);
    }

    void leader_data()
    {
        QTest::addColumn<QList<int>>("missedBy"); // the player who misses each castle, in the order asked
        QTest::addColumn<int>("expected");
        QTest::newRow("none missed: a tie") << QList<int>{} << 0;
        QTest::newRow("the first misses") << QList<int>{1} << 2;
        QTest::newRow("the second misses") << QList<int>{0, 2} << 1;
        QTest::newRow("one each: a tie") << QList<int>{1, 2} << 0;
    }
    void leader()
    {
        QFETCH(QList<int>, missedBy);
        QFETCH(int, expected);
        Random random(5);
        PlacingRound round;
        round.start(luxembourg(), 2, 120000, random);
        int asked = 0;
        while (round.next()) {
            GeoPoint answer = round.current()->place;
            if (asked < missedBy.size() && missedBy[asked] == round.player())
                answer.latitude += 1;
            round.place(answer);
            ++asked;
        }
        QCOMPARE(round.record().leader(), expected);
    }

    void oddRoundComparesPointsPerCastle()
    {
        // Five castles for two: the first player has three. 300 over 3 ties with 200 over 2.
        Random random(2);
        PlacingRound round;
        round.start(luxembourg().mid(0, 5), 2, 120000, random);
        playOut(round);
        QCOMPARE(round.record().total(1), 300);
        QCOMPARE(round.record().total(2), 200);
        QCOMPARE(round.record().leader(), 0);
    }

    void replays()
    {
        Random random(11);
        PlacingRound round;
        round.start(luxembourg(), 1, 120000, random);
        // Missed by more and more: the farthest are the last five of that list, farthest first.
        QList<QByteArray> names;
        for (const Target &target : luxembourg())
            names.append(target.name);
        while (round.next()) {
            GeoPoint answer = round.current()->place;
            answer.latitude += 0.1 * names.indexOf(round.current()->name);
            round.place(answer);
        }
        const QList<Target> farthest = round.farthestTargets();
        QCOMPARE(farthest.size(), PlacingRound::FarthestCount);
        for (int i = 0; i < farthest.size(); ++i)
            QCOMPARE(farthest[i].name, names[5 - i]);
        // "Rejouer les plus éloignés": a round over those alone, each asked once.
        PlacingRound again;
        again.start(farthest, 1, 120000, random);
        const Played played = playOut(again);
        QCOMPARE(QSet<QByteArray>(played.names.cbegin(), played.names.cend()),
                 QSet<QByteArray>(names.cbegin() + 1, names.cend()));
        QCOMPARE(again.record().total(1), 500);
        // "Rejouer": the whole list again, handed from the round itself.
        QCOMPARE(round.targets(), luxembourg());
        round.start(round.targets(), 1, 120000, random);
        QCOMPARE(round.count(), 6);
        QCOMPARE(playOut(round).names.size(), 6);
    }

    void emptyRoundIsOverAtOnce()
    {
        Random random;
        PlacingRound round;
        round.start({{"Château sans place", {0, 200}}}, 1, 120000, random);
        QCOMPARE(round.count(), 0);
        QVERIFY(!round.next());
        QCOMPARE(round.state(), PlacingRound::State::Over);
        QVERIFY(!round.current());
        QCOMPARE(round.record().meanDistance(), 0.0);
    }
};

QTEST_GUILESS_MAIN(TestMapGame)
#include "tst_mapgame.moc"
