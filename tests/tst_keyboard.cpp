// Playing with the keyboard alone: keys 1 to 6 choose an answer button, the arrows move through the
// list of answers, Return and Enter click the start button; none of them while a name is typed or
// once the start button is disabled. During a slideshow Return, Enter and Space pause and resume it,
// and Escape stops it.
#include "app/imageview.h"
#include "app/tourelix.h"
#include "fixture.h"
#include "lcl/widgets/controls.h"
#include "quiz/proposals.h"
#include "quiz/quizlogic.h"
#include "quiz/random.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

// "Nouveau quiz", answers in the drop-down list or on the buttons, on the rig's castles only: the
// region's list is padded with nameless entries up to its size. The rigs here have no photo for
// those, so that one asked would show as an error box.
void newQuiz(const Rig &rig, bool list)
{
    // The way of answering is chosen before "mFileNew", so the new quiz begins with it.
    trigger(*rig.form, list ? "mSettingsAnswers10" : "mSettingsAnswers5");
    trigger(*rig.form, "mFileNew");
    // The real castles come first and the padding after them, so keeping the first
    // rig.lines.size() entries, 40 for a rig of 40 lines, drops just the nameless ones. This
    // follows "mFileNew" and must be done again for each new quiz, which is why tests call
    // newQuiz() rather than trigger the menu entry.
    rig.form->aCastles = rig.form->aCastles.first(rig.lines.size());
}

// Where the keyboard's keys go: the focused control, as on a real keyboard.
QWidget *focused(TfTourelix &form)
{
    // An open drop-down list is a popup, and it takes the keys before the window does. The popup
    // itself is the target when none of its children has the focus.
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return form.focusWidget() ? form.focusWidget() : &form;
}

// The target is looked up again at each press, since a key may close a popup or move the focus,
// and the next key must then go to the new place.
void press(TfTourelix &form, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(focused(form), Qt::Key(key), modifiers);
}

// What the keys may change, to tell that a key did nothing.
QStringList playState(const TfTourelix &form)
{
    // The start button's text has to stay first: startKeysClickOnce() reads it with first() to
    // follow the labels. The other entries are just compared as a whole.
    QStringList state{form.btStart->text(),
                      QString::number(form.btStart->isEnabled()),
                      form.edAnswer->text(),
                      form.edScore1->text(),
                      QString::number(form.cobAnswers->currentIndex()),
                      QString::number(form.iCastle),
                      form.btPause->text() + QLatin1String(form.btPause->isHidden() ? " hidden" : " shown"),
                      QString::number(form.tiRQ->isActive())};
    // Caption, visibility and choice of each button go into one string, so a failed comparison
    // names the button that changed.
    for (const QRadioButton *button : form.rbAnswers)
        state << QString::fromUtf8(Lcl::caption(button)) + QLatin1String(button->isHidden() ? " hidden" : " shown") +
                     QLatin1String(button->isChecked() ? " checked" : "");
    return state;
}

// The list follows the order of the buttons, so index 0 belongs to key 1 and index 5 to key 6.
QList<bool> checkedButtons(const TfTourelix &form)
{
    QList<bool> checked;
    for (const QRadioButton *button : form.rbAnswers)
        checked.append(button->isChecked());
    return checked;
}

} // namespace

// Each test builds its own Rig, brings the window to a given state, sends keys through press() and
// compares what the player would see. Tests that expect no effect compare playState() before and
// after, and the slideshow tests watch the timer and the pause button.
class TestKeyboard : public QObject
{
    Q_OBJECT

private slots:
    // Each run ends by destroying its window, the last one open; without this, Qt could ask the
    // application to quit while further rows wait.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void answerKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("toWindow"); // sent to the window rather than to the focused control
        QTest::addColumn<int>("button");
        // Qt numbers its digit keys in sequence, so Key_0 + 4 is Key_4. The row holds the button's
        // number from 1, not its index.
        for (int number = 1; number <= 6; ++number)
            QTest::addRow("key %d", number) << Qt::Key_0 + number << Qt::KeyboardModifiers() << false << number;
        QTest::newRow("keypad 3") << int(Qt::Key_3) << Qt::KeyboardModifiers(Qt::KeypadModifier) << false << 3;
        // On a French keyboard the digits of the top row need Shift, so the event carries key 4
        // together with the Shift modifier. A test for "no modifier" in the key handling would
        // make this row fail.
        QTest::newRow("shifted 4, as on a French keyboard")
            << int(Qt::Key_4) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false << 4;
        // With the window as direct receiver, the key must work without first passing through a
        // focused child.
        QTest::newRow("2 sent to the window") << int(Qt::Key_2) << Qt::KeyboardModifiers() << true << 2;
    }
    void answerKeys()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, toWindow);
        QFETCH(int, button);
        Rig rig(luxembourgLines(40), {.paddingPhoto = false});
        QVERIFY(rig.exposed);
        TfTourelix &form = *rig.form;
        newQuiz(rig, false);
        form.btStart->click();
        QCOMPARE(form.btStart->text(), QStringLiteral("Réponse"));
        // Used as an index from 0, button % 6 is the button after the one tested: key 1 starts
        // from the second button, and key 6 wraps round to the first. The two are never the same,
        // so a key that does nothing is noticed.
        form.rbAnswers[button % 6]->click(); // another answer first: the key must move the choice
        QList<QByteArray> captions;
        for (const QRadioButton *radio : form.rbAnswers)
            captions.append(Lcl::caption(radio));

        if (toWindow)
            QTest::keyClick(&form, Qt::Key(key), modifiers);
        else
            press(form, key, modifiers);

        // Comparing all six states also proves that the earlier choice was released. For key 3 the
        // one true entry is at index 2.
        QList<bool> expected(6, false);
        expected[button - 1] = true;
        QCOMPARE(checkedButtons(form), expected);
        // A choice must not rewrite the answers, so the captions taken before the key are compared
        // one by one.
        for (int i = 0; i < 6; ++i)
            QCOMPARE(Lcl::caption(form.rbAnswers[i]), captions[i]);
        QCOMPARE(form.btStart->text(), QStringLiteral("Réponse")); // choosing is not answering
    }

    void hiddenButtonKeepsItsKey_data()
    {
        QTest::addColumn<int>("castles");
        QTest::addColumn<bool>("noAnswerOption");
        QTest::addColumn<int>("button");
        // Two ways to have hidden buttons: the sixth disappears with the "no correct answer"
        // option, and a quiz on three castles has no names for the fourth and the fifth. In both
        // cases the key must do nothing, rather than pass to a neighbouring button.
        QTest::newRow("sixth, option off") << 40 << false << 6;
        QTest::newRow("fourth, list of three") << 3 << true << 4;
        QTest::newRow("fifth, list of three") << 3 << true << 5;
    }
    void hiddenButtonKeepsItsKey()
    {
        QFETCH(int, castles);
        QFETCH(bool, noAnswerOption);
        QFETCH(int, button);
        Rig rig(luxembourgLines(castles), {.paddingPhoto = false});
        QVERIFY(rig.exposed);
        TfTourelix &form = *rig.form;
        newQuiz(rig, false);
        // The option is on when the window opens, so one trigger turns it off. The second
        // newQuiz() is needed for the next question to be asked with the new setting.
        if (!noAnswerOption) {
            trigger(form, "mOptionsNoAnswer");
            newQuiz(rig, false);
        }
        form.btStart->click();
        QRadioButton *hidden = form.rbAnswers[button - 1];
        // If the button were visible, the key would rightly choose it and the comparison below
        // would fail for a reason foreign to this test.
        QVERIFY(hidden->isHidden());
        const QStringList before = playState(form);
        press(form, Qt::Key_0 + button);
        QCOMPARE(playState(form), before);
        // No button is chosen when a question opens, so an unchanged state here means six
        // unchecked buttons.
        QCOMPARE(checkedButtons(form), QList<bool>(6, false));
    }

    void arrows_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("focus"); // a control of the window, or "popup" for the open list
        QTest::addColumn<int>("expected");  // -1: the last item
        const int up = Qt::Key_Up, down = Qt::Key_Down;
        QTest::newRow("down") << QList<int>{down} << QStringLiteral("btStart") << 1;
        // From item 0 the choice goes to 1, then 2, then back to 1.
        QTest::newRow("down, down, up") << QList<int>{down, down, up} << QStringLiteral("cobAnswers") << 1;
        QTest::newRow("up at the top stays") << QList<int>{up} << QStringLiteral("btStart") << 0;
        // The list has 11 items, so 10 presses reach the last one, at index 10, and the other 5
        // must neither wrap round to the top nor leave the list.
        QTest::newRow("down past the end stays at the end")
            << QList<int>(15, down) << QStringLiteral("cobAnswers") << -1;
        // A read-only field has no use for the arrows, so with the focus there they still move the
        // choice, unlike in a name field (see keysIgnored_data).
        QTest::newRow("from a read-only field") << QList<int>{down, down} << QStringLiteral("edAnswer") << 2;
        QTest::newRow("open list") << QList<int>{down, down} << QStringLiteral("popup") << 2;
        QTest::newRow("open list, up past the top") << QList<int>{down, up, up} << QStringLiteral("popup") << 0;
        QTest::newRow("open list, down past the end") << QList<int>(15, down) << QStringLiteral("popup") << -1;
    }
    void arrows()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, focus);
        QFETCH(int, expected);
        Rig rig(luxembourgLines(40), {.paddingPhoto = false});
        QVERIFY(rig.exposed);
        TfTourelix &form = *rig.form;
        newQuiz(rig, true);
        form.btStart->click();
        QComboBox *list = form.cobAnswers;
        // The expected values of the rows count from item 0, so this start is checked before any
        // key is sent.
        QCOMPARE(list->currentIndex(), 0);
        QCOMPARE(list->count(), 11); // "no correct answer" and 10 names
        // -1 becomes 10 here, once the number of items is known.
        if (expected < 0)
            expected = list->count() - 1;
        const bool open = focus == u"popup";
        if (open)
            list->showPopup();
        else
            form.findChild<QWidget *>(focus)->setFocus();

        for (const int key : std::as_const(keys))
            press(form, key);
        // With the list open this is checked before Return: the arrows already move the combo
        // box's own index, not just the highlighted row of the popup.
        QCOMPARE(list->currentIndex(), expected);
        // The arrows must not open a closed list, nor close an open one.
        QCOMPARE(list->view()->isVisible(), open);
        if (open) {
            QCOMPARE(list->view()->currentIndex().row(), expected);
            press(form, Qt::Key_Return); // closes the list on its choice, answers nothing yet
            QVERIFY(!list->view()->isVisible());
            QCOMPARE(list->currentIndex(), expected);
            QCOMPARE(form.btStart->text(), QStringLiteral("Réponse"));
        }

        // The answer judged is the one the arrows chose.
        const QByteArray chosen = stripDashes(Lcl::comboText(list));
        press(form, Qt::Key_Return);
        QCOMPARE(form.btStart->text(), QStringLiteral("Question"));
        // The question is drawn at random, so the choice may be right or wrong. Both sides are
        // truth values and must agree: "correct" is shown exactly when the chosen text is the
        // answer.
        QCOMPARE(form.edAnswer->text() == CorrectText, chosen == form.sAnswer);
    }

    void startKeysClickOnce_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        QTest::newRow("Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers();
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    }
    void startKeysClickOnce()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        Rig rig(luxembourgLines(40), {.paddingPhoto = false});
        QVERIFY(rig.exposed);
        TfTourelix &form = *rig.form;
        // The same quiz twice from the same seed, once clicked and once keyed: Départ, an answer,
        // Réponse, Question, Réponse.
        const auto play = [&](const std::function<void()> &step) {
            // The seed is set after newQuiz(), so whatever random numbers the preparation uses do
            // not count, and both plays draw the same questions and proposals from here on.
            newQuiz(rig, false);
            Random::global().seed(7);
            QList<QStringList> states;
            for (int i = 0; i < 5; ++i) {
                // Steps 1 and 3 are those that answer a question, so an answer is chosen just
                // before them. It is always the second button, right or wrong, as long as both
                // plays do the same.
                if (i == 1 || i == 3)
                    form.rbAnswer2->click();
                step();
                states.append(playState(form));
            }
            return states;
        };
        const QList<QStringList> clicked = play([&form] { form.btStart->click(); });
        // click() from code does not move the focus, so the start button is given it here before
        // the keyed play begins.
        form.btStart->setFocus();
        const QList<QStringList> keyed = play([&] { press(form, key, modifiers); });
        // The whole state is compared after each step, so a key that clicked twice would show at
        // once: the first step would already have answered the question.
        QCOMPARE(keyed, clicked);
        QStringList captions;
        for (const QStringList &state : keyed)
            captions.append(state.first());
        // Each label names what the next click does. The first step turns "Départ" into "Réponse",
        // and the labels then alternate.
        QCOMPARE(captions,
                 QStringList({QStringLiteral("Réponse"), QStringLiteral("Question"), QStringLiteral("Réponse"),
                              QStringLiteral("Question"), QStringLiteral("Réponse")}));
    }

    void wholeQuizByKeyboard_data()
    {
        QTest::addColumn<bool>("list");
        QTest::newRow("answer buttons") << false;
        QTest::newRow("drop-down list") << true;
    }
    void wholeQuizByKeyboard()
    {
        QFETCH(bool, list);
        // Four castles make a quiz of four questions, short enough to play to its end; the score
        // below is then 4 out of 4.
        constexpr int Castles = 4;
        Rig rig(luxembourgLines(Castles), {.paddingPhoto = false});
        QVERIFY(rig.exposed);
        TfTourelix &form = *rig.form;
        newQuiz(rig, list);
        for (int question = 1; question <= Castles; ++question) {
            // The same key starts the quiz on the first round and asks for the next question on
            // the later ones.
            press(form, Qt::Key_Return);
            QCOMPARE(form.btStart->text(), QStringLiteral("Réponse"));
            if (list) {
                // In the list the "no correct answer" choice has its own text, different from the
                // value kept in sAnswer, so it is translated before the search.
                const QByteArray item = form.sAnswer == NoCorrectAnswer ? QByteArray(NoCorrectItem) : form.sAnswer;
                const int target = form.cobAnswers->findText(QString::fromUtf8(item));
                QVERIFY(target >= 0);
                // As many presses as the item's index: this relies on the list going back to item
                // 0 with each question.
                for (int i = 0; i < target; ++i)
                    press(form, Qt::Key_Down);
            } else {
                int number = 1;
                // Captions carry a leading space before the name. Hidden buttons are passed over,
                // since their keys do nothing. If no button matches, number ends at 7, which the
                // check after the loop refuses.
                while (number <= 6 && (form.rbAnswers[number - 1]->isHidden() ||
                                       Lcl::caption(form.rbAnswers[number - 1]) != " " + form.sAnswer))
                    ++number;
                QVERIFY(number <= 6);
                press(form, Qt::Key_0 + number);
            }
            // Enter answers while Return asked the question, so both keys are used on every round.
            press(form, Qt::Key_Enter);
            QCOMPARE(form.edAnswer->text(), CorrectText);
        }
        // One box in the whole game: it comes with the last answer, with no further key needed.
        QCOMPARE(rig.recorder.titles(), QStringList{QStringLiteral("Fin du quiz")});
        QCOMPARE(form.edScore1->text(), scoreText(Castles, Castles));
        QVERIFY(!form.btStart->isEnabled());
    }

    // A name typed, Return or Enter in its field starts the quiz, as the hint over the verdict says.
    void returnInANameStarts_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::newRow("Return in the first name") << QStringLiteral("edName1") << int(Qt::Key_Return);
        QTest::newRow("Enter in the second name") << QStringLiteral("edName2") << int(Qt::Key_Enter);
    }
    void returnInANameStarts()
    {
        QFETCH(QString, field);
        QFETCH(int, key);
        Rig rig(luxembourgLines(2), {.paddingPhoto = false});
        QVERIFY(rig.exposed);
        TfTourelix &form = *rig.form;
        // With two players the second name field can be used, which the "Enter in the second name"
        // row needs.
        trigger(form, "mSettingsPlayers2");
        newQuiz(rig, false);
        QCOMPARE(form.edAnswer2->placeholderText(), QStringLiteral("ou appuyez sur Entrée"));
        auto *name = find<QLineEdit>(form, field);
        // A mouse click brings the focus into the field, as a player would do it; the next line
        // makes sure that the key will really go there.
        QTest::mouseClick(name, Qt::LeftButton);
        QCOMPARE(focused(form), name);
        // With the whole text selected, the first letter typed replaces it, so the field holds
        // just "Anne" whatever name it had before.
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Anne"));
        press(form, key);
        QCOMPARE(name->text(), QStringLiteral("Anne"));
        QCOMPARE(form.btStart->text(), QStringLiteral("Réponse"));
        // The label alone would not prove that the quiz started; a photo must be shown too.
        QVERIFY(!form.imCastle->picture().image.isNull());
        QVERIFY(rig.recorder.boxes.isEmpty());
        // Within the quiz, Return in a name still answers nothing.
        press(form, key);
        QCOMPARE(form.btStart->text(), QStringLiteral("Réponse"));
    }

    void keysIgnored_data()
    {
        QTest::addColumn<QString>("when"); // "question", "ended" (start button disabled) or "slideshow"
        QTest::addColumn<bool>("list");
        QTest::addColumn<QString>("focus"); // the control with the focus, if not the start button
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("typed"); // what the focused field gains
        QTest::addColumn<bool>("held");     // a repeat of a key held down
        // The `when` column decides how far keysIgnored() plays before it sends the key. `typed`
        // allows for the one change permitted: a character that the focused field receives as
        // text.
        const QString question = QStringLiteral("question"), ended = QStringLiteral("ended");
        const QString name1 = QStringLiteral("edName1"), name2 = QStringLiteral("edName2");
        // A read-only field, where the keys act when the start button is enabled.
        const QString verdict = QStringLiteral("edAnswer");
        QTest::newRow("1 in the first name")
            << question << false << name1 << int(Qt::Key_1) << QStringLiteral("1") << false;
        QTest::newRow("6 in the second name")
            << question << false << name2 << int(Qt::Key_6) << QStringLiteral("6") << false;
        QTest::newRow("Return in the first name")
            << question << false << name1 << int(Qt::Key_Return) << QString() << false;
        QTest::newRow("Enter in the second name")
            << question << false << name2 << int(Qt::Key_Enter) << QString() << false;
        QTest::newRow("down in the first name") << question << true << name1 << int(Qt::Key_Down) << QString() << false;
        // The start button is disabled at the end and cannot hold the focus, so the keys go to the
        // read-only verdict field. The keys would act from there in a running quiz, so it is the
        // end of the quiz that stops them.
        QTest::newRow("1 after the end") << ended << false << verdict << int(Qt::Key_1) << QString() << false;
        QTest::newRow("Return after the end") << ended << false << verdict << int(Qt::Key_Return) << QString() << false;
        QTest::newRow("down after the end") << ended << true << verdict << int(Qt::Key_Down) << QString() << false;
        const QString slideshow = QStringLiteral("slideshow");
        QTest::newRow("1 during the slideshow")
            << slideshow << false << QString() << int(Qt::Key_1) << QString() << false;
        QTest::newRow("Return in the first name during the slideshow")
            << slideshow << false << name1 << int(Qt::Key_Return) << QString() << false;
        QTest::newRow("Escape in the second name during the slideshow")
            << slideshow << false << name2 << int(Qt::Key_Escape) << QString() << false;
        // Space pauses the show elsewhere, but in a name it is a character: the field gains it and
        // the show goes on.
        QTest::newRow("Space in the first name during the slideshow")
            << slideshow << false << name1 << int(Qt::Key_Space) << QStringLiteral(" ") << false;
        // A key held down sends repeats. If these counted, one long press would run through
        // answers and questions, or pause and resume the show many times over.
        QTest::newRow("Return held down") << question << false << QString() << int(Qt::Key_Return) << QString() << true;
        QTest::newRow("Space held down during the slideshow")
            << slideshow << false << QString() << int(Qt::Key_Space) << QString() << true;
        QTest::newRow("Escape held down during the slideshow")
            << slideshow << false << QString() << int(Qt::Key_Escape) << QString() << true;
    }
    void keysIgnored()
    {
        QFETCH(QString, when);
        QFETCH(bool, list);
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(QString, typed);
        QFETCH(bool, held);
        Rig rig(luxembourgLines(2), {.paddingPhoto = false});
        QVERIFY(rig.exposed);
        TfTourelix &form = *rig.form;
        trigger(form, "mSettingsPlayers2"); // both name fields take input
        newQuiz(rig, list);
        if (when == u"slideshow") {
            // An hour between ticks: the next photo would change the state by itself and be
            // mistaken for the effect of the key.
            form.tiRQ->setInterval(3600 * 1000); // no tick while the test runs
            trigger(form, "mFileSlideshow");
        } else {
            form.btStart->click();
            if (when == u"ended") {
                // With two castles the quiz takes four clicks: the one above asks the first
                // question, and these three answer it, ask the second and answer that, which ends
                // the quiz.
                for (int clicks = 0; clicks < 3; ++clicks)
                    form.btStart->click();
                QCOMPARE(rig.recorder.titles(), QStringList{QStringLiteral("Fin du quiz")});
                QVERIFY(!form.btStart->isEnabled());
            }
        }
        // An empty `focus` gives no field, and the key then goes to whatever control has the focus
        // at that moment.
        auto *field = focus.isEmpty() ? nullptr : form.findChild<QLineEdit *>(focus);
        if (field) {
            field->setFocus();
            QCOMPARE(focused(form), field);
        }
        const QString textBefore = field ? field->text() : QString();
        const QStringList before = playState(form);
        // The number of boxes is kept rather than expected to be zero, since an ended quiz has
        // already given its "Fin du quiz".
        const qsizetype boxes = rig.recorder.boxes.size();

        if (held) {
            // QTest::keyClick sends a fresh press and release, so a repeat has to be built by
            // hand: the last argument of the event marks it as coming from a key held down.
            QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(focused(form), &repeat);
        } else {
            press(form, key);
        }

        QCOMPARE(playState(form), before);
        QCOMPARE(rig.recorder.boxes.size(), boxes);
        // For Return or an arrow `typed` is empty, so the text must be unchanged; for "1" in a
        // name the field must end with exactly that one character more.
        if (field)
            QCOMPARE(field->text(), textBefore + typed);
    }

    void slideshowKeys_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::addColumn<QString>("focus"); // the control with the focus
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        const QString stop = QStringLiteral("btStart"), pause = QStringLiteral("btPause");
        const QList<std::pair<const char *, int>> keys{
            {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Space", Qt::Key_Space}, {"Escape", Qt::Key_Escape}};
        // Two states and four keys give eight rows with the focus on "Stop". Return and Space
        // there must pause or resume the show and not click the button under the focus, which
        // would end it.
        for (const bool paused : {false, true})
            for (const auto &[name, key] : keys)
                QTest::addRow("%s, %s, on \"Stop\"", name, paused ? "paused" : "running")
                    << paused << stop << key << Qt::KeyboardModifiers();
        // The pause button keeps the focus after a mouse click on it.
        QTest::newRow("Space, paused, on \"Reprise\"")
            << true << pause << int(Qt::Key_Space) << Qt::KeyboardModifiers();
        // With the focus on the pause button, two paths could lead to the same action: the
        // window's handling of the key and the button's own. One press must still count once.
        QTest::newRow("Return, running, on \"Pause\"")
            << false << pause << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        QTest::newRow("Escape, running, on \"Pause\"")
            << false << pause << int(Qt::Key_Escape) << Qt::KeyboardModifiers();
        QTest::newRow("keypad Enter, paused, on a read-only field")
            << true << QStringLiteral("edSlide") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    }
    void slideshowKeys()
    {
        QFETCH(bool, paused);
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        Rig rig(luxembourgLines(40), {.paddingPhoto = false});
        QVERIFY(rig.exposed);
        TfTourelix &form = *rig.form;
        form.tiRQ->setInterval(3600 * 1000); // no tick while the test runs
        trigger(form, "mFileSlideshow");
        if (paused)
            form.btPause->click();
        // The running timer is the sign of a show in progress, so it is checked in both states
        // before the key is sent.
        QCOMPARE(form.tiRQ->isActive(), !paused);
        form.findChild<QWidget *>(focus)->setFocus();
        // A control that cannot take the focus would leave it elsewhere, and the row would then
        // test the wrong place.
        QCOMPARE(focused(form)->objectName(), focus);

        press(form, key, modifiers);

        // Escape ends the show whether it runs or is paused, with the same box in both cases, and
        // the pause button goes away with it.
        if (key == Qt::Key_Escape) {
            QCOMPARE(rig.recorder.titles(), QStringList{QStringLiteral("Fin du diaporama")});
            QCOMPARE(rig.recorder.boxes.first().text, QStringLiteral("Le diaporama a été terminé par l'utilisatueur"));
            QVERIFY(!form.btStart->isEnabled());
            QVERIFY(form.btPause->isHidden());
        } else {
            // Paused and resumed, as by a click, and the show goes on.
            QCOMPARE(rig.recorder.titles(), QStringList());
            QCOMPARE(form.btPause->text(), paused ? QStringLiteral("Pause") : QStringLiteral("Reprise"));
            // The state must be the opposite of the one at the start: a paused show now runs. If a
            // press were handled twice, on the window and on the button, it would cancel itself
            // out and fail here.
            QCOMPARE(form.tiRQ->isActive(), paused);
            QCOMPARE(form.btStart->text(), QStringLiteral("Stop"));
            QVERIFY(form.btStart->isEnabled());
            // The second press must bring back the first state, which shows that the key works in
            // both directions and that the focus is still somewhere useful after the first one.
            press(form, key, modifiers);
            QCOMPARE(form.btPause->text(), paused ? QStringLiteral("Reprise") : QStringLiteral("Pause"));
            QCOMPARE(form.tiRQ->isActive(), !paused);
            QCOMPARE(rig.recorder.titles(), QStringList());
        }
        // This holds in both branches: after Escape the button is disabled but keeps its label,
        // and otherwise the show is still there to be stopped.
        QCOMPARE(form.btStart->text(), QStringLiteral("Stop"));
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
