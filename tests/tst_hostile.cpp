// Hostile catalogues and photos, each made small in a temporary folder and played through the real
// window: start-up, "Départ" and "Diaporama" give their box, or their notice over the picture, with
// the true reason, in bounded time, and the program goes on.
#include "app/imageview.h"
#include "app/tourelix.h"
#include "catalogue/readcastles.h"
#include "fixture.h"
#include "lcl/error.h"
#include "pictures.h"
#include "tools/hostile/hostilefiles.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Puts the hostile thing of `kind` at `path` in the current folder: a sparse file after `bytes`, just `bytes`,
// nothing, or a file of that kind (see makeFileOfKind).
void make(const QString &kind, const QString &path, const QByteArray &bytes)
{
    // The three tests on `kind` are tried in turn, and "none" fails them all, so the path stays
    // missing for the rows about absent photos. A failed QVERIFY leaves this helper alone: the
    // failure is recorded and control returns to the caller.
    if (kind == u"sparse") {
        // 1 << 30 is 1 073 741 824 bytes, the 1 GiB of the row names. The given bytes come first,
        // so a reader meets a plausible start before the hole.
        QVERIFY(Hostile::writeSparseFile(path, bytes, qint64(1) << 30));
    } else if (kind == u"bytes") {
        QFile file(path);
        // write() returns the number of bytes taken, or -1, so a short write fails here instead of
        // giving the window a file that is cut for the wrong reason. The file is flushed and
        // closed when `file` goes out of scope, before the caller opens the window.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    } else if (kind != u"none") {
        QVERIFY2(makeFileOfKind(kind, path), qPrintable(kind));
    }
}

// Nothing of the run is left behind: no box open, no slideshow ticking, the window there.
void checkSettled(const TfTourelix &form)
{
    // Called at the end of a check, once the expected boxes have been recorded: a box still open,
    // or a timer still running, would act on whatever the test does next.
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!form.tiRQ->isActive());
    QVERIFY(form.isVisible());
}

} // namespace

// Two data-driven tests: Qt Test runs `catalogue` and `photo` once for each row of the `_data`
// function of the same name, and QFETCH reads the row's columns by name. Each run has its own
// folder and its own window, so no row depends on another.
class TestHostile : public QObject
{
    Q_OBJECT

private slots:
    void catalogue_data()
    {
        // `kind` and `bytes` go to make() as they are. `reason` also chooses the branch in
        // catalogue(): with a text one critical box is expected, and without one the list must be
        // read and `firstName` is compared.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason"); // empty: read without a box
        QTest::addColumn<QByteArray>("firstName");
        QTest::newRow("named pipe") << QStringLiteral("fifo") << QByteArray()
                                    << QStringLiteral("ce n'est pas un fichier ordinaire (tube nommé)") << QByteArray();
        QTest::newRow("link to /dev/zero")
            << QStringLiteral("zero") << QByteArray()
            << QStringLiteral("ce n'est pas un fichier ordinaire (périphérique caractère)") << QByteArray();
        QTest::newRow("loop of links") << QStringLiteral("loop") << QByteArray()
                                       << QStringLiteral("boucle de liens symboliques") << QByteArray();
        // One line of a gigabyte of NUL bytes: a single entry with an empty name.
        QTest::newRow("sparse file of 1 GiB")
            << QStringLiteral("sparse") << QByteArray("LUX B ") << QString() << QByteArray();
        // 10 << 20 is 10 485 760 bytes of name.
        const QByteArray longName(10 << 20, 'n');
        // The line is kept up to MaxLineBytes, and "LUX B " takes 6 of those bytes, hence a first
        // name of MaxLineBytes - 6 letters. Changing the prefix here means changing the 6 as well.
        QTest::newRow("line of 10 MB") << QStringLiteral("bytes")
                                       << QByteArray("LUX B " + longName + "\nLUX B Vianden\n") << QString()
                                       << longName.first(CatalogueParser::MaxLineBytes - 6);
    }
    void catalogue()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QFETCH(QByteArray, firstName);
        WorkDir dir;
        // The recorder exists before the window does, so that a box given during start-up is
        // already in its list.
        BoxRecorder recorder;
        make(kind, QStringLiteral("castles.txt"), bytes);
        std::unique_ptr<TfTourelix> form;
        {
            // The inner block limits the watchdog to creating and showing the window; it ends with
            // the block, so the checks below are not timed.
            const Watchdog watchdog(QStringLiteral("start-up over a hostile castles.txt"));
            form = createForm();
            form->show();
        }
        if (reason.isEmpty()) {
            QCOMPARE(recorder.titles(), QStringList());
            // The two readable files hold one line and two lines, yet the list has 163 entries:
            // its length does not follow from the number of lines read.
            QCOMPARE(form->aCastlesAll.size(), 163);
            QCOMPARE(form->aCastlesAll[0].Name, firstName);
        } else {
            // The count is compared first because a failed QCOMPARE returns from the test, so
            // boxes[0] is reached only when there is a box.
            QCOMPARE(recorder.boxes.size(), 1);
            const Lcl::Box &box = recorder.boxes[0];
            QCOMPARE(box.icon, QMessageBox::Critical);
            // Both values are given to a single arg() call, which replaces %1 and %2 in one pass;
            // a percent sign in the folder's path is therefore not taken for a place marker.
            const QString expected = QStringLiteral("Impossible de lire le catalogue « %1 » : %2.")
                                         .arg(dir.path() + QStringLiteral("/castles.txt"), reason);
            QVERIFY2(box.text.startsWith(expected), qPrintable(box.text));
        }
        checkSettled(*form);
    }

    void photo_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // The pipe and the device are there although they are not ordinary files, so they count as
        // existing. A loop of links leads to no file, and a name that is too long cannot belong to
        // one, so these rows say false.
        QTest::addColumn<bool>("exists"); // as the slideshow tests it: the "Datei error" box when not

        QTest::newRow("named pipe") << QByteArray("Vianden") << QStringLiteral("fifo") << QByteArray()
                                    << QStringLiteral("ce n'est pas un fichier ordinaire (tube nommé)") << true;
        QTest::newRow("link to /dev/zero")
            << QByteArray("Vianden") << QStringLiteral("zero") << QByteArray()
            << QStringLiteral("ce n'est pas un fichier ordinaire (périphérique caractère)") << true;
        QTest::newRow("loop of links") << QByteArray("Vianden") << QStringLiteral("loop") << QByteArray()
                                       << QStringLiteral("boucle de liens symboliques") << false;
        // With ".jpg" the name has 304 bytes, over the 255 that usual Linux file systems allow for
        // one name, so nothing can be made at that path and the kind is "none".
        QTest::newRow("name too long") << QByteArray(300, 'n') << QStringLiteral("none") << QByteArray()
                                       << QStringLiteral("nom trop long") << false;

        // These two small pictures, one baseline and one progressive, are the sound originals from
        // which several rows below derive their damaged files.
        const QByteArray shown = encode(patternImage({400, 300}));
        const QByteArray progressive = encode(patternImage({400, 300}), "jpeg", true);
        // A valid progression over chroma components an eighth of the luma's: few blocks a scan.
        QTest::newRow("progressive, 128 scans")
            << QByteArray("Vianden") << QStringLiteral("bytes")
            << Hostile::flatJpeg({400, 300}, {.sampling = 4, .verticalSampling = 2, .scanPerChromaCoefficient = true})
            << QStringLiteral("plus de 100 passes") << true;
        // The 140 repeats come on top of the scans the picture already has. The expected reason
        // stops after "pixels, " because photo() compares beginnings, which leaves the rest of the
        // sentence open.
        QTest::newRow("progressive, 150 scans")
            << QByteArray("Vianden") << QStringLiteral("bytes")
            << Hostile::repeatLastScan(Hostile::flatJpeg({400, 300}, {.progressive = true}), 140)
            << QStringLiteral("JPEG progressif trop long à décoder (400 × 300 pixels, ") << true;
        // 4000 × 3000 is 12 000 000 pixels, a hundred times the 120 000 of the row above, so fewer
        // repeats are enough to make decoding too long.
        QTest::newRow("progressive, 60 scans over 4000 x 3000")
            << QByteArray("Vianden") << QStringLiteral("bytes")
            << Hostile::repeatLastScan(Hostile::flatJpeg({4000, 3000}, {.progressive = true}), 60)
            << QStringLiteral("JPEG progressif trop long à décoder (4000 × 3000 pixels, ") << true;
        // The header announces 158 760 000 pixels while the data covers 120 000. For a progressive
        // file the announced size is reason enough to refuse; the next row announces the same size
        // on a baseline file and expects "tronqué" instead.
        QTest::newRow("progressive declaring 12600 x 12600") << QByteArray("Vianden") << QStringLiteral("bytes")
                                                             << Hostile::withDeclaredSize(progressive, {12600, 12600})
                                                             << QStringLiteral("JPEG progressif trop grand") << true;
        QTest::newRow("400 x 300 of data declaring 12600 x 12600")
            << QByteArray("Vianden") << QStringLiteral("bytes") << Hostile::withDeclaredSize(shown, {12600, 12600})
            << QStringLiteral("le fichier JPEG est tronqué") << true;
        // The end marker is present, so finding one must not be taken as proof that the picture is
        // whole.
        QTest::newRow("half a JPEG with its end marker")
            << QByteArray("Vianden") << QStringLiteral("bytes")
            << Hostile::halfWithEndMarker(encode(patternImage({1600, 1200})))
            << QStringLiteral("le fichier JPEG est tronqué") << true;
        QTest::newRow("one scan a component, cut in the second scan's header")
            << QByteArray("Vianden") << QStringLiteral("bytes")
            << Hostile::cutAfterSecondScanCount(Hostile::jpeg(patternImage({400, 300}), {.scanPerComponent = true}))
            << QStringLiteral("le fichier JPEG est tronqué") << true;
        QTest::newRow("progressive, cut in the second scan's header")
            << QByteArray("Vianden") << QStringLiteral("bytes") << Hostile::cutAfterSecondScanCount(progressive)
            << QStringLiteral("le fichier JPEG est tronqué") << true;
        // chopped(2) takes off the two bytes of the end marker, and the hole that follows holds
        // nothing but zeros. The 1 GiB is eight times the 128 Mio of the reason, so the limit is
        // reached long before the end of the file.
        QTest::newRow("sparse file of 1 GiB without an end marker")
            << QByteArray("Vianden") << QStringLiteral("sparse") << shown.chopped(2)
            << QStringLiteral("le décodage demanderait de lire plus de 128 Mio") << true;

        // Missing photos: what matters is how their name is shown.
        QTest::newRow("name reversing the text") << QByteArray("Burg \xE2\x80\xAEgpj.") << QStringLiteral("none")
                                                 << QByteArray() << QStringLiteral("fichier introuvable") << false;
        // 4000 letters are also far more than the 1000 characters photo() allows for the whole
        // box, so this row passes only if the name is shortened when shown.
        QTest::newRow("name of 4 KiB") << QByteArray(4000, 'n') << QStringLiteral("none") << QByteArray()
                                       << QStringLiteral("nom trop long") << false;
    }
    void photo()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QFETCH(bool, exists);
        // Every entry of the region has this photo, so that the quiz draws it whatever the draw.
        Rig rig;
        rig.dir.writeLines(QList<QByteArray>(40, "LUX B " + name));
        // make() writes to a path below "pics", so the folder has to exist first. The photo in
        // turn is in place before rig.open() creates the window.
        QVERIFY(QDir().mkpath(QStringLiteral("pics")));
        const QString path = QStringLiteral("pics/") + QFile::decodeName(name) + QStringLiteral(".jpg");
        make(kind, path, bytes);
        rig.open();
        TfTourelix &form = *rig.form;
        // The expected path goes through Lcl::shownName too, so the long name and the one with a
        // reversing character are compared in the form meant for display.
        const QString shownPath = Lcl::shownName(rig.dir.path() + u'/' + path);
        const QString message = QStringLiteral("Impossible de charger la photo « %1 » : %2").arg(shownPath, reason);

        {
            const Watchdog watchdog(QStringLiteral("\"Départ\" over a hostile photo"));
            QTest::mouseClick(form.btStart, Qt::LeftButton);
        }
        QCOMPARE(rig.recorder.boxes.size(), 1);
        const Lcl::Box &box = rig.recorder.boxes[0];
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY2(box.text.startsWith(message), qPrintable(box.text));
        QVERIFY2(box.text.size() < 1000, qPrintable(QString::number(box.text.size())));
        // The button still reads "Départ": a quiz whose first photo fails has not begun, and the
        // player can click again.
        QCOMPARE(form.btStart->text(), QStringLiteral("Départ"));
        checkSettled(form);

        // Forget the box of the quiz, so that the lists of titles below speak of the slideshow
        // alone.
        rig.recorder.clear();
        form.tiRQ->setInterval(3600 * 1000); // ticks come from the test alone
        {
            const Watchdog watchdog(QStringLiteral("\"Diaporama\" over a hostile photo"));
            trigger(form, "mFileSlideshow");
            form.tiVQTimer();
            QCoreApplication::sendPostedEvents(); // the "Datei error" box opens once the tick is over
        }
        // The field shows the name as it stands in the catalogue, whereas the box below gives it
        // through Lcl::shownName.
        QCOMPARE(form.edSlide->text(), QString::fromUtf8(name));
        // A photo that is there but unreadable leaves its message over the picture and opens no
        // box, so the show is not held up; a missing one gives the "Datei error" box.
        if (exists) {
            QCOMPARE(rig.recorder.titles(), QStringList());
            QVERIFY2(form.imCastle->notice().startsWith(message), qPrintable(form.imCastle->notice()));
        } else {
            QCOMPARE(rig.recorder.titles(), QStringList{QStringLiteral("Datei error")});
            QCOMPARE(rig.recorder.boxes[0].text,
                     QStringLiteral("Foto nicht gefunden für ") + Lcl::shownName(QString::fromUtf8(name)));
        }
        // The show must still be running after the failure, otherwise this click would not end it.
        // last() is used because the missing photos already have one title in the list.
        QTest::mouseClick(form.btStart, Qt::LeftButton); // "Stop"
        QCOMPARE(rig.recorder.titles().last(), QStringLiteral("Fin du diaporama"));
        checkSettled(form);
    }
};

QTEST_MAIN(TestHostile)
#include "tst_hostile.moc"
