// tourelix-photos import: matching photos to names, reading photos of any size upright and fitted,
// writing them safely, the command on real folders, and a quiz played on what it made.
#include "app/imageview.h"
#include "app/tourelix.h"
#include "command/command.h"
#include "command/terminalconsole.h"
#include "fixture.h"
#include "lcl/error.h"
#include "photos/cards.h"
#include "photos/console.h"
#include "photos/credits.h"
#include "photos/importer.h"
#include "picture/demophoto.h"
#include "picture/jpeg.h"
#include "picture/picture.h"
#include "pictures.h"
#include "tools/hostile/hostilefiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTextStream>

#include <csignal>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Form D splits an accented letter in two, é becoming e followed by a combining accent. The file
// name then reads the same as the catalogue's but holds different characters, so a plain string
// comparison of the two fails.
QString nfd(const QString &text)
{
    return text.normalized(QString::NormalizationForm_D);
}

// Upright, the top half red and the bottom half blue, a green band on the left: any turn or mirror shows.
QImage upright(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter painter(&image);
    // The order of the two fills matters: the green band goes over both halves, so the left eighth
    // is green from top to bottom. looksUpright() samples it at x = 0.02, well inside that eighth.
    painter.fillRect(0, 0, size.width(), size.height() / 2, Qt::red);
    painter.fillRect(0, 0, size.width() / 8, size.height(), Qt::green);
    return image;
}

// A camera's photo of an upright picture, stored turned a quarter and tagged with orientation 6.
QByteArray cameraJpeg(QSize uprightSize)
{
    // A turn by -90 is counterclockwise, so a 1200 × 1600 picture is stored as 1600 × 1200.
    // Orientation 6 asks the reader to turn it a quarter clockwise, which gives the upright
    // picture back. The sign and the tag go together: change one without the other and the photo
    // comes out upside down.
    const QImage stored = upright(uprightSize).transformed(QTransform().rotate(-90));
    return withOrientation(encode(stored, "jpeg"), 6);
}

// `x` and `y` are fractions of the picture from 0 to 1, so the same points can be sampled at any
// size. Multiplying by the size less one makes 1.0 the last pixel instead of one past the edge.
QColor colourAt(const QImage &image, double x, double y)
{
    return image.pixelColor(int(x * (image.width() - 1)), int(y * (image.height() - 1)));
}

// Whether `image` shows upright(): red above, blue below, green on the left.
bool looksUpright(const QImage &image)
{
    // A difference under 40 on each channel leaves room for JPEG loss and for smoothing when a
    // photo is shrunk, yet keeps pure red, green and blue far apart.
    const auto near = [](QColor a, QColor b) {
        return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
    };
    // The four points tell the turns and mirrors apart. Upside down, blue is sampled at y = 0.2;
    // mirrored left to right, the green band leaves x = 0.02 and shows at x = 0.98, where red is
    // expected.
    return near(colourAt(image, 0.6, 0.2), Qt::red) && near(colourAt(image, 0.6, 0.8), Qt::blue) &&
           near(colourAt(image, 0.02, 0.5), Qt::green) && near(colourAt(image, 0.98, 0.2), Qt::red);
}

// The command's output, where Ctrl+C (`signal`) comes the first time a line holding `trigger` shows.
class SignallingOutput final : public QIODevice
{
public:
    // The device opens itself here, since a QIODevice refuses writes until it is open. `signal` is
    // a signal number such as SIGINT, and `trigger` is the text, in UTF-8 bytes, whose arrival
    // raises it.
    SignallingOutput(int signal, const QByteArray &trigger) : m_signal(signal), m_trigger(trigger)
    {
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        // The text is gathered and searched as a whole, so a trigger cut across two writes is
        // still found. It then stays in `m_text` for good, which is why `m_raised` is needed:
        // without it each later write would raise the signal again.
        m_text.append(data, size);
        if (!m_raised && m_text.contains(m_trigger)) {
            m_raised = true;
            // The signal is raised in the test's own process, in the middle of the write. The
            // command under test must have its handler in place by then, or the default action
            // would end the whole test program.
            std::raise(m_signal);
        }
        // The full size is reported as written, so the text stream above sees no write error and
        // goes on as it would on a terminal.
        return size;
    }

private:
    int m_signal;
    QByteArray m_trigger;
    QByteArray m_text;
    bool m_raised = false;
};

// Only the castle's name varies; the other five fields are fixed, so two credits differ by their
// name alone. Together they make the six tab-separated fields that a line of credits.tsv must
// have.
PhotoCredit creditOf(const QByteArray &name)
{
    return {name,
            QStringLiteral("Q1"),
            QStringLiteral("https://commons.wikimedia.test/wiki/File:X.jpg"),
            QStringLiteral("Anne"),
            QStringLiteral("CC BY 4.0"),
            QStringLiteral("https://creativecommons.org/")};
}

// The castles that pics/credits.tsv of the current folder credits, read as the quiz reads it.
QByteArrayList creditedNames()
{
    QStringList problems;
    QByteArrayList names;
    for (const PhotoCredit &credit : readCreditsFile(creditsPath(QStringLiteral(".")), &problems))
        names.append(credit.name);
    // Problems found while reading become one more entry, in parentheses. A caller comparing the
    // result with the names it expects then fails and prints the reason, instead of passing over
    // lines that were skipped.
    if (!problems.isEmpty())
        names.append("(" + problems.join(u' ').toUtf8() + ")");
    return names;
}

} // namespace

// Qt Test calls each `_data` slot first, then the slot of the same name once per row, and QFETCH
// finds a column by its name and exact type. The class has no fields, so tests share nothing
// through it. Tests on files begin by making a WorkDir, whose folder the relative paths then refer
// to; it has to outlive the last check on those files.
class TestPhotosImport : public QObject
{
    Q_OBJECT

private slots:
    void plan_data()
    {
        QTest::addColumn<QStringList>("photos");
        QTest::addColumn<QList<QByteArray>>("names");
        QTest::addColumn<QStringList>("matches"); // "photo -> name"
        QTest::addColumn<QStringList>("unmatched");
        QTest::addColumn<QStringList>("ambiguous"); // "photo: name | name"
        QTest::addColumn<QStringList>("crowded");   // "name: photo | photo"
        // The names are chosen to be confused by loose matching: "Burg 1" begins "Burg 11", and
        // "Beaufort" is the last part of "Lux/Beaufort". A rule that took a prefix or a part for a
        // match would show in the rows below.
        const QList<QByteArray> castles{
            "Château de Vianden", "Château d'Esch-sur-Sûre", "Burg 1", "Burg 11", "Lux/Beaufort", "Beaufort"};

        // Case, accents, hyphens, underscores and the picture's extension must not count.
        // "BURG_1.jpeg" goes to "Burg 1" and not to "Burg 11", so the rest of the name must match
        // whole.
        QTest::newRow("names written every which way")
            << QStringList{QStringLiteral("chateau-de-vianden.JPG"), nfd(QStringLiteral("Château d'Esch-sur-Sûre.png")),
                           QStringLiteral("BURG_1.jpeg"), QStringLiteral("burg 11.jpg")}
            << castles
            << QStringList{QStringLiteral("chateau-de-vianden.JPG -> Château de Vianden"),
                           nfd(QStringLiteral("Château d'Esch-sur-Sûre.png")) +
                               QStringLiteral(" -> Château d'Esch-sur-Sûre"),
                           QStringLiteral("BURG_1.jpeg -> Burg 1"), QStringLiteral("burg 11.jpg -> Burg 11")}
            << QStringList{} << QStringList{} << QStringList{};
        // "Lux/Beaufort.jpg" fits "Lux/Beaufort" by its path and "Beaufort" by its file name. The
        // path wins, so the photo is matched and not ambiguous. No castle fits "2019/Burg 1" as a
        // path, so there the file name decides.
        QTest::newRow("folders: the path first, then the file's own name")
            << QStringList{QStringLiteral("Lux/Beaufort.jpg"), QStringLiteral("2019/Burg 1.jpg")} << castles
            << QStringList{QStringLiteral("Lux/Beaufort.jpg -> Lux/Beaufort"),
                           QStringLiteral("2019/Burg 1.jpg -> Burg 1")}
            << QStringList{} << QStringList{} << QStringList{};
        // "Vianden" is a part of "Château de Vianden" and "Burg" a part of two names, and neither
        // is enough. "!!" has no letter or digit to compare, and such an empty remainder must not
        // match anything either.
        QTest::newRow("nothing guessed") << QStringList{QStringLiteral("Vianden.jpg"), QStringLiteral("IMG_0001.jpg"),
                                                        QStringLiteral("!!.jpg"), QStringLiteral("Burg.jpg")}
                                         << castles << QStringList{}
                                         << QStringList{QStringLiteral("Vianden.jpg"), QStringLiteral("IMG_0001.jpg"),
                                                        QStringLiteral("!!.jpg"), QStringLiteral("Burg.jpg")}
                                         << QStringList{} << QStringList{};
        // The two names differ by a punctuation mark, which matching ignores. The photo is listed
        // with both candidates, and in neither `matches` nor `unmatched`, while "Burg 1.jpg"
        // beside it is matched as usual.
        QTest::newRow("one photo, two names")
            << QStringList{QStringLiteral("beaufort.jpg"), QStringLiteral("Burg 1.jpg")}
            << QList<QByteArray>{"Beaufort", "Beaufort!", "Burg 1"}
            << QStringList{QStringLiteral("Burg 1.jpg -> Burg 1")} << QStringList{}
            << QStringList{QStringLiteral("beaufort.jpg: Beaufort | Beaufort!")} << QStringList{};
        // Neither of the two photos is picked for "Burg 1": the name goes to `crowded` with both,
        // and the photos appear in no other list. "Burg 11" is not affected.
        QTest::newRow("two photos, one name")
            << QStringList{QStringLiteral("Burg 1.jpg"), QStringLiteral("burg-1.png"), QStringLiteral("Burg 11.jpg")}
            << castles << QStringList{QStringLiteral("Burg 11.jpg -> Burg 11")} << QStringList{} << QStringList{}
            << QStringList{QStringLiteral("Burg 1: Burg 1.jpg | burg-1.png")};
    }
    // Each part of the plan is flattened into lines of text, so that a failure prints something
    // readable. The lists are compared in order, which makes the order planImport() returns part
    // of what is tested.
    void plan()
    {
        QFETCH(QStringList, photos);
        QFETCH(QList<QByteArray>, names);
        QFETCH(QStringList, matches);
        QFETCH(QStringList, unmatched);
        QFETCH(QStringList, ambiguous);
        QFETCH(QStringList, crowded);
        const ImportPlan plan = planImport(photos, names);
        QStringList seen;
        for (const ImportPlan::Match &match : plan.matches)
            seen.append(match.photo + QStringLiteral(" -> ") + QString::fromUtf8(match.name));
        QCOMPARE(seen, matches);
        QCOMPARE(plan.unmatched, unmatched);
        // `seen` serves for three comparisons in turn and must be emptied before each, or the
        // lines of the previous group would be compared again with the next.
        seen.clear();
        for (const ImportPlan::Ambiguous &photo : plan.ambiguous) {
            QStringList candidates;
            for (const QByteArray &name : photo.names)
                candidates.append(QString::fromUtf8(name));
            seen.append(photo.photo + QStringLiteral(": ") + candidates.join(QStringLiteral(" | ")));
        }
        QCOMPARE(seen, ambiguous);
        seen.clear();
        for (const ImportPlan::Crowded &name : plan.crowded)
            seen.append(QString::fromUtf8(name.name) + QStringLiteral(": ") + name.photos.join(QStringLiteral(" | ")));
        QCOMPARE(seen, crowded);
    }

    // The scale is a number of eighths, from 1 to 8. The right answer is the smallest one at which
    // both sides, rounded up, still reach `minimum`, and 8 when none does.
    void reducedScale_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<int>("scale");
        // One eighth of 6000 × 4000 is 750 × 500, which already covers 400 × 267, so the smallest
        // scale is enough.
        QTest::newRow("24 megapixels") << QSize(6000, 4000) << QSize(400, 267) << 1;
        QTest::newRow("exactly a quarter") << QSize(1600, 1200) << QSize(400, 300) << 2;
        // Two eighths of 1599 is 399.75 and of 1199 is 299.75. Rounded up they give exactly 400 ×
        // 300; rounding down would wrongly ask for three eighths.
        QTest::newRow("a quarter rounds up") << QSize(1599, 1199) << QSize(400, 300) << 2;
        // Two eighths of 1592 is 398, two pixels short of 400, so the scale goes up to three
        // eighths: 597 × 447.
        QTest::newRow("just short of a quarter") << QSize(1592, 1192) << QSize(400, 300) << 3;
        QTest::newRow("narrow side decides") << QSize(3200, 1000) << QSize(400, 125) << 1;
        QTest::newRow("stored across") << QSize(1200, 1600) << QSize(300, 400) << 2;
        // Six eighths of 500 is 375, too narrow for 400. Seven eighths gives 437.5 × 328.125, or
        // 438 × 329 rounded up, which covers 400 × 300.
        QTest::newRow("no smaller scale fits") << QSize(500, 375) << QSize(400, 300) << 7;
        QTest::newRow("already small") << QSize(400, 300) << QSize(400, 300) << 8;
        // Even the whole picture is smaller than what is asked. The answer stops at 8, the stored
        // size, since the decode is there to reduce and not to enlarge.
        QTest::newRow("smaller than asked") << QSize(100, 80) << QSize(400, 300) << 8;
    }
    void reducedScale()
    {
        QFETCH(QSize, stored);
        QFETCH(QSize, minimum);
        QFETCH(int, scale);
        QCOMPARE(Jpeg::reducedScale(stored, minimum), scale);
    }

    // The reduced decode is libjpeg's own scaling: the size it promises, and the picture of a whole
    // decode shrunk.
    void decodeScaled()
    {
        const WorkDir dir;
        // The sides are not multiples of eight, so that rounding shows. For a minimum of 300 ×
        // 200, one eighth gives 151 × 114, too small; two eighths gives 300.75 × 226.75, which
        // rounds up to 301 × 227.
        dir.writeFile(QStringLiteral("photo.jpg"), encode(upright({1203, 907}), "jpeg"));
        Jpeg::Header header;
        // The callback is given the header and answers with the smallest size wanted, so the
        // caller can choose it from the stored size before any pixel is decoded. The result may be
        // larger than that answer, as it is here.
        const QImage image = Jpeg::decodeScaled(
            QStringLiteral("photo.jpg"), [](const Jpeg::Header &) { return QSize(300, 200); }, &header);
        // The header keeps the stored size, not the reduced one. This is how a caller can still
        // report the photo's original dimensions after a reduced decode.
        QCOMPARE(header.size, QSize(1203, 907));
        QCOMPARE(image.size(), QSize(301, 227)); // a quarter, rounded up
        QCOMPARE(image.format(), QImage::Format_RGB32);
        QVERIFY(looksUpright(image));
    }

    void decodeScaledRefuses_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray jpeg = encode(upright({200, 100}), "jpeg");
        QTest::newRow("not a JPEG") << QByteArray("GIF89a and more") << QStringLiteral("ce n'est pas une image JPEG");
        // Half the bytes still hold a whole header, so the fault shows only once the pixels are
        // decoded. The decode must then throw, not return a picture whose lower part is missing.
        QTest::newRow("cut short") << jpeg.first(jpeg.size() / 2) << QStringLiteral("tronqué");
        QByteArray huge = jpeg; // the start of frame claims 60000 × 60000
        // FF C0 marks the start of frame of a baseline JPEG. Two bytes of length and one of
        // precision follow it, so the height is at offsets 5 and 6 and the width at 7 and 8, high
        // byte first. 0xEA60 is 60000.
        const qsizetype frame = huge.indexOf("\xFF\xC0");
        huge[frame + 5] = char(0xEA), huge[frame + 6] = char(0x60), huge[frame + 7] = char(0xEA),
                     huge[frame + 8] = char(0x60);
        // The file itself stays tiny, and the size it claims is 3,600 million pixels. The refusal
        // has to come from the header, before memory is taken for the picture.
        QTest::newRow("too many pixels") << huge << QStringLiteral("dimensions déraisonnables (60000 × 60000 pixels)");
    }
    void decodeScaledRefuses()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const WorkDir dir;
        dir.writeFile(QStringLiteral("bad.jpg"), bytes);
        try {
            // A null header pointer is allowed when the caller has no use for the header.
            Jpeg::decodeScaled(
                QStringLiteral("bad.jpg"), [](const Jpeg::Header &) { return QSize(10, 10); }, nullptr);
            // QFAIL returns from the slot, so this line is reached only if no Error was thrown.
            QFAIL("decoded");
        } catch (const Error &e) {
            // The file was named by a relative path, yet the message must give it in full, so that
            // a user can find it whatever the current folder.
            QVERIFY2(e.message().contains(dir.path() + QStringLiteral("/bad.jpg")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
    }

    void readFitted_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("original");
        QTest::addColumn<QSize>("fitted");
        QTest::addColumn<bool>("turned");
        QTest::addColumn<QByteArray>("format");
        // Sizes are those of the upright photo, not of the stored 1600 × 1200 pixels. To fit 400 ×
        // 300, the height decides: 300 / 1600 is smaller than 400 / 1200, so 1200 becomes 225.
        // `turned` records that the orientation was applied.
        QTest::newRow("camera JPEG, orientation 6")
            << QStringLiteral("camera.jpg") << cameraJpeg({1200, 1600}) << QSize(1200, 1600) << QSize(225, 300) << true
            << QByteArray("jpeg");
        // The height decides here too: 1601 × 300 / 1201 is 399.9, and the fraction is dropped,
        // giving 399 and not 400.
        QTest::newRow("wide JPEG") << QStringLiteral("wide.jpg") << encode(upright({1601, 1201}), "jpeg")
                                   << QSize(1601, 1201) << QSize(399, 300) << false << QByteArray("jpeg");
        // 200 × 120 could be doubled and still fit the frame, but a photo that already fits keeps
        // its size.
        QTest::newRow("small JPEG, never enlarged")
            << QStringLiteral("small.JPG") << encode(upright({200, 120}), "jpeg") << QSize(200, 120) << QSize(200, 120)
            << false << QByteArray("jpeg");
        QTest::newRow("PNG") << QStringLiteral("photo.png") << encode(upright({1000, 500}), "png") << QSize(1000, 500)
                             << QSize(400, 200) << false << QByteArray("png");
        // The format comes from the bytes and not from the extension, so a PNG named .jpg is read,
        // and reported as "png". The next row has no extension to go by at all.
        QTest::newRow("PNG under a JPEG's name") << QStringLiteral("photo.jpg") << encode(upright({300, 200}), "png")
                                                 << QSize(300, 200) << QSize(300, 200) << false << QByteArray("png");
        QTest::newRow("JPEG without an extension") << QStringLiteral("photo") << encode(upright({800, 600}), "jpeg")
                                                   << QSize(800, 600) << QSize(400, 300) << false << QByteArray("jpeg");
    }
    void readFitted()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, original);
        QFETCH(QSize, fitted);
        QFETCH(bool, turned);
        QFETCH(QByteArray, format);
        const WorkDir dir;
        dir.writeFile(file, bytes);
        // The leading :: is needed: inside this class, plain readFitted names the test slot, which
        // takes no argument. The same goes for ::writeJpeg further down.
        const FittedPhoto photo = ::readFitted(file);
        QCOMPARE(photo.original, original);
        QCOMPARE(photo.image.size(), fitted);
        QCOMPARE(photo.turned, turned);
        QCOMPARE(photo.format, format);
        QVERIFY(looksUpright(photo.image));
        // As a whole decode, turned upright and smoothly scaled, would show it.
        QImageReader reader(file);
        // QImageReader ignores the EXIF orientation unless told otherwise. Without this the
        // reference for the camera photo would lie on its side and the sizes would not even agree.
        reader.setAutoTransform(true);
        const QImage reference = fitInFrame(reader.read()).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(reference.size(), fitted);
        // Both pictures are brought to the same format before their pixels are compared, since
        // readFitted() may return another one depending on the source.
        const QImage ours = photo.image.convertToFormat(QImage::Format_RGB32);
        qint64 difference = 0;
        for (int y = 0; y < fitted.height(); ++y)
            for (int x = 0; x < fitted.width(); ++x) {
                const QRgb a = ours.pixel(x, y), b = reference.pixel(x, y);
                difference += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
            }
        // The mean is taken over the three channels of each pixel: for 400 × 300 that is 360,000
        // values, so a total difference below 1,440,000 passes. The two ways of shrinking may
        // differ slightly along edges, but a picture shifted or badly coloured would go well over
        // 4.
        const double mean = double(difference) / (3.0 * fitted.width() * fitted.height());
        QVERIFY2(mean < 4, qPrintable(QString::number(mean)));
    }

    void readFittedRefuses_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("random bytes") << QByteArray("not a picture at all, only words")
                                      << QStringLiteral("format connu");
        // Cut at two thirds, the file still has a correct header and a good part of its pixels.
        // Reading must report it as truncated rather than return what could be decoded.
        const QByteArray jpeg = encode(upright({640, 480}), "jpeg");
        QTest::newRow("cut short") << jpeg.first(jpeg.size() * 2 / 3) << QStringLiteral("tronqué");
    }
    void readFittedRefuses()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const WorkDir dir;
        dir.writeFile(QStringLiteral("Vianden.jpg"), bytes);
        try {
            ::readFitted(QStringLiteral("Vianden.jpg"));
            QFAIL("read");
        } catch (const Error &e) {
            // The message has two parts, each checked on its own: a fixed beginning that names the
            // photo by its full path, then the reason, which depends on the row.
            QVERIFY2(e.message().startsWith(
                         QStringLiteral("Impossible de charger la photo « %1/Vianden.jpg » : ").arg(dir.path())),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
    }

    // Written aside and renamed: the folders are made, nothing is left beside the photo, and a
    // transparent PNG comes out on white.
    void writeJpeg()
    {
        const WorkDir dir;
        QImage clear(40, 30, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        // The mask is set to 022 for the length of the call, so the result does not depend on who
        // runs the tests: under that mask an ordinary new file can be read by others. It applies
        // to the whole process, hence the old value put back straight after.
        const mode_t mask = ::umask(022);
        ::writeJpeg(clear, QStringLiteral("pics/Lux/Vianden.jpg"));
        ::umask(mask);
        // The listing covers everything under pics/, so a temporary file left in either folder
        // would appear as a second entry.
        QCOMPARE(filesUnder(QStringLiteral("pics")), QStringList{QStringLiteral("Lux/Vianden.jpg")});
        // As readable as any file the user makes, not private as a temporary file is.
        QVERIFY(QFileInfo(QStringLiteral("pics/Lux/Vianden.jpg")).permissions() & QFileDevice::ReadOther);
        const Picture picture = loadPicture(QStringLiteral("pics/Lux/Vianden.jpg"), PhotoFrame);
        QCOMPARE(picture.fullSize, QSize(40, 30));
        // JPEG has no transparency, and Qt::transparent is black with zero opacity. Dropping the
        // alpha without first laying the picture on white would give a grey level near 0; the
        // limit of 240 leaves room for compression loss.
        QVERIFY(qGray(picture.image.pixel(20, 15)) > 240);

        // An ordinary file stands where the folder has to be made, so making the folder fails
        // whatever the user's rights, root's included.
        dir.writeFile(QStringLiteral("blocked"), "a file where a folder must go");
        try {
            ::writeJpeg(clear, QStringLiteral("blocked/Vianden.jpg"));
            QFAIL("written");
        } catch (const Error &e) {
            QVERIFY2(e.message().startsWith(
                         QStringLiteral("Impossible d'écrire la photo « %1/blocked/Vianden.jpg » : ").arg(dir.path())),
                     qPrintable(e.message()));
        }
    }

    // The photos users bring: a .JPG, a name with decomposed accents, a PNG, a camera photo turned by
    // its EXIF orientation, a photo two names fit, an undecodable one, strangers and a text file.
    void importFolder()
    {
        const WorkDir dir;
        QVERIFY(QDir().mkpath(QStringLiteral("quiz")));
        // "Larochette" and "Larochette!" are there to make one photo ambiguous. "Lux/Esch" holds a
        // slash, so its photo must land in a subfolder of pics/ that import has to create.
        dir.writeFile(QStringLiteral("quiz/castles.txt"), "LUX B Château de Vianden\n"
                                                          "LUX B Château de Beaufort\n"
                                                          "LUX B Bourscheid\n"
                                                          "LUX B Clervaux\n"
                                                          "LUX B Larochette\n"
                                                          "LUX B Larochette!\n"
                                                          "FRA 1 Château d'Amboise\n"
                                                          "FRA 1 Lux/Esch\n");
        // The path "vianden/Chateau de Vianden" is no castle's name, so this photo is found by its
        // file name alone.
        dir.writeFile(QStringLiteral("photos/vianden/Chateau de Vianden.JPG"), encode(upright({640, 480}), "jpeg"));
        dir.writeFile(QStringLiteral("photos/") + nfd(QStringLiteral("Château de Beaufort.jpg")),
                      encode(upright({300, 200}), "jpeg"));
        dir.writeFile(QStringLiteral("photos/bourscheid.png"), encode(upright({900, 300}), "png"));
        dir.writeFile(QStringLiteral("photos/CLERVAUX.jpeg"), cameraJpeg({1200, 1600}));
        dir.writeFile(QStringLiteral("photos/larochette.jpg"), encode(upright({100, 100}), "jpeg"));
        // Its name and extension are those of a photo, so this file is counted as one and reported
        // as unreadable. notes.txt below is set aside before that: eight of the nine files count
        // as photos.
        dir.writeFile(QStringLiteral("photos/Chateau d Amboise.jpg"), "this is no photo");
        dir.writeFile(QStringLiteral("photos/lux esch.jpg"), encode(upright({120, 90}), "jpeg"));
        dir.writeFile(QStringLiteral("photos/IMG_0001.jpg"), encode(upright({120, 90}), "jpeg"));
        dir.writeFile(QStringLiteral("photos/notes.txt"), "Vianden, été 2019");

        // The dry run goes first, while quiz/pics does not exist yet, so that its absence
        // afterwards proves nothing was written. It ends with the same code as the real import,
        // and it has to read the photos, since it announces their sizes.
        const CommandRun dry = runCommand(
            {QStringLiteral("import"), QStringLiteral("--dry-run"), QStringLiteral("photos"), QStringLiteral("quiz")});
        QCOMPARE(dry.code, ExitCode::Failure);
        QVERIFY(!QFileInfo::exists(QStringLiteral("quiz/pics")));
        QCOMPARE(dry.out.value(0),
                 QStringLiteral("Essai d'importation de « photos » vers « quiz/pics » : 8 photos pour "
                                "8 châteaux du catalogue (rien n'est écrit)."));
        QVERIFY(dry.out.contains(QStringLiteral("  à écrire : « quiz/pics/Clervaux.jpg » ← « CLERVAUX.jpeg » (1200 × "
                                                "1600 → 225 × 300 et 450 × 600 en @2x, tournée à l'endroit)")));

        const CommandRun run = runCommand({QStringLiteral("import"), QStringLiteral("photos"), QStringLiteral("quiz")});
        QCOMPARE(run.code, ExitCode::Failure);
        QVERIFY(run.err.isEmpty());
        // The whole report is compared, line by line. Written photos come in the order of their
        // paths with capitals before small letters: "CLERVAUX" precedes "Château" because L sorts
        // before h, and both precede "bourscheid".
        const QStringList expected{
            QStringLiteral("Importation de « photos » vers « quiz/pics » : 8 photos pour 8 châteaux du catalogue."),
            QStringLiteral("  écrite : « quiz/pics/Clervaux.jpg » ← « CLERVAUX.jpeg » (1200 × 1600 → 225 × 300 et "
                           "450 × 600 en @2x, tournée à l'endroit)"),
            QStringLiteral("  écrite : « quiz/pics/Château de Beaufort.jpg » ← « ") +
                nfd(QStringLiteral("Château de Beaufort.jpg")) + QStringLiteral(" » (300 × 200)"),
            QStringLiteral(
                "  écrite : « quiz/pics/Bourscheid.jpg » ← « bourscheid.png » (900 × 300 → 400 × 133 et 800 × 266 "
                "en @2x)"),
            QStringLiteral("  écrite : « quiz/pics/Lux/Esch.jpg » ← « lux esch.jpg » (120 × 90)"),
            QStringLiteral("  écrite : « quiz/pics/Château de Vianden.jpg » ← « vianden/Chateau de Vianden.JPG » "
                           "(640 × 480 → 400 × 300)"),
            QStringLiteral("Photos sans château (aucun nom du catalogue ne leur correspond) :"),
            QStringLiteral("  « IMG_0001.jpg »"),
            QStringLiteral("Photos ambiguës (plusieurs châteaux leur correspondent), laissées de côté :"),
            QStringLiteral("  « larochette.jpg » : « Larochette » ou « Larochette! » ; renommez-la d'après le château "
                           "qu'elle montre."),
            QStringLiteral("Photos illisibles :"),
            QStringLiteral("  Impossible de charger la photo « %1/photos/Chateau d Amboise.jpg » : ce n'est pas une "
                           "image d'un format connu")
                .arg(dir.path()),
            QStringLiteral("Fichiers ignorés, qui ne sont pas des images :"),
            QStringLiteral("  notes.txt"),
            QStringLiteral("Bilan : 5 photos écrites, 1 sans château, 1 ambiguë, 1 illisible."),
            QStringLiteral("Vérifiez ensuite le dossier : tourelix-photos check 'quiz'"),
        };
        QCOMPARE(run.out, expected);
        // Five photos were written, and two of them have a double-size file. Those two are large
        // enough for a frame of 800 × 600: 900 × 300 gives 800 × 266 and 1200 × 1600 gives 450 ×
        // 600. The 640 × 480 photo would have to be enlarged, so it gets none.
        QCOMPARE(filesUnder(QStringLiteral("quiz/pics")),
                 (QStringList{QStringLiteral("Bourscheid.jpg"), QStringLiteral("Bourscheid@2x.jpg"),
                              QStringLiteral("Château de Beaufort.jpg"), QStringLiteral("Château de Vianden.jpg"),
                              QStringLiteral("Clervaux.jpg"), QStringLiteral("Clervaux@2x.jpg"),
                              QStringLiteral("Lux/Esch.jpg")}));
        // The program loads each whole and upright.
        const Picture clervaux = loadPicture(QStringLiteral("quiz/pics/Clervaux.jpg"), PhotoFrame);
        QCOMPARE(clervaux.fullSize, QSize(225, 300));
        QVERIFY(looksUpright(clervaux.image));
        // Asked for a scale of 2, loadPhoto() takes the @2x file. Its size is counted in that
        // file's pixels, but its position in the frame must equal that of the plain photo, or the
        // castle would move when shown on a sharper screen.
        const Picture sharp = loadPhoto(QStringLiteral("quiz/pics/Clervaux.jpg"), PhotoFrame, 2);
        QCOMPARE(sharp.fullSize, QSize(450, 600));
        QCOMPARE(sharp.topLeft, clervaux.topLeft);
        QVERIFY(looksUpright(sharp.image));

        // Again: nothing is overwritten without --force.
        const QByteArray vianden = fileBytes(QStringLiteral("quiz/pics/Château de Vianden.jpg"));
        // The source is replaced by one of another shape, 800 × 400. If the second import wrote it
        // without being told to, the bytes kept above would no longer match.
        dir.writeFile(QStringLiteral("photos/vianden/Chateau de Vianden.JPG"), encode(upright({800, 400}), "jpeg"));
        const CommandRun again =
            runCommand({QStringLiteral("import"), QStringLiteral("photos"), QStringLiteral("quiz")});
        QVERIFY(again.out.contains(QStringLiteral("  déjà là : « quiz/pics/Château de Vianden.jpg » (--force pour la "
                                                  "remplacer par « vianden/Chateau de Vianden.JPG »)")));
        // The five photos already there have a count of their own. The stranger, the ambiguous
        // photo and the unreadable one are reported again at each run, since nothing about their
        // files has changed.
        QVERIFY(again.out.contains(QStringLiteral("Bilan : 0 photo écrite, 5 déjà là, 1 sans château, 1 ambiguë, 1 "
                                                  "illisible.")));
        QCOMPARE(fileBytes(QStringLiteral("quiz/pics/Château de Vianden.jpg")), vianden);

        const CommandRun forced = runCommand(
            {QStringLiteral("import"), QStringLiteral("--force"), QStringLiteral("photos"), QStringLiteral("quiz")});
        QVERIFY(forced.out.contains(
            QStringLiteral("  écrite : « quiz/pics/Château de Vianden.jpg » ← « "
                           "vianden/Chateau de Vianden.JPG » (800 × 400 → 400 × 200 et 800 × 400 en @2x)")));
        QCOMPARE(loadPicture(QStringLiteral("quiz/pics/Château de Vianden.jpg"), PhotoFrame).fullSize, QSize(400, 200));
        QCOMPARE(loadPhoto(QStringLiteral("quiz/pics/Château de Vianden.jpg"), PhotoFrame, 2).fullSize,
                 QSize(800, 400));
        QCOMPARE(filesUnder(QStringLiteral("quiz/pics")).size(), 8); // no temporary file left behind

        // A photo too small for a double-size file takes the one of the photo it replaces away.
        dir.writeFile(QStringLiteral("photos/vianden/Chateau de Vianden.JPG"), encode(upright({500, 250}), "jpeg"));
        const CommandRun smaller = runCommand(
            {QStringLiteral("import"), QStringLiteral("--force"), QStringLiteral("photos"), QStringLiteral("quiz")});
        QVERIFY(smaller.out.contains(QStringLiteral("  écrite : « quiz/pics/Château de Vianden.jpg » ← « "
                                                    "vianden/Chateau de Vianden.JPG » (500 × 250 → 400 × 200)")));
        // Had the earlier 800 × 400 file stayed, loadPhoto() at a scale of 2 would go on showing
        // the old castle photo while the plain file showed the new one.
        QVERIFY(!QFileInfo::exists(QStringLiteral("quiz/pics/Château de Vianden@2x.jpg")));
        // Imported from pics/ itself, the double-size files are no photos of castles of their own.
        const CommandRun itself = runCommand(
            {QStringLiteral("import"), QStringLiteral("--force"), QStringLiteral("quiz/pics"), QStringLiteral("quiz")});
        // The text looked for is the form the report gives to a photo without a castle, which is
        // where a double-size file would end up if its name were matched like any other.
        QVERIFY2(!itself.out.contains(QStringLiteral("  « Clervaux@2x.jpg »")), qPrintable(itself.out.join(u'\n')));
    }

    // A painted demo photo is there only until a real one comes: import replaces it without --force,
    // and a photo of the user's own only with it. Whatever replaces a photo takes its credit away.
    void whatIsReplaced_data()
    {
        QTest::addColumn<bool>("demo"); // whether pics/Vianden.jpg and its @2x are demo photos
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("said"); // the line about Vianden
        QTest::addColumn<bool>("written");
        const QString written =
            QStringLiteral("  écrite : « pics/Vianden.jpg » ← « vianden.jpg » (640 × 480 → 400 × 300)");
        QTest::newRow("demo photo") << true << QStringList{} << written << true;
        QTest::newRow("demo photo, --force") << true << QStringList{"--force"} << written << true;
        // A dry run describes the replacement in the words "à écrire" and leaves everything alone,
        // so `written` is false although the photo could be replaced.
        QTest::newRow("demo photo, dry run")
            << true << QStringList{"--dry-run"}
            << "  à écrire : « pics/Vianden.jpg » ← « vianden.jpg » (640 × 480 → 400 × 300)" << false;
        QTest::newRow("own photo") << false << QStringList{}
                                   << "  déjà là : « pics/Vianden.jpg » (--force pour la remplacer par « vianden.jpg »)"
                                   << false;
        QTest::newRow("own photo, --force") << false << QStringList{"--force"} << written << true;
    }
    void whatIsReplaced()
    {
        QFETCH(bool, demo);
        QFETCH(QStringList, options);
        QFETCH(QString, said);
        QFETCH(bool, written);
        const WorkDir dir;
        dir.writeCatalogue("LUX B Vianden\nLUX B Beaufort\n");
        // Plain dark yellow fails looksUpright(), so the new photo cannot be mistaken for the old.
        // Demo and own photos hold the same picture and differ by the mark markDemoPhoto() adds,
        // which is then the one thing that can change the outcome.
        const auto painted = [demo](QSize size) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::darkYellow);
            const QByteArray jpeg = encode(image, "jpeg");
            return demo ? markDemoPhoto(jpeg) : jpeg;
        };
        dir.writeFile(QStringLiteral("pics/Vianden.jpg"), painted({400, 300}));
        dir.writeFile(QStringLiteral("pics/Vianden@2x.jpg"), painted({800, 600}));
        // This checks the test's own ground: if the mark were not recognised, the demo rows would
        // in fact be testing a user's photo.
        QCOMPARE(isDemoPhoto(QStringLiteral("pics/Vianden.jpg")), demo);
        // Beaufort has a credit but no photo being imported. Its line must survive, which shows
        // that a credit is removed by name and that the file is not simply cleared.
        writeCreditsFile(creditsPath(QStringLiteral(".")), {creditOf("Vianden"), creditOf("Beaufort")});
        const QByteArray photoBefore = fileBytes(QStringLiteral("pics/Vianden.jpg"));
        const QByteArray creditsBefore = fileBytes(creditsPath(QStringLiteral(".")));
        // Too small for a double size: the @2x of the photo replaced goes with it.
        dir.writeFile(QStringLiteral("in/vianden.jpg"), encode(upright({640, 480}), "jpeg"));

        const CommandRun run = runCommand(QStringList{QStringLiteral("import")} + options + QStringList{"in"});
        // All rows end in success, including the one where a photo of the user's own is kept:
        // finding a photo already there is not a failure.
        QCOMPARE(run.code, ExitCode::Success);
        QVERIFY2(run.out.contains(said), qPrintable(run.out.join(u'\n')));
        if (written) {
            QVERIFY(looksUpright(loadPicture(QStringLiteral("pics/Vianden.jpg"), PhotoFrame).image));
            QVERIFY(!isDemoPhoto(QStringLiteral("pics/Vianden.jpg")));
            QCOMPARE(filesUnder(QStringLiteral("pics")),
                     (QStringList{QStringLiteral("Vianden.jpg"), QStringLiteral("credits.tsv")}));
            QCOMPARE(creditedNames(), QByteArrayList{"Beaufort"});
        } else {
            // When nothing is written, the three files must all stay: the photo, its double-size
            // file and the credits, down to the byte.
            QCOMPARE(fileBytes(QStringLiteral("pics/Vianden.jpg")), photoBefore);
            QVERIFY(QFileInfo::exists(QStringLiteral("pics/Vianden@2x.jpg")));
            QCOMPARE(fileBytes(creditsPath(QStringLiteral("."))), creditsBefore);
        }
    }

    // A credits file with lines it could not read is not rewritten (they would be lost): the photo is
    // written all the same, and the report says which credit stays and why.
    // A photo of the player's own that carries its GPS position places its castle when nothing else did;
    // a cards file with lines it cannot read is left as it is.
    void placeFromPhoto_data()
    {
        QTest::addColumn<QByteArray>("before"); // pics/fiches.tsv, none when empty
        QTest::addColumn<bool>("gps");
        QTest::addColumn<bool>("dryRun");
        QTest::addColumn<std::optional<GeoPoint>>("place"); // Vianden's in the file after, if any
        QTest::addColumn<int>("code");
        // The position is written in degrees, minutes and seconds, as EXIF stores it: 49° 56'
        // 12.84" is 49.9369 and 6° 12' 6" is about 6.20167. The decimal divisors matter, since 56
        // / 60 in whole numbers is 0.
        const GeoPoint taken{49 + 56 / 60.0 + 12.84 / 3600, 6 + 12 / 60.0 + 6 / 3600.0};
        const CastleCard described{"Vianden",    "Q1", std::nullopt, "château", "https://fr.wikipedia.org/wiki/Vianden",
                                   "Le château."};
        CastleCard placed = described;
        // This place is 0.0008 degrees of latitude away from the one in the photo, far more than
        // the 1e-6 allowed below, so a card whose place was overwritten would be noticed.
        placed.place = GeoPoint{49.9361, 6.2019};
        QTest::newRow("no card") << QByteArray() << true << false << std::optional(taken) << 0;
        QTest::newRow("a card without place") << formatCards({described}) << true << false << std::optional(taken) << 0;
        QTest::newRow("a card with its place") << formatCards({placed}) << true << false << placed.place << 0;
        QTest::newRow("no GPS in the photo") << QByteArray() << false << false << std::optional<GeoPoint>() << 0;
        QTest::newRow("dry run") << QByteArray() << true << true << std::optional<GeoPoint>() << 0;
        // The added line has the right number of fields, but 95 is no latitude, which ends at 90.
        // The file then counts as partly unreadable and must not be rewritten, and the command
        // ends with code 1.
        QTest::newRow("unreadable line") << formatCards({described}) + "Vianden\tQ1\t95\t6\t\t\t\n"
                                         << true << false << std::optional<GeoPoint>() << 1;
    }
    void placeFromPhoto()
    {
        QFETCH(QByteArray, before);
        QFETCH(bool, gps);
        QFETCH(bool, dryRun);
        QFETCH(std::optional<GeoPoint>, place);
        QFETCH(int, code);
        const WorkDir dir;
        dir.writeCatalogue("LUX B Vianden\n");
        if (!before.isEmpty())
            dir.writeFile(QStringLiteral("pics/fiches.tsv"), before);
        const QByteArray jpeg = encode(upright({640, 480}), "jpeg");
        dir.writeFile(QStringLiteral("in/vianden.jpg"), gps ? Hostile::withApp1(jpeg, Hostile::exifGps({})) : jpeg);
        QStringList arguments{QStringLiteral("import"), QStringLiteral("in")};
        if (dryRun)
            arguments.append(QStringLiteral("--dry-run"));
        const CommandRun run = runCommand(arguments);
        QCOMPARE(run.code, code);
        // The photo is written in every row but the dry run, the failing one included: trouble
        // with the cards file does not hold it back.
        QCOMPARE(QFileInfo::exists(QStringLiteral("pics/Vianden.jpg")), !dryRun);
        // An empty `before` means there was no cards file, and none with any content may have
        // appeared. In the failing row the file must keep its unreadable line exactly as it was.
        if (code != 0 || (!place && before.isEmpty())) {
            QCOMPARE(fileBytes(QStringLiteral("pics/fiches.tsv")), before);
            // The checks below read through `place`, so a row that gets past this point must
            // expect one. In the rows above, those without a place all return here.
            return;
        }
        const CastleCards cards = readCardsFile(cardsPath(QStringLiteral(".")));
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards[0].name, QByteArray("Vianden"));
        QVERIFY(cards[0].place);
        // Positions pass through decimal text in the cards file, so they are compared within a
        // millionth of a degree, about 11 centimetres of latitude, and not for equality.
        QVERIFY(std::abs(cards[0].place->latitude - place->latitude) < 1e-6);
        QVERIFY(std::abs(cards[0].place->longitude - place->longitude) < 1e-6);
        // The report mentions a position noted exactly when one was added: there was no cards
        // file, or Vianden's card had no place. A card that already had its place must give no
        // such line.
        QCOMPARE(run.out.join(u'\n').contains(QStringLiteral("Position de la photo notée")),
                 before.isEmpty() || !findCard(parseCards(before), "Vianden")->place);
    }

    void creditsLeftWhenUnreadable()
    {
        const WorkDir dir;
        dir.writeCatalogue("LUX B Vianden\n");
        dir.writePhoto("Vianden", {400, 300});
        const QByteArray credits = formatCredits({creditOf("Vianden")}) + "a line of someone's own\n";
        dir.writeFile(QStringLiteral("pics/credits.tsv"), credits);
        dir.writeFile(QStringLiteral("in/vianden.jpg"), encode(upright({640, 480}), "jpeg"));
        const CommandRun run = runCommand({QStringLiteral("import"), QStringLiteral("--force"), QStringLiteral("in")});
        // The command fails because a credit had to be left behind, even though the photo was
        // written and is counted in the summary. The exit code and the count answer different
        // questions.
        QCOMPARE(run.code, ExitCode::Failure);
        QVERIFY(looksUpright(loadPicture(QStringLiteral("pics/Vianden.jpg"), PhotoFrame).image));
        QCOMPARE(fileBytes(QStringLiteral("pics/credits.tsv")), credits);
        QCOMPARE(run.err,
                 QStringList{QStringLiteral("Crédits des photos remplacées laissés en place, le fichier ayant des "
                                            "lignes illisibles : Fichier des crédits « %1 » : ligne 3 : 1 champs "
                                            "séparés par des tabulations au lieu de 6 ; ligne ignorée")
                                 .arg(QDir::toNativeSeparators(creditsPath(dir.path())))});
        QVERIFY2(run.out.contains(QStringLiteral("Bilan : 1 photo écrite.")), qPrintable(run.out.join(u'\n')));
    }

    // A photo whose double-size place cannot take its file (a folder, a link) is not written at all: the
    // photo there and its credit stay, and the summary counts nothing written.
    void bothOrNeither_data()
    {
        QTest::addColumn<QString>("blocker"); // what stands at pics/Vianden@2x.jpg
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QString>("reason");
        // From 1600 × 1200 an 800 × 600 file is due, and the folder stands in its place. The plain
        // photo could be written, but must not be without its double.
        QTest::newRow("a folder, a double size to write")
            << QStringLiteral("folder") << QSize(1600, 1200) << QStringLiteral("un dossier porte déjà ce nom");
        // 640 × 480 is too small for a double size, so there is nothing to write at that name. The
        // old @2x would have to be removed instead, and a folder standing there cannot be removed
        // as a photo is.
        QTest::newRow("a folder, none to write: it cannot go")
            << QStringLiteral("folder") << QSize(640, 480) << QStringLiteral("c'est un dossier");
        QTest::newRow("a link") << QStringLiteral("link") << QSize(1600, 1200)
                                << QStringLiteral("est un lien symbolique : rien n'est écrit à travers un lien");
    }
    void bothOrNeither()
    {
        QFETCH(QString, blocker);
        QFETCH(QSize, source);
        QFETCH(QString, reason);
        const WorkDir dir;
        dir.writeCatalogue("LUX B Vianden\nLUX B Beaufort\n");
        dir.writePhoto("Vianden", {400, 300});
        writeCreditsFile(creditsPath(QStringLiteral(".")), {creditOf("Vianden"), creditOf("Beaufort")});
        // This is the file the link leads to. A write through the link would change it, and its
        // bytes are checked at the end.
        dir.writeFile(QStringLiteral("outside.jpg"), "not to be touched");
        if (blocker == u"folder")
            QVERIFY(QDir().mkpath(QStringLiteral("pics/Vianden@2x.jpg")));
        else
            QVERIFY(QFile::link(QStringLiteral("../outside.jpg"), QStringLiteral("pics/Vianden@2x.jpg")));
        const QByteArray photoBefore = fileBytes(QStringLiteral("pics/Vianden.jpg"));
        const QByteArray creditsBefore = fileBytes(creditsPath(QStringLiteral(".")));
        dir.writeFile(QStringLiteral("in/vianden.jpg"), encode(upright(source), "jpeg"));

        const CommandRun run = runCommand({QStringLiteral("import"), QStringLiteral("--force"), QStringLiteral("in")});
        const QString out = run.out.join(u'\n');
        QCOMPARE(run.code, ExitCode::Failure);
        QCOMPARE(fileBytes(QStringLiteral("pics/Vianden.jpg")), photoBefore);
        QCOMPARE(fileBytes(creditsPath(QStringLiteral("."))), creditsBefore);
        QCOMPARE(fileBytes(QStringLiteral("outside.jpg")), QByteArray("not to be touched"));
        QVERIFY2(out.contains(QStringLiteral("Vianden@2x.jpg")) && out.contains(reason), qPrintable(out));
        QVERIFY2(run.out.contains(QStringLiteral("Bilan : 0 photo écrite, 1 non écrite.")), qPrintable(out));
        // Nothing left beside them, and what stood in the way stays.
        QStringList files{QStringLiteral("Vianden.jpg"), QStringLiteral("credits.tsv")};
        // filesUnder() lists the link but not the folder. Position 1 keeps the expected names
        // sorted: "." comes before "@", and capitals before small letters.
        if (blocker == u"link")
            files.insert(1, QStringLiteral("Vianden@2x.jpg"));
        QCOMPARE(filesUnder(QStringLiteral("pics")), files);
        // The link must still be a link. Writing aside and renaming over it would leave
        // outside.jpg alone and yet replace the link by an ordinary file.
        QCOMPARE(QFileInfo(QStringLiteral("pics/Vianden@2x.jpg")).isSymLink(), blocker == u"link");
    }

    // Telling photos from other files never waits on a file whose read would block: a link to a named
    // pipe without a writer, among the photos or under a photo's name.
    void blockingFiles()
    {
        const WorkDir dir;
        dir.writeCatalogue("LUX B Vianden\nLUX B Clervaux\n");
        // Opening a named pipe for reading waits until some process opens it for writing, and here
        // none does. A single careless open would therefore hang the import for good.
        QCOMPARE(::mkfifo("pipe", 0600), 0);
        QVERIFY(QDir().mkpath(QStringLiteral("in")));
        // "notes" has no extension, so its name does not say whether it is a photo, and the
        // temptation is to look inside. "Vianden.jpg" is taken for a photo by its name and must be
        // turned away when it is read.
        QVERIFY(QFile::link(QStringLiteral("../pipe"), QStringLiteral("in/notes")));
        QVERIFY(QFile::link(QStringLiteral("../pipe"), QStringLiteral("in/Vianden.jpg")));
        // This PNG has no extension either and still must be imported, so leaving unnamed types
        // aside is no way around the pipe.
        dir.writeFile(QStringLiteral("in/Clervaux"), encode(upright({64, 48}), "png"));
        // It is started before the command and lasts to the end of the slot, because a blocked
        // import would otherwise keep the test waiting without a word.
        const Watchdog watchdog(QStringLiteral("import beside a named pipe"));
        const CommandRun run = runCommand({QStringLiteral("import"), QStringLiteral("in")});
        const QString out = run.out.join(u'\n');
        QCOMPARE(run.code, ExitCode::Failure);
        QVERIFY2(run.out.contains(QStringLiteral("  écrite : « pics/Clervaux.jpg » ← « Clervaux » (64 × 48)")),
                 qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("in/Vianden.jpg » : ce n'est pas un fichier ordinaire (tube nommé)")),
                 qPrintable(out));
        // The two links end up in different places: "notes" among the ignored files, outside the
        // counts, and "Vianden.jpg" as the one unreadable photo.
        QVERIFY2(out.endsWith(QStringLiteral("Fichiers ignorés, qui ne sont pas des images :\n  notes\n"
                                             "Bilan : 1 photo écrite, 1 illisible.\n"
                                             "Vérifiez ensuite le dossier : tourelix-photos check '.'")),
                 qPrintable(out));
    }

    // Asked to stop while it looks for photos (a large tree takes minutes), import ends there: nothing
    // is said of photos it has not all found, nothing is written.
    void stopsWhileListing()
    {
        const WorkDir dir;
        dir.writeCatalogue("LUX B Burg 1\n");
        // Twenty photos share one name. If the import went on to match what it had found, the
        // report would say that several photos compete for "Burg 1"; the empty output below shows
        // it did not get that far.
        for (int i = 0; i < 20; ++i)
            dir.writeFile(QStringLiteral("in/%1/Burg 1.jpg").arg(i), encode(upright({64, 48}), "jpeg"));
        ScriptedConsole console;
        console.stopAfter = 0; // asked before the first file
        ImportSettings settings;
        settings.source = QStringLiteral("in");
        QCOMPARE(importPhotos(settings, console), ExitCode::Interrupted);
        // Not even the heading with the number of photos may appear, since the number is not known
        // yet. The notice of the interruption goes to the error stream.
        QCOMPARE(console.out, QStringList());
        QCOMPARE(console.err, QStringList{QStringLiteral("Interrompu : les photos déjà écrites sont complètes.")});
        QVERIFY(!QFileInfo::exists(QStringLiteral("pics")));
    }

    // Asked to stop, import ends between two photos: those written are whole, the others untouched,
    // and the credits of those written are gone.
    void stopsBetweenPhotos_data()
    {
        QTest::addColumn<qsizetype>("stopAfter"); // steps begun; negative: never asked
        QTest::newRow("before the first") << qsizetype(0);
        QTest::newRow("after the first") << qsizetype(1);
        QTest::newRow("before the last") << qsizetype(2);
        QTest::newRow("never") << qsizetype(-1);
    }
    void stopsBetweenPhotos()
    {
        QFETCH(qsizetype, stopAfter);
        const WorkDir dir;
        dir.writeCatalogue("LUX B Burg 1\nLUX B Burg 2\nLUX B Burg 3\n");
        PhotoCredits credits;
        // Each castle starts with a photo and a credit already in place, and the source is 1000 ×
        // 750, enough for a double size. A replaced photo can thus be told from an untouched one
        // by its picture, its @2x file and its missing credit.
        for (const QByteArray name : {"Burg 1", "Burg 2", "Burg 3"}) {
            dir.writePhoto(name, {400, 300});
            credits.append(creditOf(name));
            dir.writeFile(QStringLiteral("in/") + QString::fromUtf8(name) + QStringLiteral(".jpg"),
                          encode(upright({1000, 750}), "jpeg"));
        }
        writeCreditsFile(creditsPath(QStringLiteral(".")), credits);
        const QByteArray untouched = fileBytes(QStringLiteral("pics/Burg 3.jpg"));

        ScriptedConsole console;
        console.stopAfter = stopAfter;
        ImportSettings settings;
        settings.source = QStringLiteral("in");
        // Without force the three photos already there would be kept and no step would write
        // anything.
        settings.force = true;
        const int code = importPhotos(settings, console);
        // A step once begun is finished, so the number of steps begun when the stop is asked is
        // the number of photos written. With 1, Burg 1 is replaced whole and Burg 2 and Burg 3 are
        // left alone; a negative value lets all three through.
        const qsizetype written = stopAfter < 0 ? 3 : stopAfter;
        QCOMPARE(console.steps.size(), written);
        if (written > 0) {
            // Steps are numbered from 1, and the total is that of the whole import even when it
            // ends early.
            QCOMPARE(console.steps.last().number, written);
            QCOMPARE(console.steps.last().total, qsizetype(3));
            QCOMPARE(console.steps.last().current, QStringLiteral("Burg %1").arg(written));
        }
        QStringList files;
        for (qsizetype i = 1; i <= 3; ++i) {
            const QString photo = QStringLiteral("pics/Burg %1.jpg").arg(i);
            files.append(QStringLiteral("Burg %1.jpg").arg(i));
            if (i <= written) {
                files.append(QStringLiteral("Burg %1@2x.jpg").arg(i));
                QVERIFY(looksUpright(loadPicture(photo, PhotoFrame).image));
                QVERIFY(looksUpright(loadPhoto(photo, PhotoFrame, 2).image));
            }
        }
        // The credits file stays on disk in every row, also when the last of its credits has been
        // removed.
        files.append(QStringLiteral("credits.tsv"));
        files.sort();
        QCOMPARE(filesUnder(QStringLiteral("pics")), files); // nothing half written beside them
        if (written < 3)
            QCOMPARE(fileBytes(QStringLiteral("pics/Burg 3.jpg")), untouched);
        QByteArrayList left{"Burg 1", "Burg 2", "Burg 3"};
        // Photos are written in order, so the credits removed are the first ones: after two
        // photos, only "Burg 3" is left. A stop must not skip this removal, or the new photos
        // would keep the credits of the old.
        left.remove(0, written);
        QCOMPARE(creditedNames(), left);
        if (stopAfter < 0) {
            QCOMPARE(code, ExitCode::Success);
            QCOMPARE(console.err, QStringList());
        } else {
            QCOMPARE(code, ExitCode::Interrupted);
            QCOMPARE(console.err, QStringList{QStringLiteral("Interrompu : les photos déjà écrites sont complètes.")});
        }
    }

    // Ctrl+C or SIGTERM to the command stops it between two photos, as the window's "Annuler" does.
    void interruptedCommand_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("Ctrl+C") << SIGINT;
        QTest::newRow("SIGTERM") << SIGTERM;
    }
    void interruptedCommand()
    {
        QFETCH(int, signal);
        const WorkDir dir;
        dir.writeCatalogue("LUX B Burg 1\nLUX B Burg 2\n");
        for (const QString &name : {QStringLiteral("Burg 1"), QStringLiteral("Burg 2")})
            dir.writeFile(QStringLiteral("in/%1.jpg").arg(name), encode(upright({1000, 750}), "jpeg"));
        // The signal comes with the report of the first photo, which is already on disk by then.
        // This works only if the console passes each line on at once: if lines were held back to
        // the end, the signal would come after Burg 2 was written too.
        SignallingOutput output(signal, "écrite : « pics/Burg 1.jpg »");
        QString err;
        QTextStream outStream(&output), errStream(&err);
        // The last argument turns the progress bar off, so the output holds plain report lines.
        TerminalConsole console(outStream, errStream, false);
        const int code = runPhotosCommand(
            {QStringLiteral("tourelix-photos"), QStringLiteral("import"), QStringLiteral("in")}, console);
        QCOMPARE(code, ExitCode::Interrupted);
        QCOMPARE(err, QStringLiteral("Interrompu : les photos déjà écrites sont complètes.\n"));
        // Burg 1 has both its files, so the stop did not fall between the plain photo and its
        // double, and nothing of Burg 2 was begun.
        QCOMPARE(filesUnder(QStringLiteral("pics")),
                 (QStringList{QStringLiteral("Burg 1.jpg"), QStringLiteral("Burg 1@2x.jpg")}));
    }

    // Interrupted while a call holds it (here a write to a pipe nobody reads, as a read on a stalled
    // network mount would), the command ends a second later all the same, as an interrupted command.
    void interruptedWhileStuck()
    {
        const WorkDir dir;
        dir.writeCatalogue("LUX B Vianden\n");
        // Photos without a castle, each a line of a report larger than a pipe holds.
        for (int i = 0; i < 1000; ++i)
            dir.writeFile(QStringLiteral("in/stranger %1.jpg").arg(i), {});
        QCOMPARE(::mkfifo("report", 0600), 0);
        // The reading end has to be open before the command starts: without a reader, opening the
        // pipe for writing would block. O_NONBLOCK lets this open return although nobody writes
        // yet, and O_CLOEXEC keeps the descriptor out of the command's process.
        const int reader = ::open("report", O_RDONLY | O_NONBLOCK | O_CLOEXEC); // never read from
        QVERIFY(reader >= 0);
        // A failed QVERIFY returns from the slot at once, so the descriptor is closed by a guard
        // rather than by a line at the end.
        const auto closeReader = qScopeGuard([reader] { ::close(reader); });
        QVERIFY(::fcntl(reader, F_SETPIPE_SZ, 4096) > 0); // the smallest a pipe holds: a page

        QProcess command;
        command.setStandardOutputFile(dir.path() + QStringLiteral("/report"));
        // The command runs as a program of its own here, unlike in the other tests: the immediate
        // exit it makes when stuck would take the test program with it.
        command.start(QStringLiteral(TOURELIX_PHOTOS), {QStringLiteral("import"), QStringLiteral("in")});
        QVERIFY(command.waitForStarted());
        // FIONREAD tells how many bytes wait in the pipe without taking them out. Reading them
        // instead would make room, and the command would no longer be stuck.
        const auto filled = [reader] {
            int queued = 0;
            return ::ioctl(reader, FIONREAD, &queued) == 0 ? queued : -1;
        };
        // Once it writes, its watcher is in place, and the rest of its report cannot all go in the pipe.
        QTRY_VERIFY_WITH_TIMEOUT(filled() > 0, 60'000);
        QCOMPARE(::kill(pid_t(command.processId()), SIGINT), 0);
        QVERIFY2(command.waitForFinished(60'000), "still running after Ctrl+C");
        // NormalExit means the command ended by itself with an exit code. Had the signal killed
        // it, this would be CrashExit, and a script calling the command could not recognise the
        // interruption by its code.
        QCOMPARE(command.exitStatus(), QProcess::NormalExit);
        QCOMPARE(command.exitCode(), ExitCode::Interrupted);
        QCOMPARE(QString::fromUtf8(command.readAllStandardError()),
                 QStringLiteral("Interrompu : une lecture ou une écriture ne répond pas, arrêt immédiat.\n"));
    }

    // Read in the window, the report points to its buttons instead of to commands.
    void hintsInWindow_data()
    {
        QTest::addColumn<bool>("window");
        QTest::addColumn<QString>("present");
        QTest::addColumn<QString>("check");
        QTest::newRow("command") << false << "(--force pour la remplacer par « Vianden.png »)"
                                 << "Vérifiez ensuite le dossier : tourelix-photos check '.'";
        QTest::newRow("window") << true << "(retirez-la du dossier pour la remplacer par « Vianden.png »)"
                                << "Vérifiez ensuite le dossier : bouton « Vérifier le dossier ».";
    }
    void hintsInWindow()
    {
        QFETCH(bool, window);
        QFETCH(QString, present);
        QFETCH(QString, check);
        const WorkDir dir;
        dir.writeCatalogue("LUX B Vianden\n");
        // A photo is already in place and force is not set, so the import has nothing to write and
        // its report must tell how to replace the photo. That hint is what differs between the
        // command and the window.
        dir.writePhoto("Vianden");
        dir.writeFile(QStringLiteral("in/Vianden.png"), encode(upright({64, 48}), "png"));
        ScriptedConsole console;
        console.window = window;
        ImportSettings settings;
        settings.source = QStringLiteral("in");
        QCOMPARE(importPhotos(settings, console), ExitCode::Success);
        QCOMPARE(console.out.value(1), QStringLiteral("  déjà là : « pics/Vianden.jpg » ") + present);
        QCOMPARE(console.out.constLast(), check);
    }

    // A quiz folder inside the photos' folder: its own pics/ is not taken for photos to import, so
    // running the import twice finds no second photo for each castle.
    void picsInsideSource()
    {
        const WorkDir dir;
        dir.writeCatalogue("LUX B Vianden\nLUX B Beaufort\n");
        dir.writeFile(QStringLiteral("vianden.jpg"), encode(upright({640, 480}), "jpeg"));
        dir.writeFile(QStringLiteral("Beaufort.png"), encode(upright({64, 48}), "png"));
        QCOMPARE(runCommand({QStringLiteral("import"), QStringLiteral(".")}).code, ExitCode::Success);
        // The folder now also holds pics/Vianden.jpg and pics/Beaufort.jpg. If they were taken as
        // sources there would be four photos, two for each castle, and neither castle would get
        // one. The heading must still count two.
        const CommandRun again = runCommand({QStringLiteral("import"), QStringLiteral("--force"), QStringLiteral(".")});
        QCOMPARE(again.code, ExitCode::Success);
        QCOMPARE(again.out.value(0), QStringLiteral("Importation de « . » vers « pics » : 2 photos pour 2 châteaux du "
                                                    "catalogue."));
    }

    // Remade from itself with --force, a photo that already suits the frame is left as it is; a large
    // one, and a PNG under a JPEG's name, are made right, and still need their credits.
    void fromItsOwnPics()
    {
        const WorkDir dir;
        dir.writeCatalogue("LUX B Vianden\nLUX B Beaufort\nLUX B Clervaux\n");
        // Three cases share this folder: Vianden is exactly the size of the frame and a JPEG,
        // Beaufort is too large, and Clervaux is small enough but its bytes are those of a PNG.
        dir.writePhoto("Vianden", {400, 300});
        dir.writePhoto("Beaufort", {1600, 1200});
        dir.writeFile(QStringLiteral("pics/Clervaux.jpg"), encode(upright({64, 48}), "png"));
        writeCreditsFile(creditsPath(QStringLiteral(".")),
                         {creditOf("Vianden"), creditOf("Beaufort"), creditOf("Clervaux")});
        const QByteArray vianden = fileBytes(QStringLiteral("pics/Vianden.jpg"));
        const CommandRun run =
            runCommand({QStringLiteral("import"), QStringLiteral("--force"), QStringLiteral("pics")});
        QCOMPARE(run.code, ExitCode::Success);
        // The photo is reported as ready and its bytes do not change. Encoding it again would lose
        // a little quality at each run for nothing.
        QVERIFY(run.out.contains(QStringLiteral("  déjà prête : « pics/Vianden.jpg »")));
        QCOMPARE(fileBytes(QStringLiteral("pics/Vianden.jpg")), vianden);
        QCOMPARE(loadPicture(QStringLiteral("pics/Beaufort.jpg"), PhotoFrame).fullSize, QSize(400, 300));
        QCOMPARE(loadPicture(QStringLiteral("pics/Clervaux.jpg"), PhotoFrame).fullSize, QSize(64, 48));
        QCOMPARE(QImageReader::imageFormat(QStringLiteral("pics/Clervaux.jpg")), QByteArray("jpeg"));
        // The photos made again still show the same pictures, so all three credits stay, in their
        // order. This is the difference with a photo that comes from elsewhere and takes the old
        // credit away.
        QCOMPARE(creditedNames(), (QByteArrayList{"Vianden", "Beaufort", "Clervaux"}));
    }

    // With --force, a source the quiz could not show whole (cut short in any format) writes nothing:
    // the photo already there stays.
    void brokenSourceKeepsPhoto_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray gif = greyGif(upright({320, 240}));
        const QByteArray png = encode(upright({320, 240}), "png");
        const QByteArray jpeg = encode(upright({640, 480}), "jpeg");
        QTest::newRow("cut GIF") << "in/Vianden.gif" << gif.first(gif.size() * 3 / 4);
        QTest::newRow("cut PNG") << "in/Vianden.png" << png.first(png.size() / 2);
        QTest::newRow("cut JPEG") << "in/Vianden.jpg" << jpeg.first(jpeg.size() / 2);
        // Only the last byte is missing, the one that ends a GIF, so the picture's data is all
        // there. The file still counts as cut short and is refused like the others.
        QTest::newRow("GIF without its trailer") << "in/Vianden.gif" << gif.first(gif.size() - 1);
    }
    void brokenSourceKeepsPhoto()
    {
        QFETCH(QString, source);
        QFETCH(QByteArray, bytes);
        const WorkDir dir;
        dir.writeCatalogue("LUX B Vianden\n");
        dir.writePhoto("Vianden", {400, 300});
        const QByteArray good = fileBytes(QStringLiteral("pics/Vianden.jpg"));
        dir.writeFile(source, bytes);
        const CommandRun run = runCommand({QStringLiteral("import"), QStringLiteral("--force"), QStringLiteral("in")});
        QCOMPARE(run.code, ExitCode::Failure);
        // The report may speak of the photo as unreadable, but no line may claim that something
        // was written.
        QVERIFY2(!run.out.contains(QStringLiteral("écrite :")), qPrintable(run.out.join(u'\n')));
        QCOMPARE(fileBytes(QStringLiteral("pics/Vianden.jpg")), good);
        // Neither a double-size file nor a temporary one may remain: the refusal leaves the folder
        // as it was.
        QCOMPARE(filesUnder(QStringLiteral("pics")), QStringList{QStringLiteral("Vianden.jpg")});
    }

    // A whole GIF is imported.
    void gif()
    {
        const WorkDir dir;
        dir.writeCatalogue("LUX B Vianden\n");
        // 320 × 240 fits the frame as it is, so the size is kept and no scaling hides a fault in
        // reading the GIF. Only the format changes, to JPEG.
        dir.writeFile(QStringLiteral("in/Vianden.gif"), greyGif(upright({320, 240})));
        QCOMPARE(runCommand({QStringLiteral("import"), QStringLiteral("in")}).code, ExitCode::Success);
        QCOMPARE(loadPicture(QStringLiteral("pics/Vianden.jpg"), PhotoFrame).fullSize, QSize(320, 240));
    }

    // Nothing is written through a link in pics/, whatever it points at.
    void links_data()
    {
        QTest::addColumn<QString>("link");   // made under the quiz folder
        QTest::addColumn<QString>("target"); // relative to the link's folder
        QTest::addColumn<bool>("outsideExists");
        // The link leads to a file that does not exist. A plain check for existence follows the
        // link and answers no, and a write would then create outside.jpg; the link itself has to
        // be looked at.
        QTest::newRow("dangling photo link") << "pics/Vianden.jpg"
                                             << "../outside.jpg" << false;
        QTest::newRow("photo link to an outside file") << "pics/Vianden.jpg"
                                                       << "../outside.jpg" << true;
        // Here the photo's own name is free, and it is the folder above it that leads elsewhere.
        // The check therefore has to cover the folders on the way as well as the file.
        QTest::newRow("pics a link") << "pics"
                                     << "elsewhere" << true;
    }
    void links()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(bool, outsideExists);
        const WorkDir dir;
        dir.writeCatalogue("LUX B Vianden\n");
        dir.writeFile(QStringLiteral("in/Vianden.png"), encode(upright({64, 48}), "png"));
        const QByteArray outside = "not to be touched";
        if (outsideExists) {
            dir.writeFile(QStringLiteral("outside.jpg"), outside);
            QDir().mkpath(QStringLiteral("elsewhere"));
        }
        // For a link inside pics/ this creates pics/ first. For "pics" itself the parent is the
        // current folder, so pics/ is not created and its name stays free for the link.
        QDir().mkpath(QFileInfo(link).path());
        QVERIFY(QFile::link(target, link));
        const CommandRun run = runCommand({QStringLiteral("import"), QStringLiteral("--force"), QStringLiteral("in")});
        QCOMPARE(run.code, ExitCode::Failure);
        QVERIFY2(
            run.out.join(u'\n').contains(QStringLiteral("est un lien symbolique : rien n'est écrit à travers un lien")),
            qPrintable(run.out.join(u'\n')));
        // In the dangling row the file must still be missing, and in the other two it must still
        // be there, with its bytes checked next.
        QCOMPARE(QFileInfo::exists(QStringLiteral("outside.jpg")), outsideExists);
        if (outsideExists)
            QCOMPARE(fileBytes(QStringLiteral("outside.jpg")), outside);
        QVERIFY(!QFileInfo::exists(QStringLiteral("elsewhere/Vianden.jpg")));
    }

    // One photo as the source; a name that would lead out of pics/ is refused.
    void singlePhotoAndEscapingName()
    {
        const WorkDir dir;
        // Punctuation does not count in matching, so "outside.jpg" fits the name "../Outside". Its
        // photo would go to pics/../Outside.jpg, in the quiz folder itself, which is where its
        // absence is checked at the end.
        dir.writeCatalogue("LUX B Vianden\nLUX B ../Outside\n");
        dir.writeFile(QStringLiteral("in/VIANDEN.png"), encode(upright({64, 48}), "png"));
        dir.writeFile(QStringLiteral("in/outside.jpg"), encode(upright({64, 48}), "jpeg"));
        // With a single file as the source, outside.jpg next to it is not looked at, so the
        // refusal below cannot spoil this run and it succeeds.
        QCOMPARE(runCommand({QStringLiteral("import"), QStringLiteral("in/VIANDEN.png")}).code, ExitCode::Success);
        QCOMPARE(filesUnder(QStringLiteral("pics")), QStringList{QStringLiteral("Vianden.jpg")});

        const CommandRun run = runCommand({QStringLiteral("import"), QStringLiteral("in")});
        QCOMPARE(run.code, ExitCode::Failure);
        QVERIFY(run.out.contains(QStringLiteral("  « outside.jpg » : le nom « ../Outside » mènerait hors de pics/.")));
        QVERIFY(!QFileInfo::exists(QStringLiteral("Outside.jpg")));
    }

    // On a terminal a progress bar runs over the lines of the report.
    void progressOnTerminal()
    {
        const WorkDir dir;
        dir.writeCatalogue("LUX B Vianden\nLUX B Beaufort\n");
        dir.writeFile(QStringLiteral("in/vianden.jpg"), encode(upright({64, 48}), "jpeg"));
        dir.writeFile(QStringLiteral("in/beaufort.jpg"), encode(upright({64, 48}), "jpeg"));
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        // The last argument, true, has the console behave as on a terminal, with its progress bar.
        TerminalConsole console(outStream, errStream, true);
        QCOMPARE(runPhotosCommand({QStringLiteral("tourelix-photos"), QStringLiteral("import"), QStringLiteral("in")},
                                  console),
                 ExitCode::Success);
        // The bar shows what is finished, not what is begun. As the second of two photos starts,
        // one is done: 1 / 2 of 20 places gives ten marks. The carriage return goes back to the
        // start of the line, so each state is drawn over the last.
        QVERIFY2(out.contains(QStringLiteral("\r[##########          ] 2/2 Vianden")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("écrite : « pics/Vianden.jpg »")), qPrintable(out));
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("said"); // on the output for 0, else on the error stream
        QTest::newRow("help") << QStringList{QStringLiteral("-h")} << ExitCode::Success
                              << QStringLiteral("  -n, --dry-run  Montre ce qui serait fait, sans rien écrire.");
        QTest::newRow("no source") << QStringList{} << ExitCode::Usage
                                   << QStringLiteral(
                                          "tourelix-photos import : dites d'où viennent les photos (SOURCE).");
        QTest::newRow("three operands") << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}
                                        << ExitCode::Usage << QStringLiteral("trop d'arguments");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--overwrite"), QStringLiteral(".")}
                                        << ExitCode::Usage << QStringLiteral("tourelix-photos import [options]");
        QTest::newRow("no such source") << QStringList{QStringLiteral("nowhere")} << ExitCode::Failure
                                        << QStringLiteral("« nowhere » n'existe pas.");
        // "empty" exists but holds no castles.txt, so the failure is about the catalogue and not
        // about a missing folder. The source "." exists too, which leaves a single cause.
        QTest::newRow("no catalogue") << QStringList{QStringLiteral("."), QStringLiteral("empty")} << ExitCode::Failure
                                      << QStringLiteral("empty/castles.txt » : fichier introuvable");
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, said);
        const WorkDir dir;
        QVERIFY(QDir().mkdir(QStringLiteral("empty")));
        const CommandRun run = runCommand(QStringList{QStringLiteral("import")} + arguments);
        QCOMPARE(run.code, code);
        // Help that was asked for belongs on the output, and all complaints on the error stream.
        // Looking at one of the two only also checks that the text went to the right one.
        const QStringList &stream = code == ExitCode::Success ? run.out : run.err;
        QVERIFY2(
            std::any_of(stream.cbegin(), stream.cend(), [&said](const QString &line) { return line.contains(said); }),
            qPrintable(stream.join(u'\n')));
    }

    // What import made plays a whole quiz without a single error box.
    void importedFolderPlays()
    {
        const WorkDir dir;
        QList<QByteArray> lines;
        for (int i = 1; i <= 40; ++i)
            lines.append((i <= 33 ? "LUX B " : "LUX   ") + QByteArray("Château n° ") + QByteArray::number(i));
        dir.writeLines(lines);
        for (int i = 1; i <= 40; ++i) {
            const QString base = QStringLiteral("Château n° %1").arg(i);
            // The remainder by 4 gives ten castles to each kind of source: decomposed accents with
            // a capital extension, a name with hyphens and no degree sign, a turned camera photo,
            // and a wide JPEG to shrink. Adding `i` to a side makes the photos of a kind differ
            // from one another.
            switch (i % 4) {
            case 0:
                dir.writeFile(QStringLiteral("mine/") + nfd(base) + QStringLiteral(".JPG"),
                              encode(upright({80 + i, 60}), "jpeg"));
                break;
            case 1:
                dir.writeFile(QStringLiteral("mine/chateau-n-%1.png").arg(i), encode(upright({80 + i, 60}), "png"));
                break;
            case 2:
                dir.writeFile(QStringLiteral("mine/CHATEAU N %1.jpeg").arg(i), cameraJpeg({600 + i, 800}));
                break;
            default:
                dir.writeFile(QStringLiteral("mine/") + base + QStringLiteral(".jpg"),
                              encode(upright({900, 500 + i}), "jpeg"));
            }
        }
        const CommandRun run = runCommand({QStringLiteral("import"), QStringLiteral("mine")});
        // The summary is the line before last, as the last one tells how to check the folder.
        QCOMPARE(run.out.value(run.out.size() - 2), QStringLiteral("Bilan : 40 photos écrites."));
        QCOMPARE(run.code, ExitCode::Success);

        Rig rig;
        rig.dir.writeLines(lines);
        // The imported folder is moved into the program's own folder, next to the same catalogue.
        // This has to come before open(), so that the program finds both when it starts.
        QVERIFY(QDir().rename(dir.path() + QStringLiteral("/pics"), rig.dir.path() + QStringLiteral("/pics")));
        rig.open();
        TfTourelix &form = *rig.form;
        int questions = 0;
        // A question takes two clicks, one to ask and one to answer, so forty need about 80. The
        // limit of 200 keeps the loop from running for ever if the button were never disabled.
        for (int click = 0; click < 200 && form.btStart->isEnabled(); ++click) {
            // The button reads "Réponse" while a question waits for its answer. A question is new
            // when the button did not say so before the click and does after it, so the text has
            // to be read before clicking.
            const bool asking = form.btStart->text() != u"Réponse";
            QTest::mouseClick(form.btStart, Qt::LeftButton);
            if (asking && form.btStart->text() == u"Réponse") {
                ++questions;
                const QSize shown = rig.form->imCastle->picture().fullSize;
                // The narrowest source is 81 pixels wide and photos are not enlarged, so each one
                // shown is at least 80 wide and fits 400 × 300. Anything narrower would not be one
                // of the imported photos.
                QVERIFY2(shown.width() <= 400 && shown.height() <= 300 && shown.width() >= 80,
                         qPrintable(QStringLiteral("%1 × %2").arg(shown.width()).arg(shown.height())));
            }
        }
        QCOMPARE(questions, 40);
        // The recorder holds the title of each message box shown. With the end of the quiz as the
        // single entry, no photo gave rise to an error box on the way.
        QCOMPARE(rig.recorder.titles(), QStringList{QStringLiteral("Fin du quiz")});
    }
};

// The tests click on real widgets, so they need the application object that this macro creates
// along with main(). The .moc file is included after it because a class with Q_OBJECT defined in a
// .cpp file needs its generated code in the same place.
QTEST_MAIN(TestPhotosImport)
#include "tst_photos_import.moc"
