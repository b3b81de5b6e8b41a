// The thin control layer: each case shows a behaviour the program relies on where plain Qt differs,
// then picture loading and the message boxes.
#include "fixture.h"
#include "lcl/controls.h"
#include "lcl/dialogs.h"
#include "lcl/error.h"
#include "picture/picture.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (const int value : values)
        result += char(value);
    return result;
}

QByteArray encode(const QImage &image, const char *format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 95);
    return data;
}

// A JPEG whose APP1 segment holds nothing but an EXIF orientation tag (big-endian TIFF, one entry).
QByteArray jpegWithOrientation(const QImage &image, int orientation)
{
    QByteArray exif("Exif\0\0", 6);
    exif += bytes({'M', 'M', 0, 42, 0, 0, 0, 8});
    exif += bytes({0, 1});
    exif += bytes({0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, orientation, 0, 0});
    exif += bytes({0, 0, 0, 0});
    const int length = int(exif.size()) + 2;
    QByteArray jpeg = encode(image, "jpeg");
    jpeg.insert(2, bytes({0xFF, 0xE1, length >> 8, length & 0xFF}) + exif);
    return jpeg;
}

// No two pixels alike (for a lossless format), so any shift of the visible part shows.
QImage patternImage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 251, y % 241, (x / 251 + 5 * (y / 241)) * 12));
    return image;
}

void writeBytes(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(data);
}

// The message of the Error loadPicture throws, or a null string when it loads.
QString loadError(const QString &path)
{
    try {
        loadPicture(path, {400, 300});
    } catch (const Error &e) {
        return e.message();
    }
    return {};
}

// Observes Abort answers instead of ending the test program.
class AbortSpy
{
public:
    AbortSpy()
    {
        Lcl::setAbortHandler([this] { ++calls; });
    }
    ~AbortSpy() { Lcl::setAbortHandler({}); }
    int calls = 0;
};

} // namespace

class TestLcl : public QObject
{
    Q_OBJECT

private slots:
    void uncheckRadioButton()
    {
        QWidget group;
        QRadioButton first(QStringLiteral("1"), &group), second(QStringLiteral("2"), &group),
            third(QStringLiteral("3"), &group);
        first.move(0, 0);
        second.move(0, 30);
        third.move(0, 60);
        group.show();
        QVERIFY(QTest::qWaitForWindowExposed(&group));

        second.setChecked(true);
        Lcl::setChecked(&second, false);
        QVERIFY(!first.isChecked());
        QVERIFY(!second.isChecked());
        QVERIFY(!third.isChecked());

        // The group stays exclusive for the player's clicks.
        QTest::mouseClick(&first, Qt::LeftButton);
        QVERIFY(first.isChecked());
        QTest::mouseClick(&third, Qt::LeftButton);
        QVERIFY(third.isChecked());
        QVERIFY(!first.isChecked());
        QVERIFY(!second.isChecked());
    }

    void appendLines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<QByteArray>>("added");
        QTest::newRow("LF") << QByteArray("a\nb") << QList<QByteArray>{"a", "b"};
        QTest::newRow("CR") << QByteArray("a\rb") << QList<QByteArray>{"a", "b"};
        QTest::newRow("CR LF") << QByteArray("a\r\nb") << QList<QByteArray>{"a", "b"};
        QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QList<QByteArray>{"a", "", "b"};
        QTest::newRow("empty middle line") << QByteArray("a\n\nb") << QList<QByteArray>{"a", "", "b"};
        QTest::newRow("trailing LF") << QByteArray("a\n") << QList<QByteArray>{"a"};
        QTest::newRow("trailing CR LF") << QByteArray("a\r\nb\r\n") << QList<QByteArray>{"a", "b"};
        QTest::newRow("one line") << QByteArray("--Aucune--") << QList<QByteArray>{"--Aucune--"};
        QTest::newRow("lone break") << QByteArray("\n") << QList<QByteArray>{""};
        QTest::newRow("empty text") << QByteArray() << QList<QByteArray>{};
        QTest::newRow("invalid UTF-8") << QByteArray("\xff\xfe"
                                                     "A\nB\xc3")
                                       << QList<QByteArray>{"\xff\xfe"
                                                            "A",
                                                            "B\xc3"};
    }
    void appendLines()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<QByteArray>, added);
        QComboBox combo;
        Lcl::appendLines(&combo, "first");
        Lcl::appendLines(&combo, text);
        QCOMPARE(combo.count(), 1 + added.size());
        Lcl::setItemIndex(&combo, 0);
        QCOMPARE(Lcl::comboText(&combo), QByteArray("first"));
        for (int i = 0; i < added.size(); ++i) {
            Lcl::setItemIndex(&combo, i + 1);
            QCOMPARE(Lcl::comboText(&combo), added[i]);
        }
    }

    void itemIndex_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("selected");
        QTest::newRow("first") << 0 << QByteArray("Vianden");
        QTest::newRow("last") << 2 << QByteArray("Cl\xc3\xa9rvaux");
        QTest::newRow("just past the end") << 3 << QByteArray();
        QTest::newRow("far past the end") << 40 << QByteArray();
        QTest::newRow("negative") << -1 << QByteArray();
    }
    void itemIndex()
    {
        QFETCH(int, index);
        QFETCH(QByteArray, selected);
        QComboBox combo;
        Lcl::appendLines(&combo, "Vianden\nBourscheid\nCl\xc3\xa9rvaux");
        Lcl::setItemIndex(&combo, 1);
        Lcl::setItemIndex(&combo, index);
        QCOMPARE(Lcl::comboText(&combo), selected);
        QCOMPARE(combo.currentIndex() >= 0, !selected.isEmpty());
    }

    void caption_data()
    {
        QTest::addColumn<QByteArray>("caption");
        QTest::addColumn<QString>("shown");
        QTest::newRow("accented") << QByteArray(" R\xc3\xa9ponse 1") << QStringLiteral(" Réponse 1");
        QTest::newRow("ampersand") << QByteArray("Ponts & Chauss\xc3\xa9"
                                                 "es")
                                   << QStringLiteral("Ponts && Chaussées");
        QTest::newRow("two ampersands") << QByteArray("&&") << QStringLiteral("&&&&");
        QTest::newRow("invalid UTF-8") << QByteArray("\xff&\xc3") << QStringLiteral("\uFFFD&&\uFFFD");
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void caption()
    {
        QFETCH(QByteArray, caption);
        QFETCH(QString, shown);
        QRadioButton button;
        Lcl::setCaption(&button, "previous");
        Lcl::setCaption(&button, caption);
        QCOMPARE(Lcl::caption(&button), caption);
        QCOMPARE(button.text(), shown);
    }

    void onClickCheckMark_data()
    {
        QTest::addColumn<bool>("before");
        QTest::addColumn<int>("handlerSets"); // -1: leaves the check mark alone
        QTest::addColumn<bool>("after");
        QTest::newRow("unchecked, handler silent") << false << -1 << false;
        QTest::newRow("checked, handler silent") << true << -1 << true;
        QTest::newRow("unchecked, handler checks") << false << 1 << true;
        QTest::newRow("checked, handler checks again") << true << 1 << true;
        QTest::newRow("checked, handler unchecks") << true << 0 << false;
    }
    void onClickCheckMark()
    {
        QFETCH(bool, before);
        QFETCH(int, handlerSets);
        QFETCH(bool, after);
        QAction item;
        item.setCheckable(true);
        item.setChecked(before);
        int calls = 0;
        bool seen = !before;
        Lcl::onClick(&item, [&] {
            ++calls;
            seen = item.isChecked(); // handlers that toggle their own mark read it first
            if (handlerSets >= 0)
                item.setChecked(handlerSets == 1);
        });
        item.trigger();
        QCOMPARE(calls, 1);
        QCOMPARE(seen, before);
        QCOMPARE(item.isChecked(), after);
    }

    void onClickReportsErrors()
    {
        BoxRecorder recorder;
        QAction item;
        item.setCheckable(true);
        Lcl::onClick(&item, [] { throw Error(QStringLiteral("Photo « a.jpg » : illisible")); });
        item.trigger();
        QCOMPARE(recorder.boxes.size(), 1);
        QCOMPARE(recorder.boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(recorder.boxes[0].text, QStringLiteral("Photo « a.jpg » : illisible.") + PressLines);
        QVERIFY(!item.isChecked());
    }

    void setInterval_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("restarts");
        QTest::newRow("same") << 100000 << false;
        QTest::newRow("longer") << 100001 << true;
        QTest::newRow("shorter") << 99999 << true;
    }
    void setInterval()
    {
        QFETCH(int, interval);
        QFETCH(bool, restarts);
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.start(100000);
        QTRY_VERIFY(timer.remainingTime() < 99900);
        const int before = timer.remainingTime();
        Lcl::setInterval(&timer, interval);
        QVERIFY(timer.isActive());
        QCOMPARE(timer.interval(), interval);
        if (restarts)
            QVERIFY2(timer.remainingTime() > before, qPrintable(QString::number(timer.remainingTime())));
        else
            QVERIFY2(timer.remainingTime() <= before, qPrintable(QString::number(timer.remainingTime())));
    }

    void pictureLoadFails_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // null: nothing written; "dir": a directory
        const QImage image = patternImage({40, 30});
        QTest::newRow("PNG named .jpg") << QStringLiteral("fake.jpg") << encode(image, "png");
        QTest::newRow("JPEG named .png") << QStringLiteral("fake.png") << encode(image, "jpeg");
        QTest::newRow("JPEG, unknown extension") << QStringLiteral("photo.xyz") << encode(image, "jpeg");
        QTest::newRow("JPEG, no extension") << QStringLiteral("photo") << encode(image, "jpeg");
        QTest::newRow("empty .jpg") << QStringLiteral("empty.jpg") << QByteArray("");
        QTest::newRow("missing") << QStringLiteral("missing.jpg") << QByteArray();
        QTest::newRow("directory") << QStringLiteral("x.jpg") << QByteArray("dir");
    }
    void pictureLoadFails()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (content == "dir")
            QVERIFY(QDir(dir.path()).mkdir(name));
        else if (!content.isNull())
            writeBytes(path, content);
        const QString message = loadError(path);
        QVERIFY2(message.contains(name), qPrintable(message));
    }

    void centredPlacement_data()
    {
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
        QTest::newRow("wide, flat") << QSize(1001, 3) << QRect(300, 0, 400, 3) << QPoint(0, 148);
        QTest::newRow("narrow, tall") << QSize(3, 1001) << QRect(0, 350, 3, 300) << QPoint(198, 0);
        QTest::newRow("one pixel") << QSize(1, 1) << QRect(0, 0, 1, 1) << QPoint(199, 149);
    }
    void centredPlacement()
    {
        QFETCH(QSize, full);
        QFETCH(QRect, source);
        QFETCH(QPoint, target);
        const Placement place = ::centredPlacement(full, {400, 300});
        QCOMPARE(place.source, source);
        QCOMPARE(place.target, target);
    }

    void loadPicture_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("full");
        QTest::addColumn<QRect>("source");
        QTest::addColumn<QPoint>("target");
        QTest::newRow("large JPEG") << QByteArray("jpg") << QSize(1203, 907) << QRect(401, 303, 400, 300)
                                    << QPoint(0, 0);
        QTest::newRow("large PNG") << QByteArray("png") << QSize(1203, 907) << QRect(401, 303, 400, 300)
                                   << QPoint(0, 0);
        QTest::newRow("small JPEG") << QByteArray("jpg") << QSize(41, 31) << QRect(0, 0, 41, 31) << QPoint(179, 134);
        QTest::newRow("small PNG") << QByteArray("png") << QSize(41, 31) << QRect(0, 0, 41, 31) << QPoint(179, 134);
        QTest::newRow("wide JPEG") << QByteArray("jpg") << QSize(1001, 3) << QRect(300, 0, 400, 3) << QPoint(0, 148);
        QTest::newRow("tall JPEG") << QByteArray("jpeg") << QSize(3, 1001) << QRect(0, 350, 3, 300) << QPoint(198, 0);
    }
    void loadPicture()
    {
        QFETCH(QByteArray, format);
        QFETCH(QSize, full);
        QFETCH(QRect, source);
        QFETCH(QPoint, target);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("photo.") + QString::fromLatin1(format));
        QVERIFY(patternImage(full).save(path, format == "png" ? "png" : "jpeg", 95));

        const Picture picture = ::loadPicture(path, {400, 300});
        QCOMPARE(picture.fullSize, full);
        QCOMPARE(picture.topLeft, target);
        QVERIFY(!picture.image.isNull());
        const QImage whole(path);
        QCOMPARE(picture.image, whole.copy(source).convertToFormat(picture.image.format()));
    }

    void exifOrientation_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("upright");
        QTest::addColumn<QRect>("source");
        QTest::addColumn<QPoint>("target");
        // Stored 561x341, the turned ones stand 341x561; odd excesses make a mirrored part differ by a pixel.
        const QRect across(80, 20, 400, 300), upward(0, 130, 341, 300);
        QTest::newRow("1 as stored") << 1 << QSize(561, 341) << across << QPoint(0, 0);
        QTest::newRow("2 mirrored") << 2 << QSize(561, 341) << across << QPoint(0, 0);
        QTest::newRow("3 upside down") << 3 << QSize(561, 341) << across << QPoint(0, 0);
        QTest::newRow("4 flipped") << 4 << QSize(561, 341) << across << QPoint(0, 0);
        QTest::newRow("5 transposed") << 5 << QSize(341, 561) << upward << QPoint(29, 0);
        QTest::newRow("6 turned right") << 6 << QSize(341, 561) << upward << QPoint(29, 0);
        QTest::newRow("7 transversed") << 7 << QSize(341, 561) << upward << QPoint(29, 0);
        QTest::newRow("8 turned left") << 8 << QSize(341, 561) << upward << QPoint(29, 0);
    }
    void exifOrientation()
    {
        QFETCH(int, orientation);
        QFETCH(QSize, upright);
        QFETCH(QRect, source);
        QFETCH(QPoint, target);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("turned.jpg"));
        writeBytes(path, jpegWithOrientation(patternImage({561, 341}), orientation));

        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QImage whole = reader.read();
        QCOMPARE(whole.size(), upright); // the hand-made tag is understood at all

        const Picture picture = ::loadPicture(path, {400, 300});
        QCOMPARE(picture.fullSize, upright);
        QCOMPARE(picture.topLeft, target);
        QCOMPARE(picture.image, whole.copy(source).convertToFormat(picture.image.format()));
    }

    void messageDlg()
    {
        BoxRecorder recorder;
        Lcl::MessageDlg(QStringLiteral("Fin du quiz"), QStringLiteral("Quiz terminé."));
        QCOMPARE(recorder.boxes.size(), 1);
        const Lcl::Box &box = recorder.boxes[0];
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.title, QStringLiteral("Fin du quiz"));
        QCOMPARE(box.text, QStringLiteral("Quiz terminé."));
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    void errorBoxText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("no full stop") << QStringLiteral("Fichier absent")
                                      << QStringLiteral("Fichier absent.") + PressLines;
        QTest::newRow("full stop") << QStringLiteral("Fin.") << QStringLiteral("Fin.") + PressLines;
        QTest::newRow("other punctuation") << QStringLiteral("Quoi ?") << QStringLiteral("Quoi ?.") + PressLines;
        QTest::newRow("full stop inside") << QStringLiteral("a.b") << QStringLiteral("a.b.") + PressLines;
        QTest::newRow("empty") << QString() << QStringLiteral(".") + PressLines;
    }
    void errorBoxText()
    {
        QFETCH(QString, message);
        QFETCH(QString, text);
        QCOMPARE(Lcl::errorBoxText(message), text);
    }

    void showErrorBox_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<int>("aborts");
        QTest::newRow("OK goes on") << QMessageBox::Ok << 0;
        QTest::newRow("Abort ends") << QMessageBox::Abort << 1;
    }
    void showErrorBox()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(int, aborts);
        AbortSpy abort;
        BoxRecorder recorder;
        recorder.answer = answer;
        Lcl::showErrorBox(QStringLiteral("Catalogue illisible"));
        QCOMPARE(recorder.boxes.size(), 1);
        const Lcl::Box &box = recorder.boxes[0];
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QStringLiteral("tst_lcl"));
        QCOMPARE(box.text, QStringLiteral("Catalogue illisible.") + PressLines);
        QCOMPARE(box.buttons, QMessageBox::Ok | QMessageBox::Abort);
        QCOMPARE(abort.calls, aborts);
    }

    void runGuarded_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message"); // null: any text
        QTest::newRow("Error") << 0 << QStringLiteral("Photo « b.jpg » : illisible");
        QTest::newRow("std::exception") << 1 << QStringLiteral("bad_alloc ou pire");
        QTest::newRow("unknown") << 2 << QString();
    }
    void runGuarded()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        BoxRecorder recorder;
        bool after = false;
        Lcl::runGuarded([&] {
            if (kind == 0)
                throw Error(message);
            if (kind == 1)
                throw std::runtime_error(message.toStdString());
            throw 42;
        });
        Lcl::runGuarded([&] { after = true; });
        QVERIFY(after);
        QCOMPARE(recorder.boxes.size(), 1);
        const Lcl::Box &box = recorder.boxes[0];
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::Ok | QMessageBox::Abort);
        if (message.isNull()) {
            QVERIFY(box.text.endsWith(PressLines));
            QVERIFY(box.text.size() > PressLines.size() + 1);
        } else {
            QCOMPARE(box.text, message + u'.' + PressLines);
        }
    }

    void realModalBox()
    {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll.stop();
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            box->button(QMessageBox::Ok)->click();
        });
        poll.start();
        Lcl::MessageDlg(QStringLiteral("Aide \"Tourelix\""), QStringLiteral("<b>Texte</b> & suite"));
        QVERIFY(!poll.isActive());
        QCOMPARE(title, QStringLiteral("Aide \"Tourelix\""));
        QCOMPARE(text, QStringLiteral("<b>Texte</b> & suite"));
        QCOMPARE(icon, QMessageBox::Information);
        QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(TestLcl)
#include "tst_lcl.moc"
