// Photos on a screen of twice the density (the whole suite runs at a scale factor of 2): a photo's
// double-size file shows pixel for pixel, covering exactly what the photo would; without one, or with
// a broken one, the photo shows as it does on any screen.
#include "app/imageview.h"
#include "app/tourelix.h"
#include "fixture.h"
#include "lcl/error.h"
#include "picture/picture.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

// A one-pixel checkerboard: any scaling, smoothing or shift of it shows.
QImage checkerboard(QSize size)
{
    QImage image(size, QImage::Format_Grayscale8);
    for (int y = 0; y < size.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < size.width(); ++x)
            line[x] = (x + y) % 2 ? 255 : 0;
    }
    return image;
}

// A grey JPEG at the highest quality keeps a checkerboard within a few levels.
QByteArray sharpJpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "jpeg", 100);
    return bytes;
}

QByteArray flatJpeg(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return sharpJpeg(image);
}

// The first pixel of `area` in `shown` (device pixels) that is not the checkerboard, which has its
// white squares where x + y is odd in the whole picture's own pixels, `origin` being the area's top
// left in them; (-1, -1) when every pixel is.
QPoint firstOffCheckerboard(const QImage &shown, const QRect &area, QPoint origin)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const int level = qGray(shown.pixel(x, y));
            const bool white = (x - area.left() + origin.x() + y - area.top() + origin.y()) % 2;
            if (white ? level < 200 : level > 55)
                return {x, y};
        }
    return {-1, -1};
}

// Writes pics/<name>.jpg and pics/<name>@2x.jpg (skipped when empty) in the working directory.
void writePhotos(const QByteArray &name, const QByteArray &single, const QByteArray &doubled)
{
    QDir().mkpath(QStringLiteral("pics"));
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    };
    if (!single.isEmpty())
        write(QStringLiteral("pics/") + QString::fromUtf8(name) + QStringLiteral(".jpg"), single);
    if (!doubled.isEmpty())
        write(QStringLiteral("pics/") + QString::fromUtf8(name) + QStringLiteral("@2x.jpg"), doubled);
}

// The same photos for every castle of luxembourgLines(40), so that whichever is drawn shows them.
void writeEveryPhoto(const QByteArray &single, const QByteArray &doubled)
{
    for (int number = 1; number <= 40; ++number)
        writePhotos("Burg " + QByteArray::number(number), single, doubled);
}

// Puts a photo on screen: the first question, or the first slide.
void showFirstPhoto(Rig &rig, bool slideshow)
{
    if (slideshow) {
        trigger(*rig.form, "mFileSlideshow");
        rig.form->tiVQTimer();
        QCoreApplication::sendPostedEvents();
    } else {
        click(*rig.form, "btStart");
    }
}

} // namespace

class TestDensity : public QObject
{
    Q_OBJECT

private slots:
    void doubleSizeShown_data()
    {
        QTest::addColumn<QSize>("size"); // of the 1x photo; its double-size file is twice as large
        QTest::addColumn<QPoint>("topLeft");
        QTest::addColumn<QPoint>("origin"); // of the part shown, in the double-size file
        QTest::newRow("the frame's size") << QSize(400, 300) << QPoint(0, 0) << QPoint(0, 0);
        QTest::newRow("small, centred") << QSize(40, 30) << QPoint(180, 135) << QPoint(0, 0);
        QTest::newRow("odd excess, centred as the 1x") << QSize(361, 267) << QPoint(19, 16) << QPoint(0, 0);
        QTest::newRow("larger: only the centre decoded") << QSize(1001, 751) << QPoint(0, 0) << QPoint(600, 450);
    }
    // The question's photo through the quiz's own step, then a slide's.
    void doubleSizeShown()
    {
        QFETCH(QSize, size);
        QFETCH(QPoint, topLeft);
        QFETCH(QPoint, origin);
        for (const bool slideshow : {false, true}) {
            Rig rig(luxembourgLines(40));
            QCOMPARE(rig.form->devicePixelRatioF(), 2.0);
            writeEveryPhoto(flatJpeg(size, Qt::red), sharpJpeg(checkerboard(size * 2)));
            showFirstPhoto(rig, slideshow);
            QVERIFY(rig.recorder.boxes.isEmpty());
            QCOMPARE(rig.form->imCastle->picture().topLeft, topLeft);
            const QImage shown = rig.form->imCastle->grab().toImage();
            QCOMPARE(shown.size(), QSize(800, 600));
            const QRect area = QRect(topLeft * 2, size * 2).intersected(shown.rect());
            QCOMPARE(firstOffCheckerboard(shown, area, origin), QPoint(-1, -1));
            // Around it, the control's background, as around the 1x photo.
            if (topLeft.x() > 0)
                QCOMPARE(shown.pixel(area.left() - 1, area.top()), shown.pixel(0, 0));
        }
    }

    void singleSizeShown_data()
    {
        QTest::addColumn<QByteArray>("doubled"); // the double-size file's bytes; empty: none
        QTest::addColumn<bool>("slideshow");
        const QByteArray whole = sharpJpeg(checkerboard({80, 60}));
        QTest::newRow("none") << QByteArray() << false;
        QTest::newRow("cut short") << whole.first(whole.size() / 2) << false;
        QTest::newRow("not a JPEG") << QByteArray("<html>not found</html>") << false;
        QTest::newRow("cut short, as a slide") << whole.first(whole.size() / 2) << true;
    }
    // Without a usable double-size file, the 1x photo shows as on any screen, and no box says so.
    void singleSizeShown()
    {
        QFETCH(QByteArray, doubled);
        QFETCH(bool, slideshow);
        Rig rig(luxembourgLines(40));
        writeEveryPhoto(sharpJpeg(checkerboard({40, 30})), doubled);
        showFirstPhoto(rig, slideshow);
        QVERIFY(rig.recorder.boxes.isEmpty());
        QVERIFY(rig.form->imCastle->notice().isEmpty());
        const Picture &picture = rig.form->imCastle->picture();
        QCOMPARE(picture.fullSize, QSize(40, 30));
        QCOMPARE(picture.image.devicePixelRatio(), 1.0);
        QCOMPARE(picture.topLeft, QPoint(180, 135));
        // Each of its pixels covers two by two of the screen's.
        const QImage shown = rig.form->imCastle->grab().toImage();
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                QCOMPARE(qGray(shown.pixel(360 + 2 * x + 1, 270 + 2 * y + 1)) > 127, (x + y) % 2 == 1);
    }

    void photoForRatio_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QSize>("imageSize");
        QTest::addColumn<bool>("fromDoubled");
        QTest::newRow("1: the photo, as ever") << 1.0 << QSize(40, 30) << false;
        QTest::newRow("1.25: the double-size file scaled down") << 1.25 << QSize(50, 38) << true;
        QTest::newRow("1.5") << 1.5 << QSize(60, 45) << true;
        QTest::newRow("2: the double-size file") << 2.0 << QSize(80, 60) << true;
        QTest::newRow("3: the double-size file, the largest there is") << 3.0 << QSize(80, 60) << true;
    }
    void photoForRatio()
    {
        QFETCH(qreal, ratio);
        QFETCH(QSize, imageSize);
        QFETCH(bool, fromDoubled);
        WorkDir dir;
        writePhotos("Vianden", flatJpeg({40, 30}, Qt::red), flatJpeg({80, 60}, Qt::blue));
        const Picture picture = loadPhoto(QStringLiteral("./pics/Vianden.jpg"), {400, 300}, ratio);
        QCOMPARE(picture.image.size(), imageSize);
        QCOMPARE(picture.image.devicePixelRatio(), fromDoubled ? qMin<qreal>(ratio, 2) : 1.0);
        QCOMPARE(picture.topLeft, QPoint(180, 135));
        const QColor centre = picture.image.pixelColor(imageSize.width() / 2, imageSize.height() / 2);
        QCOMPARE(centre.blue() > centre.red(), fromDoubled);
    }

    // The quiz asks for the 1x photo: a double-size file alone is no photo.
    void doubleSizeAlone()
    {
        WorkDir dir;
        writePhotos("Vianden", {}, sharpJpeg(checkerboard({80, 60})));
        try {
            loadPhoto(QStringLiteral("./pics/Vianden.jpg"), {400, 300}, 2);
            QFAIL("a double-size file alone loaded");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(QStringLiteral("/pics/Vianden.jpg »")), qPrintable(e.message()));
        }
    }

    // A window moved to a screen of another ratio shows the photo's file for that screen. Run with two
    // screens of ratios 1 and 2 (the suite's second entry in tests/CMakeLists.txt).
    void movedToAnotherScreen()
    {
        const QList<QScreen *> screens = QGuiApplication::screens();
        if (screens.size() < 2 || screens[0]->devicePixelRatio() == screens[1]->devicePixelRatio())
            QSKIP("needs two screens of different ratios");
        Rig rig(luxembourgLines(40));
        writeEveryPhoto(flatJpeg({40, 30}, Qt::red), sharpJpeg(checkerboard({80, 60})));
        TfTourelix &form = *rig.form;
        for (QScreen *screen : {screens[0], screens[1], screens[0]}) {
            form.move(screen->geometry().topLeft() + QPoint(20, 20));
            QTRY_COMPARE(form.devicePixelRatioF(), screen->devicePixelRatio());
            if (form.btStart->text() == u"Départ")
                click(form, "btStart");
            QTRY_COMPARE(form.imCastle->picture().image.devicePixelRatio(), screen->devicePixelRatio());
            const QImage shown = form.imCastle->grab().toImage();
            if (screen->devicePixelRatio() == 2)
                QCOMPARE(firstOffCheckerboard(shown, QRect(360, 270, 80, 60), {0, 0}), QPoint(-1, -1));
            else
                QCOMPARE(QColor(shown.pixel(200, 150)).red() > 200, true);
        }
    }

    void doubleSizePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("doubled");
        QTest::newRow("plain") << "./pics/Vianden.jpg"
                               << "./pics/Vianden@2x.jpg";
        QTest::newRow("dots in the name") << "./pics/St. Hubert.jpg"
                                          << "./pics/St. Hubert@2x.jpg";
        QTest::newRow("a folder with a dot") << "./pics/Lux.old/Vianden.jpg"
                                             << "./pics/Lux.old/Vianden@2x.jpg";
        QTest::newRow("the nameless entry's") << "./pics/.jpg"
                                              << "./pics/@2x.jpg";
    }
    void doubleSizePath()
    {
        QFETCH(QString, path);
        QFETCH(QString, doubled);
        QCOMPARE(::doubleSizePath(path), doubled);
    }
};

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestDensity test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_density.moc"
