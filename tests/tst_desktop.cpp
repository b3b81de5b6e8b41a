// The window on a player's desktop: Qt's own words in French, the menus' keys, colours that read in
// a light or a dark theme, hints in the empty fields, a place wholly on a small screen, and its icon.
// Runs on a small screen of its own (see main()).
#include "app/display.h"
#include "app/imageview.h"
#include "app/placement.h"
#include "app/tourelix.h"
#include "fixture.h"
#include "lcl/contrast.h"
#include "lcl/translations.h"
#include "lcl/widgets/controls.h"
#include "lcl/widgets/dialogs.h"
#include "quiz/random.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// As 1280 × 720 at 125 % gives: 1024 × 576 in the window's pixels, less than the window needs from
// its fixed place.
constexpr QSize SmallScreen(1024, 576);

// Starts from the style's standard palette, so roles not set here, such as the highlight or links,
// still have a value. Active and Inactive get the same colours, because fieldContrast() takes the
// worse of those two groups and a theme that changed only one would give a mixed result.
QPalette darkPalette()
{
    QPalette palette = QApplication::style()->standardPalette();
    const QColor base(0x23, 0x23, 0x23), window(0x2d, 0x2d, 0x2d), text(0xe6, 0xe6, 0xe6);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::AlternateBase, window);
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::Button, window);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    }
    // The loop leaves the Disabled group alone. Only its base and text are darkened here; its
    // other roles stay as the style's standard palette has them.
    palette.setColor(QPalette::Disabled, QPalette::Base, window);
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    return palette;
}

// The contrast of a field's text on its background, the lower of the active and inactive window's.
double fieldContrast(const QWidget *field)
{
    // 21 is the ratio of black on white, the highest there is, so the first group measured can
    // only keep or lower it. For ratios of 7 and 5 in the two groups the result is 5.
    double lowest = 21;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        lowest = qMin(lowest, Lcl::contrastRatio(field->palette().color(group, QPalette::Text),
                                                 field->palette().color(group, QPalette::Base)));
    return lowest;
}

// The buttons of the first box shown while `show` runs, as the user reads them; the box is closed
// with its first button.
QStringList buttonsOfRealBox(const std::function<void()> &show)
{
    // The answer is prepared before show() runs, because a modal box holds its caller until it is
    // closed. The callback writes into `texts` by reference, so `texts` and `poll` have to live
    // until show() has returned.
    QStringList texts;
    QTimer poll;
    answerModalBox(poll, [&texts](QMessageBox &box) {
        for (QAbstractButton *button : box.buttons())
            texts.append(button->text());
        // The order of a box's buttons depends on the style and platform, so the texts are sorted
        // and callers list what they expect alphabetically: "Abort" before "OK". The click comes
        // last, once each text has been read.
        texts.sort();
        box.buttons().first()->click();
    });
    show();
    return texts;
}

} // namespace

// Tests the quiz window as its player meets it, mostly by building a fresh Rig per row, driving
// the form through its menu actions, buttons and keys, and reading back its fields, palettes and
// geometry. What the tests share is the application itself: the French translations stay installed
// for the whole run, while the palette and the icon theme are changed inside a test and put back
// by a scope guard. The screen's size comes from main(), and wholeOnSmallScreen() depends on it.
class TestDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Some rows close the only window, as Ctrl+Q does in menuKeys(). By default Qt would then
        // quit the application, while later rows still need it to process events.
        QApplication::setQuitOnLastWindowClosed(false);
        // Installed once, before any form or box exists, since Qt's widgets fetch their words when
        // they build a menu or a box. When a check in initTestCase() fails, Qt Test runs none of
        // the test functions.
        QVERIFY2(Lcl::installFrenchTranslations(*qApp), "Qt's French translations are not installed");
    }

    void contextMenuSpeaksFrench()
    {
        Rig rig(luxembourgLines(40));
        // createStandardContextMenu() hands the menu over to its caller, hence the unique_ptr.
        const std::unique_ptr<QMenu> menu(rig.form->edName1->createStandardContextMenu());
        QVERIFY(!menu->actions().isEmpty());
        // Qt writes such an entry as its caption, a tab and its key; section() keeps the part
        // before the tab. The first entry of an editable field's menu is Undo.
        QCOMPARE(menu->actions().first()->text().section(u'\t', 0, 0), QStringLiteral("&Annuler")); // then its key
    }

    // Qt would turn "Abort" into French; the error box keeps its own words.
    void errorBoxKeepsItsButtons()
    {
        QCOMPARE(buttonsOfRealBox([] { Lcl::showErrorBox(QStringLiteral("Fichier « x.jpg » illisible")); }),
                 (QStringList{QStringLiteral("Abort"), QStringLiteral("OK")}));
        QCOMPARE(buttonsOfRealBox([] { Lcl::MessageDlg(QStringLiteral("Fin du quiz"), QStringLiteral("Terminé.")); }),
                 QStringList{QStringLiteral("OK")});
    }

    // Crosses seven keys with three focus places, which makes 21 rows named like "Ctrl+N in
    // edName1". Key and modifiers go into separate columns because QTest::keyClick() takes them
    // separately.
    void menuKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("effect");
        QTest::addColumn<QString>("focus"); // the control with the focus
        const QList<std::pair<QKeyCombination, const char *>> keys{
            {Qt::Key_F1, "help"},           {Qt::CTRL | Qt::Key_N, "new quiz"}, {Qt::CTRL | Qt::Key_Q, "quit"},
            {Qt::Key_F5, "slideshow"},      {Qt::ALT | Qt::Key_F, "mFile"},     {Qt::ALT | Qt::Key_O, "mSettings"},
            {Qt::ALT | Qt::Key_A, "mHelp"},
        };
        for (const char *focus : {"btStart", "edName1", "edName2"})
            for (const auto &[key, effect] : keys)
                QTest::addRow("%s in %s", qPrintable(QKeySequence(key).toString()), focus)
                    << int(key.key()) << key.keyboardModifiers() << QString::fromLatin1(effect)
                    << QString::fromLatin1(focus);
    }
    // Presses one key while a question is on and compares the window's state before and after.
    // With the focus on the button, the key must have its effect; with the focus in a name field,
    // neither the state nor the name may change.
    void menuKeys()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, effect);
        QFETCH(QString, focus);
        Rig rig(luxembourgLines(40));
        TfTourelix &form = *rig.form;
        trigger(form, "mSettingsPlayers2"); // both names can be typed
        // Shortcuts fire, and QApplication::focusWidget() returns a control, only while the window
        // is active, so the test waits for that before it goes on.
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.btStart->click();
        QCOMPARE(form.btStart->text(), QStringLiteral("Réponse")); // a question is on: "Nouveau quiz" shows
        auto *target = find<QWidget>(form, focus);
        target->setFocus();
        QCOMPARE(QApplication::focusWidget(), target);
        // Null for btStart, which is a button. This one pointer later decides which of the two
        // outcomes is checked, and the name has to be read before the key is pressed.
        auto *field = qobject_cast<QLineEdit *>(target);
        const QString name = field ? field->text() : QString();

        // Five strings: the button's caption, whether the timer runs, whether the window shows,
        // the titles of the boxes so far, and the open popup's name. The checks below rely on the
        // caption being first and the popup last: Alt+F on the button turns the last one from
        // empty into "mFile".
        const auto state = [&] {
            QWidget *popup = QApplication::activePopupWidget();
            return QStringList{form.btStart->text(), QString::number(form.tiRQ->isActive()),
                               QString::number(form.isVisible()), rig.recorder.titles().join(u'|'),
                               popup ? popup->objectName() : QString()};
        };
        const QStringList before = state();
        QTest::keyClick(target, Qt::Key(key), modifiers);
        const QStringList after = state();
        // Closed before the first check, because a failing QCOMPARE returns at once and would
        // leave the menu open, holding the keyboard, for the rows that follow.
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();

        if (field) { // the key belongs to the name being typed
            QCOMPARE(after, before);
            QCOMPARE(field->text(), name);
            return;
        }
        if (effect == u"help") {
            QCOMPARE(rig.recorder.titles(), QStringList{QStringLiteral("Aide \"Tourelix\"")});
        } else if (effect == u"new quiz") {
            QCOMPARE(form.btStart->text(), QStringLiteral("Départ"));
            QVERIFY(form.imCastle->isEmpty());
        } else if (effect == u"quit") {
            QVERIFY(!form.isVisible());
        } else if (effect == u"slideshow") {
            QCOMPARE(form.btStart->text(), QStringLiteral("Stop"));
            QVERIFY(form.tiRQ->isActive());
        } else {
            QCOMPARE(after.last(), effect); // the menu opened
            // Opening a menu must not disturb the question: the button still offers to answer it.
            QCOMPARE(after.first(), QStringLiteral("Réponse"));
        }
    }

    // Each item shows its key as Qt shows a shortcut; the menus' own captions read as before.
    void menuKeysShown_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("key");
        const auto row = [](const char *item, const char *caption, QKeySequence key) {
            QTest::newRow(item) << QString::fromLatin1(item) << QString::fromUtf8(caption) << key;
        };
        row("mFileNew", "Nouveau quiz", QKeySequence(Qt::CTRL | Qt::Key_N));
        row("mFileSlideshow", "Diaporama", QKeySequence(Qt::Key_F5));
        row("mFileExit", "Quitter", QKeySequence(Qt::CTRL | Qt::Key_Q));
        row("mHelpHelp", "Aide programme", QKeySequence(Qt::Key_F1));
        // The last three rows expect an empty shortcut. A menu in the bar opens through the letter
        // after the & in its caption, so "&Fichier" answers to Alt+F without a key of its own.
        row("mFile", "&Fichier", QKeySequence());
        row("mSettings", "&Options", QKeySequence());
        row("mHelp", "&Aide", QKeySequence());
    }
    void menuKeysShown()
    {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, key);
        Rig rig(luxembourgLines(40));
        const QAction *action = find<QAction>(*rig.form, item);
        QCOMPARE(action->text(), caption);
        QCOMPARE(action->shortcut(), key);
    }

    // The ratio is the lighter colour's luminance plus 0.05, divided by the darker one's plus
    // 0.05. Red on black: (0.2126 + 0.05) / 0.05 = 5.252. Lime on white: 1.05 / (0.7152 + 0.05) =
    // 1.372. The mid grey, at 4.478, lies just under the 4.5 that readableInAnyTheme() demands.
    void contrast_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("same colour") << QColor(0x23, 0x23, 0x23) << QColor(0x23, 0x23, 0x23) << 1.0;
        QTest::newRow("red on black") << QColor(255, 0, 0) << QColor(Qt::black) << 5.252;
        QTest::newRow("lime on white") << QColor(0, 255, 0) << QColor(Qt::white) << 1.372;
        QTest::newRow("white on aqua") << QColor(Qt::white) << QColor(0, 255, 255) << 1.251;
        QTest::newRow("mid grey on white") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.478;
    }
    void contrast()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        // The rows give rounded ratios, hence the tolerance. Both orders are tried because the
        // ratio must not depend on which colour is the text.
        QVERIFY2(qAbs(Lcl::contrastRatio(a, b) - ratio) < 0.005, qPrintable(QString::number(Lcl::contrastRatio(a, b))));
        QVERIFY(qAbs(Lcl::contrastRatio(b, a) - ratio) < 0.005);
    }

    // The turn marker and the verdict keep the colours they are named by and read in either theme.
    void readableInAnyTheme_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light theme") << false;
        QTest::newRow("dark theme") << true;
    }
    // Plays two turns with two players, a wrong answer and then a right one, and checks after each
    // verdict its colour and that the turn marker has passed to the other name. The marker already
    // moves with the verdict, before the next question is asked.
    void readableInAnyTheme()
    {
        QFETCH(bool, dark);
        const QPalette previous = QApplication::palette();
        QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
        // The palette belongs to the whole application. A failing check returns from the test
        // early, and the guard still puts the palette back, so a dark theme does not reach later
        // tests.
        const auto restore = qScopeGuard([&] { QApplication::setPalette(previous); });
        Rig rig(luxembourgLines(40));
        TfTourelix &form = *rig.form;
        trigger(form, "mSettingsPlayers2");
        // A fixed seed makes the random draws repeat from run to run, so a failure can be
        // reproduced.
        Random::global().seed(11);

        // A check that fails inside this lambda leaves only the lambda: the test runs on, yet is
        // still reported as failed. The same holds for checkVerdict.
        const auto checkTurn = [&](QLineEdit *turn, QLineEdit *other) {
            QCOMPARE(Lcl::color(turn), Lcl::clAqua);
            QCOMPARE(turn->palette().color(QPalette::Active, QPalette::Base), Lcl::clAqua);
            QVERIFY2(fieldContrast(turn) >= 4.5, qPrintable(QString::number(fieldContrast(turn))));
            QCOMPARE(Lcl::color(other), Lcl::clDefault);
            QVERIFY2(fieldContrast(other) >= 4.5, qPrintable(QString::number(fieldContrast(other))));
            // What is painted: the aqua background at the field's empty right end.
            QCOMPARE(turn->grab().toImage().pixelColor(turn->width() - 8, turn->height() / 2), Lcl::clAqua);
        };
        // The ink must be exactly the named colour, so only the field's background can make it
        // readable. By the rows of contrast(), lime on white reaches just 1.372 and would fail
        // here, while red on black has 5.252.
        const auto checkVerdict = [&](const QColor &ink) {
            QCOMPARE(form.edAnswer->palette().color(QPalette::Active, QPalette::Text), ink);
            QVERIFY2(fieldContrast(form.edAnswer) >= 4.5, qPrintable(QString::number(fieldContrast(form.edAnswer))));
        };

        checkTurn(form.edName1, form.edName2);
        // The button has two roles: the first click asks a question, answer() then picks a wrong
        // or right answer, and the next click judges it.
        form.btStart->click();
        answer(form, false);
        form.btStart->click();
        QCOMPARE(form.edAnswer->text(), QStringLiteral("Cette réponse est fausse!"));
        checkVerdict(Lcl::clRed);
        checkTurn(form.edName2, form.edName1);
        form.btStart->click();
        answer(form, true);
        form.btStart->click();
        QCOMPARE(form.edAnswer->text(), QStringLiteral("Cette réponse est correcte!"));
        checkVerdict(Lcl::clLime);
        checkTurn(form.edName1, form.edName2);
        // The hint shown over the coloured verdict field reads too.
        trigger(form, "mFileNew");
        QVERIFY(!form.edAnswer->placeholderText().isEmpty());
        // Empty, the verdict's field looks like the others.
        QCOMPARE(form.edAnswer->palette().color(QPalette::Active, QPalette::Base),
                 form.edAnswer2->palette().color(QPalette::Active, QPalette::Base));
        // fieldContrast() reads the Text role, but a hint is drawn in PlaceholderText, so its
        // contrast is worked out separately.
        const double hint =
            Lcl::contrastRatio(form.edAnswer->palette().color(QPalette::Active, QPalette::PlaceholderText),
                               form.edAnswer->palette().color(QPalette::Active, QPalette::Base));
        QVERIFY2(hint >= 4.5, qPrintable(QString::number(hint)));
    }

    // Follows the hints through a whole round: before the first question, during a quiz, at its
    // end, after "Nouveau quiz" and in the slideshow. QStringList(3) and QStringList(4) are lists
    // of that many empty strings, so comparing with them says that every field is empty.
    void firstStepHints()
    {
        Rig rig(luxembourgLines(40));
        TfTourelix &form = *rig.form;
        const QString start1 = QStringLiteral("Cliquez sur « Départ »"),
                      start2 = QStringLiteral("ou appuyez sur Entrée");
        const QString another = QStringLiteral("Autre quiz : Fichier › Nouveau quiz");
        const auto hints = [&] {
            return QStringList{form.edAnswer->placeholderText(), form.edAnswer2->placeholderText(),
                               form.edSlide->placeholderText()};
        };
        const auto texts = [&] {
            return QStringList{form.edAnswer->text(), form.edAnswer2->text(), form.edSlide->text(),
                               form.edScore1->text()};
        };

        QCOMPARE(hints(), (QStringList{start1, start2, QString()}));
        QCOMPARE(texts(), QStringList(4));
        // The hint is what an empty field shows: it reads wider than the field's own empty look.
        const QImage hinted = form.edAnswer->grab().toImage();
        form.edAnswer->setPlaceholderText({});
        QVERIFY(form.edAnswer->grab().toImage() != hinted);
        form.edAnswer->setPlaceholderText(start1);

        // A quiz of two questions: no hint while it runs, then the way to another.
        trigger(form, "mFileNew");
        // With two castles left the quiz ends at its second verdict, so its end can be reached in
        // a few clicks.
        form.aCastles = form.aCastles.first(2);
        form.btStart->click();
        QCOMPARE(hints(), QStringList(3));
        // The first question was already asked by the click above, so only the second needs one.
        // Question 1 is answered right and leaves all hints empty; question 2 is answered wrong,
        // ends the quiz and brings the hint for another one.
        for (int question = 1; question <= 2; ++question) {
            if (question == 2)
                form.btStart->click();
            answer(form, question == 1);
            form.btStart->click();
            QCOMPARE(hints(), question == 1 ? QStringList(3) : (QStringList{QString(), QString(), another}));
        }
        QCOMPARE(rig.recorder.titles(), QStringList{QStringLiteral("Fin du quiz")});
        // The end of the quiz leaves the last verdict and the right answer readable. The third
        // field has to stay empty, since a hint shows only where there is no text.
        QCOMPARE(form.edAnswer->text(), QStringLiteral("Cette réponse est fausse!"));
        QVERIFY(form.edAnswer2->text().startsWith(u"Correct: "));
        QCOMPARE(form.edSlide->text(), QString());

        trigger(form, "mFileNew");
        QCOMPARE(hints(), (QStringList{start1, start2, QString()}));
        QCOMPARE(texts(), QStringList(4));
        trigger(form, "mFileSlideshow");
        QCOMPARE(hints(), QStringList(3));
    }

    // A setting that waits for "Nouveau quiz" says so in the empty verdict fields' hints, never as their text,
    // before the first question and during one; choosing back the setting in use, or "Nouveau quiz", ends it.
    void pendingOptionsHint_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("back"); // the item that chooses the setting in use again
        QTest::addColumn<bool>("asking");  // a question on screen
        QTest::newRow("region") << QStringLiteral("mSettingsRegionBNL") << QStringLiteral("mSettingsRegionLU") << false;
        QTest::newRow("region during a question")
            << QStringLiteral("mSettingsRegionAll") << QStringLiteral("mSettingsRegionLU") << true;
        QTest::newRow("answers") << QStringLiteral("mSettingsAnswers10") << QStringLiteral("mSettingsAnswers5")
                                 << false;
        // Item and way back are the same action here, as it is a switch: the first trigger changes
        // the setting, the second restores it and the third changes it again.
        QTest::newRow("no right answer") << QStringLiteral("mOptionsNoAnswer") << QStringLiteral("mOptionsNoAnswer")
                                         << true;
    }
    void pendingOptionsHint()
    {
        QFETCH(QString, item);
        QFETCH(QString, back);
        QFETCH(bool, asking);
        Rig rig(luxembourgLines(40));
        TfTourelix &form = *rig.form;
        const auto hints = [&] {
            return QStringList{form.edAnswer->placeholderText(), form.edAnswer2->placeholderText()};
        };
        const QStringList start{QStringLiteral("Cliquez sur « Départ »"), QStringLiteral("ou appuyez sur Entrée")};
        const QStringList pending{QStringLiteral("Options changées : Fichier ›"),
                                  QStringLiteral("Nouveau quiz pour les appliquer")};
        const QStringList none(2);
        if (asking)
            form.btStart->click();
        // While a question is on, the fields have no hint to return to; before the first one they
        // return to the start hints.
        const QStringList before = asking ? none : start;
        QCOMPARE(hints(), before);

        trigger(form, item);
        QCOMPARE(hints(), pending);
        // The sentence is split over two fields, and has to read as one when the eye goes from the
        // first to the second.
        QCOMPARE(hints().join(u' '), QStringLiteral("Options changées : Fichier › Nouveau quiz pour les appliquer"));
        // Whole in its field, not cut short.
        for (const QLineEdit *field : {form.edAnswer, form.edAnswer2})
            QVERIFY2(field->fontMetrics().horizontalAdvance(field->placeholderText()) <= field->width() - 8,
                     qPrintable(field->placeholderText()));
        QCOMPARE(form.edAnswer->text(), QString());
        QCOMPARE(form.edAnswer2->text(), QString());
        trigger(form, back);
        QCOMPARE(hints(), before);
        trigger(form, item);
        QCOMPARE(hints(), pending);
        trigger(form, "mFileNew");
        // Also for the rows with a question on screen: "Nouveau quiz" ends that question, so the
        // start hints come back and not the empty ones from before.
        QCOMPARE(hints(), start);
    }

    void noStartHintWithoutCatalogue()
    {
        // Built from its parts, without a Rig and its castle lines, so the form finds no catalogue
        // in its folder. Locals are destroyed in reverse order: the form goes first, while the
        // recorder and the folder still exist.
        WorkDir dir;
        BoxRecorder boxes;
        const std::unique_ptr<TfTourelix> form = createForm();
        trigger(*form, "mFileNew");
        QCOMPARE(form->edAnswer->placeholderText(), QString());
        QCOMPARE(form->edAnswer2->placeholderText(), QString());
    }

    // The window's icon: the theme's once the launcher's icon is installed, the built-in one from a build
    // folder. Both must draw, which the built-in SVG does only with Qt's SVG plugins.
    void windowIcon_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::newRow("installed in the icon theme") << true;
        QTest::newRow("built in") << false;
    }
    // Builds a small icon theme in a temporary folder and asks for the application's icon. Both
    // rows get the same theme, and only one gets the PNG, so the icon's presence is all that
    // differs between them.
    void windowIcon()
    {
        QFETCH(const bool, installed);
        const QString id = QStringLiteral(TOURELIX_APP_ID);
        QTemporaryDir themes;
        QVERIFY(themes.isValid());
        const QDir theme(themes.filePath(QStringLiteral("hicolor")));
        QVERIFY(theme.mkpath(QStringLiteral("48x48/apps")));
        QFile index(theme.filePath(QStringLiteral("index.theme")));
        QVERIFY(index.open(QIODevice::WriteOnly));
        // Qt takes a folder for an icon theme only when it has an index.theme, and looks only in
        // the directories listed there. The fixed size of 48 matches the pixmap asked for below.
        index.write("[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
        // Closing writes out what the file still buffers, before Qt reads it.
        index.close();
        if (installed) {
            // A plain red square is opaque up to its corners, whereas the built-in icon is clear
            // there, so the pixel at (0, 0) tells which of the two was drawn.
            QImage red(48, 48, QImage::Format_ARGB32);
            red.fill(Qt::red);
            QVERIFY(red.save(theme.filePath(QStringLiteral("48x48/apps/%1.png").arg(id))));
        }
        const QStringList searchPaths = QIcon::themeSearchPaths();
        const QString themeName = QIcon::themeName();
        // Search paths and theme name are global to the application. Declared after `themes`, the
        // guard runs before that folder is deleted, so Qt is not left pointing at a folder that is
        // gone.
        const auto restore = qScopeGuard([&] {
            QIcon::setThemeSearchPaths(searchPaths);
            QIcon::setThemeName(themeName);
        });
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setThemeName(QStringLiteral("hicolor"));

        const QImage image = applicationIcon(id).pixmap(48).toImage();
        QVERIFY2(!image.isNull(), "the icon draws nothing");
        if (installed) {
            QCOMPARE(image.pixelColor(0, 0), QColor(Qt::red));
        } else {
            // The round icon: a clear corner around an opaque middle.
            QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
            QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2).alpha(), 255);
        }
    }

    // The window would stand at (121, 107) and measures 764 × 513, so it ends at 885 and 620.
    // Where that is too far it moves back just enough: on 800 × 560 to 800 - 764 = 36 and 560 -
    // 513 = 47. Where it cannot fit, the top left wins: a height of 480 would give -33, and the
    // row expects 0. On the left-hand screen, which ends at 0, x becomes -764.
    void placeWhole_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("placed");
        const QSize window(764, 513);
        // Columns must all exist before the first row, and row() has to stream its values in the
        // columns' order: available, placed, size.
        QTest::addColumn<QSize>("size");
        const auto row = [&](const char *name, QRect available, QPoint placed) {
            QTest::newRow(name) << available << placed << window;
        };
        row("fits: stays", QRect(0, 0, 1920, 1080), QPoint(121, 107));
        row("exactly fits", QRect(0, 0, 885, 620), QPoint(121, 107));
        row("off the right", QRect(0, 0, 800, 800), QPoint(36, 107));
        row("off the bottom", QRect(0, 0, 1024, 576), QPoint(121, 63));
        row("off both", QRect(0, 0, 800, 560), QPoint(36, 47));
        row("panel at the top", QRect(0, 40, 1024, 560), QPoint(121, 87));
        row("taller than the screen", QRect(0, 0, 911, 480), QPoint(121, 0));
        row("taller, under a panel", QRect(0, 30, 911, 482), QPoint(121, 30));
        row("larger every way", QRect(0, 0, 600, 400), QPoint(0, 0));
        row("screen on the right", QRect(1920, 0, 1280, 1024), QPoint(1920, 107));
        row("screen on the left", QRect(-1280, 0, 1280, 1024), QPoint(-764, 107));
    }
    void placeWhole()
    {
        QFETCH(QRect, available);
        QFETCH(QPoint, placed);
        QFETCH(QSize, size);
        // The leading :: is needed because this slot has the same name as the function under test
        // and hides it inside the class.
        QCOMPARE(::placeWhole(QRect(QPoint(121, 107), size), available), placed);
    }

    void wholeOnSmallScreen()
    {
        Rig rig(luxembourgLines(40));
        TfTourelix &form = *rig.form;
        // The frame around the window is dependable only once the window is on screen, so its
        // geometry is read after this wait.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect available = form.screen()->availableGeometry();
        QCOMPARE(available.size(), SmallScreen);
        const QRect frame = form.frameGeometry();
        // Guards the test itself. Below y = 107 the screen has 576 - 107 = 469 pixels; a frame no
        // taller than that would fit unmoved, and the checks that follow would prove nothing.
        QVERIFY2(frame.height() > SmallScreen.height() - 107, "the fixed place would fit: nothing tested");
        QVERIFY2(
            available.contains(frame),
            qPrintable(
                QStringLiteral("%1,%2 %3×%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
        // Just enough: along the bottom edge, and not moved sideways where it fitted.
        QCOMPARE(frame.bottom(), available.bottom());
        // The contents are 760 wide, so from x = 121 they end near 881, well within 1024: only the
        // height forces a move.
        QCOMPARE(frame.x(), 121);
        // The window was moved, not squeezed: its contents keep their full size.
        QCOMPARE(form.centralWidget()->size(), QSize(760, 482));
    }
};

// A small screen for the whole run, through the offscreen platform's own configuration.
int main(int argc, char *argv[])
{
    // Must outlive the application, which reads its screen from a file in it; the folder is
    // removed when main() returns.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    // %1 and %2 are filled from SmallScreen, so the tests and the screen cannot disagree. A ratio
    // of 1 and equal logical and base DPI mean no scaling, so 1024 × 576 reaches the window as it
    // stands.
    file.write(QStringLiteral(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": %1, "height": %2,
                                  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(SmallScreen.width())
                   .arg(SmallScreen.height())
                   .toUtf8());
    file.close();
    // Set before the QApplication is constructed, because that is when Qt chooses and loads its
    // platform. It replaces a value already in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    QApplication app(argc, argv);
    TestDesktop test;
    // QTEST_MAIN would do this too, but it writes its own main(), which leaves no room for
    // preparing the screen. The macro records where the source lies, for Qt Test's search for test
    // data.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktop.moc"
