// The window as assistive tools see it: the role and name of each control in the accessibility
// tree, the answers read by their castle names, a picture that never tells the castle's name, a Tab
// chain through the start button and the answers, and what a screen reader is told as the game goes:
// a question, a verdict, a slide, a castle chosen on the map or in the review.
#include "app/castlecard.h"
#include "app/mapwindow.h"
#include "app/reviewdialog.h"
#include "app/tourelix.h"
#include "fixture.h"
#include "lcl/widgets/controls.h"
#include "map/mapview.h"
#include "markmodel.h"
#include "photos/cards.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

// Qt passes accessibility events on only while its platform side is active, which a screen reader's
// bridge turns on; the offscreen platform has Qt's plain one, switched on here through its private interface.
class QPlatformAccessibility
{
public:
    void setActive(bool active);
};
class QPlatformIntegration
{
public:
    QPlatformAccessibility *accessibility() const;
};
class QGuiApplicationPrivate
{
public:
    static QPlatformIntegration *platform_integration;
};

namespace {

void switchOnAccessibility()
{
    if (!QAccessible::isActive())
        QGuiApplicationPrivate::platform_integration->accessibility()->setActive(true);
    if (!QAccessible::isActive())
        qFatal("accessibility cannot be switched on: no event would reach the tests");
}

void collect(QAccessibleInterface *node, QHash<QString, QAccessibleInterface *> &found, int depth = 0)
{
    if (!node || depth > 10)
        return;
    if (const QObject *object = node->object(); object && !object->objectName().isEmpty())
        found.insert(object->objectName(), node);
    for (int i = 0; i < node->childCount(); ++i)
        collect(node->child(i), found, depth + 1);
}

// Every named control reached from the window's accessible interface, by object name.
QHash<QString, QAccessibleInterface *> accessibleTree(QWidget *form)
{
    QHash<QString, QAccessibleInterface *> found;
    collect(QAccessible::queryAccessibleInterface(form), found);
    return found;
}

QAccessibleInterface *reach(QWidget *form, const QString &name)
{
    QAccessibleInterface *node = accessibleTree(form).value(name);
    if (!node)
        qFatal("%s is not in the accessibility tree", qPrintable(name));
    return node;
}

// What a screen reader is told, event by event, as Qt's bridge to it would pass it on.
struct Heard
{
    QAccessible::Event type;
    QString object; // the object name of the control, or of the parent of a child without an object
    int child;      // -1 for the control itself
    QAccessible::Role role;
    QString name, description;
    bool focused;
};

class Listener
{
public:
    Listener()
    {
        s_heard = &heard;
        switchOnAccessibility();
        m_previous = QAccessible::installUpdateHandler(&Listener::record);
    }
    ~Listener()
    {
        QAccessible::installUpdateHandler(m_previous);
        s_heard = nullptr;
    }
    Listener(const Listener &) = delete;
    Listener &operator=(const Listener &) = delete;

    // The texts announced, in their order: notifications as they show.
    QStringList announcements() const
    {
        QStringList said;
        for (const Heard &each : heard)
            if (each.type == QAccessible::ObjectShow && each.role == QAccessible::Notification)
                said.append(each.name);
        return said;
    }
    // The last focus event, or an empty one.
    Heard lastFocus() const
    {
        for (auto each = heard.crbegin(); each != heard.crend(); ++each)
            if (each->type == QAccessible::Focus)
                return *each;
        return {QAccessible::Focus, {}, -1, QAccessible::NoRole, {}, {}, false};
    }

    QList<Heard> heard;

private:
    static void record(QAccessibleEvent *event)
    {
        if (!s_heard)
            return;
        QAccessibleInterface *node = event->accessibleInterface();
        const QObject *object = event->object();
        s_heard->append({event->type(), object ? object->objectName() : QString(), event->child(),
                         node ? node->role() : QAccessible::NoRole, node ? node->text(QAccessible::Name) : QString(),
                         node ? node->text(QAccessible::Description) : QString(), node && node->state().focused});
    }

    static inline QList<Heard> *s_heard = nullptr;
    QAccessible::UpdateHandler m_previous = nullptr;
};

// A card for "Burg <n>" of the tests' catalogue: the greater n, the further east.
CastleCard card(int n)
{
    CastleCard card;
    card.name = "Burg " + QByteArray::number(n);
    card.wikidataId = QStringLiteral("Q%1").arg(1000 + n);
    card.place = GeoPoint{49.7, 5.9 + 0.05 * n};
    card.description = QStringLiteral("château n° %1").arg(n);
    card.article = QStringLiteral("https://fr.wikipedia.org/wiki/Burg_%1").arg(n);
    card.introduction = QStringLiteral("Le Burg %1 est une ruine.").arg(n);
    return card;
}

} // namespace

Q_DECLARE_METATYPE(QAccessible::Role)

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("accessibleName");
        const auto row = [](const char *name, QAccessible::Role role, const QString &accessibleName) {
            QTest::newRow(name) << QString::fromLatin1(name) << role << accessibleName;
        };
        row("btStart", QAccessible::Button, QStringLiteral("Départ"));
        row("btPause", QAccessible::Button, QStringLiteral("Pause"));
        // Read without the caption's leading space.
        row("rbAnswer1", QAccessible::RadioButton, QStringLiteral("Réponse 1"));
        row("rbAnswer6", QAccessible::RadioButton, QStringLiteral("Réponse 6"));
        row("stQuiz", QAccessible::StaticText, QStringLiteral("QUIZ: Châteaux à Luxembourg."));
        row("stSlide", QAccessible::StaticText, QStringLiteral("Quiz"));
        row("edName1", QAccessible::EditableText, QStringLiteral("Nom du joueur 1"));
        // An empty field says so: a screen reader would read its bare name as if it were its text.
        row("edScore1", QAccessible::EditableText, QStringLiteral("Score du joueur 1 : vide"));
        row("edName2", QAccessible::EditableText, QStringLiteral("Nom du joueur 2"));
        row("edScore2", QAccessible::EditableText, QStringLiteral("Score du joueur 2 : vide"));
        row("edAnswer", QAccessible::EditableText, QStringLiteral("Verdict : vide"));
        row("edAnswer2", QAccessible::EditableText, QStringLiteral("Réponse attendue : vide"));
        row("edSlide", QAccessible::EditableText, QStringLiteral("Légende de la photo : vide"));
        row("imCastle", QAccessible::Graphic, QStringLiteral("Photo du château"));
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, accessibleName);
        Rig rig(luxembourgLines(40));
        QVERIFY(rig.exposed);
        const QAccessibleInterface *node = reach(rig.form.get(), name);
        QCOMPARE(node->role(), role);
        QCOMPARE(node->text(QAccessible::Name), accessibleName);
    }

    void answersReadAsShown_data()
    {
        QTest::addColumn<bool>("list");
        QTest::newRow("answer buttons") << false;
        QTest::newRow("drop-down list") << true;
    }
    void answersReadAsShown()
    {
        QFETCH(bool, list);
        Rig rig(luxembourgLines(40));
        QVERIFY(rig.exposed);
        TfTourelix &form = *rig.form;
        if (list) {
            trigger(form, "mSettingsAnswers10");
            trigger(form, "mFileNew");
        }
        form.btStart->click();
        QCOMPARE(reach(&form, QStringLiteral("btStart"))->text(QAccessible::Name), QStringLiteral("Réponse"));
        if (list) {
            QComboBox *combo = form.cobAnswers;
            combo->setCurrentIndex(combo->count() - 1);
            QCOMPARE(reach(&form, QStringLiteral("cobAnswers"))->text(QAccessible::Name), combo->currentText());
            return;
        }
        int shown = 0;
        for (const QRadioButton *button : form.rbAnswers) {
            if (button->isHidden())
                continue;
            ++shown;
            QCOMPARE(reach(&form, button->objectName())->text(QAccessible::Name),
                     QString::fromUtf8(Lcl::caption(button)).mid(1));
        }
        QCOMPARE(shown, 6);
    }

    void pictureKeepsTheQuestion_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("question") << false;
        QTest::newRow("answer shown") << true;
    }
    void pictureKeepsTheQuestion()
    {
        QFETCH(bool, answered);
        Rig rig(luxembourgLines(40));
        QVERIFY(rig.exposed);
        TfTourelix &form = *rig.form;
        for (int question = 1; question <= 10; ++question) {
            form.btStart->click(); // Départ, then Question
            if (answered)
                form.btStart->click();
            const QString castle = QString::fromUtf8(form.aCastles[form.iCastle].Name);
            QAccessibleInterface *picture = reach(&form, QStringLiteral("imCastle"));
            QCOMPARE(picture->role(), QAccessible::Graphic);
            for (const QAccessible::Text kind :
                 {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help}) {
                const QString text = picture->text(kind);
                QVERIFY2(!text.contains(castle), qPrintable(text));
            }
            if (QAccessibleValueInterface *value = picture->valueInterface())
                QVERIFY(!value->currentValue().toString().contains(castle));
            if (!answered)
                form.btStart->click();
        }
    }

    void tabReachesStartAndAnswers_data()
    {
        QTest::addColumn<bool>("list");
        QTest::addColumn<int>("chosen");    // the answer button chosen first, if any
        QTest::addColumn<QString>("entry"); // where Tab enters the answers
        QTest::newRow("answer buttons") << false << 0 << QStringLiteral("rbAnswer1");
        QTest::newRow("answer buttons, the fourth chosen") << false << 4 << QStringLiteral("rbAnswer4");
        QTest::newRow("drop-down list") << true << 0 << QStringLiteral("cobAnswers");
    }
    void tabReachesStartAndAnswers()
    {
        QFETCH(bool, list);
        QFETCH(int, chosen);
        QFETCH(QString, entry);
        Rig rig(luxembourgLines(40));
        QVERIFY(rig.exposed);
        TfTourelix &form = *rig.form;
        if (list) {
            trigger(form, "mSettingsAnswers10");
            trigger(form, "mFileNew");
        }
        form.btStart->click();
        if (chosen > 0)
            QTest::keyClick(&form, Qt::Key(Qt::Key_0 + chosen));
        form.btStart->setFocus();
        QSet<QString> reached;
        for (int tab = 0; tab < 10; ++tab) {
            QTest::keyClick(form.focusWidget(), Qt::Key_Tab);
            reached.insert(form.focusWidget()->objectName());
        }
        QCOMPARE(reached, QSet<QString>({QStringLiteral("btStart"), entry}));
        if (list)
            return;

        // Within the answer buttons the arrows go from one to the next, as in any group of them.
        form.rbAnswer1->setFocus();
        QSet<QString> walked{form.rbAnswer1->objectName()};
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Up, Qt::Key_Up, Qt::Key_Left,
                                  Qt::Key_Up, Qt::Key_Up}) {
            QTest::keyClick(form.focusWidget(), key);
            walked.insert(form.focusWidget()->objectName());
        }
        QSet<QString> buttons;
        for (const QRadioButton *button : form.rbAnswers)
            buttons.insert(button->objectName());
        QCOMPARE(walked, buttons);
    }
    // A question is said as it comes, by its counter and its number of choices, never by its castle.
    void questionAnnounced_data()
    {
        QTest::addColumn<QStringList>("items"); // menu items clicked before "Nouveau quiz"
        QTest::addColumn<QString>("said");
        const QString none = QStringLiteral(" ou « Aucune réponse correcte »");
        QTest::newRow("five answers and none of them")
            << QStringList() << QStringLiteral("Château/Forteresse 1/40, choisissez parmi 5 réponses") + none;
        QTest::newRow("five answers") << QStringList{QStringLiteral("mOptionsNoAnswer")}
                                      << QStringLiteral("Château/Forteresse 1/40, choisissez parmi 5 réponses");
        QTest::newRow("drop-down list and none of them")
            << QStringList{QStringLiteral("mSettingsAnswers10")}
            << QStringLiteral("Château/Forteresse 1/40, choisissez parmi 10 réponses") + none;
        QTest::newRow("drop-down list") << QStringList{QStringLiteral("mSettingsAnswers10"),
                                                       QStringLiteral("mOptionsNoAnswer")}
                                        << QStringLiteral("Château/Forteresse 1/40, choisissez parmi 10 réponses");
        QTest::newRow("two players") << QStringList{QStringLiteral("mSettingsPlayers2")}
                                     << QStringLiteral("Château/Forteresse 1/40, choisissez parmi 5 réponses") + none;
    }
    void questionAnnounced()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, said);
        Rig rig(luxembourgLines(40));
        QVERIFY(rig.exposed);
        TfTourelix &form = *rig.form;
        for (const QString &item : items)
            trigger(form, item);
        trigger(form, "mFileNew");
        Listener listener;
        QTest::keyClick(&form, Qt::Key_Return); // Départ
        QCOMPARE(listener.announcements(), QStringList{said});
        const QString castle = QString::fromUtf8(form.aCastles[form.iCastle].Name);
        QVERIFY(!said.contains(castle));

        // The next question is said too, and only once its answer is judged.
        QTest::keyClick(&form, Qt::Key_Return); // Réponse
        listener.heard.clear();
        QTest::keyClick(&form, Qt::Key_Return); // Question
        QCOMPARE(listener.announcements().size(), 1);
        QVERIFY2(listener.announcements().first().startsWith(u"Château/Forteresse 2/40, choisissez parmi"),
                 qPrintable(listener.announcements().first()));
    }

    // A verdict is said as it is given: the verdict, the right answer when it was missed, the new score, and
    // with two players whose turn it is.
    void verdictAnnounced_data()
    {
        QTest::addColumn<int>("players");
        QTest::addColumn<int>("castles");
        QTest::addColumn<QList<bool>>("plan"); // right or wrong, question by question
        QTest::addColumn<QString>("said");     // of the last answer; %1: the answer expected
        QTest::newRow("one player, right")
            << 1 << 40 << QList<bool>{true} << QStringLiteral("Cette réponse est correcte! Score : 100 %.");
        QTest::newRow("one player, wrong") << 1 << 40 << QList<bool>{true, false}
                                           << QStringLiteral("Cette réponse est fausse! Correct: %1. Score : 50 %.");
        QTest::newRow("two players, the first wrong")
            << 2 << 40 << QList<bool>{false}
            << QStringLiteral("Cette réponse est fausse! Correct: %1. Score de Joueur 1 : 0 %. À Joueur 2 de jouer.");
        QTest::newRow("two players, the second right")
            << 2 << 40 << QList<bool>{false, true}
            << QStringLiteral("Cette réponse est correcte! Score de Joueur 2 : 100 %. À Joueur 1 de jouer.");
        QTest::newRow("two players, the last question")
            << 2 << 2 << QList<bool>{true, false}
            << QStringLiteral("Cette réponse est fausse! Correct: %1. Score de Joueur 2 : 0 %.");
    }
    void verdictAnnounced()
    {
        QFETCH(int, players);
        QFETCH(int, castles);
        QFETCH(QList<bool>, plan);
        QFETCH(QString, said);
        Rig rig(luxembourgLines(castles));
        QVERIFY(rig.exposed);
        TfTourelix &form = *rig.form;
        if (players == 2)
            trigger(form, "mSettingsPlayers2");
        trigger(form, "mFileNew");
        form.aCastles = form.aCastles.first(castles); // the region's list without its nameless padding
        Listener listener;
        for (const bool right : plan) {
            QTest::keyClick(&form, Qt::Key_Return); // Départ or Question
            answer(form, right);
            listener.heard.clear();
            QTest::keyClick(&form, Qt::Key_Return); // Réponse
        }
        QCOMPARE(listener.announcements(),
                 QStringList{said.contains(u"%1") ? said.arg(QString::fromUtf8(form.sAnswer)) : said});
        // The keys go on as before: Return asks the next question.
        if (castles > 2) {
            QCOMPARE(form.btStart->text(), QStringLiteral("Question"));
            QTest::keyClick(&form, Qt::Key_Return);
            QCOMPARE(form.btStart->text(), QStringLiteral("Réponse"));
        } else {
            QCOMPARE(rig.recorder.titles(), QStringList{QStringLiteral("Fin du quiz")});
        }
    }

    // The slideshow says each slide's caption, its pause, resumption and stop.
    void slideshowAnnounced()
    {
        Rig rig(luxembourgLines(40));
        QVERIFY(rig.exposed);
        TfTourelix &form = *rig.form;
        Listener listener;
        trigger(form, "mFileSlideshow");
        form.tiVQTimer();
        QTest::keyClick(&form, Qt::Key_Return);
        QTest::keyClick(&form, Qt::Key_Return);
        form.tiVQTimer();
        QTest::keyClick(&form, Qt::Key_Escape);
        QCOMPARE(listener.announcements(),
                 (QStringList{QStringLiteral("Château/Forteresse 1/40 : Burg 1"), QStringLiteral("Diaporama en pause"),
                              QStringLiteral("Reprise du diaporama"),
                              QStringLiteral("Château/Forteresse 2/40 : Burg 2"), QStringLiteral("Diaporama arrêté")}));
    }

    // The map's marks are its accessible children: the arrows move the focus from one to the next, each read
    // by its castle's name and description; past the last, the map says there is no other.
    void mapMarksFollowTheArrows()
    {
        Rig rig(luxembourgLines(3));
        QVERIFY(rig.exposed);
        writeCardsFile(cardsPath(rig.dir.path()), {card(1), card(2), card(3)});
        trigger(*rig.form, "mFileMap");
        TfMap *map = rig.form->mapWindow();
        QVERIFY(map);
        QVERIFY(QTest::qWaitForWindowExposed(map));
        map->activateWindow();
        QTRY_VERIFY(map->isActiveWindow());
        map->mvMap->setFocus();
        QCOMPARE(QApplication::focusWidget(), map->mvMap);

        QAccessibleInterface *mapNode = QAccessible::queryAccessibleInterface(map->mvMap);
        QCOMPARE(mapNode->text(QAccessible::Name), QStringLiteral("Carte"));
        QCOMPARE(mapNode->childCount(), 3);

        Listener listener;
        const struct
        {
            Qt::Key key;
            int mark;
        } steps[] = {{Qt::Key_Home, 0}, {Qt::Key_Right, 1}, {Qt::Key_Left, 0}, {Qt::Key_End, 2}};
        for (const auto &step : steps) {
            listener.heard.clear();
            QTest::keyClick(map->mvMap, step.key);
            const Heard focus = listener.lastFocus();
            QCOMPARE(focus.object, map->mvMap->objectName());
            QCOMPARE(focus.child, step.mark);
            QCOMPARE(focus.role, QAccessible::ListItem);
            QCOMPARE(focus.name, QStringLiteral("Burg %1").arg(step.mark + 1));
            QCOMPARE(focus.description, QStringLiteral("château n° %1").arg(step.mark + 1));
            QVERIFY(focus.focused);
            // The list follows without taking the screen reader away.
            for (const Heard &each : std::as_const(listener.heard))
                QVERIFY(each.type != QAccessible::Focus || each.object == map->mvMap->objectName());
            QCOMPARE(currentRow(map->lbCastles), step.mark);
            QCOMPARE(mapNode->focusChild(), mapNode->child(step.mark));
            QCOMPARE(mapNode->indexOfChild(mapNode->child(step.mark)), step.mark);
        }
        // Nor does the quiz, whose castle the window follows.
        listener.heard.clear();
        map->showCastle("Burg 1");
        QCOMPARE(currentRow(map->lbCastles), 0);
        QCOMPARE(map->fcCard->stName->text(), QStringLiteral("Burg 1"));
        QCOMPARE(listener.lastFocus().object, QString());
        map->showCastle("Burg 3");

        listener.heard.clear();
        QTest::keyClick(map->mvMap, Qt::Key_Right); // from the easternmost
        QCOMPARE(listener.announcements(), QStringList{QStringLiteral("Pas d'autre château dans cette direction.")});

        // The list says the same description after the name; the card's photo is named after its castle and its
        // links are links.
        QAccessibleTableInterface *list = QAccessible::queryAccessibleInterface(map->lbCastles)->tableInterface();
        QVERIFY(list);
        QCOMPARE(list->cellAt(2, 0)->text(QAccessible::Description), QStringLiteral("château n° 3"));
        QCOMPARE(QAccessible::queryAccessibleInterface(map->fcCard->imPhoto)->text(QAccessible::Name),
                 QStringLiteral("Photo de Burg 3"));
        QAccessibleInterface *article = QAccessible::queryAccessibleInterface(map->fcCard->stArticle);
        QCOMPARE(article->role(), QAccessible::Link);
        QCOMPARE(article->text(QAccessible::Name), QStringLiteral("Lire l'article sur Wikipédia"));
        // In a label of several links, the one Tab reaches is said, as it moves no focus from one to the next.
        QLabel *credit = map->fcCard->stIntroductionCredit;
        listener.heard.clear();
        credit->setFocus(Qt::TabFocusReason);
        QTest::keyClick(credit, Qt::Key_Tab);
        QCOMPARE(listener.announcements(),
                 (QStringList{QStringLiteral("Wikipédia, lien"), QStringLiteral("CC BY-SA 4.0, lien")}));
        listener.heard.clear();
        QTest::keyClick(credit, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), map->fcCard->stArticle);
        QCOMPARE(listener.announcements(), QStringList());
    }

    // The review's table counts the columns it shows, a row says its castle's description after its cells, and so
    // does its mark, after the answer's verdict.
    void reviewReadAsShown_data()
    {
        QTest::addColumn<int>("players");
        QTest::addColumn<int>("columns");
        QTest::newRow("one player") << 1 << 5;
        QTest::newRow("two players") << 2 << 6;
    }
    void reviewReadAsShown()
    {
        QFETCH(int, players);
        QFETCH(int, columns);
        Rig rig(luxembourgLines(4));
        QVERIFY(rig.exposed);
        TfTourelix &form = *rig.form;
        writeCardsFile(cardsPath(rig.dir.path()), {card(1), card(2), card(3), card(4)});
        if (players == 2)
            trigger(form, "mSettingsPlayers2");
        trigger(form, "mFileNew");
        form.aCastles = form.aCastles.first(4); // the region's list without its nameless padding
        QTest::keyClick(&form, Qt::Key_Return);
        answer(form, true);
        QTest::keyClick(&form, Qt::Key_Return);
        const QString castle = QString::fromUtf8(form.aCastles[form.iCastle].Name);
        trigger(form, "mFileReview");
        auto *review = form.findChild<TfReview *>();
        QVERIFY(review);
        QAccessibleTableInterface *table = QAccessible::queryAccessibleInterface(review->tbReview)->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->columnCount(), columns);
        QCOMPARE(table->rowCount(), 1);
        for (int column = 0; column < columns; ++column)
            QCOMPARE(table->cellAt(0, column)->text(QAccessible::Description),
                     QStringLiteral("château n° %1").arg(castle.mid(5)));
        // Its mark on the map says the answer was right, before the castle's description.
        QAccessibleInterface *map = QAccessible::queryAccessibleInterface(review->mvMap);
        QCOMPARE(map->childCount(), 1);
        QCOMPARE(map->child(0)->text(QAccessible::Name), castle);
        // With two players, whose answer it is comes first, as the label beside the mark shows.
        QCOMPARE(map->child(0)->text(QAccessible::Description),
                 QStringLiteral("%1bonne réponse. château n° %2")
                     .arg(players == 2 ? QStringLiteral("Joueur 1 : ") : QString(), castle.mid(5)));
        review->close();
    }
    // A digit chooses its answer: the focus moving there reads it, and an answer that has the focus already is
    // said, since no focus moves.
    void digitSaysTheAnswer_data()
    {
        QTest::addColumn<int>("focused"); // the answer button with the focus before the key
        QTest::addColumn<bool>("said");
        QTest::newRow("another answer focused") << 1 << false;
        QTest::newRow("the same answer focused") << 2 << true;
    }
    void digitSaysTheAnswer()
    {
        QFETCH(int, focused);
        QFETCH(bool, said);
        Rig rig(luxembourgLines(40));
        QVERIFY(rig.exposed);
        TfTourelix &form = *rig.form;
        QTest::keyClick(&form, Qt::Key_Return);
        form.rbAnswers[focused - 1]->setFocus();
        Listener listener;
        QTest::keyClick(&form, Qt::Key_2);
        QVERIFY(form.rbAnswer2->isChecked());
        QCOMPARE(listener.announcements(), said ? QStringList{form.rbAnswer2->accessibleName()} : QStringList());
        if (!said)
            QCOMPARE(listener.lastFocus().name, form.rbAnswer2->accessibleName());
    }
    // Every Tab stop of the window and of the map window is read by a name, never by silence.
    void everyTabStopSaysWhatItIs()
    {
        Rig rig(luxembourgLines(3));
        QVERIFY(rig.exposed);
        TfTourelix &form = *rig.form;
        writeCardsFile(cardsPath(rig.dir.path()), {card(1), card(2), card(3)});
        form.aCastles = form.aCastles.first(3); // the region's list without its nameless padding
        QTest::keyClick(&form, Qt::Key_Return);
        trigger(form, "mFileMap");
        TfMap *map = form.mapWindow();
        QVERIFY(map);
        QVERIFY(QTest::qWaitForWindowExposed(map));
        for (QWidget *window : {static_cast<QWidget *>(&form), static_cast<QWidget *>(map)}) {
            window->activateWindow();
            QTRY_VERIFY(window->isActiveWindow());
            if (window == &form)
                form.btStart->setFocus();
            QSet<QString> reached;
            for (int tab = 0; tab < 12; ++tab) {
                QWidget *focused = QApplication::focusWidget();
                QVERIFY(focused);
                reached.insert(focused->objectName());
                QAccessibleInterface *node = QAccessible::queryAccessibleInterface(focused);
                if (QAccessibleInterface *child = node->focusChild())
                    node = child;
                QVERIFY2(!node->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(focused->objectName()));
                QVERIFY2(!node->text(QAccessible::Name).startsWith(u' '), qPrintable(focused->objectName()));
                QTest::keyClick(focused, Qt::Key_Tab);
            }
            QVERIFY(reached.size() > 1);
        }
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
