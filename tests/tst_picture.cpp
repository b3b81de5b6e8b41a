// Photos: where a picture lands in the image control, what the control shows must be exactly the
// centre of a whole, upright decode, and a broken photo must fail with a clear error instead of
// showing garbage.
#include "fixture.h"
#include "lcl/error.h"
#include "picture/jpeg.h"
#include "picture/picture.h"
#include "pictures.h"
#include "tools/hostile/hostilefiles.h"

#include <QDir>
#include <QImageReader>
#include <QTest>

#include <cmath>

namespace {

// The expected rectangles and points in the placement rows below are worked out for exactly this
// size, so changing it means recomputing those rows.
const QSize Viewport(400, 300);

// A photo file as a test writes it.
struct Photo
{
    // Size as stored in the file, before the orientation is applied: orientations 5 to 8 show a
    // 1203x907 photo as 907x1203.
    QSize size;
    // 0 and 1 both give an unturned picture, but 0 writes no tag while 1 writes one that the
    // reader has to parse.
    int orientation = 0; // of an EXIF tag; 0: none
    QSysInfo::Endian order = QSysInfo::LittleEndian;
    bool progressive = false;
    bool grey = false;
    // Used both as the file's extension and to choose the encoder. Anything other than "png" is
    // encoded as JPEG, so "jpeg" changes just the file name.
    QByteArray suffix = "jpg"; // a PNG for "png"
};

// Qt's own whole decode, turned upright.
QImage uprightDecode(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(0); // the reference, however large
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// QtTest stores column values as QVariant, which needs the metatype. The macro has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Photo)

class TestPicture : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls the slot ending in _data first, then runs the slot of the same name once per
    // row. Column names and types must match the QFETCH lines there.
    void centredPlacement_data()
    {
        // On each axis the larger side loses half the excess, rounded down. A width of 1203 leaves
        // 803 too many, so the source starts at 401; a width of 397 leaves 3 free, so the target
        // starts at 1. Wherever the picture is the larger, the target stays 0.
        QTest::addColumn<QSize>("full");
        QTest::addColumn<QRect>("source");
        QTest::addColumn<QPoint>("target");
        QTest::newRow("equal") << QSize(400, 300) << QRect(0, 0, 400, 300) << QPoint(0, 0);
        QTest::newRow("one larger") << QSize(401, 301) << QRect(0, 0, 400, 300) << QPoint(0, 0);
        QTest::newRow("two larger") << QSize(402, 302) << QRect(1, 1, 400, 300) << QPoint(0, 0);
        QTest::newRow("three larger") << QSize(403, 303) << QRect(1, 1, 400, 300) << QPoint(0, 0);
        QTest::newRow("one smaller") << QSize(399, 299) << QRect(0, 0, 399, 299) << QPoint(0, 0);
        QTest::newRow("three smaller") << QSize(397, 297) << QRect(0, 0, 397, 297) << QPoint(1, 1);
        QTest::newRow("small") << QSize(40, 30) << QRect(0, 0, 40, 30) << QPoint(180, 135);
        QTest::newRow("large, odd") << QSize(1203, 907) << QRect(401, 303, 400, 300) << QPoint(0, 0);
        // The axes are independent: the width is cropped, (1001 - 400) / 2 = 300, while the height
        // is padded, (300 - 3) / 2 = 148.
        QTest::newRow("wide, flat") << QSize(1001, 3) << QRect(300, 0, 400, 3) << QPoint(0, 148);
        QTest::newRow("narrow, tall") << QSize(3, 1001) << QRect(0, 350, 3, 300) << QPoint(198, 0);
        QTest::newRow("one pixel") << QSize(1, 1) << QRect(0, 0, 1, 1) << QPoint(199, 149);
    }
    void centredPlacement()
    {
        QFETCH(QSize, full);
        QFETCH(QRect, source);
        QFETCH(QPoint, target);
        // The leading :: is needed because this test slot has the same name as the function under
        // test and would hide it.
        const Placement place = ::centredPlacement(full, Viewport);
        QCOMPARE(place.source, source);
        QCOMPARE(place.target, target);
    }

    void sameAsWholeDecode_data()
    {
        QTest::addColumn<Photo>("photo");
        // These cover both sides larger than the viewport, equal to it, one pixel either way,
        // smaller, and one side larger with the other smaller.
        const QList<QSize> sizes{{1203, 907}, {1200, 900}, {401, 301}, {400, 300}, {399, 299},
                                 {120, 77},   {41, 31},    {1001, 3},  {3, 1001},  {2000, 301}};
        for (const QSize size : sizes)
            QTest::addRow("%dx%d", size.width(), size.height()) << Photo{.size = size};
        // Orientation 1 is left out here, since it changes nothing; the big-endian loop below
        // includes it.
        for (int orientation = 2; orientation <= 8; ++orientation)
            QTest::addRow("1203x907 orientation %d", orientation)
                << Photo{.size = {1203, 907}, .orientation = orientation};
        // Odd excesses make a mirrored part differ by a pixel.
        for (int orientation = 1; orientation <= 8; ++orientation)
            QTest::addRow("561x341 orientation %d, big-endian", orientation)
                << Photo{.size = {561, 341}, .orientation = orientation, .order = QSysInfo::BigEndian};
        // Turned upright this is 1203x1601, so the visible part starts at (401, 650) of the
        // upright picture, not of the stored one.
        QTest::newRow("portrait photo, orientation 6") << Photo{.size = {1601, 1203}, .orientation = 6};
        // Upright it is 97x211, which fits whole and lands at (151, 44).
        QTest::newRow("small, orientation 8") << Photo{.size = {211, 97}, .orientation = 8};
        QTest::newRow("progressive") << Photo{.size = {1203, 907}, .progressive = true};
        QTest::newRow("progressive, orientation 5")
            << Photo{.size = {1203, 907}, .orientation = 5, .progressive = true};
        QTest::newRow("greyscale") << Photo{.size = {1203, 907}, .grey = true};
        // As large as a photo gets, with noise in every pixel.
        QTest::newRow("50 megapixels, progressive") << Photo{.size = {8659, 5774}, .progressive = true};
        QTest::newRow("named .jpeg") << Photo{.size = {3, 1001}, .suffix = "jpeg"};
        // Other formats are read by Qt, still only the visible part.
        QTest::newRow("PNG") << Photo{.size = {1203, 907}, .suffix = "png"};
        QTest::newRow("small PNG") << Photo{.size = {41, 31}, .suffix = "png"};
    }
    // Compares the partial decode with the matching cut from a whole decode of the same file. Both
    // sides read the same compressed bytes, so encoding loss cancels out and the comparison can be
    // exact, without a tolerance.
    void sameAsWholeDecode()
    {
        QFETCH(Photo, photo);
        const WorkDir dir;
        const QString path = QStringLiteral("photo.") + QString::fromLatin1(photo.suffix);
        QByteArray bytes =
            encode(patternImage(photo.size, photo.grey), photo.suffix == "png" ? "png" : "jpeg", photo.progressive);
        // With 0 the bytes stay as encoded. The PNG rows rely on this, as the tag is put into a
        // JPEG.
        if (photo.orientation)
            bytes = withOrientation(bytes, photo.orientation, photo.order);
        dir.writeFile(path, bytes);
        // Orientations 5 to 8 swap width and height; 2 to 4 mirror or turn by 180 degrees and keep
        // them.
        const QSize upright = photo.orientation >= 5 ? photo.size.transposed() : photo.size;
        const QImage whole = uprightDecode(path);
        QCOMPARE(whole.size(), upright); // the hand-made tag is understood at all

        const Picture picture = loadPicture(path, Viewport);
        QCOMPARE(picture.fullSize, upright);
        // Placement is computed on the upright size. For 561x341 the excess width of 161 splits
        // into 80 on the left and 81 on the right, so a horizontally mirrored photo has to be cut
        // from column 81 of the stored picture, not 80.
        const Placement place = ::centredPlacement(upright, Viewport);
        QCOMPARE(picture.topLeft, place.target);
        const QImage expected = whole.copy(place.source);
        QCOMPARE(picture.image.size(), expected.size());
        // The loaded image may have another format, for example for a greyscale photo, so it is
        // converted before comparing; QImage's equality also compares formats.
        QCOMPARE(picture.image.convertToFormat(QImage::Format_RGB32), expected);
    }

    void exifOrientation_data()
    {
        // The payload begins at "Exif", without the segment's marker and length. Unusable payloads
        // are expected to give 1, the upright orientation, rather than an error.
        QTest::addColumn<QByteArray>("app1");
        QTest::addColumn<int>("expected");
        QTest::newRow("not exif") << QByteArray("XMP stuff") << 1;
        // The literals contain NUL bytes, so their length is passed explicitly; otherwise the
        // array would end at the first NUL.
        QTest::newRow("too short") << QByteArray("Exif\0\0II", 8) << 1;
        QTest::newRow("bad byte order") << QByteArray("Exif\0\0XX*\0\x08\0\0\0\x01\0", 16) << 1;
        QTest::newRow("directory past the end") << QByteArray("Exif\0\0II*\0\xFF\0\0\0", 14) << 1;
        // Five directory entries of 12 bytes each are announced, but two bytes follow the count.
        QTest::newRow("entries past the end") << QByteArray("Exif\0\0II*\0\x08\0\0\0\x05\0\x12\x01", 18) << 1;
        // mid(6) drops the two bytes of the start marker, the two of the segment marker and the
        // two of the segment length, leaving the payload.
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

    // Where a photo was taken, from its EXIF GPS directory; nothing from one that is incomplete or
    // hostile, at a cost bounded by the payload.
    void exifGpsPosition_data()
    {
        QTest::addColumn<QByteArray>("app1");
        QTest::addColumn<bool>("found");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        using Hostile::ExifGps;
        // The place ExifGps describes by default, as decimal degrees: 49.9369 north and about
        // 6.20167 east. Rows that change one field still expect these for the others.
        const double north = 49 + 56 / 60.0 + 12.84 / 3600, east = 6 + 12 / 60.0 + 6 / 3600.0;
        // A row given just a name and a payload expects no position; its zero coordinates are then
        // not compared.
        const auto row = [](const char *name, const ExifGps &gps, bool found = false, double latitude = 0,
                            double longitude = 0) {
            QTest::newRow(name) << Hostile::exifGps(gps) << found << latitude << longitude;
        };
        row("little-endian, north and east", {}, true, north, east);
        row("big-endian, north and east", {.order = QSysInfo::BigEndian}, true, north, east);
        row("south and west", {.latitudeRef = "S", .longitudeRef = "W"}, true, -north, -east);
        row("big-endian, south and west", {.latitudeRef = "S", .longitudeRef = "W", .order = QSysInfo::BigEndian}, true,
            -north, -east);
        // 499369 / 10000 is 49.9369 degrees, with minutes and seconds of 0 / 1. The degrees may
        // carry the whole fraction.
        row("decimal degrees, then zeros", {.latitude = {499369, 10000, 0, 1, 0, 1}}, true, 49.9369, east);
        // 33216 / 1000 is 33.216 minutes, so the place is 1.5536 degrees, negative for west.
        row("degrees and decimal minutes, west", {.longitudeRef = "W", .longitude = {1, 1, 33216, 1000, 0, 1}}, true,
            north, -(1 + 33.216 / 60));
        row("beside an orientation", {.orientation = 6}, true, north, east);
        row("measurement active", {.status = "A"}, true, north, east);
        row("measurement void", {.status = "V"});
        row("no latitude reference", {.latitudeRef = ""});
        row("no longitude", {.longitude = {}});
        row("reference neither N nor S", {.latitudeRef = "E"});
        row("lowercase reference", {.longitudeRef = "w"});
        row("zero denominator", {.latitude = {49, 1, 56, 0, 0, 1}});
        row("zero denominators, no fix", {.latitude = {0, 0, 0, 0, 0, 0}});
        // Latitude 0 and longitude 0 lie within range, yet the pair is expected to count as no
        // position.
        row("null island", {.latitude = {0, 1, 0, 1, 0, 1}, .longitude = {0, 1, 0, 1, 0, 1}});
        // 90 degrees and 1 / 100 of a second is about 90.0000028, so the limit has to be checked
        // on the sum, not on the degrees alone.
        row("past the pole", {.latitude = {90, 1, 0, 1, 1, 100}});
        row("huge numerators", {.longitude = {0xFFFFFFFF, 1, 0xFFFFFFFF, 1, 0xFFFFFFFF, 1}});
        row("signed rationals", {.rationalType = 10});
        row("two values", {.latitudeCount = 2});
        // At 8 bytes per rational, this count does not fit in 32 bits once multiplied into a byte
        // size.
        row("a huge count", {.latitudeCount = 0xFFFFFFFF});
        // Three rationals take 24 bytes, and 0xFFFFFFF0 + 24 wraps to 8 in 32 bits, which would
        // look like a place inside the payload.
        row("values past the end", {.latitudeOffset = 0xFFFFFFF0});
        row("values at the very last offset", {.latitudeOffset = 0xFFFFFFFF});
        // Offsets count from after the 6 bytes of "Exif" and its two NULs. This one leaves 16
        // bytes, enough for two rationals, so the third lies past the end.
        row("values overlapping the end", {.latitudeOffset = quint32(Hostile::exifGps({}).size() - 6 - 16)});
        // Adding the 2 bytes of the entry count to this offset wraps to 0 in 32 bits.
        row("GPS directory past the end", {.gpsDirectory = 0xFFFFFFFE});
        row("GPS directory the first one", {.gpsDirectory = 8});
        // The count says more entries than the payload holds: the search stops at its end.
        row("GPS directory of 65535 entries", {.gpsEntries = 0xFFFF}, true, north, east);
        QTest::newRow("cut short") << Hostile::exifGps({}).chopped(20) << false << 0.0 << 0.0;
        QTest::newRow("orientation only") << withOrientation(QByteArray("\xFF\xD8"), 6).mid(6) << false << 0.0 << 0.0;
        QTest::newRow("not exif") << QByteArray("XMP stuff") << false << 0.0 << 0.0;
    }
    // Presence is compared first, so the optional is dereferenced only where a position is
    // expected and was found. The tolerance of 1e-9 degrees, about a tenth of a millimetre on the
    // ground, absorbs rounding from a different order of arithmetic.
    void exifGpsPosition()
    {
        QFETCH(QByteArray, app1);
        QFETCH(bool, found);
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        const std::optional<GeoPoint> place = Jpeg::exifGpsPosition(app1);
        QCOMPARE(place.has_value(), found);
        if (found) {
            QVERIFY2(std::abs(place->latitude - latitude) < 1e-9,
                     qPrintable(QString::number(place->latitude, 'g', 17)));
            QVERIFY2(std::abs(place->longitude - longitude) < 1e-9,
                     qPrintable(QString::number(place->longitude, 'g', 17)));
        }
        // Cut anywhere, it is still read safely.
        for (qsizetype size = 0; size < app1.size(); ++size) {
            // A shortened payload may still give a position if the bytes lost were not needed, so
            // the check is not that it gives none, but that whatever it gives is valid. This runs
            // for the hostile rows too.
            const std::optional<GeoPoint> part = Jpeg::exifGpsPosition(app1.first(size));
            QVERIFY(!part || part->isValid());
        }
    }

    // The header read gives the place of the same EXIF segment as the orientation, before any pixel.
    void headerPlace()
    {
        const WorkDir dir;
        const QByteArray jpeg = encode(patternImage({40, 30}));
        dir.writeFile(QStringLiteral("placed.jpg"),
                      Hostile::withApp1(jpeg, Hostile::exifGps({.latitudeRef = "S", .orientation = 6})));
        dir.writeFile(QStringLiteral("plain.jpg"), jpeg);
        const Jpeg::Header header = Jpeg::readHeader(QStringLiteral("placed.jpg"));
        // The header reports the stored size; upright, orientation 6 would make it 30x40. The turn
        // is reported separately as the transformation.
        QCOMPARE(header.size, QSize(40, 30));
        QCOMPARE(header.transformation, QImageIOHandler::TransformationRotate90);
        QVERIFY(header.place);
        // South is negative, so adding the expected 49.9369 must give nearly zero.
        QVERIFY(std::abs(header.place->latitude + 49.9369) < 1e-9);
        Jpeg::Header decoded;
        // The callback chooses the part to decode from the header. The test asks for an empty
        // rectangle, since it looks just at the header handed back through the last argument,
        // which must agree with readHeader.
        Jpeg::decode(
            QStringLiteral("placed.jpg"), [](const Jpeg::Header &) { return QRect(); }, &decoded);
        QCOMPARE(decoded.place, header.place);
        QVERIFY(!Jpeg::readHeader(QStringLiteral("plain.jpg")).place);
        try {
            Jpeg::readHeader(QStringLiteral("none.jpg"));
            QFAIL("read");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(QStringLiteral("none.jpg")), qPrintable(e.message()));
        }
    }

    void brokenPhotos_data()
    {
        QTest::addColumn<QString>("name");     // in ./pics
        QTest::addColumn<QByteArray>("bytes"); // null: nothing written
        QTest::addColumn<bool>("folder");      // a folder of that name instead
        QTest::addColumn<QString>("reason");
        const QString jpg = QStringLiteral("Vianden.jpg");
        // Of its 907 rows, those shown are 303 to 602, about a third to two thirds of the way
        // down. The cuts below at a fifth and at nine tenths of the bytes are placed around that.
        const QByteArray good = encode(patternImage({1203, 907}));
        QTest::newRow("zero bytes") << jpg << QByteArray("") << false << QStringLiteral("JPEG");
        QTest::newRow("not a JPEG") << jpg << QByteArray("hello, world") << false
                                    << QStringLiteral("ce n'est pas une image JPEG valide (le fichier ne commence pas "
                                                      "comme un JPEG)");
        QTest::newRow("cut in the header") << jpg << good.left(100) << false << QStringLiteral("JPEG");
        QTest::newRow("cut before the visible part")
            << jpg << good.left(good.size() / 5) << false << QStringLiteral("tronqué");
        // The visible rows are complete here, but the photo must still be refused, so loading has
        // to notice missing data below the part it shows.
        QTest::newRow("cut after the visible part")
            << jpg << good.left(good.size() * 9 / 10) << false << QStringLiteral("tronqué");
        // The last byte of scan data holds the end of the last block.
        QTest::newRow("end marker and last data byte missing")
            << jpg << good.chopped(3) << false << QStringLiteral("tronqué (fin du fichier avant la fin de l'image)");
        QTest::newRow("absurd dimensions")
            << jpg << Hostile::withDeclaredSize(good, {60000, 60000}) << false << QStringLiteral("dimensions");
        const QByteArray png = encode(patternImage({40, 30}), "png");
        // The extension decides which format is expected, so the message speaks of JPEG although
        // the content is a sound PNG.
        QTest::newRow("PNG named .jpg") << jpg << png << false << QStringLiteral("JPEG");
        QTest::newRow("JPEG named .png") << QStringLiteral("Vianden.png") << good << false << QStringLiteral("PNG");
        QTest::newRow("JPEG, unknown extension")
            << QStringLiteral("Vianden.xyz") << good << false << QStringLiteral("extension");
        QTest::newRow("JPEG, no extension")
            << QStringLiteral("Vianden") << good << false << QStringLiteral("extension");
        QTest::newRow("missing") << jpg << QByteArray() << false << QStringLiteral("introuvable");
        // Null bytes keep a file from being written, and the test makes a directory under the
        // photo's name.
        QTest::newRow("folder") << jpg << QByteArray() << true << QStringLiteral("c'est un dossier");

        // Cut short whatever it ends with: the decoder meets the end marker before the rows shown.
        QTest::newRow("half, with its end marker")
            << jpg << Hostile::halfWithEndMarker(good) << false << QStringLiteral("tronqué");
        // A baseline picture declaring 12600x12600 is expected to get past the size limits and
        // fail for its missing data; the progressive one further down is refused for memory.
        const QByteArray shown = encode(patternImage({400, 300}));
        QTest::newRow("400 x 300 of data declaring 12600 x 12600")
            << jpg << Hostile::withDeclaredSize(shown, {12600, 12600}) << false << QStringLiteral("tronqué");
        // Declared as 12600x12600 below, its coefficients need 12608 x 12608 luma samples (rounded
        // up to 16), times 1.5 for chroma halved both ways, times 2 bytes: 476,884,992 bytes, the
        // 455 Mio of the expected message.
        const QByteArray progressive = encode(patternImage({400, 300}), "jpeg", true);
        QTest::newRow("progressive, half, with its end marker")
            << jpg << Hostile::halfWithEndMarker(progressive) << false << QStringLiteral("tronqué");
        QTest::newRow("progressive, end marker and last data byte missing")
            << jpg << progressive.chopped(3) << false << QStringLiteral("tronqué");
        // Whole scans, but not all of them: nothing says the end marker is all that is missing.
        // The largest coefficients a 50-megapixel photo can have (CMYK, 4:4:4) are allowed: the decode
        // starts, and finds the data missing.
        QTest::newRow("progressive CMYK 4:4:4 of 40 x 30 declaring 8659 x 5774")
            << jpg
            << Hostile::withDeclaredSize(
                   Hostile::jpeg(patternImage({40, 30}), {.progressive = true, .cmyk = true, .sampling = 1}),
                   {8659, 5774})
            << false << QStringLiteral("tronqué");
        // Cutting at the last start-of-scan marker removes that scan and the end marker. The
        // search cannot hit picture data, because JPEG follows an FF byte in scan data with 00 or
        // a restart marker.
        const QByteArray perComponent = Hostile::jpeg(patternImage({640, 480}), {.scanPerComponent = true});
        QTest::newRow("a scan per component, last scan missing")
            << jpg << perComponent.first(perComponent.lastIndexOf("\xFF\xDA")) << false
            << QStringLiteral("tronqué (fin du fichier avant la fin de l'image)");
        QTest::newRow("progressive, last scan missing")
            << jpg << progressive.first(progressive.lastIndexOf("\xFF\xDA")) << false
            << QStringLiteral("tronqué (fin du fichier avant la fin de l'image)");

        // Past the limits, refused before the cost.
        QTest::newRow("progressive declaring 12600 x 12600")
            << jpg << Hostile::withDeclaredSize(progressive, {12600, 12600}) << false
            << QStringLiteral("JPEG progressif trop grand : 12600 × 12600 pixels demanderaient 455 Mio de mémoire "
                              "(416 au plus)");
        // A valid progression whose scans walk components an eighth of the luma's: by 101 scans
        // they are still far from the passes over the blocks allowed.
        QTest::newRow("101 scans") << jpg
                                   << Hostile::flatJpeg(
                                          {400, 300},
                                          {.sampling = 4, .verticalSampling = 2, .scanPerChromaCoefficient = true})
                                   << false << QStringLiteral("plus de 100 passes (scans) : JPEG progressif refusé");
        // Each copy of the last scan walks all the 187,500 luma blocks of a 4000 x 3000 picture again.
        const QByteArray large = Hostile::flatJpeg({4000, 3000}, {.progressive = true});
        // The refusal has to come from the blocks walked, not from the number of scans. The
        // expected text stops at the comma, leaving the rest of the message open.
        QTest::newRow("scans walking too many blocks")
            << jpg << Hostile::repeatLastScan(large, 60) << false
            << QStringLiteral("JPEG progressif trop long à décoder (4000 × 3000 pixels, ");
        QTest::newRow("CMYK declaring 60000 x 60000")
            << jpg << Hostile::withDeclaredSize(Hostile::jpeg(patternImage({40, 30}), {.cmyk = true}), {60000, 60000})
            << false << QStringLiteral("dimensions déraisonnables");
    }
    // Loading has to throw an Error whose message names the file and contains the row's reason. An
    // unexpected success reaches QFAIL, and a different exception type is not caught here.
    void brokenPhotos()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, folder);
        QFETCH(QString, reason);
        const WorkDir dir;
        const QString path = QStringLiteral("pics/") + name;
        // For the folder row this creates a directory with the photo's own name; otherwise just
        // its parent, which has to exist before the file is written.
        QVERIFY(QDir().mkpath(folder ? path : QStringLiteral("pics")));
        // The test is for null, not empty: the "zero bytes" row has an empty but non-null array,
        // so its file is written.
        if (!bytes.isNull())
            dir.writeFile(path, bytes);
        try {
            loadPicture(QStringLiteral("./") + path, Viewport);
            QFAIL("a broken photo loaded");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(name), qPrintable(e.message()));
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
            // libjpeg's own English words never reach the user.
            for (const char *english : {"JPEG file", "Corrupt", "Premature", "Bogus", "Unsupported", "Invalid"})
                QVERIFY2(!e.message().contains(QLatin1String(english)), qPrintable(e.message()));
        }
    }

    // The counterpart of the truncated photos above: removing 2 bytes takes just the end marker
    // and is accepted, while removing 3 also takes picture data and is refused there.
    void endOfFile_data()
    {
        QTest::addColumn<QByteArray>("good"); // a whole 640 x 480 photo
        QTest::addColumn<int>("chopped");     // bytes taken off the end: 2 for the end marker
        QTest::addColumn<QByteArray>("trailer");
        const QImage image = patternImage({640, 480});
        const QByteArray baseline = encode(image), progressive = encode(image, "jpeg", true);
        // Some phones append a video or their own data after the picture, some cameras pad with zeros.
        QTest::newRow("bytes") << baseline << 0 << QByteArray(100000, 'v');
        QTest::newRow("zeros") << baseline << 0 << QByteArray(4096, '\0');
        // The file now ends with the second picture's end marker, so neither the last marker nor
        // the file's tail tells where the first picture stops.
        QTest::newRow("a second JPEG") << baseline << 0 << encode(patternImage({64, 48}));
        QTest::newRow("progressive, bytes") << progressive << 0 << QByteArray(100000, 'v');
        // Every row is there, and other viewers show it.
        QTest::newRow("end marker missing") << baseline << 2 << QByteArray();
        QTest::newRow("progressive, end marker missing") << progressive << 2 << QByteArray();
        QTest::newRow("a scan per component, end marker missing")
            << Hostile::jpeg(image, {.scanPerComponent = true}) << 2 << QByteArray();
    }
    void endOfFile()
    {
        QFETCH(QByteArray, good);
        QFETCH(int, chopped);
        QFETCH(QByteArray, trailer);
        const WorkDir dir;
        // Without this, taking 2 bytes off could cut picture data instead of the marker, and the
        // row would test something else.
        QVERIFY(good.endsWith("\xFF\xD9"));
        dir.writeFile(QStringLiteral("whole.jpg"), good);
        dir.writeFile(QStringLiteral("photo.jpg"), good.chopped(chopped) + trailer);
        const Picture picture = loadPicture(QStringLiteral("photo.jpg"), Viewport);
        QCOMPARE(picture.fullSize, QSize(640, 480));
        // Both sides come from loadPicture, so this shows that the file's ending changes nothing
        // in the picture; agreement with Qt's decode is tested separately.
        QCOMPARE(picture.image, loadPicture(QStringLiteral("whole.jpg"), Viewport).image);
    }

    void cmykAsQtReadsIt_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("progressive");
        QTest::newRow("baseline") << QSize(1203, 907) << false;
        QTest::newRow("progressive") << QSize(1203, 907) << true;
        // Smaller than the viewport on both axes, so the whole picture is compared, including its
        // edges, where 61 and 37 are not multiples of the 8-pixel block.
        QTest::newRow("small") << QSize(61, 37) << false;
    }
    void cmykAsQtReadsIt()
    {
        // CMYK photos are decoded here too, within the same limits, with Qt's colours.
        QFETCH(QSize, size);
        QFETCH(bool, progressive);
        const WorkDir dir;
        dir.writeFile(QStringLiteral("cmyk.jpg"),
                      Hostile::jpeg(patternImage(size), {.progressive = progressive, .cmyk = true}));
        const Picture picture = loadPicture(QStringLiteral("cmyk.jpg"), Viewport);
        QCOMPARE(picture.fullSize, size);
        const QImage whole = uprightDecode(QStringLiteral("cmyk.jpg"));
        // Nothing is converted on the loaded side, so the picture must come out as RGB32 as well
        // as with equal pixels.
        QCOMPARE(picture.image, whole.copy(::centredPlacement(whole.size(), Viewport).source));
    }

    void otherFormatsBounded()
    {
        // Qt's readers decode a whole picture: a header declaring a huge one is refused first.
        const WorkDir dir;
        // At 4 bytes a pixel, 30000x30000 would take 3.6 GB, so the refusal has to rest on the
        // declared size, before the pixels are read.
        dir.writeFile(QStringLiteral("huge.png"), Hostile::pngWithDeclaredSize({30000, 30000}));
        try {
            loadPicture(QStringLiteral("huge.png"), Viewport);
            QFAIL("a huge PNG loaded");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(QStringLiteral("dimensions déraisonnables (30000 × 30000 pixels)")),
                     qPrintable(e.message()));
        }
    }
};

// Supplies main(), which creates the application object and runs the private slots. The moc
// include after it is needed because a class with Q_OBJECT is defined in this .cpp rather than in
// a header.
QTEST_MAIN(TestPicture)
#include "tst_picture.moc"
