// The thin control layer: each case shows a behaviour the program relies on where plain Qt differs,
// then the message boxes and the guard around every handler.
#include "fixture.h"
#include "lcl/controls.h"
#include "lcl/dialogs.h"
#include "lcl/error.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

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
