// The slideshow: "Diaporama", the timer's ticks, pause and stop, played on the real window.
#include "app/imageview.h"
#include "app/tourelix.h"
#include "fixture.h"
#include "lcl/error.h"
#include "slideshow/photocache.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

namespace {

constexpr int Never = 3600 * 1000; // an interval no test outlives: ticks come from the test alone
// A short interval in milliseconds for the tests that let the real timer run, so that 40 slides
// need about a second of timer time.
constexpr int Quick = 20;

const QString EndTitle = QStringLiteral("Fin du diaporama");

// One tick, and the boxes it announced: they open from the event loop once the tick is over.
void tick(TfTourelix &form)
{
    // The timer's handler is called directly, so a slide advances at a known point and the running
    // timer's interval plays no part.
    form.tiVQTimer();
    QCoreApplication::sendPostedEvents();
}

QString position(int number, int total)
{
    return QStringLiteral("Château/Forteresse %1/%2").arg(number).arg(total);
}

// True as soon as the answers list or one of the radio buttons is visible. The negated form
// therefore states that all of them are hidden, while the plain form does not say which one is
// back.
bool anyQuizControlShown(const TfTourelix &form)
{
    bool shown = find<QComboBox>(form, "cobAnswers")->isVisible();
    for (const QString &name : RadioNames)
        shown |= find<QRadioButton>(form, name)->isVisible();
    return shown;
}

// Numbers start at 1 and the suffix goes after the number: a count of 2 with " (L)" gives "Burg 1
// (L)" and "Burg 2 (L)".
QStringList burgNames(int count, const QString &suffix = {})
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names.append(QStringLiteral("Burg %1").arg(i) + suffix);
    return names;
}

} // namespace

// Each test builds its own window or work directory, so nothing carries over from one test to the
// next. The show is driven in one of two ways: with the interval at Never the test calls tick()
// and checks after each slide, and with a short interval the real timer runs while the test waits
// for a condition. Boxes are not answered by hand; the rig's recorder collects them, and its
// whileOpen callback lets a test act while one is open. The last two tests leave the window aside
// and use PhotoCache alone.
class TestSlideshow : public QObject
{
    Q_OBJECT

private slots:
    void wholeShow_data()
    {
        QTest::addColumn<QByteArray>("regionItem");
        QTest::addColumn<int>("players");
        QTest::addColumn<bool>("timer");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Luxembourg, ticks") << QByteArray("mSettingsRegionLU") << 1 << false << burgNames(40);
        QTest::newRow("Luxembourg, timer") << QByteArray("mSettingsRegionLU") << 1 << true << burgNames(40);
        // The full list has 163 places and the rig's 40 castles fill the first ones. The other 123
        // have neither name nor country, and the caption's form with a country leaves " ()" of
        // them.
        QStringList all = burgNames(40, QStringLiteral(" (L)"));
        while (all.size() < 163)
            all.append(QStringLiteral(" ()"));
        QTest::newRow("full list of 163, two players: no trimming")
            << QByteArray("mSettingsRegionAll") << 2 << false << all;
    }
    void wholeShow()
    {
        QFETCH(QByteArray, regionItem);
        QFETCH(int, players);
        QFETCH(bool, timer);
        QFETCH(QStringList, expected);
        Rig rig(luxembourgLines(40));
        TfTourelix &form = *rig.form;
        if (players == 2)
            trigger(form, "mSettingsPlayers2");
        trigger(form, regionItem);
        // The interval is replaced after the menu choices and before the show starts, so the first
        // tick already follows it.
        form.tiRQ->setInterval(timer ? Quick : Never);
        QStringList seen;
        // Clearing the field is not recorded as a slide. QLineEdit emits textChanged only when the
        // text differs, so a run of equal captions such as " ()" may be recorded once; the list is
        // compared in the timer row alone, where all names differ.
        connect(form.edSlide, &QLineEdit::textChanged, this, [&seen](const QString &text) {
            if (!text.isEmpty())
                seen.append(text);
        });

        // Focus is put elsewhere first, so the check below that the start button has it proves
        // that starting the show moved it there.
        form.edName1->setFocus();
        trigger(form, "mFileSlideshow");
        QCOMPARE(text(form, "stSlide"), QStringLiteral("Diaporama"));
        QCOMPARE(text(form, "edSlide"), QString());
        QVERIFY(!anyQuizControlShown(form));
        QVERIFY(form.edSlide->isVisible());
        QCOMPARE(form.btStart->text(), QStringLiteral("Stop"));
        QVERIFY(form.btStart->isEnabled());
        QCOMPARE(form.focusWidget(), static_cast<QWidget *>(form.btStart));
        QCOMPARE(form.btPause->text(), QStringLiteral("Pause"));
        QVERIFY(form.btPause->isVisible());
        QVERIFY(form.tiRQ->isActive());
        // Starting shows no photo yet: the first one comes with the first tick, not with the menu
        // item.
        QVERIFY(form.imCastle->isEmpty());

        const int total = int(expected.size());
        if (timer) {
            // The first box to appear must be the closing one, since every photo of this row
            // exists. The limit is generous for slow machines; 40 ticks of 20 ms take about 0.8
            // seconds.
            QTRY_VERIFY_WITH_TIMEOUT(!rig.recorder.boxes.isEmpty(), 120000);
            QCOMPARE(seen, expected);
        } else {
            // Slides are counted from 1 as in the caption, the lists from 0: slide 1 is compared
            // with expected[0] and castle 0.
            for (int number = 1; number <= total; ++number) {
                tick(form);
                QCOMPARE(text(form, "stSlide"), position(number, total));
                QCOMPARE(text(form, "edSlide"), expected[number - 1]);
                // The width is looked up by the castle's name and not by the caption, which may
                // carry a country: "Burg 1 (L)" would not be found as a key.
                const QByteArray name = form.aCastles.value(number - 1).Name;
                QCOMPARE(rig.shownWidth(), rig.widths.value(name));
                QVERIFY(rig.recorder.boxes.isEmpty());
            }
            // The end takes one tick more than there are slides: the 41st for 40 castles, the
            // 164th for the full list. The last slide thus stays up for a whole interval.
            tick(form);
        }
        // Comparing the whole list also proves that there was just one box. A failed QCOMPARE
        // leaves the function, so first() below is not reached with an empty list.
        QCOMPARE(rig.recorder.titles(), QStringList{EndTitle});
        QCOMPARE(rig.recorder.boxes.first().text,
                 QStringLiteral("Tous les châteaux et forteresses ont été montrés. Diaporama terminé."));
        QVERIFY(!form.tiRQ->isActive());
        // The closing tick must not move the counter on: it stays at 40/40 rather than 41/40.
        QCOMPARE(text(form, "stSlide"), position(total, total));
        QVERIFY(!form.btStart->isEnabled());
        QVERIFY(!form.btPause->isVisible());
        QVERIFY(!anyQuizControlShown(form));

        // The finished show leaves the start button disabled and the answer controls hidden; a new
        // quiz has to bring both back.
        trigger(form, "mFileNew");
        QVERIFY(anyQuizControlShown(form));
        QCOMPARE(form.btStart->text(), QStringLiteral("Départ"));
        QVERIFY(form.btStart->isEnabled());
    }

    void slideCaptions_data()
    {
        QTest::addColumn<QByteArray>("regionItem");
        QTest::addColumn<int>("total");
        QTest::addColumn<QStringList>("expected"); // the first slides
        // The total belongs to the region and not to the number of castles filled in: two
        // Luxembourg lines still give "1/40".
        QTest::newRow("Luxembourg: names only")
            << QByteArray("mSettingsRegionLU") << 40 << QStringList{"Vianden", "Beaufort"};
        QTest::newRow("Benelux: with countries")
            << QByteArray("mSettingsRegionBNL") << 50
            << QStringList{"Vianden (L)", "Gravensteen (B)", "Muiderslot (NL)", " ()"};
        // One castle carries the code for this region, so the second place is blank. Without
        // countries a blank caption is empty, whereas the Benelux row expects " ()".
        QTest::newRow("France I: names only") << QByteArray("mSettingsRegionF1") << 50 << QStringList{"Chambord", ""};
        QTest::newRow("France II: names only")
            << QByteArray("mSettingsRegionF2") << 106 << QStringList{"Chambord", "Pierrefonds"};
        QTest::newRow("full list: with countries, none for an unknown code")
            << QByteArray("mSettingsRegionAll") << 163
            << QStringList{"Vianden (L)",  "Beaufort (L)",    "Gravensteen (B)", "Muiderslot (NL)",
                           "Chambord (F)", "Pierrefonds (F)", "Heidelberg ()",   " ()"};
    }
    void slideCaptions()
    {
        QFETCH(QByteArray, regionItem);
        QFETCH(int, total);
        QFETCH(QStringList, expected);
        // One set of castles serves all rows; the region chosen decides which of them appear. The
        // last one has a country code that yields no letter, hence "Heidelberg ()" in the full
        // list.
        Rig rig({"LUX B Vianden", "LUX L Beaufort", "BEL X Gravensteen", "NLD X Muiderslot", "FRA 1 Chambord",
                 "FRA 2 Pierrefonds", "DEU X Heidelberg"});
        TfTourelix &form = *rig.form;
        form.tiRQ->setInterval(Never);
        trigger(form, regionItem);
        trigger(form, "mFileSlideshow");
        // Just the slides listed in the row are played, so the show is still running when the test
        // ends.
        for (int number = 1; number <= expected.size(); ++number) {
            tick(form);
            QCOMPARE(text(form, "stSlide"), position(number, total));
            QCOMPARE(text(form, "edSlide"), expected[number - 1]);
        }
        // Blank places among these slides must pass silently, without a box about a missing photo.
        QVERIFY(rig.recorder.boxes.isEmpty());
    }

    void pauseAndResume()
    {
        Rig rig(luxembourgLines(40));
        TfTourelix &form = *rig.form;
        form.tiRQ->setInterval(Quick);
        QStringList seen;
        connect(form.edSlide, &QLineEdit::textChanged, this, [&seen](const QString &text) {
            if (!text.isEmpty())
                seen.append(text);
        });
        trigger(form, "mFileSlideshow");
        // At least three slides are awaited so that the pause falls in the middle of the show.
        // More may have come by then, so the later checks compare with a snapshot and not with a
        // fixed number.
        QTRY_VERIFY_WITH_TIMEOUT(seen.size() >= 3, 60000);

        click(form, "btPause");
        QCOMPARE(form.btPause->text(), QStringLiteral("Reprise"));
        QVERIFY(!form.tiRQ->isActive());
        // The snapshot is taken once the timer has stopped; from here on neither names, counter
        // nor picture may change until the show is resumed.
        const QStringList paused = seen;
        const QString number = text(form, "stSlide");
        const int width = rig.shownWidth();
        // A new interval waits for the resumption.
        trigger(form, "mSettingsSlideshow4");
        QCOMPARE(form.tiRQ->interval(), 3000);
        QVERIFY(!form.tiRQ->isActive());
        // The short interval is restored for the resumption. Setting the interval of a stopped
        // QTimer does not start it, which the next check confirms.
        form.tiRQ->setInterval(Quick);
        QVERIFY(!form.tiRQ->isActive());
        // Events already waiting get their turn here, so a slide still queued behind the pause
        // would show up in the comparisons that follow.
        QCoreApplication::processEvents();
        QCOMPARE(seen, paused);
        QCOMPARE(text(form, "stSlide"), number);
        QCOMPARE(rig.shownWidth(), width);
        QVERIFY(rig.recorder.boxes.isEmpty());

        click(form, "btPause");
        QCOMPARE(form.btPause->text(), QStringLiteral("Pause"));
        QVERIFY(form.tiRQ->isActive());
        // A new interval applies to the running timer at once.
        trigger(form, "mSettingsSlideshow1");
        QCOMPARE(form.tiRQ->interval(), 1000);
        QVERIFY(form.tiRQ->isActive());
        // One slide more than at the pause is enough: the names seen so far must then be an
        // unbroken beginning of Burg 1, Burg 2 and so on.
        QTRY_VERIFY_WITH_TIMEOUT(seen.size() > paused.size(), 60000);
        // Nothing skipped, nothing repeated across the pause.
        QCOMPARE(seen, burgNames(40).first(seen.size()));
    }

    // All four rows share the same expectations: running or paused, by key or by button, the show
    // must end in the same state.
    void stop_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("escape"); // Escape pressed rather than "Stop" clicked
        QTest::newRow("running") << false << false;
        QTest::newRow("paused") << true << false;
        QTest::newRow("running, Escape") << false << true;
        QTest::newRow("paused, Escape") << true << true;
    }
    void stop()
    {
        QFETCH(bool, paused);
        QFETCH(bool, escape);
        Rig rig(luxembourgLines(40));
        TfTourelix &form = *rig.form;
        form.tiRQ->setInterval(Never);
        trigger(form, "mFileSlideshow");
        // Three slides are shown before the stop, which is why "3/40" and "Burg 3" are expected to
        // remain afterwards.
        for (int i = 0; i < 3; ++i)
            tick(form);
        if (paused)
            click(form, "btPause");
        // The key goes to the widget that has the focus, as a real key press would, or to the
        // window itself when none has it.
        if (escape)
            QTest::keyClick(form.focusWidget() ? form.focusWidget() : &form, Qt::Key_Escape);
        else
            click(form, "btStart");
        QCOMPARE(rig.recorder.titles(), QStringList{EndTitle});
        QCOMPARE(rig.recorder.boxes.first().text, QStringLiteral("Le diaporama a été terminé par l'utilisatueur"));
        QVERIFY(!form.tiRQ->isActive());
        QVERIFY(!form.btStart->isEnabled());
        // The button keeps its caption when it is disabled; a new quiz is what turns it back into
        // "Départ".
        QCOMPARE(form.btStart->text(), QStringLiteral("Stop"));
        QVERIFY(!form.btPause->isVisible());
        QCOMPARE(text(form, "stSlide"), position(3, 40));
        QCOMPARE(text(form, "edSlide"), QStringLiteral("Burg 3"));
        QVERIFY(!anyQuizControlShown(form));
    }

    // Once the show is over the start button is disabled: the empty verdict fields say how to go on,
    // as hints only, and the next show or quiz takes them away.
    void howToGoOn_data()
    {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<bool>("stopped");  // by "Stop", or else at its end
        QTest::addColumn<QString>("slide"); // what the slide's field keeps
        // 41 ticks are 40 slides and the closing one, so the show ends by itself and keeps the
        // last name.
        QTest::newRow("ended") << 41 << false << QStringLiteral("Burg 40");
        QTest::newRow("stopped") << 3 << true << QStringLiteral("Burg 3");
        QTest::newRow("stopped before the first slide") << 0 << true << QString();
    }
    void howToGoOn()
    {
        QFETCH(int, ticks);
        QFETCH(bool, stopped);
        QFETCH(QString, slide);
        Rig rig(luxembourgLines(40));
        TfTourelix &form = *rig.form;
        form.tiRQ->setInterval(Never);
        // The fields are read afresh on each call, so the same lambda serves before, during and
        // after the box.
        const auto hints = [&form] {
            return QStringList{form.edAnswer->placeholderText(), form.edAnswer2->placeholderText(),
                               form.edSlide->placeholderText()};
        };
        const QStringList goOn{QStringLiteral("Revoir : Fichier › Diaporama"),
                               QStringLiteral("Jouer : Fichier › Nouveau quiz"), QString()};
        QStringList hintsDuringBox;
        // This keeps the hints as they are while the box is open. The list starts out empty, so
        // comparing it later with three empty strings also proves that the callback ran.
        rig.recorder.whileOpen = [&](const Lcl::Box &) { hintsDuringBox = hints(); };
        trigger(form, "mFileSlideshow");
        // QStringList(3) holds three empty strings: starting the show must have removed the hints
        // from all three fields.
        QCOMPARE(hints(), QStringList(3));
        for (int i = 0; i < ticks; ++i)
            tick(form);
        if (stopped)
            click(form, "btStart");
        QCOMPARE(rig.recorder.titles(), QStringList{EndTitle});
        // The hints on how to go on may appear only after the closing box has gone, not behind it.
        QCOMPARE(hintsDuringBox, QStringList(3));
        QVERIFY(!form.btStart->isEnabled());
        QCOMPARE(hints(), goOn);
        QVERIFY(form.edAnswer->isVisible() && form.edAnswer2->isVisible());
        QCOMPARE(text(form, "edAnswer"), QString());
        QCOMPARE(text(form, "edAnswer2"), QString());
        QCOMPARE(text(form, "edSlide"), slide);

        // A second show from the finished state must take the hints away, and stopping it must
        // bring them back.
        trigger(form, "mFileSlideshow");
        QCOMPARE(hints(), QStringList(3));
        click(form, "btStart");
        QCOMPARE(hints(), goOn);
        // The new quiz puts its own hints in place of the show's, and the slide's field has none.
        trigger(form, "mFileNew");
        QCOMPARE(hints(), (QStringList{QStringLiteral("Cliquez sur « Départ »"),
                                       QStringLiteral("ou appuyez sur Entrée"), QString()}));
    }

    void brokenPhotos()
    {
        // The first two faults leave no file to open and are announced by a box. The other two
        // leave a file that cannot be decoded and are reported by a notice in the picture area.
        enum Fault { Missing, Folder, Corrupt, Empty };
        // Slide 10 follows a corrupt photo with a missing one; 22 follows two undecodable ones.
        const QHash<int, Fault> faults{{5, Missing}, {9, Corrupt},  {10, Missing}, {12, Folder},
                                       {20, Empty},  {21, Corrupt}, {40, Missing}};
        Rig rig(luxembourgLines(40));
        TfTourelix &form = *rig.form;
        // The fixed seed gives the same sequence of noise on every run.
        QRandomGenerator noise(7);
        for (auto fault = faults.cbegin(); fault != faults.cend(); ++fault) {
            const QString path = rig.photo(QStringLiteral("Burg %1").arg(fault.key()));
            // The good photo goes first in every case. For Missing that is all; the other faults
            // put something else under the same name.
            QVERIFY(QFile::remove(path));
            if (fault.value() == Folder) {
                // A directory with the photo's name makes the path exist without being a file, so
                // a check for mere existence would not be enough.
                QVERIFY(QDir().mkpath(path));
            } else if (fault.value() != Missing) {
                // Corrupt gets 4096 bytes, filled with noise just below, and Empty gets none, so
                // the uninitialized memory is never written out.
                QByteArray bytes(fault.value() == Corrupt ? 4096 : 0, Qt::Uninitialized);
                for (char &byte : bytes)
                    byte = char(noise.bounded(256));
                if (!bytes.isEmpty())
                    bytes[0] = 'x'; // never a JPEG's start of image
                rig.dir.writeFile(QStringLiteral("pics/Burg %1.jpg").arg(fault.key()), bytes);
            }
        }
        form.tiRQ->setInterval(Never);
        trigger(form, "mFileSlideshow");

        // A faulty slide leaves the earlier picture up, so this changes on sound slides only.
        // Slides 9 and 10 are both faulty and must still show the width of Burg 8. Slide 1 is
        // sound, so the -1 is replaced before the first comparison.
        int width = -1; // the last photo shown
        for (int number = 1; number <= 40; ++number) {
            const QString name = QStringLiteral("Burg %1").arg(number);
            const auto fault = faults.constFind(number);
            const bool absent = fault != faults.cend() && (*fault == Missing || *fault == Folder);
            const bool broken = fault != faults.cend() && !absent;
            // Boxes are cleared before each tick, so those checked below belong to this slide
            // alone.
            rig.recorder.clear();
            tick(form);
            QCOMPARE(text(form, "edSlide"), name);
            if (absent) {
                QCOMPARE(rig.recorder.titles(), QStringList{QStringLiteral("Datei error")});
                QCOMPARE(rig.recorder.boxes.first().text, QStringLiteral("Foto nicht gefunden für ") + name);
            } else {
                QVERIFY(rig.recorder.boxes.isEmpty());
            }
            if (broken)
                QVERIFY2(form.imCastle->notice().contains(name + ".jpg"), qPrintable(form.imCastle->notice()));
            else
                QCOMPARE(form.imCastle->notice(), QString());
            if (fault == faults.cend())
                width = rig.widths.value(name.toUtf8());
            QCOMPARE(rig.shownWidth(), width);
        }
        // Slide 40 is missing and has left its own box, which must go before the closing box can
        // be checked alone.
        rig.recorder.clear();
        tick(form);
        QCOMPARE(rig.recorder.titles(), QStringList{EndTitle});
    }

    // A missing photo's box does not hold the show: at 1,0 sec the next slide, and its own box, come
    // while the first box is still open.
    void showGoesOnBehindItsBox()
    {
        Rig rig(luxembourgLines(40));
        TfTourelix &form = *rig.form;
        QVERIFY(QFile::remove(rig.photo(QStringLiteral("Burg 1"))));
        QVERIFY(QFile::remove(rig.photo(QStringLiteral("Burg 2"))));
        trigger(form, "mSettingsSlideshow1");
        QElapsedTimer clock;
        QStringList openedMeanwhile;
        QString captionMeanwhile;
        // The second box calls the same callback while the first call is still waiting. The flag
        // is cleared before the wait, so the nested call returns at once.
        bool first = true;
        rig.recorder.whileOpen = [&](const Lcl::Box &) {
            if (!first)
                return;
            first = false;
            // The wait lasts until 2.5 seconds after the start and not for a fixed time: a box
            // opened at 1.0 seconds is held for another 1.5. The ticks due at 1 and 2 seconds fall
            // within it, the one at 3 seconds does not.
            QTest::qWait(int(2500 - clock.elapsed()));
            openedMeanwhile = rig.recorder.titles();
            captionMeanwhile = text(form, "stSlide");
        };
        clock.start();
        trigger(form, "mFileSlideshow");
        QTRY_VERIFY_WITH_TIMEOUT(!first, 10000);
        QCOMPARE(openedMeanwhile, QStringList(2, QStringLiteral("Datei error")));
        QCOMPARE(rig.boxTexts(QStringLiteral("Datei error")),
                 (QStringList{QStringLiteral("Foto nicht gefunden für Burg 1"),
                              QStringLiteral("Foto nicht gefunden für Burg 2")}));
        // The caption is compared with the first slide's only: it is enough that the show had
        // moved on while the box was open.
        QVERIFY2(captionMeanwhile != position(1, 40), qPrintable(captionMeanwhile));
        click(form, "btStart");
    }

    void tickDuringBox_data()
    {
        QTest::addColumn<QString>("title"); // the box during which a tick comes; empty: a help box, timer running
        QTest::newRow("tick during a missing-photo box") << QStringLiteral("Datei error");
        QTest::newRow("tick during the end box") << EndTitle;
        QTest::newRow("timer running during a help box") << QString();
    }
    void tickDuringBox()
    {
        QFETCH(QString, title);
        Rig rig(luxembourgLines(40));
        TfTourelix &form = *rig.form;
        QVERIFY(QFile::remove(rig.photo(QStringLiteral("Burg 5"))));
        QVERIFY(QFile::remove(rig.photo(QStringLiteral("Burg 7"))));
        const bool timer = title.isEmpty();
        form.tiRQ->setInterval(timer ? Quick : Never);
        // The first flag limits the action to one box; the second records whether the timer drove
        // the show forward behind the help box, and stays false in the other rows.
        bool acted = false, ticked = false;
        rig.recorder.whileOpen = [&](const Lcl::Box &box) {
            // In the rows with a title, other boxes are passed over until the named one opens. In
            // the timer row the first box counts, which is the help box opened right after the
            // start.
            if (acted || (!timer && box.title != title))
                return;
            acted = true;
            // The callback does not return before the counter has reached 8, so the help box stays
            // open while the timer keeps ticking.
            if (timer)
                ticked = QTest::qWaitFor([&form] { return form.iQuestions1 >= 8; }, 60000);
            else
                tick(form);
        };
        trigger(form, "mFileSlideshow");
        if (timer) {
            trigger(form, "mHelpAbout");
            QTRY_VERIFY_WITH_TIMEOUT(!form.btStart->isEnabled(), 120000);
        }
        // Whatever came in between, the name shown and the picture shown belong together.
        for (int step = 0; step < 100 && form.btStart->isEnabled(); ++step) {
            tick(form);
            const QByteArray shown = text(form, "edSlide").toUtf8();
            // These two have no photo and leave an earlier picture in place, so name and width
            // cannot match for them.
            if (shown != "Burg 5" && shown != "Burg 7")
                QCOMPARE(rig.shownWidth(), rig.widths.value(shown));
        }
        QVERIFY(acted);
        QCOMPARE(ticked, timer);
        QVERIFY(!form.btStart->isEnabled());
        QVERIFY(!form.btPause->isVisible());
        QVERIFY(!form.tiRQ->isActive());
        QVERIFY(rig.recorder.titles().contains(EndTitle));
        // Each missing photo must be announced exactly once and in order; a slide repeated or
        // skipped because of the extra tick would show here.
        QCOMPARE(rig.boxTexts(QStringLiteral("Datei error")),
                 (QStringList{QStringLiteral("Foto nicht gefunden für Burg 5"),
                              QStringLiteral("Foto nicht gefunden für Burg 7")}));
    }

    void newQuizEndsShow_data()
    {
        QTest::addColumn<QByteArray>("answersItem");
        QTest::addColumn<bool>("option");
        QTest::addColumn<int>("buttons"); // radio buttons back; 0: the list instead
        // With the option on, 5 answers need a sixth radio button; with it off, five remain. For
        // 10 answers no button is shown and the list takes their place.
        QTest::newRow("5 answers") << QByteArray("mSettingsAnswers5") << true << 6;
        QTest::newRow("5 answers, option off") << QByteArray("mSettingsAnswers5") << false << 5;
        QTest::newRow("10 answers") << QByteArray("mSettingsAnswers10") << true << 0;
    }
    void newQuizEndsShow()
    {
        QFETCH(QByteArray, answersItem);
        QFETCH(bool, option);
        QFETCH(int, buttons);
        Rig rig(luxembourgLines(40));
        TfTourelix &form = *rig.form;
        trigger(form, answersItem);
        if (!option)
            trigger(form, "mOptionsNoAnswer");
        form.tiRQ->setInterval(Never);
        trigger(form, "mFileSlideshow");
        // Two slides are shown first so that the slide's field holds a name which the new quiz has
        // to clear.
        tick(form);
        tick(form);

        trigger(form, "mFileNew");
        QVERIFY(!form.tiRQ->isActive());
        QVERIFY(!form.btPause->isVisible());
        QCOMPARE(form.btStart->text(), QStringLiteral("Départ"));
        QVERIFY(form.btStart->isEnabled());
        QCOMPARE(text(form, "edSlide"), QString());
        // The count of buttons is checked one by one: with 5 expected, the first five are visible
        // and the sixth is hidden; with 0, all six are hidden.
        for (int i = 1; i <= 6; ++i)
            QCOMPARE(find<QRadioButton>(form, RadioNames[i - 1])->isVisible(), i <= buttons);
        QCOMPARE(form.cobAnswers->isVisible(), buttons == 0);

        click(form, "btStart");
        QCOMPARE(form.btStart->text(), QStringLiteral("Réponse"));
        // Leaving the show through a new quiz is silent: unlike "Stop", it brings no closing box.
        QVERIFY(rig.recorder.boxes.isEmpty());
    }

    // The photo decoded ahead of a tick must never be a stale one.
    void photoCache_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<qreal>("ratio"); // of the screen it is prepared for
        QTest::addColumn<QColor>("expected");
        QTest::newRow("untouched") << QString() << 1.0 << QColor(Qt::red);
        QTest::newRow("rewritten") << QStringLiteral("rewrite") << 1.0 << QColor(Qt::blue);
        QTest::newRow("other photo asked") << QStringLiteral("other") << 1.0 << QColor(Qt::green);
        // An invalid colour stands for an expected error: no picture may come back once the file
        // has gone.
        QTest::newRow("removed") << QStringLiteral("remove") << 1.0 << QColor();
        QTest::newRow("ratio 2, untouched") << QString() << 2.0 << QColor(Qt::yellow);
        QTest::newRow("ratio 2, double-size file rewritten") << QStringLiteral("rewrite@2x") << 2.0 << QColor(Qt::cyan);
        // Without its double-size file the photo falls back to the ordinary one, so red is
        // expected in place of yellow.
        QTest::newRow("ratio 2, double-size file removed") << QStringLiteral("remove@2x") << 2.0 << QColor(Qt::red);
        QTest::newRow("asked for another ratio") << QStringLiteral("ratio") << 1.0 << QColor(Qt::yellow);
    }
    void photoCache()
    {
        QFETCH(QString, change);
        QFETCH(qreal, ratio);
        QFETCH(QColor, expected);
        const WorkDir dir;
        // Each file has a colour of its own, so the colour of the result tells which file, and
        // which state of it, was decoded.
        dir.writePhoto("A", {40, 30}, Qt::red);
        dir.writePhoto("A@2x", {80, 60}, Qt::yellow);
        dir.writePhoto("B", {40, 30}, Qt::green);
        PhotoCache cache;
        const QSize viewport(400, 300);
        // The photo is prepared before the files are changed, so a cache that handed out its
        // prepared picture without checking would return the old colour.
        cache.prepare(QStringLiteral("./pics/A.jpg"), viewport, ratio);
        QString asked = QStringLiteral("./pics/A.jpg");
        qreal askedRatio = ratio;
        if (change == u"rewrite")
            dir.writePhoto("A", {200, 150}, Qt::blue); // another length, in case the clock did not move
        else if (change == u"rewrite@2x")
            dir.writePhoto("A@2x", {120, 90}, Qt::cyan);
        else if (change == u"other")
            asked = QStringLiteral("./pics/B.jpg");
        else if (change == u"remove")
            QVERIFY(QFile::remove(QStringLiteral("pics/A.jpg")));
        else if (change == u"remove@2x")
            QVERIFY(QFile::remove(QStringLiteral("pics/A@2x.jpg")));
        else if (change == u"ratio")
            askedRatio = 2;
        try {
            const Picture picture = cache.take(asked, viewport, askedRatio);
            QVERIFY(expected.isValid());
            // JPEG compression is lossy, so the pixel in the middle is compared with a margin of
            // 40 per channel; the test colours lie much further apart.
            const QColor centre = picture.image.pixelColor(picture.image.rect().center());
            QVERIFY2(qAbs(centre.red() - expected.red()) < 40 && qAbs(centre.green() - expected.green()) < 40 &&
                         qAbs(centre.blue() - expected.blue()) < 40,
                     qPrintable(centre.name()));
        } catch (const Error &e) {
            // An error passes only in the row that expects one; elsewhere its message becomes the
            // reason for the failure.
            QVERIFY2(!expected.isValid(), qPrintable(e.message()));
        }
    }

    // Preparing a photo that cannot be decoded must not throw, since that call stands outside the
    // check; the error has to come out when the photo is taken.
    void photoCacheKeepsErrors()
    {
        const WorkDir dir;
        dir.writeFile(QStringLiteral("pics/A.jpg"), "not a photo");
        PhotoCache cache;
        cache.prepare(QStringLiteral("./pics/A.jpg"), {400, 300}, 1);
        QVERIFY_THROWS_EXCEPTION(Error, cache.take(QStringLiteral("./pics/A.jpg"), {400, 300}, 1));
    }
};

// The macro supplies main() with the application object that widgets need. The moc file is
// included below it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSlideshow)
#include "tst_slideshow.moc"
