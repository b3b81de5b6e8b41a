// The window as assistive tools see it: the role and name of each control in the accessibility
// tree, the answers read by their castle names, a picture that never tells the castle's name, and
// a Tab chain through the start button and the answers.
#include "app/tourelix.h"
#include "fixture.h"
#include "lcl/controls.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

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
        row("rbAnswer1", QAccessible::RadioButton, QStringLiteral(" Réponse 1"));
        row("rbAnswer6", QAccessible::RadioButton, QStringLiteral(" Réponse 6"));
        row("stQuiz", QAccessible::StaticText, QStringLiteral("QUIZ: Châteaux à Luxembourg."));
        row("stSlide", QAccessible::StaticText, QStringLiteral("Quiz"));
        row("edName1", QAccessible::EditableText, QStringLiteral("Nom du joueur 1"));
        row("edScore1", QAccessible::EditableText, QStringLiteral("Score du joueur 1"));
        row("edName2", QAccessible::EditableText, QStringLiteral("Nom du joueur 2"));
        row("edScore2", QAccessible::EditableText, QStringLiteral("Score du joueur 2"));
        row("edAnswer", QAccessible::EditableText, QStringLiteral("Verdict"));
        row("edAnswer2", QAccessible::EditableText, QStringLiteral("Réponse attendue"));
        row("edSlide", QAccessible::EditableText, QStringLiteral("Légende de la photo"));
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
                     QString::fromUtf8(Lcl::caption(button)));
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
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
