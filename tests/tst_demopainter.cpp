// The demo painter: a picture of its own for every bundled castle, the same on every run and machine.
#include "catalogue/readcastles.h"
#include "tools/makepics/scene.h"

#include <QCryptographicHash>
#include <QHash>
#include <QTest>

namespace {

const QSize pictureSize(400, 300);

QByteArray checksum(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16);
}

QByteArray imageChecksum(const QImage &image)
{
    return checksum(QByteArrayView(image.constBits(), image.sizeInBytes()));
}

// The mean difference of two pictures of the same size, over every channel, in levels of 255.
double meanDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

} // namespace

class TestDemoPainter : public QObject
{
    Q_OBJECT

private slots:
    void bundledNamesGiveDistinctScenes();
    void sameSceneEveryRun_data();
    void sameSceneEveryRun();
    void doubleSizeSameScene_data();
    void doubleSizeSameScene();
};

void TestDemoPainter::bundledNamesGiveDistinctScenes()
{
    TCastles lu, bnl, f1, f2, all;
    readCastlesFile(QStringLiteral(DEMO_CATALOGUE), lu, bnl, f1, f2, all);
    QHash<QByteArray, QByteArray> sceneOwner, pictureOwner;
    for (const TCastle &castle : all) {
        if (castle.Name.isEmpty())
            continue;
        Demo::Scene scene = Demo::describeScene(castle.Name, pictureSize);
        // the seed differs with every name; the choices made from it must differ too
        scene.seed = 0;
        const QByteArray text = Demo::sceneText(scene);
        QVERIFY2(!sceneOwner.contains(text), (castle.Name + " has the scene of " + sceneOwner.value(text)).constData());
        sceneOwner.insert(text, castle.Name);

        const QImage picture = paintCastleScene(castle.Name, pictureSize);
        QCOMPARE(picture.size(), pictureSize);
        const QByteArray sum = imageChecksum(picture);
        QVERIFY2(!pictureOwner.contains(sum),
                 (castle.Name + " has the picture of " + pictureOwner.value(sum)).constData());
        pictureOwner.insert(sum, castle.Name);
    }
    QVERIFY2(sceneOwner.size() > 100, "the bundled catalogue was not read whole");
}

void TestDemoPainter::sameSceneEveryRun_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("sceneChecksum");
    // One of each kind of building and setting. A checksum changes with any change of the scenes' choices:
    // look at the new pictures, then write the new checksum here.
    QTest::newRow("fortress on a hill by day") << QByteArray("Château de Vianden") << QByteArray("047ae45bf0240884");
    QTest::newRow("castle on a cliff over a lake at dusk")
        << QByteArray("Château d'Esch-sur-Sûre") << QByteArray("13ff65ced5b82709");
    QTest::newRow("chateau on a snowy hill at the golden hour")
        << QByteArray("Château de Berg") << QByteArray("e4900107252308b9");
    QTest::newRow("fortress in a moat at night")
        << QByteArray("Nouveau château d'Ansembourg") << QByteArray("08e29a9826a5e66b");
}

// The pixels may differ between machines with the rounding of Qt's drawing; the description must not.
void TestDemoPainter::sameSceneEveryRun()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, sceneChecksum);
    const Demo::Scene scene = Demo::describeScene(name, pictureSize);
    QCOMPARE(checksum(Demo::sceneText(scene)), sceneChecksum);
    QVERIFY(Demo::describeScene(name, pictureSize) == scene);

    const QImage first = Demo::paintScene(scene);
    const QImage second = Demo::paintScene(scene);
    QVERIFY(!first.isNull());
    QVERIFY(first == second);
}

void TestDemoPainter::doubleSizeSameScene_data()
{
    sameSceneEveryRun_data();
}

// The double-size file is the same scene twice as fine: brought back to the photo's size it is the
// photo, but for the edges drawn at finer pixels, and far from another castle's.
void TestDemoPainter::doubleSizeSameScene()
{
    QFETCH(QByteArray, name);
    const QImage photo = paintCastleScene(name, pictureSize);
    const QImage doubled = paintCastleScene(name, pictureSize, 2);
    QCOMPARE(doubled.size(), pictureSize * 2);
    QCOMPARE(doubled.devicePixelRatio(), 1.0);
    const QImage halved = doubled.scaled(pictureSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double same = meanDifference(halved, photo);
    const double other = meanDifference(halved, paintCastleScene(name + " (autre)", pictureSize));
    QVERIFY2(same < 2 && other > 10 * same, qPrintable(QStringLiteral("%1 against %2").arg(same).arg(other)));
}

QTEST_GUILESS_MAIN(TestDemoPainter)
#include "tst_demopainter.moc"
