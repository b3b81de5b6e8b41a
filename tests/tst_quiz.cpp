// The quiz behind the start button, played through the real window in a scratch directory.
#include "app/imageview.h"
#include "app/tourelix.h"
#include "fixture.h"
#include "lcl/widgets/controls.h"
#include "quiz/proposals.h"
#include "quiz/quizlogic.h"
#include "quiz/random.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <algorithm>

namespace {

enum class Choice { Right, Wrong, Nothing };

QList<QByteArray> luxLines(const QList<QByteArray> &names)
{
    QList<QByteArray> lines;
    for (const QByteArray &name : names)
        lines.append("LUX B " + name);
    return lines;
}

// The answers on offer as the player reads them: names, whether "no correct answer" is one, and
// what is selected (a button number, or a list index).
struct Offer
{
    QList<QByteArray> names;
    bool none = false;
    bool combo = false;
    int selected = -1;
};

Offer offer(const TfTourelix &form)
{
    Offer result;
    const auto *combo = find<QComboBox>(form, "cobAnswers");
    if (combo->isVisible()) {
        result.combo = true;
        for (int i = 0; i < combo->count(); ++i) {
            const QByteArray item = combo->itemText(i).toUtf8();
            if (i == 0 && item == NoCorrectItem)
                result.none = true;
            else
                result.names.append(item);
        }
        result.selected = combo->currentIndex();
        return result;
    }
    for (int i = 1; i <= 6; ++i) {
        const auto *button = find<QRadioButton>(form, RadioNames[i - 1]);
        if (!button->isVisible())
            continue;
        const QByteArray caption = Lcl::caption(button);
        if (i == 6)
            result.none = caption == NoCorrectCaption;
        else
            result.names.append(caption.startsWith(' ') ? caption.mid(1) : "(no leading space)" + caption);
        if (button->isChecked())
            result.selected = i;
    }
    return result;
}

// Chooses as a player would; false when the choice is not on offer.
bool choose(const TfTourelix &form, Choice choice)
{
    auto *combo = find<QComboBox>(form, "cobAnswers");
    if (combo->isVisible()) {
        if (choice == Choice::Nothing) {
            combo->setCurrentIndex(-1);
            return true;
        }
        const QByteArray item = form.sAnswer == NoCorrectAnswer ? QByteArray(NoCorrectItem) : form.sAnswer;
        for (int i = 0; i < combo->count(); ++i) {
            if ((combo->itemText(i).toUtf8() == item) == (choice == Choice::Right)) {
                combo->setCurrentIndex(i);
                return true;
            }
        }
        return false;
    }
    if (choice == Choice::Nothing)
        return true;
    for (int i = 1; i <= 6; ++i) {
        auto *button = find<QRadioButton>(form, RadioNames[i - 1]);
        if (button->isVisible() && (Lcl::caption(button) == " " + form.sAnswer) == (choice == Choice::Right)) {
            button->click();
            return true;
        }
    }
    return false;
}

// What holds once a question is put: a castle not asked before, its photo, its number, and offered
// names, distinct and sorted, that hold the expected answer once, or leave the castle out when
// "no correct answer" is expected.
void checkQuestion(const Rig &rig, int number, int total, QSet<qint32> &asked)
{
    const TfTourelix &form = *rig.form;
    QCOMPARE(startButton(form)->text(), QStringLiteral("Réponse"));
    QVERIFY2(!asked.contains(form.iCastle), qPrintable(QString::number(form.iCastle)));
    asked.insert(form.iCastle);
    const QByteArray name = form.aCastles.value(form.iCastle).Name;
    QCOMPARE(rig.shownWidth(), rig.widths.value(name));
    QCOMPARE(text(form, "stSlide"), QStringLiteral("Château/Forteresse %1/%2").arg(number).arg(total));
    QCOMPARE(text(form, "edAnswer"), QString());
    QCOMPARE(text(form, "edAnswer2"), QString());

    const Offer shown = offer(form);
    QCOMPARE(QSet<QByteArray>(shown.names.begin(), shown.names.end()).size(), shown.names.size());
    QVERIFY(std::is_sorted(shown.names.begin(), shown.names.end()));
    QCOMPARE(shown.selected, shown.combo ? 0 : -1);
    if (form.sAnswer == NoCorrectAnswer) {
        QVERIFY(shown.none);
        QVERIFY(!shown.names.contains(name));
    } else {
        QCOMPARE(form.sAnswer, name);
        QCOMPARE(shown.names.count(name), 1);
    }
}

qsizetype distinctNames(const TCastles &castles)
{
    QSet<QByteArray> names;
    for (const TCastle &castle : castles)
        names.insert(castle.Name);
    return names.size();
}

} // namespace

Q_DECLARE_METATYPE(Choice)

class TestQuiz : public QObject
{
    Q_OBJECT

private slots:
    void wholeQuiz_data()
    {
        QTest::addColumn<QByteArray>("answersItem");
        QTest::addColumn<int>("proposals");
        QTest::addColumn<bool>("option");
        QTest::newRow("5 answers") << QByteArray("mSettingsAnswers5") << 5 << true;
        QTest::newRow("5 answers, option off") << QByteArray("mSettingsAnswers5") << 5 << false;
        QTest::newRow("10 answers") << QByteArray("mSettingsAnswers10") << 10 << true;
        QTest::newRow("20 answers, option off") << QByteArray("mSettingsAnswers20") << 20 << false;
    }
    void wholeQuiz()
    {
        QFETCH(QByteArray, answersItem);
        QFETCH(int, proposals);
        QFETCH(bool, option);
        Rig rig(luxembourgLines(40));
        const TfTourelix &form = *rig.form;
        trigger(form, answersItem);
        if (!option)
            trigger(form, "mOptionsNoAnswer");
        int withoutCorrect = 0;
        for (quint32 seed = 1; seed <= 3; ++seed) {
            trigger(form, "mFileNew");
            Random::global().seed(seed);
            QRandomGenerator coin(seed);
            QSet<qint32> asked;
            int right = 0;
            for (int number = 1; number <= 40; ++number) {
                QCOMPARE(startButton(form)->text(),
                         number == 1 ? QStringLiteral("Départ") : QStringLiteral("Question"));
                click(form, "btStart");
                checkQuestion(rig, number, 40, asked);
                if (QTest::currentTestFailed())
                    return;
                const Offer shown = offer(form);
                QCOMPARE(int(shown.names.size()), proposals);
                QCOMPARE(shown.none, option);
                if (form.sAnswer == NoCorrectAnswer)
                    ++withoutCorrect;

                const bool good = coin.bounded(2) == 0;
                QVERIFY(choose(form, good ? Choice::Right : Choice::Wrong));
                click(form, "btStart");
                right += good;
                QCOMPARE(text(form, "edAnswer"), good ? CorrectText : WrongText);
                QCOMPARE(text(form, "edScore1"), scoreText(right, number));
                QCOMPARE(int(rig.recorder.boxes.size()), number < 40 ? 0 : 1);
            }
            QCOMPARE(int(asked.size()), 40);
            QCOMPARE(rig.recorder.boxes.first().title, QStringLiteral("Fin du quiz"));
            QCOMPARE(rig.recorder.boxes.first().text,
                     QStringLiteral("Tous les châteaux et forteresses ont été demandés. Quiz terminé."));
            QCOMPARE(startButton(form)->text(), QStringLiteral("Départ"));
            QVERIFY(!startButton(form)->isEnabled());
            rig.recorder.clear();
        }
        QCOMPARE(withoutCorrect > 0, option);
    }

    void twoPlayers_data()
    {
        QTest::addColumn<QByteArray>("regionItem");
        QTest::addColumn<int>("listed"); // 0: the region's list as it is
        QTest::addColumn<int>("questions");
        QTest::newRow("Luxembourg, even: every castle") << QByteArray("mSettingsRegionLU") << 0 << 40;
        QTest::newRow("full list of 163: one fewer") << QByteArray("mSettingsRegionAll") << 0 << 162;
        QTest::newRow("seven castles: one fewer") << QByteArray("mSettingsRegionLU") << 7 << 6;
    }
    void twoPlayers()
    {
        QFETCH(QByteArray, regionItem);
        QFETCH(int, listed);
        QFETCH(int, questions);
        Rig rig(luxembourgLines(40));
        TfTourelix &form = *rig.form;
        trigger(form, "mSettingsPlayers2");
        for (quint32 seed = 1; seed <= 3; ++seed) {
            trigger(form, regionItem);
            trigger(form, "mFileNew");
            if (listed > 0)
                form.aCastles = form.aCastles.first(listed);
            Random::global().seed(seed);
            QRandomGenerator coin(seed);
            QSet<qint32> asked;
            int asked1 = 0, asked2 = 0, right1 = 0, right2 = 0;
            for (int number = 1; number <= questions; ++number) {
                click(form, "btStart");
                checkQuestion(rig, number, questions, asked);
                if (QTest::currentTestFailed())
                    return;
                const bool first = number % 2 == 1;
                QCOMPARE(Lcl::color(form.edName1), first ? Lcl::clAqua : Lcl::clDefault);
                QCOMPARE(Lcl::color(form.edName2), first ? Lcl::clDefault : Lcl::clAqua);

                const bool good = coin.bounded(2) == 0;
                QVERIFY(choose(form, good ? Choice::Right : Choice::Wrong));
                click(form, "btStart");
                ++(first ? asked1 : asked2);
                (first ? right1 : right2) += good;
                QCOMPARE(text(form, "edScore1"), scoreText(right1, asked1));
                QCOMPARE(text(form, "edScore2"), asked2 == 0 ? QString() : scoreText(right2, asked2));
            }
            QCOMPARE(asked1, questions / 2);
            QCOMPARE(asked2, questions / 2);
            QCOMPARE(form.iQuestions1, asked1);
            QCOMPARE(form.iQuestions2, asked2);
            QCOMPARE(rig.recorder.titles(), QStringList{QStringLiteral("Fin du quiz")});
            QVERIFY(!startButton(form)->isEnabled());
            rig.recorder.clear();
        }
    }

    void judgement_data()
    {
        QTest::addColumn<QByteArray>("answersItem");
        QTest::addColumn<bool>("option");
        QTest::addColumn<Choice>("choice");
        QTest::addColumn<bool>("right");
        const QByteArray five("mSettingsAnswers5"), ten("mSettingsAnswers10"), twenty("mSettingsAnswers20");
        QTest::newRow("5 answers, right") << five << true << Choice::Right << true;
        QTest::newRow("5 answers, wrong") << five << true << Choice::Wrong << false;
        QTest::newRow("5 answers, nothing chosen") << five << true << Choice::Nothing << false;
        QTest::newRow("5 answers, option off, right") << five << false << Choice::Right << true;
        QTest::newRow("5 answers, option off, nothing chosen") << five << false << Choice::Nothing << false;
        QTest::newRow("10 answers, right") << ten << true << Choice::Right << true;
        QTest::newRow("10 answers, wrong") << ten << true << Choice::Wrong << false;
        QTest::newRow("20 answers, option off, right") << twenty << false << Choice::Right << true;
        QTest::newRow("20 answers, option off, wrong") << twenty << false << Choice::Wrong << false;
        QTest::newRow("20 answers, nothing selected") << twenty << true << Choice::Nothing << false;
    }
    void judgement()
    {
        QFETCH(QByteArray, answersItem);
        QFETCH(bool, option);
        QFETCH(Choice, choice);
        QFETCH(bool, right);
        Rig rig(luxembourgLines(40));
        const TfTourelix &form = *rig.form;
        trigger(form, answersItem);
        if (!option)
            trigger(form, "mOptionsNoAnswer");
        bool sawNoCorrect = false;
        for (quint32 seed = 1; seed <= 30; ++seed) {
            trigger(form, "mFileNew");
            Random::global().seed(seed);
            click(form, "btStart");
            sawNoCorrect |= form.sAnswer == NoCorrectAnswer;
            QVERIFY(choose(form, choice));
            click(form, "btStart");
            QCOMPARE(text(form, "edAnswer"), right ? CorrectText : WrongText);
            QCOMPARE(form.edAnswer->palette().color(QPalette::Text), right ? QColor(0, 255, 0) : QColor(255, 0, 0));
            QCOMPARE(text(form, "edAnswer2"),
                     right ? QString() : QStringLiteral("Correct: ") + QString::fromUtf8(form.sAnswer));
            QCOMPARE(text(form, "edScore1"), right ? QStringLiteral("100 %") : QStringLiteral("0 %"));
            QCOMPARE(startButton(form)->text(), QStringLiteral("Question"));
        }
        // Thirty first questions meet "no correct answer" at least once when the option is on.
        QCOMPARE(sawNoCorrect, option);
        QVERIFY(rig.recorder.boxes.isEmpty());
    }

    void sixthButtonFollowsActiveOption_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("toggled"); // the option switched during the quiz, for the next one
        QTest::newRow("on") << true << false;
        QTest::newRow("on, switched off during the quiz") << true << true;
        QTest::newRow("off") << false << false;
        QTest::newRow("off, switched on during the quiz") << false << true;
    }
    void sixthButtonFollowsActiveOption()
    {
        QFETCH(bool, active);
        QFETCH(bool, toggled);
        Rig rig(luxembourgLines(40));
        const TfTourelix &form = *rig.form;
        if (!active) {
            trigger(form, "mOptionsNoAnswer");
            trigger(form, "mFileNew");
        }
        Random::global().seed(4);
        click(form, "btStart");
        if (toggled)
            trigger(form, "mOptionsNoAnswer");
        const bool shown = active != toggled;
        int noCorrect = 0;
        for (int number = 1; number <= 40; ++number) {
            if (number > 1)
                click(form, "btStart");
            QCOMPARE(form.rbAnswer6->isVisible(), shown);
            noCorrect += form.sAnswer == NoCorrectAnswer;
            // The sixth button counts only while it shows, whatever its caption.
            form.rbAnswer6->setChecked(true);
            click(form, "btStart");
            QCOMPARE(text(form, "edAnswer"), form.sAnswer == NoCorrectAnswer && shown ? CorrectText : WrongText);
        }
        QCOMPARE(noCorrect > 0, active);
    }

    void missingPhoto_data()
    {
        QTest::addColumn<int>("players");
        QTest::addColumn<int>("failing"); // the question whose photo is missing
        QTest::newRow("one player, first question") << 1 << 1;
        QTest::newRow("one player, mid quiz") << 1 << 17;
        QTest::newRow("one player, last question") << 1 << 40;
        QTest::newRow("two players, player 2's turn") << 2 << 18;
        QTest::newRow("two players, last question") << 2 << 40;
    }
    void missingPhoto()
    {
        QFETCH(int, players);
        QFETCH(int, failing);
        Rig rig(luxembourgLines(40));
        const TfTourelix &form = *rig.form;
        if (players == 2)
            trigger(form, "mSettingsPlayers2");
        Random::global().seed(quint32(failing));

        QSet<qint32> asked;
        int counted = 0, answered = 0;
        bool failed = false;
        for (int step = 0; step < 200 && startButton(form)->isEnabled(); ++step) {
            const QString caption = startButton(form)->text();
            if (caption == u"Réponse") {
                QVERIFY(choose(form, Choice::Right));
                click(form, "btStart");
                ++answered;
                continue;
            }
            const bool fail = !failed && counted + 1 == failing;
            const int width = rig.shownWidth();
            const QString position = text(form, "stSlide");
            const QColor turn = Lcl::color(form.edName1);
            if (fail)
                rig.hidePhotos(true);
            click(form, "btStart");
            if (fail)
                rig.hidePhotos(false);
            if (!startButton(form)->isEnabled())
                break;
            ++counted;
            if (!fail) {
                checkQuestion(rig, counted, 40, asked);
                if (QTest::currentTestFailed())
                    return;
                continue;
            }
            failed = true;
            QCOMPARE(int(rig.recorder.boxes.size()), 1);
            const Lcl::Box box = rig.recorder.boxes.takeFirst();
            QCOMPARE(box.icon, QMessageBox::Critical);
            const QByteArray name = form.aCastles.value(form.iCastle).Name;
            QVERIFY2(box.text.contains(QString::fromUtf8(name) + QStringLiteral(".jpg")), qPrintable(box.text));
            QVERIFY2(box.text.endsWith(PressLines), qPrintable(box.text));
            QCOMPARE(startButton(form)->text(), caption);
            QCOMPARE(rig.shownWidth(), width);
            QCOMPARE(text(form, "stSlide"), position);
            QCOMPARE(Lcl::color(form.edName1), turn);
            QVERIFY(form.aAsked.value(form.iCastle));
            QCOMPARE(form.iQuestions1 + form.iQuestions2, counted);
            if (caption == u"Départ") { // the next click starts the quiz afresh
                counted = answered = 0;
                asked.clear();
            } else {
                QVERIFY(!asked.contains(form.iCastle));
                asked.insert(form.iCastle);
            }
        }
        QVERIFY(failed);
        QCOMPARE(int(asked.size()), 40);
        QCOMPARE(answered, failing == 1 ? 40 : 39);
        QCOMPARE(rig.recorder.titles(), QStringList{QStringLiteral("Fin du quiz")});
        QCOMPARE(startButton(form)->text(), QStringLiteral("Départ"));
        QVERIFY(!startButton(form)->isEnabled());
    }

    void fewDistinctNames_data()
    {
        QTest::addColumn<QList<QByteArray>>("names");
        QTest::addColumn<bool>("exact"); // the quiz list is exactly these, not the padded region list
        QTest::addColumn<QByteArray>("answersItem");
        QTest::addColumn<int>("proposals");
        const QList<QByteArray> three{"Ansembourg", "Bourscheid", "Clervaux"};
        QList<QByteArray> repeating;
        for (int i = 0; i < 40; ++i)
            repeating.append(three[i % 3]);
        const QByteArray five("mSettingsAnswers5"), ten("mSettingsAnswers10"), twenty("mSettingsAnswers20");
        QTest::newRow("three castles, padded list") << three << false << five << 5;
        QTest::newRow("names repeating") << repeating << false << five << 5;
        QTest::newRow("names repeating, 10 answers") << repeating << false << ten << 10;
        QTest::newRow("one castle") << QList<QByteArray>{"Vianden"} << true << five << 5;
        QTest::newRow("one castle, 20 answers") << QList<QByteArray>{"Vianden"} << true << twenty << 20;
        QTest::newRow("two names among five")
            << QList<QByteArray>{"Hollenfels", "Esch", "Esch", "Hollenfels", "Esch"} << true << five << 5;
    }
    void fewDistinctNames()
    {
        QFETCH(QList<QByteArray>, names);
        QFETCH(bool, exact);
        QFETCH(QByteArray, answersItem);
        QFETCH(int, proposals);
        Rig rig(luxLines(names));
        TfTourelix &form = *rig.form;
        trigger(form, answersItem);
        for (quint32 seed = 1; seed <= 6; ++seed) {
            trigger(form, "mFileNew");
            if (exact)
                form.aCastles = form.aCastles.first(names.size());
            const qsizetype distinct = distinctNames(form.aCastles);
            const int total = int(form.aCastles.size());
            Random::global().seed(seed);
            QSet<qint32> asked;
            for (int number = 1; number <= total; ++number) {
                click(form, "btStart");
                checkQuestion(rig, number, total, asked);
                if (QTest::currentTestFailed())
                    return;
                // Every name there is, up to the number of proposals, and the expected one reachable.
                const qsizetype offered = offer(form).names.size();
                QCOMPARE(offered, qMin<qsizetype>(proposals, distinct - (form.sAnswer == NoCorrectAnswer ? 1 : 0)));
                QVERIFY(choose(form, Choice::Right));
                click(form, "btStart");
                QCOMPARE(text(form, "edAnswer"), CorrectText);
            }
            QCOMPARE(rig.recorder.titles(), QStringList{QStringLiteral("Fin du quiz")});
            rig.recorder.clear();
        }
    }

    void quizImpossible_data()
    {
        QTest::addColumn<int>("listed"); // -1: no catalogue, -2: a folder in its place
        QTest::addColumn<int>("players");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty list") << 0 << 1 << QStringLiteral("vide");
        QTest::newRow("one castle, two players") << 1 << 2 << QStringLiteral("deux joueurs");
        QTest::newRow("no catalogue") << -1 << 1 << QStringLiteral("castles.txt");
        QTest::newRow("catalogue is a folder") << -2 << 2 << QStringLiteral("castles.txt");
    }
    void quizImpossible()
    {
        QFETCH(int, listed);
        QFETCH(int, players);
        QFETCH(QString, reason);
        Rig rig;
        if (listed >= 0)
            rig.dir.writeLines(luxembourgLines(3));
        else if (listed == -2)
            QVERIFY(QDir(rig.dir.path()).mkdir(QStringLiteral("castles.txt")));
        rig.open();
        TfTourelix &form = *rig.form;
        if (listed < 0) {
            QCOMPARE(int(rig.recorder.boxes.size()), 1);
            QCOMPARE(rig.recorder.boxes.first().icon, QMessageBox::Critical);
            rig.recorder.clear();
        }
        if (players == 2)
            trigger(form, "mSettingsPlayers2");

        // Whatever was chosen since, the start button explains and stays ready.
        const QList<QList<QByteArray>> choices{
            {}, {"mFileNew"}, {"mSettingsAnswers10", "mFileNew"}, {"mSettingsRegionAll", "mSettingsPlayers1"}};
        for (const QList<QByteArray> &items : choices) {
            for (const QByteArray &item : items)
                trigger(form, item);
            if (listed >= 0) {
                trigger(form, "mSettingsPlayers" + QByteArray::number(players));
                form.aCastles = form.aCastlesLU.first(listed);
            }
            click(form, "btStart");
            QCOMPARE(int(rig.recorder.boxes.size()), 1);
            const Lcl::Box box = rig.recorder.boxes.takeFirst();
            QCOMPARE(box.title, QStringLiteral("Quiz impossible"));
            QCOMPARE(box.icon, QMessageBox::Information);
            QVERIFY2(box.text.contains(reason), qPrintable(box.text));
            QCOMPARE(startButton(form)->text(), QStringLiteral("Départ"));
            QVERIFY(startButton(form)->isEnabled());
            QVERIFY(!text(form, "stSlide").startsWith(QStringLiteral("Château")));
        }
    }
};

QTEST_MAIN(TestQuiz)
#include "tst_quiz.moc"
