// The thin control layer: each case shows a behaviour the program relies on where plain Qt differs,
// then the message boxes and the guard around every handler.
#include "fixture.h"
#include "lcl/asidefile.h"
#include "lcl/error.h"
#include "lcl/files.h"
#include "lcl/widgets/controls.h"
#include "lcl/widgets/dialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextLayout>
#include <QTimer>

#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Observes Abort answers instead of ending the test program.
class AbortSpy
{
public:
    // The handler captures this, so the spy has to stay where it was built and outlive each box it
    // watches. Tests declare it before the box is raised.
    AbortSpy()
    {
        Lcl::setAbortHandler([this] { ++calls; });
    }
    // An empty function takes the handler's place here, otherwise a later Abort would count into
    // an object that no longer exists.
    ~AbortSpy() { Lcl::setAbortHandler({}); }
    int calls = 0;
};

} // namespace

// Qt Test runs each private slot as one case. A slot with a partner of the same name plus _data
// runs once per row added there, and QFETCH finds a column by the name of the local variable, so
// slot, partner and column names must be changed together. Folders, recorders and widgets are
// locals of the slot, so each row starts with new ones. Cases that expect a box either let
// BoxRecorder take it or answer the real one from a timer.
class TestLcl : public QObject
{
    Q_OBJECT

private slots:
    // A file written aside replaces the old one only at its commit; given up, it leaves the old one and
    // nothing beside it.
    void asideFile()
    {
        const WorkDir dir;
        dir.writeFile(QStringLiteral("pics/a.txt"), "old");
        const QString path = dir.path() + QStringLiteral("/pics/a.txt");
        {
            // Nothing commits this object before its block ends, so the closing brace is the
            // giving up. Inside the block both versions exist at once: the old bytes under the
            // real name, the new ones under temporaryPath().
            Lcl::AsideFile file(QStringLiteral("Écriture de"), dir.path(), path, "new");
            QCOMPARE(fileBytes(path), QByteArray("old"));
            QCOMPARE(fileBytes(file.temporaryPath()), QByteArray("new"));
        }
        // Hidden is in the filter because a leftover temporary file whose name starts with a dot
        // would otherwise go unnoticed.
        QCOMPARE(QDir(dir.path() + QStringLiteral("/pics")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("a.txt")});
        QCOMPARE(fileBytes(path), QByteArray("old"));
        // The one-call form writes and commits together: same arguments as above, but this time
        // the new bytes must be under the real name, again with nothing beside it.
        Lcl::writeAside(QStringLiteral("Écriture de"), dir.path(), path, "new");
        QCOMPARE(fileBytes(path), QByteArray("new"));
        QCOMPARE(QDir(dir.path() + QStringLiteral("/pics")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("a.txt")});
    }

    void asideFileRefused_data()
    {
        // Every row ends in an Error, and the reason column holds only a piece of its message.
        // That is why the first reason can stop in the middle of a parenthesis.
        QTest::addColumn<QString>("name"); // under pics/
        QTest::addColumn<QString>("reason");
        // Linux file systems commonly allow 255 bytes for one name. The letters are ASCII, so 300
        // characters make the 300 bytes the message must quote.
        QTest::newRow("too long") << QString(300, u'a') << "nom trop long pour le système de fichiers (300 octets";
        // QString holds a NUL like any other character, while a C path ends at it: passed on
        // unchecked, this name would write a file called "a". The NUL is added as a QChar so that
        // it is really part of the string.
        QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << "caractère nul";
        QTest::newRow("folder is a file") << QStringLiteral("file/a.txt") << "ne peut pas être créé";
        // The link leads to the system's temporary folder, so following it would put a.txt outside
        // the work folder. The write must stop at the link, although its target is a perfectly
        // good directory.
        QTest::newRow("link on the way") << QStringLiteral("link/a.txt") << "est un lien symbolique";
        QTest::newRow("a folder in its place") << QStringLiteral("taken") << "un dossier porte déjà ce nom";
    }
    void asideFileRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        const WorkDir dir;
        dir.writeFile(QStringLiteral("pics/file"), "a file");
        // QFile::link takes what the link points to first and the link's own name second.
        QVERIFY(QFile::link(QDir::tempPath(), dir.path() + QStringLiteral("/pics/link")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("pics/taken")));
        try {
            Lcl::writeAside(QStringLiteral("Écriture de"), dir.path(), dir.path() + QStringLiteral("/pics/") + name,
                            "x");
            // Reached only when writeAside returned without throwing. QFAIL is a plain failure and
            // return, not an Error, so the catch below does not swallow it.
            QFAIL("written");
        } catch (const Error &e) {
            // The message opens with the action handed in as first argument, followed by the name
            // in guillemets.
            QVERIFY2(e.message().startsWith(QStringLiteral("Écriture de « ")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
        // The folder must hold exactly what was put there, so a refusal leaves no temporary file
        // either. System and Hidden widen the listing to entries Qt leaves out by default, and
        // entryList sorts by name, which fixes the order of the expected list.
        QCOMPARE(QDir(dir.path() + QStringLiteral("/pics"))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                 (QStringList{QStringLiteral("file"), QStringLiteral("link"), QStringLiteral("taken")}));
        // A rename onto a folder, or a temporary file placed inside it, could leave something here
        // while the listing above stays the same.
        QVERIFY(QDir(dir.path() + QStringLiteral("/pics/taken")).isEmpty());
    }

    void uncheckRadioButton()
    {
        QWidget group;
        // Radio buttons with the same parent are exclusive among themselves by default, so the
        // shared parent alone makes these three a group.
        QRadioButton first(QStringLiteral("1"), &group), second(QStringLiteral("2"), &group),
            third(QStringLiteral("3"), &group);
        first.move(0, 0);
        second.move(0, 30);
        third.move(0, 60);
        group.show();
        QVERIFY(QTest::qWaitForWindowExposed(&group));

        second.setChecked(true);
        // Plain QAbstractButton::setChecked(false) returns without effect on the checked button of
        // an exclusive group. Lcl::setChecked has to get past that, and must not do it by checking
        // a neighbour instead.
        Lcl::setChecked(&second, false);
        QVERIFY(!first.isChecked());
        QVERIFY(!second.isChecked());
        QVERIFY(!third.isChecked());

        // The group stays exclusive for the player's clicks.
        QTest::mouseClick(&first, Qt::LeftButton);
        // These clicks would show a group left non-exclusive by the call above: clicking the third
        // button would then leave the first one checked too.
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
        // Only CR followed by LF counts as one break. Here LF ends "a", CR then ends an empty
        // line, and "b" follows, which makes three items.
        QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QList<QByteArray>{"a", "", "b"};
        QTest::newRow("empty middle line") << QByteArray("a\n\nb") << QList<QByteArray>{"a", "", "b"};
        // A break ends a line and does not open a new one, so text ending in a break adds no empty
        // item after it. By the same rule a lone "\n" gives one empty item and an empty text gives
        // none.
        QTest::newRow("trailing LF") << QByteArray("a\n") << QList<QByteArray>{"a"};
        QTest::newRow("trailing CR LF") << QByteArray("a\r\nb\r\n") << QList<QByteArray>{"a", "b"};
        QTest::newRow("one line") << QByteArray("--Aucune--") << QList<QByteArray>{"--Aucune--"};
        QTest::newRow("lone break") << QByteArray("\n") << QList<QByteArray>{""};
        QTest::newRow("empty text") << QByteArray() << QList<QByteArray>{};
        // The bytes ff and fe never occur in UTF-8, and a c3 with nothing after it is a cut
        // sequence. They must come back unchanged. The literal is split before "A" because A is a
        // hexadecimal digit and would be read as part of the escape.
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
        // An item already in the list shows that the call adds at the end and does not replace;
        // hence the 1 + in the count and the i + 1 in the loop.
        Lcl::appendLines(&combo, "first");
        Lcl::appendLines(&combo, text);
        QCOMPARE(combo.count(), 1 + added.size());
        Lcl::setItemIndex(&combo, 0);
        QCOMPARE(Lcl::comboText(&combo), QByteArray("first"));
        // Each item is read through comboText after selecting it, since the item text Qt shows
        // could not give back invalid bytes.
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
        // Three items have the indexes 0 to 2, so 3 is the first one out of range. Any index
        // outside the range clears the selection; it is not moved to the nearest item.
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
        // Starting from the middle item, which no row selects, means every row has to change
        // something; a call that ignored a bad index would leave "Bourscheid" selected.
        Lcl::setItemIndex(&combo, 1);
        Lcl::setItemIndex(&combo, index);
        QCOMPARE(Lcl::comboText(&combo), selected);
        // An empty text alone could also come from an empty item, so the absence of a current item
        // is checked as well.
        QCOMPARE(combo.currentIndex() >= 0, !selected.isEmpty());
    }

    void caption_data()
    {
        QTest::addColumn<QByteArray>("caption");
        QTest::addColumn<QString>("shown");
        QTest::newRow("accented") << QByteArray(" R\xc3\xa9ponse 1") << QStringLiteral(" Réponse 1");
        // Qt takes a single & in a button's text as the mark of a shortcut letter and shows && as
        // one ampersand, so each one is doubled on the way in. The literal is split before "es"
        // because e is a hexadecimal digit.
        QTest::newRow("ampersand") << QByteArray("Ponts & Chauss\xc3\xa9"
                                                 "es")
                                   << QStringLiteral("Ponts && Chaussées");
        QTest::newRow("two ampersands") << QByteArray("&&") << QStringLiteral("&&&&");
        // Each undecodable byte is shown as U+FFFD, which no longer tells ff from c3. caption()
        // therefore cannot be worked back from text(); the original bytes have to survive
        // separately.
        QTest::newRow("invalid UTF-8") << QByteArray("\xff&\xc3") << QStringLiteral("\uFFFD&&\uFFFD");
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void caption()
    {
        QFETCH(QByteArray, caption);
        QFETCH(QString, shown);
        QRadioButton button;
        // With an earlier caption in place, the empty row fails if setting an empty caption is
        // skipped or leaves the old bytes behind.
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
        // A plain checkable QAction flips its mark before it emits triggered(). On this row Qt
        // alone would end unchecked; through onClick the handler must find it checked and it must
        // stay so. The mark changes only when the handler changes it.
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
        // Starting from the opposite value, the comparison with before can hold only if the
        // handler really ran and read the right state.
        bool seen = !before;
        Lcl::onClick(&item, [&] {
            ++calls;
            seen = item.isChecked(); // handlers that toggle their own mark read it first
            if (handlerSets >= 0)
                item.setChecked(handlerSets == 1);
        });
        item.trigger();
        // Setting the mark inside the handler must not start the handler a second time.
        QCOMPARE(calls, 1);
        QCOMPARE(seen, before);
        QCOMPARE(item.isChecked(), after);
    }

    void onClickReportsErrors()
    {
        BoxRecorder recorder;
        QAction item;
        item.setCheckable(true);
        // Qt does not support exceptions leaving a slot through its signal code, so onClick has to
        // catch this one and turn it into a box. The message has no full stop; the box text adds
        // it.
        Lcl::onClick(&item, [] { throw Error(QStringLiteral("Photo « a.jpg » : illisible")); });
        item.trigger();
        QCOMPARE(recorder.boxes.size(), 1);
        QCOMPARE(recorder.boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(recorder.boxes[0].text, QStringLiteral("Photo « a.jpg » : illisible.") + PressLines);
        // The mark stays as it was before the click even though the handler never finished.
        QVERIFY(!item.isChecked());
    }

    void setInterval_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("restarts");
        // Plain QTimer::setInterval restarts the countdown of a running timer even for an
        // unchanged value. A caller that sets the same interval over and over would keep such a
        // timer from ever firing, so the same value must leave the countdown alone.
        QTest::newRow("same") << 100000 << false;
        QTest::newRow("longer") << 100001 << true;
        QTest::newRow("shorter") << 99999 << true;
    }
    void setInterval()
    {
        QFETCH(int, interval);
        QFETCH(bool, restarts);
        QTimer timer;
        // The default coarse timer may shift its time by 5 percent, here up to 5000 ms, which
        // would drown the 100 ms this case measures.
        timer.setTimerType(Qt::PreciseTimer);
        timer.start(100000);
        // Letting a little over 100 ms pass makes a restart visible on every row. Even the shorter
        // interval begins again near 99999, above a remainder that is by now below 99900, while an
        // undisturbed countdown can only be at or below it.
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

    void openRegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason"); // empty: the file opens
        QTest::newRow("regular file") << QStringLiteral("regular") << QString();
        QTest::newRow("link to a regular file") << QStringLiteral("link") << QString();
        QTest::newRow("missing") << QStringLiteral("missing") << QStringLiteral("fichier introuvable");
        // Links are followed, so a link without a target gets the same reason as a missing file.
        QTest::newRow("dangling link") << QStringLiteral("dangling") << QStringLiteral("fichier introuvable");
        QTest::newRow("through a file") << QStringLiteral("through file")
                                        << QStringLiteral("un élément du chemin n'est pas un dossier");
        QTest::newRow("directory") << QStringLiteral("folder") << QStringLiteral("c'est un dossier, pas un fichier");
        QTest::newRow("named pipe") << QStringLiteral("fifo")
                                    << QStringLiteral("ce n'est pas un fichier ordinaire (tube nommé)");
        // The kind is judged on the link's target, not on the link, and the reason names that
        // target's kind.
        QTest::newRow("link to a named pipe")
            << QStringLiteral("link to fifo") << QStringLiteral("ce n'est pas un fichier ordinaire (tube nommé)");
        QTest::newRow("link to /dev/zero")
            << QStringLiteral("zero") << QStringLiteral("ce n'est pas un fichier ordinaire (périphérique caractère)");
        QTest::newRow("socket") << QStringLiteral("socket")
                                << QStringLiteral("ce n'est pas un fichier ordinaire (socket)");
        QTest::newRow("loop of links") << QStringLiteral("loop") << QStringLiteral("boucle de liens symboliques");
        QTest::newRow("name too long") << QStringLiteral("long name") << QStringLiteral("nom trop long");
        QTest::newRow("unreadable") << QStringLiteral("unreadable") << QStringLiteral("permission refusée");
    }
    void openRegularFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const WorkDir dir;
        // The path is relative and the files are made through WorkDir, so this relies on the work
        // folder being the current directory while dir lives.
        QString path = QStringLiteral("target");
        const QByteArray name = QFile::encodeName(path);
        if (kind == u"through file" || kind == u"unreadable")
            dir.writeFile(QStringLiteral("file"), "contents");
        if (kind == u"through file")
            path = QStringLiteral("file/target");
        else if (kind == u"socket") {
            // Binding a Unix socket creates its entry in the folder, and closing the descriptor
            // does not remove it, so the path still names a socket when it is opened below.
            const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
            QVERIFY(listener >= 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // sun_path is a short fixed array, 108 bytes on Linux. "target" takes 7 with its end
            // mark, where an absolute temporary path might not fit.
            std::strcpy(address.sun_path, name.constData());
            // The result is kept and compared only after the close, because a failing QCOMPARE
            // returns at once and would leave the descriptor open.
            const int bound = ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
            ::close(listener);
            QCOMPARE(bound, 0);
        } else if (kind == u"long name")
            path = QString(300, u'n');
        else if (kind == u"unreadable") {
            // Root is not held back by permission bits, so the expected refusal could not happen.
            // Only this row is skipped.
            if (geteuid() == 0)
                QSKIP("root reads any file");
            path = QStringLiteral("file");
            // An empty permission set removes every right, the owner's included.
            QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        } else
            QVERIFY2(makeFileOfKind(kind, path), qPrintable(kind));

        // A known starting text proves, on the refused rows, that the reason was written by the
        // call.
        QString why = QStringLiteral("unchanged");
        const Lcl::OpenFile file = Lcl::openRegularFile(path, &why);
        if (reason.isEmpty()) {
            QVERIFY2(file.isOpen(), qPrintable(why));
            char bytes[16] = {};
            // "contents" is 8 bytes long. The array has 16, all zero beforehand, so the text is
            // still ended when it is turned into a QByteArray.
            QCOMPARE(::read(file.descriptor(), bytes, sizeof bytes), 8);
            QCOMPARE(QByteArray(bytes), QByteArray("contents"));
            // Reads block again once open: a regular file never waits anyway, but nothing is left odd.
            QCOMPARE(::fcntl(file.descriptor(), F_GETFL) & O_NONBLOCK, 0);
        } else {
            QVERIFY(!file.isOpen());
            QCOMPARE(why, reason);
        }
    }

    // A file's first bytes are read without ever waiting: what is no regular file holding bytes is not
    // even opened.
    void readFileHead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("head");
        // Four bytes are asked for, so "contents" gives "cont", while "abc" comes back whole with
        // its three bytes.
        QTest::newRow("regular file") << QStringLiteral("regular") << QByteArray("cont");
        QTest::newRow("shorter than asked") << QStringLiteral("short") << QByteArray("abc");
        QTest::newRow("empty file") << QStringLiteral("empty") << QByteArray();
        QTest::newRow("named pipe without a writer") << QStringLiteral("fifo") << QByteArray();
        QTest::newRow("link to a named pipe") << QStringLiteral("link to fifo") << QByteArray();
        // Reading this device would give four zero bytes, so an empty result shows that nothing
        // was read from it. Refusals, a missing file and an empty file all give the same empty
        // answer; a caller cannot tell them apart here.
        QTest::newRow("link to /dev/zero") << QStringLiteral("zero") << QByteArray();
        QTest::newRow("directory") << QStringLiteral("folder") << QByteArray();
        QTest::newRow("missing") << QStringLiteral("missing") << QByteArray();
    }
    void readFileHead()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, head);
        const WorkDir dir;
        const QString path = QStringLiteral("target");
        if (kind == u"short")
            dir.writeFile(path, "abc");
        else if (kind == u"empty")
            dir.writeFile(path, {});
        else
            QVERIFY2(makeFileOfKind(kind, path), qPrintable(kind));
        // Opening a pipe that has no writer normally waits for one. The watchdog is set up once
        // the file exists, just before the call that might hang, and is given the kind so that a
        // hang can be placed.
        const Watchdog watchdog(QStringLiteral("reading the head of a ") + kind);
        QCOMPARE(Lcl::readFileHead(path, 4), head);
    }

    // Which link stands between a folder and a file to be written in it.
    void firstLinkBelow_data()
    {
        QTest::addColumn<QStringList>("links"); // "name>target", made in the folder, in order
        QTest::addColumn<QString>("path");      // to write, under the folder
        QTest::addColumn<QString>("link");      // the one found, under the folder; empty for none
        QTest::newRow("nothing there yet") << QStringList() << QStringLiteral("pics/A.jpg") << QString();
        // The link is found although its target does not exist, which a check that follows links
        // would miss. Order counts in this list: pics has to be made before a link can be placed
        // in it.
        QTest::newRow("the file a dangling link") << QStringList{"pics>real", "pics/A.jpg>/nowhere/x"}
                                                  << QStringLiteral("pics/A.jpg") << QStringLiteral("pics/A.jpg");
        // The search goes from the folder downwards and gives the first link met, here pics, even
        // though sub below it does not exist.
        QTest::newRow("a folder on the way")
            << QStringList{"pics>/tmp"} << QStringLiteral("pics/sub/A.jpg") << QStringLiteral("pics");
        QTest::newRow("a link elsewhere in the folder")
            << QStringList{"other>/tmp"} << QStringLiteral("pics/A.jpg") << QString();
        QTest::newRow("dot components") << QStringList{"pics>/tmp"} << QStringLiteral("./pics/./A.jpg")
                                        << QStringLiteral("pics");
        // No link is involved here: a path that climbs out of the folder is itself given back as
        // the obstacle. With the base ending in /folder, the expected answer is A.jpg beside that
        // folder, once cleaned.
        QTest::newRow("out of the folder") << QStringList() << QStringLiteral("../A.jpg") << QStringLiteral("../A.jpg");
    }
    void firstLinkBelow()
    {
        QFETCH(QStringList, links);
        QFETCH(QString, path);
        QFETCH(QString, link);
        const WorkDir dir;
        const QString base = dir.path() + QStringLiteral("/folder");
        QVERIFY(QDir().mkpath(base));
        for (const QString &made : links) {
            const QString name = made.section(u'>', 0, 0), target = made.section(u'>', 1);
            // The target "real" is a marker for this loop: it asks for an ordinary folder of that
            // name, not a link.
            if (target == u"real") {
                QVERIFY(QDir().mkpath(base + u'/' + name));
                continue;
            }
            QVERIFY(QFile::link(target, base + u'/' + name));
        }
        // The path is passed as joined, dots included, while the expected answer is cleaned, so
        // the function must give back a clean path.
        const QString found = Lcl::firstLinkBelow(base, base + u'/' + path);
        QCOMPARE(found, link.isEmpty() ? QString() : QDir::cleanPath(base + u'/' + link));
        // The folder itself may well be a link: the player's choice, not ours to judge.
        const QString linkedBase = dir.path() + QStringLiteral("/linked");
        QVERIFY(QFile::link(base, linkedBase));
        // The answer is expected under linkedBase, not under the folder it points to: the base is
        // neither reported nor resolved.
        QCOMPARE(Lcl::firstLinkBelow(linkedBase, linkedBase + u'/' + path),
                 link.isEmpty() ? QString() : QDir::cleanPath(linkedBase + u'/' + link));
    }

    void fileExists_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("exists");
        QTest::newRow("regular file") << QStringLiteral("regular") << true;
        QTest::newRow("link to a regular file") << QStringLiteral("link") << true;
        // The question is only whether something other than a folder stands there after following
        // links. A pipe therefore counts as existing here, though openRegularFile refuses it.
        QTest::newRow("named pipe") << QStringLiteral("fifo") << true;
        QTest::newRow("directory") << QStringLiteral("folder") << false;
        QTest::newRow("link to a directory") << QStringLiteral("link to folder") << false;
        QTest::newRow("missing") << QStringLiteral("missing") << false;
        QTest::newRow("dangling link") << QStringLiteral("dangling") << false;
        QTest::newRow("loop of links") << QStringLiteral("loop") << false;
    }
    void fileExists()
    {
        QFETCH(QString, kind);
        QFETCH(bool, exists);
        const WorkDir dir;
        const QString path = QStringLiteral("target");
        QVERIFY2(makeFileOfKind(kind, path), qPrintable(kind));
        QCOMPARE(Lcl::fileExists(path), exists);
    }

    void shownName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        // FSI opens a stretch of text whose direction cannot affect what surrounds it, and PDI
        // closes it. RLO forces right to left, RLI opens a right-to-left isolate.
        const QString fsi(QChar(0x2068)), pdi(QChar(0x2069)), ellipsis(QChar(0x2026));
        const QString rlo(QChar(0x202E)), rli(QChar(0x2067));
        const QString hebrew = QStringLiteral("\u05D8\u05D9\u05E8\u05D4"); // a word in Hebrew letters
        QTest::newRow("ordinary") << QStringLiteral("Château de Vianden") << QStringLiteral("Château de Vianden");
        QTest::newRow("path") << QStringLiteral("/home/marie/pics/Burg Eltz.jpg")
                              << QStringLiteral("/home/marie/pics/Burg Eltz.jpg");
        QTest::newRow("empty") << QString() << QString();
        const QString full = QString(80, u'a') + QString(80, u'b');
        QTest::newRow("160 characters, whole") << full << full;
        // The limit is 160 characters, ellipsis included: the first 80, the ellipsis and the last
        // 79. At 161 characters the x and one b are lost, while the 160 of the row above stay
        // whole.
        QTest::newRow("161 characters, shortened")
            << QString(80, u'a') + u'x' + QString(80, u'b') << QString(80, u'a') + ellipsis + QString(79, u'b');
        const QString emoji = QStringLiteral("😀");
        // Each of these characters takes two UTF-16 units, so 200 of them are 400 units. Counting
        // units would keep only half as many on each side and could cut one in two, leaving an
        // invalid half.
        QTest::newRow("shortened by characters, not halves of them")
            << emoji.repeated(200) << emoji.repeated(80) + ellipsis + emoji.repeated(79);
        QTest::newRow("right-to-left override") << QStringLiteral("gpj.") + rlo + QStringLiteral("Burg")
                                                << fsi + QStringLiteral("gpj.") + rlo + QStringLiteral("Burg") + pdi;
        QTest::newRow("right-to-left letters")
            << hebrew + QStringLiteral(" 12") << fsi + hebrew + QStringLiteral(" 12") + pdi;
        // Kept in place, this PDI would close the isolate opened around the name, and the override
        // after it would then act on the rest of the message. A PDI is kept only when it closes an
        // isolate opened inside the name, as in the next row.
        QTest::newRow("stray end of isolate dropped") << QStringLiteral("a") + pdi + rlo + QStringLiteral("b")
                                                      << fsi + QStringLiteral("a") + rlo + QStringLiteral("b") + pdi;
        QTest::newRow("its own isolate kept")
            << QStringLiteral("a") + rli + QStringLiteral("b") + pdi + QStringLiteral("c")
            << fsi + QStringLiteral("a") + rli + QStringLiteral("b") + pdi + QStringLiteral("c") + pdi;
        // A paragraph separator ends every open isolate, so it would undo the wrapping; a visible
        // U+FFFD takes its place.
        QTest::newRow("paragraph break") << QStringLiteral("a\u2029") + hebrew
                                         << fsi + QStringLiteral("a\uFFFD") + hebrew + pdi;
        const QString lri(QChar(0x2066));
        // The name's own open isolate would take the closing PDI for itself, so one is added for
        // it and another for the wrapping.
        QTest::newRow("isolate left open") << QStringLiteral("a") + lri + QStringLiteral("b")
                                           << fsi + QStringLiteral("a") + lri + QStringLiteral("b") + pdi + pdi;
        // Two isolates are opened and the PDI closes the inner one. That leaves one open, plus the
        // one around the name, hence two at the end. The override needs no end of its own: closing
        // the isolate it stands in stops it.
        QTest::newRow("isolates left open, one closed")
            << rli + fsi + QStringLiteral("a") + pdi + rlo
            << fsi + rli + fsi + QStringLiteral("a") + pdi + rlo + pdi + pdi;
        // The name is cut first and wrapped afterwards. The override counts as a character, so the
        // first 80 are the override and 79 letters, and the two isolating marks come on top of the
        // 160.
        QTest::newRow("long and reversed")
            << rlo + QString(300, u'r') << fsi + rlo + QString(79, u'r') + ellipsis + QString(79, u'r') + pdi;
    }
    void shownName()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(Lcl::shownName(name), shown);
    }

    // A report line keeps a name whole, isolated by the same rule as a box.
    void isolatedName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        const QString fsi(QChar(0x2068)), pdi(QChar(0x2069));
        const QString rlo(QChar(0x202E)), lri(QChar(0x2066)), rle(QChar(0x202B)), pdf(QChar(0x202C));
        const QString arabic = QStringLiteral("\u0642\u0644\u0639\u0629"); // a word in Arabic letters
        QTest::newRow("ordinary") << QStringLiteral("Château de Vianden") << QStringLiteral("Château de Vianden");
        QTest::newRow("long, whole") << QString(400, u'a') << QString(400, u'a');
        // The same name is shortened by shownName; here all 300 letters stay and only the wrapping
        // is added.
        QTest::newRow("long and reversed, whole") << rlo + QString(300, u'r') << fsi + rlo + QString(300, u'r') + pdi;
        QTest::newRow("Arabic letters") << arabic << fsi + arabic + pdi;
        QTest::newRow("embedding and its end") << QStringLiteral("a") + rle + QStringLiteral("b") + pdf
                                               << fsi + QStringLiteral("a") + rle + QStringLiteral("b") + pdf + pdi;
        // The wrapping stays although only a plain x is left once the stray mark is dropped.
        QTest::newRow("stray end of isolate") << pdi + QStringLiteral("x") << fsi + QStringLiteral("x") + pdi;
        QTest::newRow("isolate left open") << lri + QStringLiteral("b") << fsi + lri + QStringLiteral("b") + pdi + pdi;
        QTest::newRow("line break") << QStringLiteral("a\nb") + rlo << fsi + QStringLiteral("a\uFFFDb") + rlo + pdi;
    }
    void isolatedName()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(Lcl::isolatedName(name), shown);
    }

    void shownNameKeepsTextInOrder_data()
    {
        QTest::addColumn<QString>("name");
        const QString hebrew = QStringLiteral("\u05D8\u05D9\u05E8\u05D4");
        QTest::newRow("override") << QStringLiteral("photo") + QChar(0x202E) + QStringLiteral("gpj");
        QTest::newRow("embedding left open") << QStringLiteral("a") + QChar(0x202B) + hebrew;
    }
    void shownNameKeepsTextInOrder()
    {
        // What the user sees: laid out as a box lays out its text, the words after a hostile name
        // still run left to right. The raw name shows the fault this prevents.
        QFETCH(QString, name);
        // cursorToX gives the horizontal place of a position in the text. In words running left to
        // right it grows at each step, so a single step that stays put or goes back shows that the
        // name has disturbed what follows it.
        const auto suffixRunsForward = [](const QString &shown) {
            const QString before = QStringLiteral("Impossible de charger la photo « ");
            const QString text = before + shown + QStringLiteral(" » : fichier introuvable");
            QTextLayout layout(text, QApplication::font());
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            const QTextLine line = layout.lineAt(0);
            // The 3 skips the space, the closing guillemet and the space after it, so the walk
            // starts at the colon and covers the words after the name.
            const qsizetype suffix = before.size() + shown.size() + 3;
            for (qsizetype i = suffix; i + 1 < text.size(); ++i)
                if (line.cursorToX(int(i + 1)) <= line.cursorToX(int(i)))
                    return false;
            return true;
        };
        // The raw name has to fail the check; without that, a layout blind to direction would let
        // the next line pass without proving anything.
        QVERIFY(!suffixRunsForward(name));
        QVERIFY(suffixRunsForward(Lcl::shownName(name)));
    }

    void fileErrorMessageShowsName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shownPart");
        QTest::newRow("ordinary") << QStringLiteral("/pics/Vianden.jpg") << QStringLiteral("« /pics/Vianden.jpg » :");
        QTest::newRow("reversing") << QStringLiteral("/pics/a\u202Eb.jpg")
                                   << QStringLiteral("« \u2068/pics/a\u202Eb.jpg\u2069 » :");
        // The limit applies to the whole path. "/pics/" and 74 letters make the first 80
        // characters; 75 letters and ".jpg" make the last 79.
        QTest::newRow("long") << QStringLiteral("/pics/") + QString(4000, u'n') + QStringLiteral(".jpg")
                              << QStringLiteral("« /pics/") + QString(74, u'n') + QChar(0x2026) + QString(75, u'n') +
                                     QStringLiteral(".jpg » :");
    }
    void fileErrorMessageShowsName()
    {
        QFETCH(QString, path);
        QFETCH(QString, shownPart);
        QCOMPARE(fileErrorMessage(QStringLiteral("Impossible"), path, QStringLiteral("raison")),
                 QStringLiteral("Impossible ") + shownPart + QStringLiteral(" raison"));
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
        // QCOMPARE wants the same type on both sides, and a single button is an enumerator, not a
        // set, so it is wrapped. Joining two with | already gives a set.
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    void errorBoxText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("no full stop") << QStringLiteral("Fichier absent")
                                      << QStringLiteral("Fichier absent.") + PressLines;
        QTest::newRow("full stop") << QStringLiteral("Fin.") << QStringLiteral("Fin.") + PressLines;
        // Only a full stop as last character counts as an ending. Any other sign gets one added,
        // and an empty message becomes a lone full stop.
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
        // The recorder gives this answer in place of a user, so showErrorBox takes the same way as
        // after a real click.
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
        // A null message marks the row whose text is not fixed. The test asks isNull, so an empty
        // but non-null string here would be compared literally.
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
            // An int derives from no exception class, so only a catch for everything can stop it.
            throw 42;
        });
        // A second run after the exception shows that the guard returned normally. The count of
        // one box below also proves that a handler that ends well raises none.
        Lcl::runGuarded([&] { after = true; });
        QVERIFY(after);
        QCOMPARE(recorder.boxes.size(), 1);
        const Lcl::Box &box = recorder.boxes[0];
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::Ok | QMessageBox::Abort);
        if (message.isNull()) {
            QVERIFY(box.text.endsWith(PressLines));
            // The 1 stands for the full stop, so at least one character of message must come
            // before it.
            QVERIFY(box.text.size() > PressLines.size() + 1);
        } else {
            QCOMPARE(box.text, message + u'.' + PressLines);
        }
    }

    void errorBoxAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("aborts");
        // Left to itself, QMessageBox lets Escape and closing pick the only button with the reject
        // role, which among OK and Abort is Abort. The error box has to name OK for both, or a
        // stray key would end the program.
        QTest::newRow("Escape goes on") << QStringLiteral("Escape") << 0;
        QTest::newRow("closing the box goes on") << QStringLiteral("close") << 0;
        QTest::newRow("OK goes on") << QStringLiteral("OK") << 0;
        QTest::newRow("Abort ends") << QStringLiteral("Abort") << 1;
    }
    void errorBoxAnswers()
    {
        // The real modal box, answered from a timer as a user would.
        QFETCH(QString, answer);
        QFETCH(int, aborts);
        AbortSpy abort;
        bool seen = false;
        QTimer poll;
        // The callback runs inside the box's own event loop while showErrorBox is still waiting.
        // It captures by reference, so the variables and the timer must be declared before the
        // call and outlive it.
        answerModalBox(poll, [&](QMessageBox &box) {
            seen = true;
            if (answer == u"Escape")
                QTest::keyClick(&box, Qt::Key_Escape);
            else if (answer == u"close")
                box.close();
            else
                box.button(answer == u"OK" ? QMessageBox::Ok : QMessageBox::Abort)->click();
        });
        Lcl::showErrorBox(QStringLiteral("Photo illisible"));
        // Three of the four rows expect no abort, which would also be true if no box had ever
        // appeared.
        QVERIFY(seen);
        QCOMPARE(abort.calls, aborts);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void realModalBox()
    {
        QString title, text;
        // NoIcon and an empty button set differ from what is expected, so these values can only
        // match once they are copied from a real box.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        QTimer poll;
        answerModalBox(poll, [&](QMessageBox &box) {
            title = box.windowTitle();
            text = box.text();
            icon = box.icon();
            buttons = box.standardButtons();
            box.button(QMessageBox::Ok)->click();
        });
        // Characters with a meaning in HTML and quotation marks must reach the box exactly as
        // given, neither escaped nor removed.
        Lcl::MessageDlg(QStringLiteral("Aide \"Tourelix\""), QStringLiteral("<b>Texte</b> & suite"));
        // The timer must have stopped once the box was answered; still running, it could answer a
        // later box.
        QVERIFY(!poll.isActive());
        QCOMPARE(title, QStringLiteral("Aide \"Tourelix\""));
        QCOMPARE(text, QStringLiteral("<b>Texte</b> & suite"));
        QCOMPARE(icon, QMessageBox::Information);
        QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(!QApplication::activeModalWidget());
    }
};

// With the widgets module in use this macro creates a QApplication before the cases run, which
// every widget here needs. The moc file is included below because the Q_OBJECT class is declared
// in a source file, not in a header.
QTEST_MAIN(TestLcl)
#include "tst_lcl.moc"
