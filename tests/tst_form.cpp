// The main window driven headless: its start-up state, its menu and settings, a failed catalogue
// and the help boxes.
#include "app/imageview.h"
#include "app/tourelix.h"
#include "fixture.h"
#include "lcl/widgets/controls.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

// What the player sees of the window's controls, to compare before and after an action.
QStringList screen(const QWidget *form)
{
    QStringList lines;
    const auto controls =
        form->findChild<QWidget *>(QStringLiteral("client"))->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (const QWidget *control : controls) {
        QStringList line{control->objectName(),
                         control->isHidden() ? QStringLiteral("hidden") : QStringLiteral("shown"),
                         control->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled")};
        if (const auto *label = qobject_cast<const QLabel *>(control))
            line << label->text();
        else if (const auto *edit = qobject_cast<const QLineEdit *>(control))
            line << edit->text() << Lcl::color(edit).name();
        else if (const auto *radio = qobject_cast<const QRadioButton *>(control))
            line << QString::fromUtf8(Lcl::caption(radio)) << QString::number(radio->isChecked());
        else if (const auto *button = qobject_cast<const QPushButton *>(control))
            line << button->text();
        else if (const auto *combo = qobject_cast<const QComboBox *>(control))
            line << QString::number(combo->count()) << QString::fromUtf8(Lcl::comboText(combo));
        else if (const auto *image = qobject_cast<const ImageView *>(control))
            line << QString::number(image->isEmpty());
        lines.append(line.join(u'|'));
    }
    return lines;
}

} // namespace

class TestForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void startUp()
    {
        Rig rig(luxembourgLines(40), {.shown = false});
        const TfTourelix *form = rig.form.get();
        QVERIFY2(rig.recorder.boxes.isEmpty(), qPrintable(rig.recorder.titles().join(u", ")));

        QCOMPARE(form->windowTitle(), QStringLiteral("Quiz de châteaux et de forteresses"));
        QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(form->windowFlags() & Qt::WindowMinimizeButtonHint);

        QCOMPARE(find<QLabel>(form, QStringLiteral("stQuiz"))->text(), QStringLiteral("QUIZ: Châteaux à Luxembourg."));
        for (int i = 0; i < RadioNames.size(); ++i) {
            const auto *radio = find<QRadioButton>(form, RadioNames[i]);
            QVERIFY2(!radio->isHidden(), qPrintable(RadioNames[i]));
            QVERIFY2(!radio->isChecked(), qPrintable(RadioNames[i]));
            QCOMPARE(Lcl::caption(radio), " R\xc3\xa9ponse " + QByteArray::number(i + 1));
        }
        QVERIFY(find<QComboBox>(form, QStringLiteral("cobAnswers"))->isHidden());
        QCOMPARE(find<QLabel>(form, QStringLiteral("stSlide"))->text(), QStringLiteral("Quiz"));
        QVERIFY(find<ImageView>(form, QStringLiteral("imCastle"))->isEmpty());
        const auto *start = find<QPushButton>(form, QStringLiteral("btStart"));
        QCOMPARE(start->text(), QStringLiteral("Départ"));
        QVERIFY(start->isEnabled());
        QVERIFY(find<QPushButton>(form, QStringLiteral("btPause"))->isHidden());
        QVERIFY(!find<QTimer>(form, QStringLiteral("tiRQ"))->isActive());
        QCOMPARE(Lcl::color(find<QLineEdit>(form, QStringLiteral("edName1"))), Lcl::clAqua);
        QVERIFY(!find<QLineEdit>(form, QStringLiteral("edName2"))->isEnabled());
        QVERIFY(!find<QLineEdit>(form, QStringLiteral("edScore2"))->isEnabled());
    }

    void geometry_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<bool>("atLeast"); // answer buttons may grow with their caption
        const auto row = [](const char *name, int x, int y, int w, int h, bool atLeast = false) {
            QTest::newRow(name) << QString::fromLatin1(name) << QRect(x, y, w, h) << atLeast;
        };
        row("imCastle", 10, 10, 400, 300);
        row("edName1", 424, 56, 228, 31);
        row("edScore1", 664, 56, 88, 31);
        row("edName2", 424, 96, 228, 31);
        row("edScore2", 664, 96, 88, 31);
        row("cobAnswers", 10, 328, 334, 31);
        row("btStart", 658, 448, 94, 31);
        row("edAnswer", 424, 152, 328, 31);
        row("edAnswer2", 424, 192, 328, 31);
        row("stQuiz", 424, 10, 328, 21);
        row("stSlide", 424, 247, 328, 21);
        row("edSlide", 424, 279, 328, 31);
        row("btPause", 552, 448, 94, 31);
        row("rbAnswer1", 10, 328, 108, 27, true);
        row("rbAnswer4", 378, 328, 108, 27, true);
        row("rbAnswer2", 10, 368, 108, 27, true);
        row("rbAnswer5", 378, 368, 108, 27, true);
        row("rbAnswer3", 10, 408, 108, 27, true);
        row("rbAnswer6", 378, 408, 108, 27, true);
    }
    void geometry()
    {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        QFETCH(bool, atLeast);
        Rig rig(luxembourgLines(40), {.shown = false});
        const QRect actual = find<QWidget>(rig.form.get(), name)->geometry();
        if (!atLeast) {
            QCOMPARE(actual, rect);
            return;
        }
        QCOMPARE(actual.topLeft(), rect.topLeft());
        QVERIFY2(actual.width() >= rect.width() && actual.height() >= rect.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(actual.width()).arg(actual.height())));
    }

    // A disabled name field looks like the other disabled fields, whatever colour it was given.
    void disabledNameLooksDisabled_data()
    {
        QTest::addColumn<bool>("turnOnSecond");
        QTest::newRow("one player, after Départ") << false;
        QTest::newRow("back to one player on the second player's turn") << true;
    }
    void disabledNameLooksDisabled()
    {
        QFETCH(bool, turnOnSecond);
        Rig rig(luxembourgLines(40));
        QVERIFY(rig.exposed);
        TfTourelix *form = rig.form.get();
        if (turnOnSecond) {
            trigger(form, "mSettingsPlayers2");
            click(form, "btStart");
            click(form, "btStart");
            QCOMPARE(Lcl::color(form->edName2), Lcl::clAqua);
            trigger(form, "mSettingsPlayers1");
        } else {
            click(form, "btStart");
        }
        QVERIFY(!form->edName2->isEnabled());
        // The right end of both fields holds no text: only their background shows there.
        const auto background = [](QWidget *field) {
            return field->grab().toImage().pixelColor(field->width() - 8, field->height() / 2);
        };
        QCOMPARE(background(form->edName2), background(form->edScore2));
    }

    // Every region's caption shows whole in its label, in the font the label really uses.
    void regionCaptionsFit_data()
    {
        QTest::addColumn<QString>("item");
        for (const char *item : {"mSettingsRegionLU", "mSettingsRegionBNL", "mSettingsRegionF1", "mSettingsRegionF2",
                                 "mSettingsRegionAll"})
            QTest::newRow(item) << QString::fromLatin1(item);
    }
    void regionCaptionsFit()
    {
        QFETCH(QString, item);
        Rig rig(luxembourgLines(40), {.shown = false});
        TfTourelix *form = rig.form.get();
        trigger(form, item);
        trigger(form, "mFileNew");
        const QLabel *caption = form->stQuiz;
        QVERIFY(caption->text().startsWith(u"QUIZ: Châteaux "));
        const int needed = QFontMetrics(caption->font()).horizontalAdvance(caption->text());
        QVERIFY2(needed <= caption->contentsRect().width(), qPrintable(QStringLiteral("%1 needs %2 px in %3: %4")
                                                                           .arg(caption->text())
                                                                           .arg(needed)
                                                                           .arg(QFontInfo(caption->font()).family())
                                                                           .arg(caption->contentsRect().width())));
    }

    // The frame can be dragged smaller: the controls stay where they are and less of them shows.
    void shrinks()
    {
        Rig rig(luxembourgLines(40));
        QVERIFY(rig.exposed);
        TfTourelix *form = rig.form.get();
        const QRect start = form->btStart->geometry();
        form->resize(300, 200);
        QTRY_COMPARE(form->size(), QSize(300, 200));
        QCOMPARE(form->btStart->geometry(), start);
    }

    void menuItems_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption"); // null: a separator
        QTest::addColumn<int>("mark");        // -1: no check mark at all
        const auto row = [](const char *name, const QString &caption, int mark = -1) {
            QTest::newRow(name) << QString::fromLatin1(name) << caption << mark;
        };
        row("mFile", QStringLiteral("Fichier"));
        row("mFileNew", QStringLiteral("Nouveau quiz"));
        row("mFileSlideshow", QStringLiteral("Diaporama"));
        row("mFileSeparator1", QString());
        row("mFileReview", QStringLiteral("Bilan du quiz"));
        row("mFilePhotos", QStringLiteral("Photos des châteaux…"));
        row("mFileMap", QStringLiteral("Carte des châteaux"));
        row("mFileSeparator2", QString());
        row("mFileExit", QStringLiteral("Quitter"));
        row("mSettings", QStringLiteral("Options"));
        row("mSettingsPlayers", QStringLiteral("Nombre de joueurs"));
        row("mSettingsPlayers1", QStringLiteral("1 joueur"), 1);
        row("mSettingsPlayers2", QStringLiteral("2 joueurs"), 0);
        row("mSettingsRegion", QStringLiteral("Pays/Région"));
        row("mSettingsRegionLU", QStringLiteral("Luxemburg (40 photos)"), 1);
        row("mSettingsRegionBNL", QStringLiteral("Benelux (50 photos)"), 0);
        row("mSettingsRegionF1", QStringLiteral("France I (50 photos)"), 0);
        row("mSettingsRegionF2", QStringLiteral("France II (106 photos)"), 0);
        row("mSettingsRegionAll", QStringLiteral("Liste complète (163 photos)"), 0);
        row("mSettingsAnswers", QStringLiteral("Réponses proposées"));
        row("mSettingsAnswers5", QStringLiteral("  5 réponses"), 1);
        row("mSettingsAnswers10", QStringLiteral("10 réponses"), 0);
        row("mSettingsAnswers20", QStringLiteral("20 réponses"), 0);
        row("mOptionsNoAnswer", QStringLiteral("Activer \"0 réponse correcte\""), 1);
        row("MenuItem1", QString());
        row("mSettingsSlideshow", QStringLiteral("Interval diaporama"));
        row("mSettingsSlideshow1", QStringLiteral("1,0 sec"), 0);
        row("mSettingsSlideshow2", QStringLiteral("1,5 sec"), 1);
        row("mSettingsSlideshow3", QStringLiteral("2,0 sec"), 0);
        row("mSettingsSlideshow4", QStringLiteral("3,0 sec"), 0);
        row("mHelp", QStringLiteral("Aide"));
        row("mHelpHelp", QStringLiteral("Aide programme"));
        row("mHelpAbout", QStringLiteral("Info programme"));
        row("mHelpPhotos", QStringLiteral("Info données/photos"));
        row("mHelpCredits", QStringLiteral("Crédits des photos"));
    }
    void menuItems()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(int, mark);
        Rig rig(luxembourgLines(40), {.shown = false});
        const QAction *item = find<QAction>(rig.form.get(), name);
        QCOMPARE(item->isSeparator(), caption.isNull());
        // A menu's "&" marks its Alt+letter key and is not shown.
        QCOMPARE(QString(item->text()).remove(QRegularExpression(QStringLiteral("&(?=\\w)"))), caption);
        QCOMPARE(item->isCheckable(), mark >= 0);
        QCOMPARE(item->isChecked(), mark == 1);
    }

    void menuOrder_data()
    {
        QTest::addColumn<QString>("menu"); // empty: the menu bar
        QTest::addColumn<QStringList>("items");
        QTest::newRow("bar") << QString() << QStringList{"mFile", "mSettings", "mHelp"};
        // The original three first, "Quitter" last as in any program; the items added since between, set apart.
        QTest::newRow("mFile") << QStringLiteral("mFile")
                               << QStringList{"mFileNew",    "mFileSlideshow", "mFileSeparator1", "mFileReview",
                                              "mFilePhotos", "mFileMap",       "mFileSeparator2", "mFileExit"};
        QTest::newRow("mSettings") << QStringLiteral("mSettings")
                                   << QStringList{"mSettingsPlayers", "mSettingsRegion", "mSettingsAnswers",
                                                  "mOptionsNoAnswer", "MenuItem1",       "mSettingsSlideshow"};
        QTest::newRow("mSettingsPlayers")
            << QStringLiteral("mSettingsPlayers") << QStringList{"mSettingsPlayers1", "mSettingsPlayers2"};
        QTest::newRow("mSettingsRegion") << QStringLiteral("mSettingsRegion")
                                         << QStringList{"mSettingsRegionLU", "mSettingsRegionBNL", "mSettingsRegionF1",
                                                        "mSettingsRegionF2", "mSettingsRegionAll"};
        QTest::newRow("mSettingsAnswers")
            << QStringLiteral("mSettingsAnswers")
            << QStringList{"mSettingsAnswers5", "mSettingsAnswers10", "mSettingsAnswers20"};
        QTest::newRow("mSettingsSlideshow")
            << QStringLiteral("mSettingsSlideshow")
            << QStringList{"mSettingsSlideshow1", "mSettingsSlideshow2", "mSettingsSlideshow3", "mSettingsSlideshow4"};
        QTest::newRow("mHelp") << QStringLiteral("mHelp")
                               << QStringList{"mHelpHelp", "mHelpAbout", "mHelpPhotos", "mHelpCredits"};
    }
    void menuOrder()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, items);
        Rig rig(luxembourgLines(40), {.shown = false});
        const QWidget *container =
            menu.isEmpty() ? static_cast<QWidget *>(rig.form->menuBar()) : find<QMenu>(rig.form.get(), menu);
        QStringList names;
        for (const QAction *item : container->actions())
            names.append(item->objectName());
        QCOMPARE(names, items);
    }

    void tabOrder()
    {
        Rig rig(luxembourgLines(40), {.shown = false});
        QWidget *form = rig.form.get();
        QCOMPARE(form->focusWidget(), find<QWidget>(form, QStringLiteral("btStart")));
        QStringList stops;
        for (QWidget *w = form->nextInFocusChain(); w != form; w = w->nextInFocusChain())
            if (w->window() == form && (w->focusPolicy() & Qt::TabFocus))
                stops.append(w->objectName());
        QCOMPARE(stops, (QStringList{"btStart", "cobAnswers", "rbAnswer1", "rbAnswer4", "rbAnswer2", "rbAnswer5",
                                     "rbAnswer3", "rbAnswer6"}));
        for (const char *name :
             {"edName1", "edScore1", "edName2", "edScore2", "edAnswer", "edAnswer2", "edSlide", "btPause"})
            QVERIFY2(!(find<QWidget>(form, QLatin1String(name))->focusPolicy() & Qt::TabFocus), name);
    }

    void failedCatalogue_data()
    {
        QTest::addColumn<bool>("directory");
        QTest::newRow("no castles.txt") << false;
        QTest::newRow("castles.txt is a directory") << true;
    }
    void failedCatalogue()
    {
        QFETCH(bool, directory);
        WorkDir dir;
        if (directory)
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("castles.txt")));
        BoxRecorder boxes;
        const std::unique_ptr<TfTourelix> form = createForm();

        QCOMPARE(boxes.boxes.size(), 1);
        const Lcl::Box error = boxes.boxes[0];
        QCOMPARE(error.icon, QMessageBox::Critical);
        QVERIFY2(error.text.contains(u"castles.txt"), qPrintable(error.text));
        QVERIFY2(error.text.endsWith(PressLines), qPrintable(error.text));

        QCOMPARE(find<QLabel>(form.get(), QStringLiteral("stQuiz"))->text(), QStringLiteral("QUIZ"));
        QCOMPARE(find<QLabel>(form.get(), QStringLiteral("stSlide"))->text(), QStringLiteral("Diaporama"));
        QVERIFY(!find<QComboBox>(form.get(), QStringLiteral("cobAnswers"))->isHidden());
        for (const QString &name : RadioNames)
            QVERIFY2(!find<QRadioButton>(form.get(), name)->isHidden(), qPrintable(name));

        const auto expectQuizImpossible = [&] {
            QVERIFY(!boxes.boxes.isEmpty());
            const Lcl::Box &box = boxes.boxes.last();
            QCOMPARE(box.icon, QMessageBox::Information);
            QCOMPARE(box.title, QStringLiteral("Quiz impossible"));
            QVERIFY2(box.text.contains(u"castles.txt"), qPrintable(box.text));
        };
        click(form.get(), "btStart");
        QCOMPARE(boxes.boxes.size(), 2);
        expectQuizImpossible();

        for (QAction *item : form->findChildren<QAction *>())
            item->trigger();
        QCOMPARE(find<QPushButton>(form.get(), QStringLiteral("btStart"))->text(), QStringLiteral("Départ"));
        click(form.get(), "btStart");
        expectQuizImpossible();
        for (qsizetype i = 1; i < boxes.boxes.size(); ++i)
            QVERIFY2(boxes.boxes[i].icon != QMessageBox::Critical, qPrintable(boxes.boxes[i].text));
    }

    void failedCatalogueNewQuiz()
    {
        // Without a catalogue the settings keep their zero values: a new quiz picks no region, and
        // neither a quiz nor a slideshow starts, each saying why.
        WorkDir dir;
        BoxRecorder boxes;
        const std::unique_ptr<TfTourelix> form = createForm();
        trigger(form.get(), QStringLiteral("mFileNew"));
        QCOMPARE(find<QLabel>(form.get(), QStringLiteral("stQuiz"))->text(), QStringLiteral("QUIZ: Châteaux"));
        QCOMPARE(form->iPlayers, 0);
        QVERIFY(form->aCastles.isEmpty());

        boxes.clear();
        click(form.get(), "btStart");
        trigger(form.get(), QStringLiteral("mSettingsRegionBNL"));
        trigger(form.get(), QStringLiteral("mFileSlideshow"));
        QCOMPARE(boxes.titles(),
                 QStringList({QStringLiteral("Quiz impossible"), QStringLiteral("Diaporama impossible")}));
        for (const Lcl::Box &box : std::as_const(boxes.boxes))
            QVERIFY2(box.text.contains(QStringLiteral("castles.txt")), qPrintable(box.text));
        QVERIFY(!form->tiRQ->isActive());
    }

    void settingsWaitForNewQuiz()
    {
        Rig rig(luxembourgLines(40), {.shown = false});
        const TfTourelix *form = rig.form.get();
        const QStringList before = screen(form);
        trigger(form, QStringLiteral("mSettingsRegionBNL"));
        trigger(form, QStringLiteral("mSettingsAnswers10"));
        QCOMPARE(screen(form), before);

        trigger(form, QStringLiteral("mFileNew"));
        QVERIFY(find<QLabel>(form, QStringLiteral("stQuiz"))->text().endsWith(u" au Benelux."));
        for (const QString &name : RadioNames)
            QVERIFY2(find<QRadioButton>(form, name)->isHidden(), qPrintable(name));
        const auto *combo = find<QComboBox>(form, QStringLiteral("cobAnswers"));
        QVERIFY(!combo->isHidden());
        QCOMPARE(combo->count(), 0);
    }

    void regionCaption_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::newRow("LU") << QStringLiteral("mSettingsRegionLU") << QStringLiteral("QUIZ: Châteaux à Luxembourg.");
        QTest::newRow("BNL") << QStringLiteral("mSettingsRegionBNL") << QStringLiteral("QUIZ: Châteaux au Benelux.");
        QTest::newRow("F1") << QStringLiteral("mSettingsRegionF1") << QStringLiteral("QUIZ: Châteaux en France (I).");
        QTest::newRow("F2") << QStringLiteral("mSettingsRegionF2") << QStringLiteral("QUIZ: Châteaux en France (II).");
        QTest::newRow("All") << QStringLiteral("mSettingsRegionAll")
                             << QStringLiteral("QUIZ: Châteaux en Europe de l'ouest.");
    }
    void regionCaption()
    {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        Rig rig(luxembourgLines(40), {.shown = false});
        trigger(rig.form.get(), QStringLiteral("mSettingsRegionF2")); // away from the start-up region first
        trigger(rig.form.get(), QStringLiteral("mFileNew"));
        trigger(rig.form.get(), item);
        trigger(rig.form.get(), QStringLiteral("mFileNew"));
        QCOMPARE(find<QLabel>(rig.form.get(), QStringLiteral("stQuiz"))->text(), caption);
    }

    void sixthButtonLeftAlone_data()
    {
        QTest::addColumn<bool>("visible");
        QTest::newRow("hidden stays hidden") << false;
        QTest::newRow("shown stays shown") << true;
    }
    void sixthButtonLeftAlone()
    {
        QFETCH(bool, visible);
        Rig rig(luxembourgLines(40), {.shown = false});
        TfTourelix *form = rig.form.get();
        trigger(form, QStringLiteral("mOptionsNoAnswer"));
        auto *sixth = find<QRadioButton>(form, QStringLiteral("rbAnswer6"));
        sixth->setVisible(visible);
        trigger(form, QStringLiteral("mFileNew"));
        QCOMPARE(!sixth->isHidden(), visible);
        for (const QString &name : RadioNames.first(5))
            QVERIFY2(!find<QRadioButton>(form, name)->isHidden(), qPrintable(name));
    }

    void checkMarks_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("group");
        const QStringList players{"mSettingsPlayers1", "mSettingsPlayers2"};
        const QStringList regions{"mSettingsRegionLU", "mSettingsRegionBNL", "mSettingsRegionF1", "mSettingsRegionF2",
                                  "mSettingsRegionAll"};
        const QStringList answers{"mSettingsAnswers5", "mSettingsAnswers10", "mSettingsAnswers20"};
        const QStringList intervals{"mSettingsSlideshow1", "mSettingsSlideshow2", "mSettingsSlideshow3",
                                    "mSettingsSlideshow4"};
        for (const QStringList *group : {&players, &regions, &answers, &intervals})
            for (const QString &item : *group)
                QTest::newRow(qPrintable(item)) << item << *group;
    }
    void checkMarks()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, group);
        Rig rig(luxembourgLines(40), {.shown = false});
        // A second click on the checked item must not take its mark away.
        for (int click = 1; click <= 2; ++click) {
            trigger(rig.form.get(), item);
            QStringList marked;
            for (const QString &name : group)
                if (find<QAction>(rig.form.get(), name)->isChecked())
                    marked.append(name);
            QCOMPARE(marked, QStringList{item});
        }
        QVERIFY2(rig.recorder.boxes.isEmpty(), qPrintable(rig.recorder.titles().join(u", ")));
    }

    void players_data()
    {
        QTest::addColumn<QString>("before"); // chosen first, if any
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("players");
        QTest::newRow("1 again") << QString() << QStringLiteral("mSettingsPlayers1") << 1;
        QTest::newRow("2") << QString() << QStringLiteral("mSettingsPlayers2") << 2;
        QTest::newRow("2 again") << QStringLiteral("mSettingsPlayers2") << QStringLiteral("mSettingsPlayers2") << 2;
        QTest::newRow("back to 1") << QStringLiteral("mSettingsPlayers2") << QStringLiteral("mSettingsPlayers1") << 1;
    }
    void players()
    {
        QFETCH(QString, before);
        QFETCH(QString, item);
        QFETCH(int, players);
        Rig rig(luxembourgLines(40), {.shown = false});
        TfTourelix *form = rig.form.get();
        if (!before.isEmpty())
            trigger(form, before);
        click(form, "btStart");
        const auto *start = find<QPushButton>(form, QStringLiteral("btStart"));
        QCOMPARE(start->text(), QStringLiteral("Réponse")); // a question is on
        QVERIFY(!find<ImageView>(form, QStringLiteral("imCastle"))->isEmpty());

        trigger(form, item);
        QCOMPARE(form->iPlayers, players);
        QCOMPARE(find<QLineEdit>(form, QStringLiteral("edName2"))->isEnabled(), players == 2);
        QCOMPARE(find<QLineEdit>(form, QStringLiteral("edScore2"))->isEnabled(), players == 2);
        QCOMPARE(start->text(), QStringLiteral("Départ"));
        QVERIFY(find<ImageView>(form, QStringLiteral("imCastle"))->isEmpty());
        QVERIFY2(rig.recorder.boxes.isEmpty(), qPrintable(rig.recorder.titles().join(u", ")));
    }

    void answers_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("count");
        QTest::newRow("5") << QStringLiteral("mSettingsAnswers5") << 5;
        QTest::newRow("10") << QStringLiteral("mSettingsAnswers10") << 10;
        QTest::newRow("20") << QStringLiteral("mSettingsAnswers20") << 20;
    }
    void answers()
    {
        QFETCH(QString, item);
        QFETCH(int, count);
        Rig rig(luxembourgLines(40), {.shown = false});
        TfTourelix *form = rig.form.get();
        trigger(form, item);
        QCOMPARE(form->iNewAnswers, count);
        QCOMPARE(form->iAnswers, 5);
        trigger(form, QStringLiteral("mFileNew"));
        QCOMPARE(form->iAnswers, count);
        QCOMPARE(find<QComboBox>(form, QStringLiteral("cobAnswers"))->isHidden(), count == 5);
        for (const QString &name : RadioNames)
            QVERIFY2(find<QRadioButton>(form, name)->isHidden() == (count != 5), qPrintable(name));
    }

    void noAnswerOption_data()
    {
        QTest::addColumn<bool>("combo");
        QTest::newRow("answer buttons") << false;
        QTest::newRow("drop-down list in use") << true;
    }
    void noAnswerOption()
    {
        QFETCH(bool, combo);
        Rig rig(luxembourgLines(40), {.shown = false});
        TfTourelix *form = rig.form.get();
        if (combo) {
            trigger(form, QStringLiteral("mSettingsAnswers10"));
            trigger(form, QStringLiteral("mFileNew"));
        }
        const auto *item = find<QAction>(form, QStringLiteral("mOptionsNoAnswer"));
        const auto *sixth = find<QRadioButton>(form, QStringLiteral("rbAnswer6"));
        for (const bool on : {false, true, false}) {
            trigger(form, QStringLiteral("mOptionsNoAnswer"));
            QCOMPARE(item->isChecked(), on);
            QCOMPARE(form->bNewNoAnswer, on);
            QCOMPARE(!sixth->isHidden(), on);
            QVERIFY(form->bNoAnswer); // the quiz in progress keeps its setting
        }
    }

    void interval_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("msec");
        QTest::newRow("1,0 sec") << QStringLiteral("mSettingsSlideshow1") << 1000;
        QTest::newRow("1,5 sec") << QStringLiteral("mSettingsSlideshow2") << 1500;
        QTest::newRow("2,0 sec") << QStringLiteral("mSettingsSlideshow3") << 2000;
        QTest::newRow("3,0 sec") << QStringLiteral("mSettingsSlideshow4") << 3000;
    }
    void interval()
    {
        QFETCH(QString, item);
        QFETCH(int, msec);
        Rig rig(luxembourgLines(40), {.shown = false});
        trigger(rig.form.get(), QStringLiteral("mSettingsSlideshow4"));
        trigger(rig.form.get(), item);
        QCOMPARE(find<QTimer>(rig.form.get(), QStringLiteral("tiRQ"))->interval(), msec);
    }

    void quit()
    {
        Rig rig(luxembourgLines(40));
        QVERIFY(rig.exposed);
        trigger(rig.form.get(), QStringLiteral("mFileExit"));
        QVERIFY(!rig.form->isVisible());
    }

    void helpBoxes_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("pattern");
        const auto exactly = [](const QString &text) { return QRegularExpression::escape(text); };
        QTest::newRow("help") << QStringLiteral("mHelpHelp") << QStringLiteral("Aide \"Tourelix\"")
                              << exactly(QStringLiteral(
                                     "Sélectionnez le nombre de joueurs, un pays/une région, le nombre de réponses "
                                     "qui seront proposées et si la proposition \"Aucune réponse correcte\" sera ou "
                                     "non utilisée. Notez que vos sélections ne seront actives que lorsque vous "
                                     "choisissez \"Nouveau quiz\" dans le menu \"Fichier\". Appuyez sur "
                                     "\"Démarrer\"/\"Question\" pour afficher une nouvelle photo, appuyez sur "
                                     "\"Réponse\" pour sélectionner votre réponse parmi les propositions affichées."));
        QTest::newRow("about") << QStringLiteral("mHelpAbout") << QStringLiteral("Info \"Tourelix\"")
                               << exactly(QStringLiteral("Quiz photos (plus diaporama), concernant les châteaux et "
                                                         "forteresses de France, du Grand-Duché de Luxembourg, de "
                                                         "Belgique et des Pays-Bas.\r\n\r\nVersion 1.0.1")) +
                                      QStringLiteral(".*");
        QTest::newRow("data origin")
            << QStringLiteral("mHelpPhotos") << QStringLiteral("Info \"Tourelix\"")
            << exactly(
                   QStringLiteral("Origine des données et photos:\r\nÀ part pour le GD de Luxembourg, "
                                  "\"Tourelix\" prend en compte les châteaux/forteresses listées sur le site Web ")) +
                   QStringLiteral("https?://\\S+") +
                   exactly(QStringLiteral(". La plupart des photos proviennent également de ce site.\r\n\r\n"));
    }
    void helpBoxes()
    {
        QFETCH(QString, item);
        QFETCH(QString, title);
        QFETCH(QString, pattern);
        Rig rig(luxembourgLines(40), {.shown = false});
        const QStringList before = screen(rig.form.get());
        trigger(rig.form.get(), item);
        QCOMPARE(rig.recorder.boxes.size(), 1);
        const Lcl::Box &box = rig.recorder.boxes[0];
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box.title, title);
        const QRegularExpression expected(QRegularExpression::anchoredPattern(pattern),
                                          QRegularExpression::DotMatchesEverythingOption);
        QVERIFY2(expected.match(box.text).hasMatch(), qPrintable(box.text));
        QCOMPARE(screen(rig.form.get()), before);
    }
};

QTEST_MAIN(TestForm)
#include "tst_form.moc"
