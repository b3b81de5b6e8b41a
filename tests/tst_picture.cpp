// Photos: what the image control shows must be exactly the centre of a whole, upright decode, and a
// broken photo must fail with a clear error instead of showing garbage.
#include "fixture.h"
#include "lcl/error.h"
#include "picture/jpeg.h"
#include "picture/picture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

namespace {

const QSize Viewport(400, 300);

// A picture with detail everywhere, so that a shifted, scaled or smoothed copy cannot pass.
QImage pattern(QSize size, bool grey)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(size.width() * 7919 + size.height());
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 3 + y) & 0xFF, (y * 5) & 0xFF, random.bounded(256));
    }
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawLine(0, 0, size.width(), size.height()); // shows any orientation slip
    painter.end();
    return grey ? image.convertToFormat(QImage::Format_Grayscale8) : image;
}

QByteArray encode(const QImage &image, bool progressive)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// Inserts an APP1 "Exif" segment holding only an orientation tag, right after the start marker.
QByteArray withOrientation(const QByteArray &jpeg, int orientation)
{
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    tiff += QByteArray("\x01\0", 2);                     // one entry
    tiff += QByteArray("\x12\x01\x03\0\x01\0\0\0", 8);   // 0x0112, SHORT, count 1
    tiff += char(orientation) + QByteArray("\0\0\0", 3); // value, padded
    tiff += QByteArray("\0\0\0\0", 4);                   // no next directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(payload.size()) + 2;
    const QByteArray segment = QByteArray("\xFF\xE1") + char(length >> 8) + char(length & 0xFF) + payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// The reference: Qt's own whole decode, turned upright, centred in the control.
QImage reference(const QString &path)
{
    QImageReader reader(path, "jpeg");
    reader.setAutoTransform(true);
    const QImage whole = reader.read().convertToFormat(QImage::Format_RGB32);
    const Placement place = centredPlacement(whole.size(), Viewport);
    return whole.copy(place.source);
}

} // namespace

class TestPicture : public QObject
{
    Q_OBJECT

private slots:
    void sameAsWholeDecode_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("progressive");
        QTest::addColumn<bool>("grey");
        const QList<QSize> sizes{{1203, 907}, {1200, 900}, {401, 301}, {400, 300}, {399, 299},
                                 {120, 77},   {1001, 3},   {3, 1001},  {2000, 301}};
        for (const QSize size : sizes)
            QTest::addRow("%dx%d", size.width(), size.height()) << size << 1 << false << false;
        for (int orientation = 2; orientation <= 8; ++orientation)
            QTest::addRow("1203x907 orientation %d", orientation) << QSize(1203, 907) << orientation << false << false;
        QTest::newRow("portrait photo, orientation 6") << QSize(1601, 1203) << 6 << false << false;
        QTest::newRow("small, orientation 8") << QSize(211, 97) << 8 << false << false;
        QTest::newRow("progressive") << QSize(1203, 907) << 1 << true << false;
        QTest::newRow("progressive, orientation 5") << QSize(1203, 907) << 5 << true << false;
        QTest::newRow("greyscale") << QSize(1203, 907) << 1 << false << true;
    }
    void sameAsWholeDecode()
    {
        QFETCH(QSize, size);
        QFETCH(int, orientation);
        QFETCH(bool, progressive);
        QFETCH(bool, grey);
        const WorkDir dir;
        QByteArray bytes = encode(pattern(size, grey), progressive);
        if (orientation != 1)
            bytes = withOrientation(bytes, orientation);
        dir.writeFile(QStringLiteral("photo.jpg"), bytes);

        const Picture picture = loadPicture(QStringLiteral("photo.jpg"), Viewport);
        const QImage expected = reference(QStringLiteral("photo.jpg"));
        const bool turned = orientation >= 5;
        QCOMPARE(picture.fullSize, turned ? size.transposed() : size);
        QCOMPARE(picture.image.size(), expected.size());
        QCOMPARE(picture.image.convertToFormat(QImage::Format_RGB32), expected);
        const Placement place = centredPlacement(picture.fullSize, Viewport);
        QCOMPARE(picture.topLeft, place.target);
    }

    void exifOrientation_data()
    {
        QTest::addColumn<QByteArray>("app1");
        QTest::addColumn<int>("expected");
        QTest::newRow("not exif") << QByteArray("XMP stuff") << 1;
        QTest::newRow("too short") << QByteArray("Exif\0\0II", 8) << 1;
        QTest::newRow("bad byte order") << QByteArray("Exif\0\0XX*\0\x08\0\0\0\x01\0", 16) << 1;
        QTest::newRow("directory past the end") << QByteArray("Exif\0\0II*\0\xFF\0\0\0", 14) << 1;
        QTest::newRow("entries past the end") << QByteArray("Exif\0\0II*\0\x08\0\0\0\x05\0\x12\x01", 18) << 1;
        QTest::newRow("little-endian 6") << withOrientation(QByteArray("\xFF\xD8"), 6).mid(6) << 6;
        QTest::newRow("out of range 9") << withOrientation(QByteArray("\xFF\xD8"), 9).mid(6) << 1;
        QByteArray big("Exif\0\0MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x03\0\0\0\0\0\0", 32);
        QTest::newRow("big-endian 3") << big << 3;
    }
    void exifOrientation()
    {
        QFETCH(QByteArray, app1);
        QFETCH(int, expected);
        QCOMPARE(Jpeg::exifOrientation(app1), expected);
    }

    void brokenPhotos_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray good = encode(pattern({1203, 907}, false), false);
        QTest::newRow("zero bytes") << QByteArray() << QStringLiteral("JPEG");
        QTest::newRow("not a JPEG") << QByteArray("hello, world") << QStringLiteral("JPEG");
        QTest::newRow("cut in the header") << good.left(100) << QStringLiteral("JPEG");
        QTest::newRow("cut before the visible part") << good.left(good.size() / 5) << QStringLiteral("tronqué");
        QTest::newRow("cut after the visible part") << good.left(good.size() * 9 / 10) << QStringLiteral("tronqué");
        QTest::newRow("end marker missing") << good.chopped(2) << QStringLiteral("tronqué");
        QByteArray huge = good;
        // Frame header (SOF0) height and width, set to 60000 x 60000.
        const qsizetype sof = huge.indexOf("\xFF\xC0");
        QVERIFY(sof > 0);
        huge[sof + 5] = char(0xEA);
        huge[sof + 6] = char(0x60);
        huge[sof + 7] = char(0xEA);
        huge[sof + 8] = char(0x60);
        QTest::newRow("absurd dimensions") << huge << QStringLiteral("dimensions");
        QImage small(30, 20, QImage::Format_RGB32);
        small.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        small.save(&buffer, "png");
        QTest::newRow("PNG named .jpg") << png << QStringLiteral("JPEG");
    }
    void brokenPhotos()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const WorkDir dir;
        dir.writeFile(QStringLiteral("pics/Vianden.jpg"), bytes);
        try {
            loadPicture(QStringLiteral("./pics/Vianden.jpg"), Viewport);
            QFAIL("a broken photo loaded");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(QStringLiteral("Vianden.jpg")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
    }

    void trailerAfterEndMarker()
    {
        // Some phones append a video or their own data after the picture: still a whole photo.
        const WorkDir dir;
        const QByteArray good = encode(pattern({640, 480}, false), false);
        dir.writeFile(QStringLiteral("photo.jpg"), good + QByteArray(100000, 'v'));
        const Picture picture = loadPicture(QStringLiteral("photo.jpg"), Viewport);
        QCOMPARE(picture.fullSize, QSize(640, 480));
        QCOMPARE(picture.image.size(), Viewport);
    }
};

QTEST_MAIN(TestPicture)
#include "tst_picture.moc"
