#include "app/mapwindow.h"
#include "app/photosdialog.h"
#include "app/photowork.h"
#include "app/playerfolder.h"
#include "app/tourelix.h"
#include "catalogue/photopath.h"
#include "catalogue/readcastles.h"
#include "fakewikimedia.h"
#include "fixture.h"
#include "map/mapview.h"
#include "markmodel.h"
#include "photos/cards.h"
#include "photos/credits.h"
#include "photos/folderstate.h"
#include "picture/demophoto.h"
#include "pictures.h"
#include "urlcatcher.h"
#include "wikimedia/wikimedia.h"

#include <QAccessible>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>

namespace {

const QString BuildDir = QStringLiteral(TOURELIX_BUILD_DIR);
const QString Command = QStringLiteral(TOURELIX_PHOTOS);
const QByteArray Vianden = "Château de Vianden";
const QByteArray Clervaux = "Château de Clervaux";
const QByteArray Beaufort = "Château de Beaufort";
const QByteArray Larochette = "Château de Larochette";

// A fresh XDG_DATA_HOME whose player's folder is made from the demo data painted in the build, played
// (the working directory) for the scope's life, as `tourelix --player-folder` does.
class PlayerFolder
{
public:
    PlayerFolder() : m_current(QDir::currentPath()), m_dataHome(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path()));
        folder = playerFolderPath();
        makePlayerFolder(folder, bundledDataFolder(BuildDir));
        QDir::setCurrent(folder);
    }
    ~PlayerFolder()
    {
        QDir::setCurrent(m_current);
        qputenv("XDG_DATA_HOME", m_dataHome);
    }
    QString photo(const QByteArray &name) const { return photoPath(folder, name); }

    QString folder;

private:
    QTemporaryDir m_home;
    QString m_current;
    QByteArray m_dataHome;
};

// A castle the fake services know, in Luxembourg.
void addCastle(FakeWikimedia &server, const QByteArray &name, const QString &id,
               const QString &licence = QStringLiteral("CC BY-SA 4.0"))
{
    server.addCastle(QString::fromUtf8(name), id, QStringLiteral("Q32"), QSize(1600, 1200), licence);
}

// The window of the folder played, and its "Photos des châteaux" open.
struct Window
{
    explicit Window(const Wikimedia::Services &services, const QString &command = Command)
    {
        form = createForm();
        form->setPhotoServices(services);
        form->setPhotosCommand(command);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        trigger(form.get(), "mFilePhotos");
        dialog = form->photosDialog();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QTRY_VERIFY(!dialog->isWorking()); // the folder is read in the child
    }
    // Clicks a button of the dialog and waits for its run to end.
    void run(const char *button)
    {
        QSignalSpy ended(dialog, &TfPhotos::workEnded);
        find<QPushButton>(dialog, button)->click();
        QVERIFY(ended.wait(60'000));
    }
    QString report() const { return find<QPlainTextEdit>(dialog, "meReport")->toPlainText(); }
    // The row of a castle in the table: its cells, by column.
    QStringList row(const QByteArray &name) const
    {
        const auto *table = find<QTableWidget>(dialog, "sgCastles");
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->item(row, 0)->text() != QString::fromUtf8(name))
                continue;
            QStringList cells;
            for (int column = 0; column < table->columnCount(); ++column)
                cells << table->item(row, column)->text();
            return cells;
        }
        return {};
    }

    BoxRecorder recorder;
    std::unique_ptr<TfTourelix> form;
    TfPhotos *dialog = nullptr;
};

} // namespace

class TestPhotosDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(BuildDir + QStringLiteral("/demo/castles.txt")), "the demo data is not built");
    }

    // The item follows "Bilan du quiz", and the dialog first tells what the fresh folder holds.
    void opensOnThePlayersFolder()
    {
        const PlayerFolder player;
        FakeWikimedia server;
        server.answerDelayMs = 0; // one request at a time: no overlap to show
        Window window(server.services());
        const QList<QAction *> items = find<QMenu>(window.form.get(), "mFile")->actions();
        const qsizetype review = items.indexOf(window.form->mFileReview);
        QCOMPARE(items.value(review + 1), window.form->mFilePhotos);
        QCOMPARE(window.form->mFilePhotos->text(), QStringLiteral("Photos des châteaux…"));
        QCOMPARE(window.dialog->windowTitle(), QStringLiteral("Photos des châteaux"));
        QCOMPARE(text(*window.dialog, "stFolder"),
                 QStringLiteral("Dossier joué : %1").arg(QDir::toNativeSeparators(player.folder)));
        QCOMPARE(text(*window.dialog, "stSummary"), QStringLiteral("163 châteaux : 163 photos de démonstration."));
        QCOMPARE(find<QTableWidget>(window.dialog, "sgCastles")->rowCount(), 163);
        QCOMPARE(window.row(Vianden),
                 (QStringList{QString::fromUtf8(Vianden), QStringLiteral("Luxembourg, Benelux"),
                              QStringLiteral("démonstration"), QString(), QString(), QStringLiteral("—")}));
        QVERIFY(server.requests.isEmpty());
    }

    // The window reads no photo of the folder itself: the dialog opens at once, says it reads the folder,
    // and shows it once read by the child.
    void readsTheFolderAway()
    {
        const PlayerFolder player;
        TfPhotos dialog(player.folder, Wikimedia::Services(), Command);
        QCOMPARE(dialog.sgCastles->rowCount(), 0);
        QCOMPARE(dialog.stSummary->text(), QStringLiteral("Lecture du dossier…"));
        QVERIFY(dialog.isWorking());
        QVERIFY(!dialog.btFetch->isEnabled()); // no run over a folder not yet read
        QTRY_VERIFY(!dialog.isWorking());
        QCOMPARE(dialog.sgCastles->rowCount(), 163);
        QCOMPARE(dialog.stSummary->text(), QStringLiteral("163 châteaux : 163 photos de démonstration."));
        QVERIFY(dialog.btFetch->isEnabled());
        QVERIFY(dialog.meReport->isHidden()); // a reading is no run: nothing to report
    }

    // Without tourelix-photos beside the program the dialog says so, in the summary when it opens and in the
    // report of a run, and stays ready.
    void missingCommand()
    {
        const PlayerFolder player;
        const QString missing = player.folder + QStringLiteral("/bin/tourelix-photos");
        TfPhotos dialog(player.folder, Wikimedia::Services(), missing);
        QTRY_VERIFY(!dialog.isWorking());
        const QString said = QStringLiteral("Le programme tourelix-photos, qui télécharge, importe et vérifie les "
                                            "photos, est introuvable à côté de Tourelix (%1). Réinstallez Tourelix.")
                                 .arg(missing);
        QCOMPARE(dialog.stSummary->text(), said);
        QCOMPARE(dialog.sgCastles->rowCount(), 0);
        QSignalSpy ended(&dialog, &TfPhotos::workEnded);
        dialog.btCheck->click();
        QVERIFY(ended.wait(10'000));
        QCOMPARE(dialog.meReport->toPlainText(), said);
        QVERIFY(dialog.btCheck->isEnabled());
        QVERIFY(!dialog.pbPhotos->isVisible());
    }

    // A child held by a call the system does not end (here one that ignores Ctrl+C and sleeps) does not
    // hold the window's end: closing asks it to stop and returns while it still runs; it is killed a moment
    // later, with nothing left of it in the window.
    void closingDuringStuckChild()
    {
        const PlayerFolder player;
        const WorkDir dir;
        const QString pidFile = dir.path() + QStringLiteral("/pid");
        const QString stuck = dir.path() + QStringLiteral("/tourelix-photos");
        dir.writeFile(QStringLiteral("tourelix-photos"), QStringLiteral("#!/bin/sh\n"
                                                                        "[ \"$1\" = list ] && exec '%1' \"$@\"\n"
                                                                        "trap '' INT\n"
                                                                        "echo $$ > '%2'\n"
                                                                        "exec sleep 600\n")
                                                             .arg(Command, pidFile)
                                                             .toUtf8());
        QVERIFY(QFile::setPermissions(stuck, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        Window window({}, stuck); // the folder is read by the real command
        QSignalSpy ended(window.dialog, &TfPhotos::workEnded);
        window.dialog->btCheck->click();
        QTRY_VERIFY(!fileBytes(pidFile).trimmed().isEmpty());
        const pid_t pid = fileBytes(pidFile).trimmed().toInt();
        QVERIFY(pid > 0);

        window.form.reset();
        QCOMPARE(::kill(pid, 0), 0); // not waited for
        QVERIFY(ended.isEmpty());
        // Ended by the application, which holds nothing of it afterwards.
        QTRY_VERIFY_WITH_TIMEOUT(qApp->findChildren<QProcess *>().isEmpty(), 10'000);
        QCOMPARE(::kill(pid, 0), -1);
    }

    // The line above the table: counts that agree with their numbers, then what the player should know.
    void folderSummary_data()
    {
        QTest::addColumn<QList<PhotoOrigin>>("origins");
        QTest::addColumn<QStringList>("problems");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("summary");
        QTest::newRow("one of each") << QList<PhotoOrigin>{PhotoOrigin::Credited, PhotoOrigin::Demo, PhotoOrigin::Own,
                                                           PhotoOrigin::Missing}
                                     << QStringList() << true
                                     << "4 châteaux : 1 photo réelle créditée, 1 photo de démonstration, 1 photo à "
                                        "vous, 1 château sans photo.";
        QTest::newRow("plurals, kinds with none left out")
            << QList<PhotoOrigin>{PhotoOrigin::Own, PhotoOrigin::Missing, PhotoOrigin::Own, PhotoOrigin::Missing}
            << QStringList() << true << "4 châteaux : 2 photos à vous, 2 châteaux sans photo.";
        QTest::newRow("empty catalogue") << QList<PhotoOrigin>{} << QStringList() << true << "0 château.";
        QTest::newRow("credits problems, read-only")
            << QList<PhotoOrigin>{PhotoOrigin::Demo} << QStringList{"ligne 3 : illisible"} << false
            << "1 château : 1 photo de démonstration.\nligne 3 : illisible\nCe dossier est en lecture seule : "
               "aucune photo ne peut y être écrite. Le lanceur de Tourelix joue votre propre dossier (tourelix "
               "--player-folder).";
    }
    void folderSummary()
    {
        QFETCH(QList<PhotoOrigin>, origins);
        QFETCH(QStringList, problems);
        QFETCH(bool, writable);
        QFETCH(QString, summary);
        FolderState state;
        for (const PhotoOrigin origin : origins)
            state.castles.append({"Burg", QStringLiteral("Luxembourg"), origin, {}, {}});
        state.creditProblems = problems;
        state.writable = writable;
        QCOMPARE(::folderSummary(state), summary);
        state.catalogueError = QStringLiteral("Catalogue « castles.txt » : fichier introuvable");
        QCOMPARE(::folderSummary(state), state.catalogueError);
    }

    // The column "Fiche" tells whether a castle's card knows where it stands; a bad line of the cards file is
    // named in the summary.
    void cardColumn()
    {
        const WorkDir dir;
        dir.writeLines(luxembourgLines(3));
        CastleCard placed{"Burg 1", QStringLiteral("Q1"), GeoPoint{49.9, 6.2}, {}, {}, {}};
        CastleCard unplaced{"Burg 2", QStringLiteral("Q2"), {}, QStringLiteral("château"), {}, {}};
        QByteArray cards = formatCards({placed, unplaced});
        cards += "Burg 3\tQ3\t95\t6.1\t\t\t\n";
        dir.writeFile(QStringLiteral("pics/fiches.tsv"), cards);
        TfPhotos dialog(dir.path(), Wikimedia::Services(), Command);
        QTRY_VERIFY(!dialog.isWorking());
        const QTableWidget *table = dialog.sgCastles;
        QCOMPARE(table->horizontalHeaderItem(5)->text(), QStringLiteral("Fiche"));
        QStringList column;
        for (int row = 0; row < table->rowCount(); ++row)
            column << table->item(row, 0)->text() + u'=' + table->item(row, 5)->text();
        QCOMPARE(column, (QStringList{QStringLiteral("Burg 1=lieu connu"), QStringLiteral("Burg 2=sans lieu"),
                                      QStringLiteral("Burg 3=—")}));
        QVERIFY2(dialog.stSummary->text().contains(QStringLiteral("fiches.tsv")), qPrintable(dialog.stSummary->text()));
    }

    // A new player's map is empty: its button opens this window and downloads at once, and the cards that come
    // put the castles on the map, which stays open.
    void emptyMapOffersDownload()
    {
        const PlayerFolder player;
        FakeWikimedia server;
        server.answerDelayMs = 0;
        server.addCastle(QString::fromUtf8(Vianden), QStringLiteral("Q1"), QStringLiteral("Q32"));
        server.addItem({QStringLiteral("Q1"),
                        QString::fromUtf8(Vianden),
                        {QStringLiteral("Q32")},
                        QStringLiteral("Photo Q1.jpg"),
                        {FakeWikimedia::Coordinate{49.9347, 6.2072}}});
        const BoxRecorder recorder;
        const std::unique_ptr<TfTourelix> form = createForm();
        form->setPhotoServices(server.services());
        form->setPhotosCommand(Command);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        trigger(form.get(), "mFileMap");
        TfMap *map = form->mapWindow();
        QVERIFY(map);
        QVERIFY(QTest::qWaitForWindowExposed(map));
        QCOMPARE(map->mvMap->markCount(), 0);
        QVERIFY(map->stHint->text().contains(u"« Télécharger les photos réelles »"));
        QVERIFY(map->btDownload->isVisible());
        QCOMPARE(map->btDownload->text(), QStringLiteral("Télécharger les photos réelles"));

        QVERIFY(!form->photosDialog());
        map->btDownload->click();
        TfPhotos *dialog = form->photosDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QSignalSpy ended(dialog, &TfPhotos::workEnded);
        QVERIFY(ended.wait(60'000)); // the run, not only the reading of the folder
        QVERIFY2(find<QPlainTextEdit>(dialog, "meReport")->toPlainText().contains(u"Photos téléchargées : 1"),
                 qPrintable(find<QPlainTextEdit>(dialog, "meReport")->toPlainText()));
        QCOMPARE(form->mapWindow(), map);
        QCOMPARE(map->mvMap->markCount(), 1);
        QCOMPARE(map->mvMap->markName(0), QString::fromUtf8(Vianden));
        QVERIFY(map->btDownload->isHidden());
        QVERIFY(recorder.boxes.isEmpty());
    }

    // The real photos replace the demo ones that have a free photo; the others stay, and so does the
    // player's own.
    void fetchReplacesDemoPhotos()
    {
        const PlayerFolder player;
        FakeWikimedia server;
        server.answerDelayMs = 0; // one request at a time: no overlap to show
        addCastle(server, Vianden, QStringLiteral("Q1"));
        addCastle(server, Clervaux, QStringLiteral("Q2"), QStringLiteral("CC BY-NC 4.0"));
        addCastle(server, Beaufort, QStringLiteral("Q3"));
        const QByteArray own = encode(patternImage({400, 300}), "jpeg");
        {
            QFile file(player.photo(Beaufort));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(own);
        }
        QMap<QString, QByteArray> before = contentsOf(player.folder);
        Window window(server.services());
        QCOMPARE(window.row(Beaufort).value(2), QStringLiteral("à vous"));

        window.run("btFetch");
        const QString report = window.report();
        QVERIFY2(report.contains(QStringLiteral("Photos téléchargées : 1")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("Déjà là : 1")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("  Château de Clervaux : licence non libre")), qPrintable(report));
        QVERIFY(!isDemoPhoto(player.photo(Vianden)));
        QCOMPARE(QImage(player.photo(Vianden)).size(), QSize(400, 300));
        QCOMPARE(QImage(doubleSizePath(player.photo(Vianden))).size(), QSize(800, 600));
        QCOMPARE(readCreditsFile(creditsPath(player.folder)).value(0).name, Vianden);
        // Everything else is as it was, byte for byte.
        QMap<QString, QByteArray> after = contentsOf(player.folder);
        for (const QString &written :
             {QStringLiteral("pics/Château de Vianden.jpg"), QStringLiteral("pics/Château de Vianden@2x.jpg"),
              QStringLiteral("pics/credits.tsv"), QStringLiteral("pics/fiches.tsv")}) {
            before.remove(written);
            after.remove(written);
        }
        QCOMPARE(after.keys(), before.keys());
        QVERIFY(after == before);

        QCOMPARE(
            text(*window.dialog, "stSummary"),
            QStringLiteral("163 châteaux : 1 photo réelle créditée, 161 photos de démonstration, 1 photo à vous."));
        QCOMPARE(window.row(Vianden).mid(2, 3), (QStringList{QStringLiteral("réelle, créditée"), QStringLiteral("Anne"),
                                                             QStringLiteral("CC BY-SA 4.0")}));
        QCOMPARE(window.row(Clervaux).value(2), QStringLiteral("démonstration"));
        QVERIFY(window.dialog->btFetch->isEnabled());
        QVERIFY(!window.dialog->pbPhotos->isVisible());

        // "Aide › Crédits des photos" lists it.
        trigger(window.form.get(), "mHelpCredits");
        auto *credits = window.form->findChild<QDialog *>(QStringLiteral("fCredits"));
        QVERIFY(credits);
        QVERIFY(credits->findChild<QTextEdit *>()->toPlainText().contains(QStringLiteral("Anne")));
    }

    // The whole bundled catalogue against a service as varied as the real one: each castle's row tells
    // what became of it.
    void fullCatalogue()
    {
        const PlayerFolder player;
        FakeWikimedia server;
        server.answerDelayMs = 0; // one request at a time: no overlap to show
        TCastles lu, bnl, f1, f2, all;
        readCastlesFile(QStringLiteral("castles.txt"), lu, bnl, f1, f2, all);
        QList<std::pair<QString, QString>> castles;
        for (const TCastle &castle : std::as_const(all))
            castles.append({QString::fromUtf8(castle.Name), Wikimedia::countryItem(castle.Country)});
        const QHash<QString, FakeWikimedia::Expected> expected = server.addCatalogue(castles);
        Window window(server.services());
        window.run("btFetch");
        qsizetype fetched = 0;
        for (const auto &[name, country] : std::as_const(castles)) {
            const bool real = !expected.value(name).item.isEmpty();
            fetched += real;
            QCOMPARE(window.row(name.toUtf8()).value(2),
                     real ? QStringLiteral("réelle, créditée") : QStringLiteral("démonstration"));
            QCOMPARE(isDemoPhoto(player.photo(name.toUtf8())), !real);
        }
        QCOMPARE(text(*window.dialog, "stSummary"),
                 QStringLiteral("163 châteaux : %1 photos réelles créditées, %2 photos de démonstration.")
                     .arg(fetched)
                     .arg(163 - fetched));
        QVERIFY2(window.report().contains(QStringLiteral("Photos téléchargées : %1").arg(fetched)),
                 qPrintable(window.report()));

        // The README's picture of the dialog (tools/screenshots.sh).
        if (const QString shot = qEnvironmentVariable("TOURELIX_SCREENSHOT"); !shot.isEmpty()) {
            window.dialog->sgCastles->scrollToTop();
            QVERIFY(window.dialog->grab().save(shot));
        }
    }

    // While an answer is awaited the window goes on answering; "Annuler" stops between two castles
    // and leaves no file half written.
    void cancelWhileAnswerPending()
    {
        const PlayerFolder player;
        FakeWikimedia server;
        server.answerDelayMs = 0; // one request at a time: no overlap to show
        addCastle(server, Vianden, QStringLiteral("Q1"));
        addCastle(server, Larochette, QStringLiteral("Q5"));
        server.addFault(QStringLiteral("thumb"), FakeWikimedia::Fault::Stall, 1, QStringLiteral("Photo_Q5.jpg"));
        bool pending = false;
        server.onRequest = [&pending](const FakeWikimedia::Request &request) {
            pending = pending || (request.kind == u"thumb" && request.key == u"Photo_Q5.jpg");
        };
        const QByteArray larochette = fileBytes(player.photo(Larochette));
        Window window(server.services());
        QSignalSpy ended(window.dialog, &TfPhotos::workEnded);
        window.dialog->btFetch->click();
        QTRY_VERIFY_WITH_TIMEOUT(pending, 60'000);

        // The quiz window's menu and a timer are served while the answer is held.
        bool ticked = false;
        QTimer::singleShot(10, window.dialog, [&ticked] { ticked = true; });
        trigger(window.form.get(), "mFileReview");
        QCOMPARE(window.recorder.titles(), QStringList{QStringLiteral("Bilan du quiz")});
        QTRY_VERIFY(ticked);
        QVERIFY(window.dialog->isWorking());
        QVERIFY(window.dialog->pbPhotos->isVisible());
        QVERIFY(!window.dialog->btFetch->isEnabled());
        // The castle named is the one whose photo is awaited.
        QVERIFY2(text(*window.dialog, "stCurrent").endsWith(QStringLiteral("/163 Château de Larochette")),
                 qPrintable(text(*window.dialog, "stCurrent")));

        QTest::mouseClick(window.dialog->btCancel, Qt::LeftButton);
        QVERIFY(ended.wait(10'000));
        const QString report = window.report();
        QVERIFY2(report.contains(QStringLiteral("Interrompu : « Château de Larochette » est abandonné ; les fichiers "
                                                "déjà écrits sont complets.")),
                 qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("(relancez le téléchargement pour continuer)")), qPrintable(report));
        QVERIFY(!isDemoPhoto(player.photo(Vianden)));
        QCOMPARE(fileBytes(player.photo(Larochette)), larochette);
        const QStringList files = filesUnder(player.folder + QStringLiteral("/pics"));
        QCOMPARE(
            files.filter(QStringLiteral("Château de Larochette")),
            (QStringList{QStringLiteral("Château de Larochette.jpg"), QStringLiteral("Château de Larochette@2x.jpg")}));
        QCOMPARE(files.size(), 2 * 163 + 2); // both sizes of each, the credits and the cards
    }

    // Closing the dialog, or the whole window, stops the run between two steps: nothing is half written
    // and nothing waits for the answer.
    void closingStops_data()
    {
        QTest::addColumn<bool>("wholeWindow");
        QTest::newRow("the dialog, with Escape") << false;
        QTest::newRow("the window") << true;
    }
    void closingStops()
    {
        QFETCH(bool, wholeWindow);
        const PlayerFolder player;
        FakeWikimedia server;
        server.answerDelayMs = 0; // one request at a time: no overlap to show
        addCastle(server, Vianden, QStringLiteral("Q1"));
        server.addFault(QStringLiteral("thumb"), FakeWikimedia::Fault::Stall, 1);
        bool pending = false;
        server.onRequest = [&pending](const FakeWikimedia::Request &request) {
            pending = pending || request.kind == u"thumb";
        };
        const QMap<QString, QByteArray> before = contentsOf(player.folder);
        Window window(server.services());
        QSignalSpy ended(window.dialog, &TfPhotos::workEnded);
        window.dialog->btFetch->click();
        QTRY_VERIFY_WITH_TIMEOUT(pending, 60'000);
        if (wholeWindow) {
            window.form.reset();
            // Asked to stop, the child ends by itself between two steps.
            QTRY_VERIFY_WITH_TIMEOUT(qApp->findChildren<QProcess *>().isEmpty(), 2'000);
        } else {
            QTest::keyClick(window.dialog, Qt::Key_Escape);
            QVERIFY(!window.dialog->isVisible());
            QVERIFY(ended.wait(10'000));
        }
        // No photo: the card of the castle, written before its photo was asked for, is all that changed.
        QMap<QString, QByteArray> after = contentsOf(player.folder);
        QCOMPARE(readCardsFile(cardsPath(player.folder)).size(), 1);
        after.remove(QStringLiteral("pics/fiches.tsv"));
        QCOMPARE(after, before);
    }

    // Offline, the run says so in one line and changes nothing.
    void offline()
    {
        const PlayerFolder player;
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        const QUrl nowhere(QStringLiteral("http://127.0.0.1:%1/w/api.php").arg(port));
        const QMap<QString, QByteArray> before = contentsOf(player.folder);
        Window window({nowhere, nowhere});
        window.run("btFetch");
        const QStringList lines = window.report().split(u'\n');
        QCOMPARE(lines.filter(QStringLiteral("rien n'a été écrit")).size(), 1);
        QVERIFY2(lines.last().endsWith(QStringLiteral(" : rien n'a été écrit.")), qPrintable(lines.last()));
        QCOMPARE(contentsOf(player.folder), before);
        QCOMPARE(text(*window.dialog, "stSummary"), QStringLiteral("163 châteaux : 163 photos de démonstration."));
    }

    // "Importer mes photos…" from a messy folder: any case, accents and extension, a PNG, a subfolder; a
    // photo without castle, an unreadable one and a text file are reported; the player's own photo stays.
    void importFromMessyFolder()
    {
        const PlayerFolder player;
        QTemporaryDir source;
        const auto put = [&source](const QString &relative, const QByteArray &bytes) {
            QDir(source.path()).mkpath(QFileInfo(relative).path());
            QFile file(source.filePath(relative));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        put(QStringLiteral("CHATEAU-de-vianden.JPEG"), encode(patternImage({1600, 1200}), "jpeg"));
        put(QStringLiteral("été 2024/chateau de clervaux.png"), encode(patternImage({640, 480}), "png"));
        put(QStringLiteral("Château de Beaufort.jpg"), encode(patternImage({640, 480}), "jpeg"));
        put(QStringLiteral("Château de Larochette.jpg"), QByteArray("\xFF\xD8\xFF\xE0 not a photo"));
        put(QStringLiteral("pique-nique.jpg"), encode(patternImage({64, 48}), "jpeg"));
        put(QStringLiteral("notes.txt"), "à trier");
        const QByteArray own = encode(patternImage({400, 300}), "jpeg");
        {
            QFile file(player.photo(Beaufort));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(own);
        }
        const QByteArray larochette = fileBytes(player.photo(Larochette));
        Window window({});

        QSignalSpy ended(window.dialog, &TfPhotos::workEnded);
        window.dialog->btImport->click();
        auto *picker = window.dialog->findChild<QFileDialog *>(QStringLiteral("odPhotos"));
        QVERIFY(picker);
        QVERIFY(picker->isVisible());
        QVERIFY(window.dialog->isEnabled()); // no loop of its own: the quiz goes on meanwhile
        picker->setDirectory(source.path());
        picker->selectFile(source.path());
        QVERIFY(QMetaObject::invokeMethod(picker, "accept"));
        QVERIFY(ended.wait(60'000));

        const QString report = window.report();
        QVERIFY2(report.contains(QStringLiteral("Bilan : 2 photos écrites, 1 déjà là, 1 sans château, 1 illisible.")),
                 qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("« pique-nique.jpg »")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("Vérifiez ensuite le dossier : bouton « Vérifier le dossier ».")),
                 qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("retirez-la du dossier pour la remplacer")), qPrintable(report));
        QCOMPARE(QImage(player.photo(Vianden)).size(), QSize(400, 300));
        QCOMPARE(QImage(doubleSizePath(player.photo(Vianden))).size(), QSize(800, 600));
        QCOMPARE(QImage(player.photo(Clervaux)).size(), QSize(400, 300));
        QVERIFY(!isDemoPhoto(player.photo(Clervaux)));
        QCOMPARE(fileBytes(player.photo(Beaufort)), own);
        QCOMPARE(fileBytes(player.photo(Larochette)), larochette);
        QCOMPARE(window.row(Vianden).value(2), QStringLiteral("à vous"));
        QCOMPARE(text(*window.dialog, "stSummary"), QStringLiteral("163 châteaux : 160 photos de démonstration, 3 "
                                                                   "photos à vous."));
    }

    // "Vérifier le dossier" gives the check's report, grouped as on the command line.
    void checkReport()
    {
        const PlayerFolder player;
        QFile::remove(player.photo(Clervaux));
        Window window({});
        window.run("btCheck");
        const QStringList lines = window.report().split(u'\n');
        QCOMPARE(lines.value(0),
                 QStringLiteral("Catalogue « castles.txt »")
                     .replace(QStringLiteral("castles.txt"), player.folder + QStringLiteral("/castles.txt")));
        QVERIFY2(lines.filter(QStringLiteral("Château de Clervaux")).size() >= 1, qPrintable(lines.join(u'\n')));
        QVERIFY2(lines.last().startsWith(QStringLiteral("Bilan : 1 erreur")), qPrintable(lines.last()));
        QCOMPARE(window.row(Clervaux).value(2), QStringLiteral("aucune"));
    }

    // The check's report in the window names every castle without a photo in a section of its own; a
    // name that could reorder its line is isolated there and in the progress label.
    void checkReportNamesMissing()
    {
        const PlayerFolder player;
        const QString override = QStringLiteral("Château de \u202Enednaiv");
        QFile catalogue(QStringLiteral("castles.txt"));
        QVERIFY(catalogue.open(QIODevice::ReadOnly));
        const QByteArray lines = catalogue.readAll().replace(Vianden, override.toUtf8());
        catalogue.close();
        QVERIFY(catalogue.open(QIODevice::WriteOnly | QIODevice::Truncate));
        catalogue.write(lines);
        catalogue.close();
        for (const QByteArray &name : {Clervaux, Beaufort, Larochette}) {
            QVERIFY(QFile::remove(player.photo(name)));
            QFile::remove(doubleSizePath(player.photo(name)));
        }
        Window window({});
        QStringList labels; // the progress label, as each step left it
        auto *work = window.dialog->findChild<PhotoWork *>();
        QVERIFY(work);
        connect(work, &PhotoWork::progressed, this, [&] { labels.append(text(*window.dialog, "stCurrent")); });
        window.run("btCheck");

        QCOMPARE(labels.size(), 163);
        const QString isolated = QChar(0x2068) + override + QChar(0x2069);
        QVERIFY2(labels.filter(isolated).size() == 1, qPrintable(labels.join(u'\n')));
        QVERIFY2(lineReorderedOutsideIsolate(labels.join(u'\n')).isEmpty(), qPrintable(labels.join(u'\n')));
        const QString report = window.report();
        QVERIFY2(lineReorderedOutsideIsolate(report).isEmpty(), qPrintable(report));
        const QStringList reported = report.split(u'\n');
        const qsizetype detail = reported.indexOf(QStringLiteral("Photos manquantes : le détail (4)"));
        QVERIFY2(detail > 0, qPrintable(report));
        QCOMPARE(
            reported.mid(detail + 1, 4),
            (QStringList{QStringLiteral("  « %1 »").arg(isolated), QStringLiteral("  « Château de Clervaux »"),
                         QStringLiteral("  « Château de Beaufort »"), QStringLiteral("  « Château de Larochette »")}));
        QVERIFY2(!report.contains(QStringLiteral("--detail")), qPrintable(report));
    }

    // A wait for a busy service shows in the progress row, each try's in place of the last, and adds
    // nothing to the report.
    void waitInPlace()
    {
        const PlayerFolder player;
        FakeWikimedia server;
        server.answerDelayMs = 0;
        addCastle(server, Vianden, QStringLiteral("Q1"));
        server.addFault(QStringLiteral("wbgetentities"), FakeWikimedia::Fault::Maxlag, 2);
        Window window(server.services());
        QStringList waits; // the time-left label, as each wait left it
        auto *work = window.dialog->findChild<PhotoWork *>();
        QVERIFY(work);
        connect(work, &PhotoWork::status, this, [&] { waits.append(text(*window.dialog, "stTimeLeft")); });
        window.run("btFetch");
        QCOMPARE(waits, QStringList(2, QStringLiteral("Wikidata est surchargé, nouvel essai dans 1 s")));
        const QString report = window.report();
        QVERIFY2(!report.contains(QStringLiteral("surchargé")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("Photos téléchargées : 1")), qPrintable(report));
    }

    // "Ouvrir le dossier" hands the folder to the desktop.
    void openFolder()
    {
        const PlayerFolder player;
        const UrlCatcher catcher(QStringLiteral("file"));
        Window window({});
        window.dialog->btOpenFolder->click();
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(player.folder)});
    }

    // Every button is named as it reads, has its Alt+letter, and Return clicks the one with the focus.
    void keyboardAndNames()
    {
        const PlayerFolder player;
        Window window({});
        QVERIFY(QTest::qWaitForWindowActive(window.dialog));
        const QList<QPushButton *> buttons{window.dialog->btFetch, window.dialog->btImport,
                                           window.dialog->btCheck, window.dialog->btOpenFolder,
                                           window.dialog->btClose, window.dialog->btCancel};
        QSet<QChar> letters;
        for (QPushButton *button : buttons) {
            QString caption = button->text();
            const qsizetype mark = caption.indexOf(u'&');
            QVERIFY2(mark >= 0, qPrintable(caption));
            letters.insert(caption.at(mark + 1).toLower());
            QCOMPARE(button->accessibleName(), caption.remove(u'&'));
        }
        QCOMPARE(letters.size(), buttons.size());

        QSignalSpy ended(window.dialog, &TfPhotos::workEnded);
        QTest::keyClick(window.dialog, Qt::Key_V, Qt::AltModifier);
        QVERIFY(ended.wait(60'000));
        QVERIFY(window.report().contains(QStringLiteral("Bilan : 0 erreur")));

        window.dialog->btClose->setFocus();
        QTest::keyClick(window.dialog, Qt::Key_Return);
        QVERIFY(!window.dialog->isVisible());
    }
};

QTEST_MAIN(TestPhotosDialog)
#include "tst_photosdialog.moc"
