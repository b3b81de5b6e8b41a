// tourelix-photos fetch: waiting when the services are busy, and whole runs against a stand-in for Wikidata
// and Commons on the loopback address.
#include "app/creditsdialog.h"
#include "catalogue/photopath.h"
#include "catalogue/readcastles.h"
#include "command/command.h"
#include "command/terminalconsole.h"
#include "fakewikimedia.h"
#include "fixture.h"
#include "photos/cards.h"
#include "photos/console.h"
#include "photos/credits.h"
#include "photos/fetch.h"
#include "photos/names.h"
#include "picture/demophoto.h"
#include "picture/fit.h"
#include "picture/picture.h"
#include "pictures.h"
#include "tools/hostile/hostilefiles.h"
#include "wikimedia/wikimedia.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMap>
#include <QSet>
#include <QTest>
#include <QTextStream>

#include <csignal>
#include <functional>

namespace {

// The services' label and search term for the castle most tests use. Catalogue lines and
// photoPath() take the same name as UTF-8 bytes, so those places spell it out as a plain literal,
// and the two spellings must stay equal for the fake's search to find it.
const QString Vianden = QStringLiteral("Château de Vianden");

// What one run leaves behind for the checks. The code starts at -1, which equals none of the codes
// the tests expect (0, 1, 2 or the named ExitCode values they compare with).
struct Run
{
    int code = -1;
    QString out;
    QString err;
};

// Runs "tourelix-photos fetch <arguments>" in this process, as main() does.
Run fetch(const QStringList &arguments)
{
    // The streams below write into the strings of this object, so it is declared before them and
    // is destroyed after them. Swapping the order would leave them pointing at strings that are
    // gone.
    Run run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    // The last argument is true only in the tests of terminal drawing, waitInPlace() and
    // namesIsolated(). With false the text can be searched as ordinary lines, without the carriage
    // returns of a bar drawn over itself.
    TerminalConsole console(out, err, false);
    // The list has the shape of a command line: program name, then the subcommand, then what the
    // test passes. The usage rows depend on this, since they give only what follows "fetch".
    run.code =
        runPhotosCommand(QStringList{QStringLiteral("tourelix-photos"), QStringLiteral("fetch")} + arguments, console);
    return run;
}

// The same against `server`.
Run fetch(const FakeWikimedia &server, QStringList arguments)
{
    // The caller's list is taken by value and extended here, so a test may pass a folder or
    // --force and still be sent to the fake on the three services. If one of these options were
    // left out, the run would use its own default address for that service instead of the loopback
    // one.
    arguments << QStringLiteral("--wikidata-api") << server.wikidataApi().toString() << QStringLiteral("--commons-api")
              << server.commonsApi().toString() << QStringLiteral("--wikipedia-api")
              << server.wikipediaApi().toString();
    return fetch(arguments);
}

Run fetch(const FakeWikimedia &server)
{
    // No folder is named here, and the tests that call this look for the results under their
    // WorkDir. A WorkDir must therefore be alive before the call, or the run would work on some
    // other folder.
    return fetch(server, QStringList());
}

// The same through the settings, changed by `change`.
Run fetch(const FakeWikimedia &server, const QString &folder, const std::function<void(FetchSettings &)> &change)
{
    Run run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    TerminalConsole console(out, err, false);
    // The folder and the services are filled in before `change` runs, so a test can override them
    // as well as the retry and batch values; wikipediaRefused() replaces one service address this
    // way. This path calls fetchPhotos() directly, so option parsing is not exercised: use the
    // overloads with arguments for that.
    FetchSettings settings;
    settings.folder = folder;
    settings.services = server.services();
    change(settings);
    run.code = fetchPhotos(settings, console);
    return run;
}

// The same with at most `batch` ids or titles in one call.
Run fetch(const FakeWikimedia &server, const QString &folder, int batch)
{
    // With a batch of 1 each id or title travels in its own call, the slowest and plainest way to
    // ask. fullCatalogue() uses it as the yardstick for the batched run.
    return fetch(server, folder, [batch](FetchSettings &settings) { settings.batch = batch; });
}

// Decodes the picture instead of trusting its name. A missing file or another format gives the
// invalid size, which equals no size the tests expect, so one comparison checks presence, format
// and dimensions together.
QSize jpegSize(const QString &path)
{
    QImageReader reader(path);
    if (reader.format() != "jpeg")
        return {};
    return reader.read().size();
}

// The names of the bundled catalogue, each once, with the items of their countries.
QList<std::pair<QString, QString>> bundledCastles()
{
    // The reader sorts the castles into lists by region and one list of them all; only the last is
    // used here. Names are compared as raw bytes and keep the order of their first appearance,
    // which is the order a run goes through. The catalogue may repeat a name, and a repeated one
    // would break the counts that fullCatalogue() takes by name.
    TCastles lu, bnl, f1, f2, all;
    readCastlesFile(QString::fromLatin1(BundledCatalogue), lu, bnl, f1, f2, all);
    QList<std::pair<QString, QString>> castles;
    QSet<QByteArray> seen;
    for (const TCastle &castle : all)
        if (!seen.contains(castle.Name)) {
            seen.insert(castle.Name);
            castles.append({QString::fromUtf8(castle.Name), Wikimedia::countryItem(castle.Country)});
        }
    return castles;
}

// "wbsearchentities 163, …": the requests a run made, by kind.
QString requestCounts(const FakeWikimedia &server)
{
    QStringList parts;
    // QMap iterates in key order, so the kinds come out alphabetically whatever order the requests
    // were made in, and two runs can be compared by eye.
    const QMap<QString, int> counts = server.countByKind();
    for (auto count = counts.cbegin(); count != counts.cend(); ++count)
        parts.append(QStringLiteral("%1 %2").arg(count.key()).arg(count.value()));
    return parts.join(QStringLiteral(", "));
}

// Five castles of Luxembourg that the service knows well, Q1 to Q5 in the catalogue's order, and the
// third, Château de Beaufort (Q3, "Photo Q3.jpg"), the one the tests make trouble with.
const QList<QByteArray> FiveCastles{"Château de Vianden", "Château de Clervaux", "Château de Beaufort",
                                    "Château de Bourscheid", "Château de Larochette"};

// Catalogue order and item numbers go together: index 2 gives the line "LUX B Château de
// Beaufort", the item Q3 and its photo. The lists of ids that oneBadValue() expects are worked out
// from this numbering, so inserting a castle in the middle would shift them.
void addFiveCastles(const WorkDir &dir, FakeWikimedia &server)
{
    QList<QByteArray> lines;
    for (qsizetype i = 0; i < FiveCastles.size(); ++i) {
        lines.append("LUX B " + FiveCastles[i]);
        server.addCastle(QString::fromUtf8(FiveCastles[i]), QStringLiteral("Q%1").arg(i + 1), "Q32");
    }
    dir.writeLines(lines);
}

// "Photos téléchargées : 4 … Introuvables : 1\n  Château de Beaufort : <reason>", or all five fetched.
QString fiveCastlesSummary(const QString &reason)
{
    // An empty reason stands for a full success. Otherwise exactly one castle is expected to fail,
    // and the text stops right after the reason without a line end, so a test may give just the
    // beginning of a message and still match with contains().
    if (reason.isEmpty())
        return QStringLiteral("Photos téléchargées : 5\nDéjà là : 0\nIntrouvables : 0\n");
    return QStringLiteral("Photos téléchargées : 4\nDéjà là : 0\nIntrouvables : 1\n  Château de Beaufort : ") + reason;
}

// Opening for reading and writing leaves the contents alone; WriteOnly by itself would empty the
// file. It would also create a missing file, so the caller writes the file first. False means that
// the age was not set, and the test must stop there, because its file would still look young.
bool setModified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime);
}

// Keeps the order in which the server received the requests, so comparing the result with a list
// checks both what was asked and in which order.
QStringList keysOf(const QList<FakeWikimedia::Request> &requests)
{
    QStringList keys;
    for (const FakeWikimedia::Request &request : requests)
        keys.append(request.key);
    return keys;
}

} // namespace

// Each test builds its own WorkDir and FakeWikimedia, so no photo, credit or request count carries
// over from one row to the next. A slot whose name ends in _data fills the table for the slot of
// the same name, which then runs once per row. Faults travel through the tables as int and are
// cast back to the enum. The pattern is the same throughout: describe the services, run the
// command in this process, then check the exit code, the text, the files and the requests
// received.
class TestPhotosFetch : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test. The version ends up in the User-Agent, and
    // happyPath() looks for "tourelix-photos/9.8.7", so the two must change together.
    void initTestCase() { QCoreApplication::setApplicationVersion(QStringLiteral("9.8.7")); }

    // A few castles of each kind: photos that fit the frame, credits in plain text, a polite client.
    void happyPath()
    {
        WorkDir dir;
        dir.writeLines({"LUX B Château de Vianden", "BEL   Burcht/Kasteel van Beersel", "FRA 1 Château de Chambord"});
        FakeWikimedia server;
        server.addCastle(Vianden, "Q1", "Q32", {1024, 768});
        // 300 × 200 already fits the 400 × 300 frame. The photo is kept at that size and gets no
        // double-size file, which the list of files below confirms. The slash in the name also
        // makes this castle's photo land in a subfolder of pics/.
        server.addCastle("Burcht/Kasteel van Beersel", "Q2", "Q31", {300, 200});
        server.addCastle("Château de Chambord", "Q3", "Q142", {1600, 1200});
        FakeWikimedia::File chambord;
        chambord.name = QStringLiteral("Photo Q3.jpg");
        chambord.size = {1600, 1200};
        chambord.served = {1280, 960}; // more than the frame asked for
        // The credit must come out as "Jean & Marie Dupont": tags dropped, the entity decoded
        // once, and the line end together with the <br> reduced to one space. The dialog then
        // escapes the ampersand again for its own HTML, which is checked further down.
        chambord.artist = QStringLiteral("<span class=\"fn\"><bdi>Jean &amp; Marie</bdi></span>\n<br>Dupont");
        chambord.licence = QStringLiteral("Public domain");
        chambord.licenceUrl = QString();
        // addCastle() has already described a "Photo Q3.jpg"; adding a file of the same name puts
        // this description in its place. It has to come after addCastle() for that reason.
        server.addFile(chambord);

        const Run run = fetch(server, {dir.path()});
        QCOMPARE(run.code, ExitCode::Success);
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        QVERIFY2(run.out.contains(QStringLiteral("Photos téléchargées : 3\nDéjà là : 0\nIntrouvables : 0")),
                 qPrintable(run.out));

        QCOMPARE(jpegSize(photoPath(dir.path(), "Château de Vianden")), QSize(400, 300));
        QCOMPARE(jpegSize(dir.path() + QStringLiteral("/pics/Burcht/Kasteel van Beersel.jpg")), QSize(300, 200));
        // The server sent 1280 × 960 although 800 × 600 was asked for. Both files are scaled down
        // from that one thumbnail, to 400 × 300 here and 800 × 600 for the @2x file below.
        QCOMPARE(jpegSize(photoPath(dir.path(), "Château de Chambord")), QSize(400, 300));
        QCOMPARE(jpegSize(dir.path() + QStringLiteral("/pics/Château de Chambord@2x.jpg")), QSize(800, 600));
        // The whole listing is compared, not just the expected photos, so a temporary file left
        // behind or an @2x file for the small Belgian picture would show up as a difference.
        QCOMPARE(filesUnder(dir.path() + QStringLiteral("/pics")),
                 (QStringList{"Burcht/Kasteel van Beersel.jpg", "Château de Chambord.jpg", "Château de Chambord@2x.jpg",
                              "Château de Vianden.jpg", "Château de Vianden@2x.jpg", "credits.tsv", "fiches.tsv"}));

        const PhotoCredits credits = readCreditsFile(creditsPath(dir.path()));
        // The size is checked first because the lines below index the list; with fewer entries
        // QCOMPARE returns from the test here instead of letting credits[2] read past the end.
        QCOMPARE(credits.size(), 3);
        QCOMPARE(credits[0],
                 (PhotoCredit{"Château de Vianden", "Q1", "https://commons.wikimedia.test/wiki/File:Photo_Q1.jpg",
                              "Anne", "CC BY-SA 4.0", "https://creativecommons.org/licenses/by-sa/4.0"}));
        QCOMPARE(credits[1].name, QByteArray("Burcht/Kasteel van Beersel"));
        QCOMPARE(credits[2],
                 (PhotoCredit{"Château de Chambord", "Q3", "https://commons.wikimedia.test/wiki/File:Photo_Q3.jpg",
                              "Jean & Marie Dupont", "Public domain", QString()}));

        // The program's dialog reads them back.
        const QString html = creditsHtml(creditsPath(dir.path()));
        QVERIFY(html.contains(QStringLiteral("Burcht/Kasteel van Beersel")));
        QVERIFY(html.contains(QStringLiteral("<a href=\"https://commons.wikimedia.test/wiki/File:Photo_Q3.jpg\">")));
        QVERIFY(html.contains(
            QStringLiteral("<a href=\"https://creativecommons.org/licenses/by-sa/4.0\">CC BY-SA 4.0</a>")));
        QVERIFY(html.contains(QStringLiteral("Jean &amp; Marie Dupont")));

        // Polite: who is asking, maxlag on every API call, one request at a time.
        // Three searches, one call for the items, one for the files, three photos.
        QCOMPARE(server.requests.size(), 8);
        // The highest number of requests the server had open at the same moment. A value of 2
        // would mean that the client started a request before the previous answer was finished.
        QCOMPARE(server.maxInFlight, 1);
        for (const FakeWikimedia::Request &request : server.requests) {
            QCOMPARE(request.userAgent, QByteArray("tourelix-photos/9.8.7 (https://github.com/tourelix/tourelix)"));
            // The photo downloads are plain files on the media server, so maxlag and format, which
            // are parameters of the API, are not expected on them. The User-Agent above is checked
            // on downloads too.
            if (request.kind != u"thumb") {
                QCOMPARE(request.query.queryItemValue(QStringLiteral("maxlag")), QStringLiteral("5"));
                QCOMPARE(request.query.queryItemValue(QStringLiteral("format")), QStringLiteral("json"));
            }
        }
        const QList<FakeWikimedia::Request> searches = server.requestsOf(QStringLiteral("wbsearchentities"));
        QCOMPARE(keysOf(searches), (QStringList{Vianden, "Burcht/Kasteel van Beersel", "Château de Chambord"}));
        for (const char *parameter : {"language", "uselang"})
            QCOMPARE(searches[0].query.queryItemValue(QLatin1String(parameter)), QStringLiteral("fr"));
        QCOMPARE(searches[0].query.queryItemValue(QStringLiteral("type")), QStringLiteral("item"));
        // The third argument of the thumbnail request is a box, not a width: asking for 800 by 600
        // lets a portrait be limited by its height. It is twice the 400 × 300 frame in each
        // direction.
        const FakeWikimedia::Request info = server.requestsOf(QStringLiteral("imageinfo")).first();
        // One thumbnail for the double-size frame gives both files.
        QCOMPARE(info.query.queryItemValue(QStringLiteral("iiurlwidth")), QStringLiteral("800"));
        QCOMPARE(info.query.queryItemValue(QStringLiteral("iiurlheight")), QStringLiteral("600"));
        QCOMPARE(info.parameters.value(QStringLiteral("titles")),
                 QStringLiteral("File:Photo Q1.jpg|File:Photo Q2.jpg|File:Photo Q3.jpg"));
        QCOMPARE(server.requestsOf(QStringLiteral("wbgetentities")).first().values, (QStringList{"Q1", "Q2", "Q3"}));
    }

    // A folder without a catalogue gets the bundled one; the run goes through all of it.
    void bundledCatalogue()
    {
        WorkDir dir;
        FakeWikimedia server;
        server.addCastle(Vianden, "Q1", "Q32");
        // The folder does not exist yet, and neither does a catalogue in it. The run has to create
        // it before it can copy the bundled list there.
        const QString folder = dir.path() + QStringLiteral("/Châteaux");
        const Run run = fetch(server, {folder});
        QCOMPARE(run.code, ExitCode::Success); // no item is no failure
        QVERIFY(run.out.contains(QStringLiteral("Catalogue des châteaux copié dans")));
        // 163 castles less the one the fake knows. A name that the search does not find counts as
        // an answer, not as an error, which is why the exit code above is still Success.
        QVERIFY(run.out.contains(QStringLiteral("Photos téléchargées : 1\nDéjà là : 0\nIntrouvables : 162\n")));
        QVERIFY(run.out.contains(QStringLiteral("  Château de Bourscheid : rien de ce nom sur Wikidata\n")));
        const QByteArray bundled = fileBytes(QStringLiteral(":/tourelix/castles.txt"));
        // The counts in this test rest on the size of the bundled list, so it is checked on its
        // own: when the catalogue grows, this line fails first and shows which numbers to update,
        // here and in fullCatalogue().
        QCOMPARE(bundled.count('\n'), 163);
        QCOMPARE(fileBytes(folder + QStringLiteral("/castles.txt")), bundled);
        QCOMPARE(jpegSize(photoPath(folder, "Château de Vianden")), QSize(400, 300));
        QCOMPARE(server.requestsOf(QStringLiteral("wbsearchentities")).size(), 163);
    }

    // The whole bundled catalogue against a service as varied as the real one: every castle comes to what
    // the service's tables say, in batches of at most 50 ids or titles, none asked twice; and asking one
    // by one gives the same summary, photos and credits.
    void fullCatalogue()
    {
        const QList<std::pair<QString, QString>> castles = bundledCastles();
        QCOMPARE(castles.size(), 163);
        QString summaries[2];
        QMap<QString, QByteArray> folders[2];
        // The first pass fills slot 0 of the two arrays with the batched run, the second fills
        // slot 1 with the one-by-one run. Each pass has a fresh folder and server; the comparison
        // of the two comes after the loop.
        for (const int batch : {Wikimedia::MaxBatch, 1}) {
            WorkDir dir;
            FakeWikimedia server;
            server.answerDelayMs = 0;
            const QHash<QString, FakeWikimedia::Expected> expected = server.addCatalogue(castles);

            const Run run = fetch(server, dir.path(), batch);
            qInfo("%s", qPrintable(QStringLiteral("%1 a call: %2 requests for %3 castles (%4 a castle): %5")
                                       .arg(counted(batch, "id or title", "ids or titles"))
                                       .arg(server.requests.size())
                                       .arg(castles.size())
                                       .arg(double(server.requests.size()) / castles.size(), 0, 'f', 2)
                                       .arg(requestCounts(server))));
            QCOMPARE(run.code, ExitCode::Success);
            const PhotoCredits credits = readCreditsFile(creditsPath(dir.path()));
            // Maps each credited name to its item. A name without a credit gives an empty string,
            // which equals the empty item of a castle expected to fail, so one comparison per
            // castle below covers both a wrong item and a credit that should not be there.
            QHash<QByteArray, QString> credited;
            for (const PhotoCredit &credit : credits)
                credited.insert(credit.name, credit.wikidataId);
            const QStringList lines = run.out.split(u'\n');
            for (const auto &[name, country] : castles) {
                const FakeWikimedia::Expected wanted = expected.value(name);
                QCOMPARE(credited.value(name.toUtf8()), wanted.item);
                QCOMPARE(QFileInfo::exists(photoPath(dir.path(), name.toUtf8())), !wanted.item.isEmpty());
                if (wanted.item.isEmpty()) {
                    // The two leading spaces and the " : " after the name pin the search to that
                    // castle's own line of the summary. A castle whose name merely begins with
                    // another's would otherwise be taken for it.
                    const QString start = QStringLiteral("  %1 : ").arg(name);
                    const auto said = std::find_if(lines.cbegin(), lines.cend(),
                                                   [&](const QString &line) { return line.startsWith(start); });
                    QVERIFY2(said != lines.cend() && said->contains(wanted.reason), qPrintable(name + u'\n' + run.out));
                }
            }
            // The loop above only looks up names of the catalogue. Comparing the totals as well
            // rules out credits under some other name, and a name credited twice.
            QCOMPARE(credits.size(),
                     qsizetype(std::count_if(expected.cbegin(), expected.cend(),
                                             [](const auto &wanted) { return !wanted.item.isEmpty(); })));
            // A card for every castle whose item was found, photo or not.
            const CastleCards cards = readCardsFile(cardsPath(dir.path()));
            for (const auto &[name, country] : castles) {
                const FakeWikimedia::Expected wanted = expected.value(name);
                const CastleCard *card = findCard(cards, name.toUtf8());
                // A null pointer means no card. Comparing presence in both directions catches a
                // card written for a castle whose item was not found as well as one that is
                // missing; an item without a usable photo still has its card.
                QVERIFY2(bool(card) == !wanted.cardItem.isEmpty(), qPrintable(name));
                if (!card)
                    continue;
                QCOMPARE(card->wikidataId, wanted.cardItem);
                QVERIFY2(bool(card->place) == wanted.placed, qPrintable(name));
                QCOMPARE(card->introduction.isEmpty(), !wanted.article);
                if (wanted.article)
                    QVERIFY2(card->introduction.startsWith(QStringLiteral("Le %1 est un château. Il").arg(name)),
                             qPrintable(card->introduction));
            }
            if (batch == Wikimedia::MaxBatch) {
                // The introductions' calls alone come on top of the photos'.
                QVERIFY2(server.requests.size() <= 2.3 * castles.size(), qPrintable(requestCounts(server)));
                // The introductions of a batch do not fit one answer, and the server then hands
                // out a continuation value. Finding a request that carries it back shows that the
                // client followed the answer to its end instead of keeping the first part.
                const QList<FakeWikimedia::Request> extracts = server.requestsOf(QStringLiteral("extracts"));
                QVERIFY(std::any_of(extracts.cbegin(), extracts.cend(), [](const FakeWikimedia::Request &request) {
                    return request.parameters.contains(QStringLiteral("excontinue"));
                }));
            }

            // Batches within the limit, each id or file asked once (but for the retry of a busy answer, and
            // the halves of a list the service refused for one of its values).
            for (const QString &kind :
                 {QStringLiteral("wbgetentities"), QStringLiteral("imageinfo"), QStringLiteral("extracts")}) {
                // One set per kind, started afresh for each batch size. The requests skipped below
                // may repeat a value with good reason: a faulted one is tried again, one answered
                // with an error is split, and a continuation repeats the titles of the call it
                // continues. Without the skip these would be reported as duplicates.
                QSet<QString> asked;
                for (const FakeWikimedia::Request &request : server.requestsOf(kind)) {
                    QVERIFY2(request.values.size() <= batch, qPrintable(request.key));
                    if (request.faulted || !request.error.isEmpty() ||
                        request.parameters.contains(QStringLiteral("excontinue")))
                        continue;
                    for (const QString &value : request.values) {
                        QVERIFY2(!asked.contains(value), qPrintable(kind + u' ' + value));
                        asked.insert(value);
                    }
                }
            }
            QCOMPARE(server.maxInFlight, 1);
            const int index = batch == 1 ? 1 : 0;
            // Only the closing part is kept, because the text before it tells how the run went and
            // may differ with the batch size. The folder's path, which differs between the two
            // WorkDirs, is replaced by a fixed word; otherwise two equal summaries would never
            // compare equal.
            summaries[index] = run.out.mid(run.out.indexOf(QStringLiteral("Photos téléchargées")))
                                   .replace(shellQuoted(dir.path()), QStringLiteral("DOSSIER"));
            folders[index] = contentsOf(dir.path());
        }
        QCOMPARE(summaries[0], summaries[1]);
        // The names are compared before the contents: QCOMPARE on the lists points at the file
        // that is missing or extra, while the check of the contents below can only say whether
        // everything is the same.
        QCOMPARE(folders[0].keys(), folders[1].keys());
        QVERIFY(folders[0] == folders[1]);
    }

    // Each castle's card as its item tells it, photo or not; a rerun asks nothing of a castle that has both,
    // and the cards of castles not in the run stay.
    void cards_data()
    {
        using Coordinate = FakeWikimedia::Coordinate;
        QTest::addColumn<QList<Coordinate>>("coordinates");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("article"); // its title, and its introduction when the wiki has it
        QTest::addColumn<bool>("onWikipedia");
        QTest::addColumn<bool>("image");
        QTest::addColumn<std::optional<GeoPoint>>("place");
        QTest::addColumn<QString>("introduction");
        const Coordinate vianden{49.9361, 6.2019};
        // A coordinate names the body it lies on. Q111 is Mars and Q2 the Earth, so this one must
        // not become the castle's place even when it is the only one or stands first in the item.
        const Coordinate mars{4.5, 137.4, QStringLiteral("http://www.wikidata.org/entity/Q111")};
        // This place is on the Earth, so its rank alone can exclude it. With a globe that was
        // wrong as well, the row would pass even if ranks were ignored.
        Coordinate deprecated{10.5, -3.25, QStringLiteral("http://www.wikidata.org/entity/Q2"), "deprecated"};
        Coordinate preferred = vianden;
        preferred.rank = QStringLiteral("preferred");
        const GeoPoint here{49.9361, 6.2019};
        // The paragraphs are separated by an empty line here, while the expected introduction
        // below has a single space. A card is one line of a tab-separated file, so a line end
        // inside a field would break it in two.
        const QString text = QStringLiteral("Le château de Vianden est un château fort.\n\nIl domine l'Our.");
        const QString intro = QStringLiteral("Le château de Vianden est un château fort. Il domine l'Our.");
        QTest::newRow("place, description, article") << QList<Coordinate>{vianden} << "château fort au Luxembourg"
                                                     << Vianden << true << true << std::optional(here) << intro;
        QTest::newRow("nothing but the item") << QList<Coordinate>{} << ""
                                              << "" << false << true << std::optional<GeoPoint>() << "";
        QTest::newRow("no image, a card all the same")
            << QList<Coordinate>{vianden} << "château" << Vianden << true << false << std::optional(here) << intro;
        QTest::newRow("on Mars only") << QList<Coordinate>{mars} << ""
                                      << "" << false << true << std::optional<GeoPoint>() << "";
        QTest::newRow("on Mars, then the Earth") << QList<Coordinate>{mars, vianden} << ""
                                                 << "" << false << true << std::optional(here) << "";
        QTest::newRow("deprecated place left out") << QList<Coordinate>{deprecated, vianden} << ""
                                                   << "" << false << true << std::optional(here) << "";
        // The ordinary place stands first in the item and the preferred one second. Taking simply
        // the first would give 10.5, -3.25 instead of the expected 49.9361, 6.2019.
        QTest::newRow("preferred place first") << QList<Coordinate>{{10.5, -3.25}, preferred} << ""
                                               << "" << false << true << std::optional(here) << "";
        // The item names an article that the wiki does not have. The card still gets the link,
        // because that is built from the title, but its introduction stays empty, and cards()
        // expects the next run to ask again.
        QTest::newRow("article missing on Wikipedia")
            << QList<Coordinate>{} << "" << Vianden << false << true << std::optional<GeoPoint>() << "";
    }

    // The run meets a cards file that already holds a castle outside the catalogue, writes the
    // card of Vianden next to it, and is then repeated on its own results. The row's `image`
    // decides whether a photo is expected, and its `place` may be empty, in which case the card
    // must hold no coordinates rather than zeros.
    void cards()
    {
        QFETCH(QList<FakeWikimedia::Coordinate>, coordinates);
        QFETCH(QString, description);
        QFETCH(QString, article);
        QFETCH(bool, onWikipedia);
        QFETCH(bool, image);
        QFETCH(std::optional<GeoPoint>, place);
        QFETCH(QString, introduction);
        WorkDir dir;
        dir.writeLines({"LUX B Château de Vianden"});
        const CastleCard other{"Château de Nulle Part", "Q99", GeoPoint{48.5, 2.25}, "ruine", {}, {}};
        // This castle is not in the catalogue, so the run has no request to make about it. Its
        // card must survive the rewriting of the file, and in first place, as the comparison with
        // {other, wanted} checks.
        writeCardsFile(cardsPath(dir.path()), {other});
        FakeWikimedia server;
        server.addCastle(Vianden, "Q1", "Q32");
        // addCastle() just above set up the search, the file and a plain item Q1. This replaces
        // only the item, so the search still leads to it while its image, coordinates, description
        // and article are those of the row.
        server.addItem({"Q1",
                        Vianden,
                        {"Q32"},
                        image ? QStringLiteral("Photo Q1.jpg") : QString(),
                        coordinates,
                        description,
                        article});
        if (onWikipedia)
            server.addArticle(article,
                              QStringLiteral("Le château de Vianden est un château fort.\n\nIl domine l'Our."));

        const Run run = fetch(server, {dir.path()});
        QCOMPARE(run.code, ExitCode::Success);
        const CastleCard wanted{
            "Château de Vianden",
            "Q1",
            place,
            description,
            article.isEmpty() ? QString() : QStringLiteral("https://fr.wikipedia.org/wiki/Ch%C3%A2teau_de_Vianden"),
            introduction};
        QCOMPARE(readCardsFile(cardsPath(dir.path())), (CastleCards{other, wanted}));
        QCOMPARE(QFileInfo::exists(photoPath(dir.path(), "Château de Vianden")), image);
        // The castle already in the file has a place of its own, so the count is 1 even when the
        // row expects none, and 2 when it does.
        QVERIFY2(
            run.out.contains(QStringLiteral("Fiches des châteaux : 2, dont %1 avec leur position").arg(place ? 2 : 1)),
            qPrintable(run.out));
        if (!article.isEmpty()) {
            // value(0) gives an empty request when no introduction was asked for, and the checks
            // below then fail with a message; first() on an empty list would crash the test
            // program instead.
            const FakeWikimedia::Request extracts = server.requestsOf(QStringLiteral("extracts")).value(0);
            for (const char *parameter : {"exintro", "explaintext"})
                QVERIFY(extracts.parameters.contains(QLatin1String(parameter)));
            QCOMPARE(extracts.values, QStringList{article});
        }

        // Again: nothing more to ask of a castle with its photo and its card (its introduction, if any).
        server.requests.clear();
        QCOMPARE(fetch(server, {dir.path()}).code, ExitCode::Success);
        // A second run is silent only when nothing is left to find. Without an image the photo is
        // still missing, and with an article that gave no introduction the introduction is, so in
        // both cases the castle is asked about again.
        const bool settled = image && (article.isEmpty() || onWikipedia);
        QCOMPARE(server.requests.isEmpty(), settled);
        QCOMPARE(readCardsFile(cardsPath(dir.path())), (CastleCards{other, wanted}));
    }

    // A photo of the player's own without a card gets its card, and stays.
    void cardOfAPhotoThere()
    {
        WorkDir dir;
        dir.writeLines({"LUX B Château de Vianden"});
        // A plain red picture, unlike anything the fake would send for this castle. Comparing the
        // bytes after the run therefore tells a kept photo from a replaced one, even though both
        // would measure 400 × 300.
        const QByteArray own = FakeWikimedia::jpeg({400, 300}, Qt::red);
        dir.writeFile(QStringLiteral("pics/Château de Vianden.jpg"), own);
        FakeWikimedia server;
        server.addCastle(Vianden, "Q1", "Q32");
        server.addItem({"Q1", Vianden, {"Q32"}, QStringLiteral("Photo Q1.jpg"), {{49.9361, 6.2019}}, "château"});
        const Run run = fetch(server, {dir.path()});
        QCOMPARE(run.code, ExitCode::Success);
        QVERIFY2(run.out.contains(QStringLiteral("1 château au catalogue : 0 photo à chercher, 1 déjà là.")),
                 qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("Photos téléchargées : 0\nDéjà là : 1\nIntrouvables : 0\n")),
                 qPrintable(run.out));
        QCOMPARE(fileBytes(photoPath(dir.path(), "Château de Vianden")), own);
        const CastleCards cards = readCardsFile(cardsPath(dir.path()));
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards[0].place, std::optional(GeoPoint{49.9361, 6.2019}));
        // The castle was searched and its item read for the card, but no file was described or
        // downloaded: the photo already there settles that half of the work.
        QCOMPARE(server.requestsOf(QStringLiteral("imageinfo")).size(), 0);
        QCOMPARE(server.requestsOf(QStringLiteral("thumb")).size(), 0);
    }

    // Values from one answer that would slip into the next call as more ids or titles fail their castle
    // alone, and are never sent.
    void injectedValues_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("reason");
        // Ids are joined with "|" in a wbgetentities call, so "Q1|Q9" taken as it came would ask
        // for two items. The value must be recognised as not being an item before it reaches the
        // list.
        QTest::newRow("an id that is no item")
            << "Q1|Q9"
            << "One.jpg"
            << "réponse inattendue du service (wbsearchentities, « Q1|Q9 » n'est pas un élément)";
        // The same trick one step later: the item is fine, but the name of its image would become
        // two titles once joined into the imageinfo call. The castle fails after its item is read
        // and before a file is asked for.
        QTest::newRow("a file name with a separator")
            << "Q1"
            << "One.jpg|File:Nine.jpg"
            << "l'image de Q1 sur Wikidata n'est pas un nom de fichier : « One.jpg|File:Nine.jpg »";
        QTest::newRow("a file name with a line break") << "Q1"
                                                       << "One\n.jpg"
                                                       << "l'image de Q1 sur Wikidata n'est pas un nom";
    }
    // The second castle is the control: it shares the batch with the bad value and must still get
    // its photo. It also makes sure that the calls examined at the end exist, so that first() has
    // something to return.
    void injectedValues()
    {
        QFETCH(QString, id);
        QFETCH(QString, image);
        QFETCH(QString, reason);
        WorkDir dir;
        dir.writeLines({"LUX B Château de Vianden", "LUX B Château de Clervaux"});
        FakeWikimedia server;
        server.addItem({id, Vianden, {"Q32"}, image});
        // The search hands out the row's id exactly as given, bad or not. The item added above
        // under that same id would be found by a client that did not check it.
        server.addSearch(Vianden, {id});
        server.addCastle("Château de Clervaux", "Q2", "Q32");
        const Run run = fetch(server);
        QCOMPARE(run.code, ExitCode::Failure);
        QVERIFY2(run.out.contains(QStringLiteral("Photos téléchargées : 1\nDéjà là : 0\nIntrouvables : 1\n"
                                                 "  Château de Vianden : ") +
                                  reason),
                 qPrintable(run.out));
        QCOMPARE(server.requestsOf(QStringLiteral("wbgetentities")).first().values.contains(QStringLiteral("Q9")),
                 false);
        // The list holds Q2's photo and nothing else, so the doctored name was dropped whole
        // instead of being cut at the separator or cleaned up and sent. `values` holds the names
        // without their "File:" prefix.
        QCOMPARE(server.requestsOf(QStringLiteral("imageinfo")).first().values, QStringList{"Photo Q2.jpg"});
    }

    // A batched call that gives nothing usable fails the castles it concerns, and only those: here the
    // first two castles share each call, the third has its own.
    void batchFailure_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("items unreadable") << "wbgetentities" << int(FakeWikimedia::Fault::MalformedJson)
                                          << "réponse illisible du service (JSON invalide";
        QTest::newRow("files cut short") << "imageinfo" << int(FakeWikimedia::Fault::CutShort)
                                         << "réponse coupée avant la fin";
        QTest::newRow("files unreadable")
            << "imageinfo" << int(FakeWikimedia::Fault::MalformedJson) << "réponse illisible du service (JSON invalide";
    }
    // The order of the castles matters here, because the fault is set for one call: it strikes the
    // first call of its kind, which carries Vianden and Clervaux, and the next one, with Beaufort
    // alone, is answered normally.
    void batchFailure()
    {
        QFETCH(QString, kind);
        QFETCH(int, fault);
        QFETCH(QString, reason);
        WorkDir dir;
        dir.writeLines({"LUX B Château de Vianden", "LUX B Château de Clervaux", "LUX B Château de Beaufort"});
        FakeWikimedia server;
        server.addCastle(Vianden, "Q1", "Q32");
        server.addCastle("Château de Clervaux", "Q2", "Q32");
        server.addCastle("Château de Beaufort", "Q3", "Q32");
        // One fault for the whole run. If the client repeated the damaged call, the second try
        // would succeed and no castle would fail, so the two failures expected below also show
        // that such an answer is not simply asked again.
        server.addFault(kind, FakeWikimedia::Fault(fault), 1);

        // One id a castle: room for the next search while 1 + 7 ids fit.
        const Run run = fetch(server, dir.path(), Wikimedia::SearchLimit + 1);
        QCOMPARE(run.code, ExitCode::Failure);
        QVERIFY2(run.out.contains(QStringLiteral("Photos téléchargées : 1\nDéjà là : 0\nIntrouvables : 2\n"
                                                 "  Château de Vianden : %1")
                                      .arg(reason)),
                 qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("\n  Château de Clervaux : %1").arg(reason)), qPrintable(run.out));
        // The batch limit here is 8. After one castle there is 1 id and up to 7 more fit, so a
        // second is searched; after two, 2 + 7 = 9 exceeds the limit and the batch is sent. That
        // makes one call for two castles and one for the third.
        QCOMPARE(server.requestsOf(kind).size(), 2);
        QCOMPARE(server.requestsOf(kind).first().values.size(), 2);
        QCOMPARE(filesUnder(dir.path()),
                 (QStringList{"castles.txt", "pics/Château de Beaufort.jpg", "pics/Château de Beaufort@2x.jpg",
                              "pics/credits.tsv", "pics/fiches.tsv"}));
    }

    // Wikibase fails a whole wbgetentities call for one entity it cannot serve or one id it rejects, Commons
    // an imageinfo call for one page that breaks it: the list is asked again by halves until the value
    // stands alone, and only its castle fails, with the service's words. A busy answer is waited out
    // first, as ever. Five values: all, then Q1-Q2 and Q3-Q5, then Q3 and Q4-Q5.
    void oneBadValue_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("bad");
        QTest::addColumn<bool>("busyFirst");
        QTest::addColumn<QString>("reason");
        const QString rejected =
            QStringLiteral("erreur de Wikidata : Could not find an entity with the ID \"Q3\". (no-such-entity)");
        const QString broken = QStringLiteral("Caught exception of type InvalidArgumentException "
                                              "(internal_api_error_InvalidArgumentException)");
        QTest::newRow("an id Wikibase rejects") << "wbgetentities"
                                                << "rejected id" << false << rejected;
        QTest::newRow("an entity Wikibase cannot serve")
            << "wbgetentities"
            << "broken entity" << false << "erreur de Wikidata : [aB3dE5fG7hI9jK1lM3nO] " + broken;
        QTest::newRow("a page that breaks imageinfo")
            << "imageinfo"
            << "broken file" << false << "erreur de Wikimedia Commons : [Zx8cV6bN4mQ2wE0rT9yU] " + broken;
        QTest::newRow("busy, then an id rejected") << "wbgetentities"
                                                   << "rejected id" << true << rejected;
    }
    // Each row gives the server one value it cannot handle and then compares the exact sequence of
    // calls, so both the splitting and its order are fixed. Any change in where a list is cut
    // shows up here, even if the photos come out the same.
    void oneBadValue()
    {
        QFETCH(QString, kind);
        QFETCH(QString, bad);
        QFETCH(bool, busyFirst);
        QFETCH(QString, reason);
        WorkDir dir;
        FakeWikimedia server;
        addFiveCastles(dir, server);
        // Three different things go wrong: the id is refused as unknown, the item exists but fails
        // to load, or the page of the file breaks the call. The first two concern wbgetentities,
        // the last imageinfo, which matches the `kind` of their rows.
        if (bad == u"rejected id") {
            server.rejectId(QStringLiteral("Q3"));
        } else if (bad == u"broken entity") {
            server.breakEntity(QStringLiteral("Q3"));
        } else {
            FakeWikimedia::File file;
            file.name = QStringLiteral("Photo Q3.jpg");
            file.size = {1024, 768};
            file.broken = true;
            server.addFile(file);
        }
        if (busyFirst)
            server.addFault(kind, FakeWikimedia::Fault::TooManyRequests, 1);

        const Run run = fetch(server);
        QCOMPARE(run.code, ExitCode::Failure);
        QVERIFY2(run.out.contains(fiveCastlesSummary(reason)), qPrintable(run.out));
        for (const QByteArray &name : FiveCastles)
            QCOMPARE(QFileInfo::exists(photoPath(dir.path(), name)), name != "Château de Beaufort");
        // Five values are cut into 2 and 3, then the failing three into 1 and 2. The half that
        // succeeds, Q1 and Q2, is not divided further, and each left half is dealt with before the
        // right one. Q3 then stands alone and fails, and Q4 and Q5 are answered together.
        QList<QList<int>> lists{{1, 2, 3, 4, 5}, {1, 2}, {3, 4, 5}, {3}, {4, 5}};
        // The busy answer concerns the call and not its values, so the same full list is sent a
        // second time before any splitting begins.
        if (busyFirst)
            lists.prepend({1, 2, 3, 4, 5});
        QStringList expected;
        for (const QList<int> &list : std::as_const(lists)) {
            QStringList values;
            for (const int i : list)
                values.append((kind == u"imageinfo" ? QStringLiteral("Photo Q%1.jpg") : QStringLiteral("Q%1")).arg(i));
            expected.append(values.join(u'|'));
        }
        QStringList asked;
        for (const FakeWikimedia::Request &request : server.requestsOf(kind))
            asked.append(request.values.join(u'|'));
        QCOMPARE(asked, expected);
    }

    // An answer that says nothing of a value it was asked (an id or title left out, a long answer cut
    // into parts), or describes a file in the words of a wiki that takes its files from Commons.
    void incompleteAnswers_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("batch");
        QTest::addColumn<QString>("reason"); // empty: all five fetched
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("requests"); // of that kind
        // Only Q3 is missing from the first answer, so the second request asks for it alone: two
        // in all. In the "twice" rows it is missing from that one too, and the castle then fails
        // without a third request.
        QTest::newRow("an id left out, asked alone") << "id left out" << 50 << QString() << "wbgetentities" << 2;
        QTest::newRow("an id left out, alone too")
            << "id left out twice" << 50 << "réponse inattendue du service (wbgetentities sans « Q3 »)"
            << "wbgetentities" << 2;
        QTest::newRow("a file left out, asked alone") << "file left out" << 50 << QString() << "imageinfo" << 2;
        QTest::newRow("a file left out, alone too")
            << "file left out twice" << 50 << "réponse inattendue du service (imageinfo sans « File:Photo Q3.jpg »)"
            << "imageinfo" << 2;
        // The server describes at most two files in one answer, so five files need 2 + 2 + 1,
        // three requests. Stopping after the first would leave three castles without a photo.
        QTest::newRow("an answer in three parts") << "two files an answer" << 50 << QString() << "imageinfo" << 3;
        // One file a call makes five requests for five castles, and each file has three versions.
        // A client that asked for the older ones would risk taking the wrong version's description
        // or needing more calls than that.
        QTest::newRow("older versions not asked") << "older versions" << 1 << QString() << "imageinfo" << 5;
        QTest::newRow("files of a shared repository") << "shared files" << 50 << QString() << "imageinfo" << 1;
    }
    // All five castles are usable here, so what a row changes is how completely the server
    // answers. The number of requests is checked along with the result: the right photos obtained
    // by asking for everything again would still fail the test.
    void incompleteAnswers()
    {
        QFETCH(QString, shape);
        QFETCH(int, batch);
        QFETCH(QString, reason);
        QFETCH(QString, kind);
        QFETCH(int, requests);
        WorkDir dir;
        FakeWikimedia server;
        addFiveCastles(dir, server);
        // The key aims the fault at one id or file, so the answer is otherwise complete. The
        // number of times decides whether the later question about that value alone is answered or
        // leaves it out as well.
        const auto leaveOut = [&server](const char *kind, const QString &key, int times) {
            server.addFault(QLatin1String(kind), FakeWikimedia::Fault::LeaveOut, times, key);
        };
        if (shape.startsWith(u"id left out"))
            leaveOut("wbgetentities", QStringLiteral("Q3"), shape.endsWith(u"twice") ? 2 : 1);
        else if (shape.startsWith(u"file left out"))
            leaveOut("imageinfo", QStringLiteral("Photo Q3.jpg"), shape.endsWith(u"twice") ? 2 : 1);
        else if (shape == u"two files an answer")
            server.maxDescribedFiles = 2;
        // These descriptions take the place of those made by addFiveCastles(), for every row.
        // Except for the number of versions and the repository they are the same in all of them,
        // so a row's effect comes from its shape alone.
        for (int i = 1; i <= 5; ++i) {
            FakeWikimedia::File file;
            file.name = QStringLiteral("Photo Q%1.jpg").arg(i);
            file.size = {1024, 768};
            file.versions = shape == u"older versions" ? 3 : 1;
            file.repository = shape == u"shared files" ? QStringLiteral("shared") : QStringLiteral("local");
            server.addFile(file);
        }

        const Run run = fetch(server, dir.path(), batch);
        QCOMPARE(run.code, reason.isEmpty() ? ExitCode::Success : ExitCode::Failure);
        QVERIFY2(run.out.contains(fiveCastlesSummary(reason)), qPrintable(run.out));
        QCOMPARE(server.requestsOf(kind).size(), requests);
        const PhotoCredits credits = readCreditsFile(creditsPath(dir.path()));
        QCOMPARE(credits.size(), reason.isEmpty() ? 5 : 4);
        for (const PhotoCredit &credit : credits)
            QCOMPARE(credit.licence, QStringLiteral("CC BY-SA 4.0"));
    }

    // A credit links its licence's text: the file's page gives the address, or it is the licence's own.
    void licenceAddress_data()
    {
        QTest::addColumn<QString>("licence");
        QTest::addColumn<QString>("given"); // null: the page has no LicenseUrl
        QTest::addColumn<QString>("credited");
        // The suffix "de" is the country of a ported licence and becomes a further step of the
        // address, after the version. Without it the link would lead to the general text of
        // version 3.0.
        QTest::newRow("port") << "CC BY-SA 3.0 de" << QString() << "https://creativecommons.org/licenses/by-sa/3.0/de/";
        QTest::newRow("CC BY") << "CC BY 2.0" << QString() << "https://creativecommons.org/licenses/by/2.0/";
        QTest::newRow("CC0") << "CC0" << QString() << "https://creativecommons.org/publicdomain/zero/1.0/";
        // The file's page gives an address that differs from the one that could be worked out from
        // the licence's name: it ends in "deed.fr". The given one must win.
        QTest::newRow("given") << "CC BY-SA 4.0"
                               << "https://creativecommons.org/licenses/by-sa/4.0/deed.fr"
                               << "https://creativecommons.org/licenses/by-sa/4.0/deed.fr";
        QTest::newRow("public domain") << "Public domain" << QString() << QString();
    }
    // The size and the item are the same in every row, so the credit's licence and address depend
    // on the row's values alone. Public domain is no licence with a text of its own, and its
    // credit must keep an empty address rather than an invented one.
    void licenceAddress()
    {
        QFETCH(QString, licence);
        QFETCH(QString, given);
        QFETCH(QString, credited);
        WorkDir dir;
        dir.writeLines({"LUX B Château de Vianden"});
        FakeWikimedia server;
        server.addCastle(Vianden, "Q1", "Q32");
        FakeWikimedia::File file;
        file.name = QStringLiteral("Photo Q1.jpg");
        file.size = {1024, 768};
        file.licence = licence;
        file.licenceUrl = given;
        server.addFile(file);
        const Run run = fetch(server);
        QCOMPARE(run.code, ExitCode::Success);
        const PhotoCredits credits = readCreditsFile(creditsPath(dir.path()));
        QCOMPARE(credits.size(), 1);
        QCOMPARE(credits[0].licence, licence);
        QCOMPARE(credits[0].licenceUrl, credited);
    }

    // Whatever a server sends costs bounded time and memory, and is that castle's failure; an API that
    // leads elsewhere is the run's.
    void hostileAnswers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("thumbUrl"); // empty: the server's own
        QTest::addColumn<QString>("expected"); // in the summary or the error output
        QTest::addColumn<bool>("fetched");
        using F = FakeWikimedia::Fault;
        const QString failed = QStringLiteral("  Château de Vianden : ");
        const QString download = failed + QStringLiteral("téléchargement échoué : ");
        // The bound for an API answer is 4 MiB and for a photo 8 MiB. Each is tried twice, with a
        // length announced up front and without one: a client that only read the announced length
        // would accept the second kind without limit.
        QTest::newRow("huge API answer") << "imageinfo" << int(F::Huge) << 1 << QString()
                                         << failed + "réponse trop grande (plus de 4 Mio)" << false;
        QTest::newRow("huge API answer, no length") << "wbgetentities" << int(F::HugeUnannounced) << 1 << QString()
                                                    << failed + "réponse trop grande (plus de 4 Mio)" << false;
        QTest::newRow("huge thumbnail") << "thumb" << int(F::Huge) << 1 << QString()
                                        << download + "réponse trop grande (plus de 8 Mio)" << false;
        QTest::newRow("huge thumbnail, no length") << "thumb" << int(F::HugeUnannounced) << 1 << QString()
                                                   << download + "réponse trop grande (plus de 8 Mio)" << false;
        // A dripping answer keeps sending a little at a time, so a limit on silence alone would
        // not end it. The deadline covers the whole answer, and hostileAnswers() sets it to one
        // second for these rows, hence "1 s" in the message.
        QTest::newRow("dripping API answer")
            << "wbgetentities" << int(F::Drip) << 1 << QString() << failed + "pas de réponse complète en 1 s" << false;
        QTest::newRow("dripping thumbnail")
            << "thumb" << int(F::Drip) << 1 << QString() << download + "pas de réponse complète en 1 s" << false;
        QTest::newRow("one redirect") << "thumb" << int(F::Redirect) << 1 << QString() << "Photos téléchargées : 1"
                                      << true;
        // A thousand faults are more than the run will use up, so in effect the redirects do not
        // end. The client must stop by itself, after the first request and at most five hops.
        QTest::newRow("redirect loop") << "thumb" << int(F::Redirect) << 1000 << QString()
                                       << download + "trop de redirections (6)" << false;
        QTest::newRow("redirect to a link-local address")
            << "thumb" << int(F::RedirectLinkLocal) << 1 << QString()
            << download + "redirection refusée : adresse locale de lien refusée : 169.254.169.254" << false;
        QTest::newRow("redirect to a local file")
            << "thumb" << int(F::RedirectFile) << 1 << QString()
            << download + "redirection refusée : adresse ni http ni https : file:///etc/passwd" << false;
        // No fault is involved here: the file's own description gives the bad address. It has to
        // be checked like a redirect's target, before any connection is made.
        QTest::newRow("thumbnail at a link-local address")
            << QString() << -1 << 0 << "http://[fe80::1]:9/thumb/x.jpg"
            << download + "adresse locale de lien refusée : fe80::1" << false;
        // The failure of the search service is not one castle's. The expected text has therefore
        // no castle's name in front and turns up in the error output, whereas the thumbnail rows
        // above end up in the summary.
        QTest::newRow("API redirect loop")
            << "wbsearchentities" << int(F::Redirect) << 1000 << QString() << "trop de redirections (6) (" << false;
    }
    // The row's text is looked for in both outputs together, since where it appears depends on
    // whether one castle or the whole run fails. In both cases the exit code is Failure, and a
    // photo exists only in the row that is allowed its single redirect.
    void hostileAnswers()
    {
        QFETCH(QString, kind);
        QFETCH(int, fault);
        QFETCH(int, count);
        QFETCH(QString, thumbUrl);
        QFETCH(QString, expected);
        QFETCH(bool, fetched);
        WorkDir dir;
        dir.writeLines({"LUX B Château de Vianden"});
        FakeWikimedia server;
        server.addCastle(Vianden, "Q1", "Q32");
        FakeWikimedia::File file;
        file.name = QStringLiteral("Photo Q1.jpg");
        file.size = {1024, 768};
        file.thumbUrl = thumbUrl;
        server.addFile(file);
        // The row with a bad address in the description has no kind and -1 as its fault, which
        // must not be cast and handed to the server.
        if (!kind.isEmpty())
            server.addFault(kind, FakeWikimedia::Fault(fault), count);

        // Only a dripping answer waits for the deadline: the others must end on their own, however slow the
        // machine (a sanitizer build sends 8 MiB in more than a second).
        const bool drips = fault == int(FakeWikimedia::Fault::Drip);
        const Run run =
            fetch(server, dir.path(), [drips](FetchSettings &settings) { settings.deadlineMs = drips ? 1000 : 60000; });
        QVERIFY2((run.out + run.err).contains(expected), qPrintable(run.out + run.err));
        QCOMPARE(run.code, fetched ? ExitCode::Success : ExitCode::Failure);
        QCOMPARE(QFileInfo::exists(photoPath(dir.path(), "Château de Vianden")), fetched);
        // Reading stopped soon after the bound.
        QVERIFY2(server.bodyBytesSent < 32 << 20, qPrintable(QString::number(server.bodyBytesSent)));
        // The bytes sent are checked just above against 32 MiB, well over the client's bounds of 4
        // and 8 MiB: data already under way when the client stops reading still counts on the
        // server's side, so an exact figure would not hold.
        QVERIFY(server.requestsOf(QStringLiteral("thumb")).size() <= 6); // the first and 5 hops at most
    }

    // One castle, "Château de Vianden" in Luxembourg (Q32), and two items the search finds for it.
    void outcomes_data()
    {
        QTest::addColumn<QString>("country1");
        QTest::addColumn<bool>("image1");
        QTest::addColumn<QString>("label1");
        QTest::addColumn<QString>("country2"); // empty: no second item
        QTest::addColumn<bool>("image2");
        QTest::addColumn<QString>("label2");
        QTest::addColumn<QString>("licence");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QByteArray>("sent");   // the thumbnail's bytes; empty: a JPEG of its size
        QTest::addColumn<QString>("faultKind"); // empty: none
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("fetched"); // the item whose photo is fetched, or empty
        QTest::addColumn<QString>("reason");  // in the summary when none is
        QTest::addColumn<int>("code");

        const QString by = QStringLiteral("CC BY-SA 4.0");
        const QString jpeg = QStringLiteral("image/jpeg");
        const QString other = QStringLiteral("Vianden");
        const int none = -1;
        // Q1 has the right name but lies in Belgium (Q31), Q2 has another name but lies in
        // Luxembourg. The search puts Q1 first, yet Q2 is expected: the country outweighs both the
        // label and the order. The next rows give both items the same country to reach the weaker
        // rules.
        QTest::newRow("the country decides") << "Q31" << true << Vianden << "Q32" << true << other << by << jpeg
                                             << QByteArray() << QString() << none << "Q2" << QString() << 0;
        QTest::newRow("the French label decides") << "Q32" << true << other << "Q32" << true << Vianden << by << jpeg
                                                  << QByteArray() << QString() << none << "Q2" << QString() << 0;
        QTest::newRow("then the search order") << "Q32" << true << other << "Q32" << true << other << by << jpeg
                                               << QByteArray() << QString() << none << "Q1" << QString() << 0;
        // Q1 would win by its label, but it has no image. An item that can give a photo is
        // preferred to one that matches better and cannot.
        QTest::newRow("only an image decides") << "Q32" << false << Vianden << "Q32" << true << other << by << jpeg
                                               << QByteArray() << QString() << none << "Q2" << QString() << 0;
        // The only item found lies in France (Q142), so there is nothing to fetch. The exit code
        // is 0 here and in the rows that follow down to "a drawing": the services answered
        // clearly, and asking again would not help. The rows after them end with 1, because
        // something went wrong on the way.
        QTest::newRow("no match in that country")
            << "Q142" << true << Vianden << QString() << false << QString() << by << jpeg << QByteArray() << QString()
            << none << QString() << "rien de ce nom dans son pays sur Wikidata" << 0;
        // The Belgian item has an image, but it must not stand in for the one in Luxembourg that
        // has none. The reason given is the missing image, not the missing castle.
        QTest::newRow("no image") << "Q32" << false << Vianden << "Q31" << true << Vianden << by << jpeg << QByteArray()
                                  << QString() << none << QString() << "pas d'image sur Wikidata" << 0;
        QTest::newRow("licence not free")
            << "Q32" << true << Vianden << QString() << false << QString() << "CC BY-NC-SA 2.0" << jpeg << QByteArray()
            << QString() << none << QString() << "licence non libre (« CC BY-NC-SA 2.0 »" << 0;
        QTest::newRow("a drawing") << "Q32" << true << Vianden << QString() << false << QString() << by
                                   << "image/svg+xml" << QByteArray() << QString() << none << QString()
                                   << "l'image n'est pas une photo (image/svg+xml)" << 0;
        QTest::newRow("download cut short")
            << "Q32" << true << Vianden << QString() << false << QString() << by << jpeg << QByteArray() << "thumb"
            << int(FakeWikimedia::Fault::CutShort) << QString() << "téléchargement échoué : réponse coupée" << 1;
        QTest::newRow("malformed JSON") << "Q32" << true << Vianden << QString() << false << QString() << by << jpeg
                                        << QByteArray() << "wbgetentities" << int(FakeWikimedia::Fault::MalformedJson)
                                        << QString() << "réponse illisible du service (JSON invalide" << 1;
        QTest::newRow("imageinfo cut short")
            << "Q32" << true << Vianden << QString() << false << QString() << by << jpeg << QByteArray() << "imageinfo"
            << int(FakeWikimedia::Fault::CutShort) << QString() << "réponse coupée avant la fin" << 1;
        QTest::newRow("a thumbnail that is no JPEG")
            << "Q32" << true << Vianden << QString() << false << QString() << by << jpeg << QByteArray("GIF89a\x01\x00")
            << QString() << none << QString()
            << "téléchargement échoué : photo reçue illisible (image coupée avant la fin)" << 1;
    }
    // Builds one or two items from the row, lets the search find them in the order Q1, Q2, and
    // checks which one was used by three traces: the item in the credits, the file asked for, and
    // the photo written.
    void outcomes()
    {
        QFETCH(QString, country1);
        QFETCH(bool, image1);
        QFETCH(QString, label1);
        QFETCH(QString, country2);
        QFETCH(bool, image2);
        QFETCH(QString, label2);
        QFETCH(QString, licence);
        QFETCH(QString, mime);
        QFETCH(QByteArray, sent);
        QFETCH(QString, faultKind);
        QFETCH(int, fault);
        QFETCH(QString, fetched);
        QFETCH(QString, reason);
        QFETCH(int, code);

        WorkDir dir;
        dir.writeLines({"LUX B Château de Vianden"});
        FakeWikimedia server;
        QStringList ids{QStringLiteral("Q1")};
        server.addItem({"Q1", label1, {country1}, image1 ? QStringLiteral("One.jpg") : QString()});
        if (!country2.isEmpty()) {
            ids.append(QStringLiteral("Q2"));
            server.addItem({"Q2", label2, {country2}, image2 ? QStringLiteral("Two.jpg") : QString()});
        }
        server.addSearch(Vianden, ids);
        // Both files get the same licence, type and bytes, so the row's trouble meets whichever
        // item is chosen. The names One.jpg and Two.jpg tell afterwards which one that was.
        for (const QString &name : {QStringLiteral("One.jpg"), QStringLiteral("Two.jpg")}) {
            FakeWikimedia::File file;
            file.name = name;
            file.size = {640, 480};
            file.licence = licence;
            file.mime = mime;
            file.bytes = sent;
            server.addFile(file);
        }
        if (!faultKind.isEmpty())
            server.addFault(faultKind, FakeWikimedia::Fault(fault), 1);

        const Run run = fetch(server);
        QCOMPARE(run.code, code);
        const QString photo = photoPath(dir.path(), "Château de Vianden");
        if (fetched.isEmpty()) {
            QVERIFY2(run.out.contains(QStringLiteral("Introuvables : 1\n  Château de Vianden : ") + reason),
                     qPrintable(run.out));
            // No photo; the card of an item found.
            QStringList files = filesUnder(dir.path());
            // The card may or may not be there, depending on whether an item was found before the
            // failure, and removeOne() does nothing when it is absent. What must remain is the
            // catalogue alone: no photo, no credits file, no temporary file.
            files.removeOne(QStringLiteral("pics/fiches.tsv"));
            QCOMPARE(files, QStringList{QStringLiteral("castles.txt")});
        } else {
            QVERIFY2(run.out.contains(QStringLiteral("Photos téléchargées : 1")), qPrintable(run.out));
            QCOMPARE(jpegSize(photo), QSize(400, 300));
            QCOMPARE(readCreditsFile(creditsPath(dir.path())).value(0).wikidataId, fetched);
            // Exactly one file was asked about, the chosen one. Asking for the files of both items
            // and deciding afterwards would give the right photo but fail here.
            QCOMPARE(keysOf(server.requestsOf(QStringLiteral("imageinfo"))),
                     QStringList{fetched == u"Q1" ? QStringLiteral("One.jpg") : QStringLiteral("Two.jpg")});
        }
    }

    // A thumbnail is written only when the quiz's own loader reads it whole, as JPEG whatever it came as;
    // one that fails never replaces the photo already there, even with --force.
    void thumbnails_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("mime");   // of the original
        QTest::addColumn<QString>("reason"); // empty: written
        QTest::addColumn<QSize>("size");     // of the photo written
        const QByteArray photo = Hostile::jpeg(patternImage({400, 300}));
        const QByteArray larger = Hostile::jpeg(patternImage({500, 375}));
        const QString jpeg = QStringLiteral("image/jpeg");
        const QString unread = QStringLiteral("photo reçue illisible (");
        QTest::newRow("as sent") << photo << jpeg << QString() << QSize(400, 300);
        // 500 × 375 is a little more than the frame, in the same proportion, and must be brought
        // down to 400 × 300. Pictures that fit, like the 330 × 248 one below, keep their size.
        QTest::newRow("the next step, fitted") << larger << jpeg << QString() << QSize(400, 300);
        QTest::newRow("PNG of a PNG original")
            << encode(patternImage({330, 248}), "png") << "image/png" << QString() << QSize(330, 248);
        const QByteArray gif = greyGif(patternImage({300, 200}));
        QTest::newRow("GIF") << gif << "image/gif" << QString() << QSize(300, 200);
        // Half of the data followed by a proper end marker looks complete from both ends. Checking
        // just the first and last bytes would let it through, so the picture has to be decoded to
        // find out.
        QTest::newRow("cut, end marker added") << Hostile::halfWithEndMarker(photo) << jpeg << unread << QSize();
        QTest::newRow("larger, cut") << larger.first(larger.size() / 2) << jpeg << unread << QSize();
        // Progressive JPEGs may refine the picture scan after scan, each of which costs a full
        // pass over it. Repeating the last scan keeps the file valid in form while the work to
        // decode it grows, here 150 times and in the next row 5000.
        QTest::newRow("150 scans") << Hostile::repeatLastScan(Hostile::jpeg(patternImage({400, 300}), {true}), 150)
                                   << jpeg << unread << QSize();
        QTest::newRow("5000 scans") << Hostile::repeatLastScan(Hostile::flatJpeg({400, 300}, {true}), 5000) << jpeg
                                    << unread << QSize();
        QTest::newRow("cut PNG") << encode(patternImage({330, 248}), "png").first(3000) << "image/png" << unread
                                 << QSize();
        QTest::newRow("cut GIF") << gif.first(gif.size() * 3 / 4) << "image/gif" << unread << QSize();
        // The header declares 60000 × 60000, which is 3.6 thousand million pixels, in a small
        // file. It must be refused on the declared size, before memory for it is asked for.
        QTest::newRow("PNG bomb") << Hostile::pngWithDeclaredSize({60000, 60000}) << "image/png" << unread << QSize();
    }
    // Each row runs twice, first in an empty folder and then with --force over a photo that is
    // already there. For a rejected thumbnail the second round is the important one: the old photo
    // must be found byte for byte as it was.
    void thumbnails()
    {
        QFETCH(QByteArray, sent);
        QFETCH(QString, mime);
        QFETCH(QString, reason);
        QFETCH(QSize, size);
        for (const bool force : {false, true}) {
            WorkDir dir;
            dir.writeLines({"LUX B Château de Vianden"});
            // 40 × 30 is smaller than any picture the rows send, so an accepted thumbnail cannot
            // be confused with the photo that was there before.
            if (force)
                dir.writePhoto("Château de Vianden", {40, 30});
            const QString path = photoPath(dir.path(), "Château de Vianden");
            const QByteArray own = force ? fileBytes(path) : QByteArray();
            FakeWikimedia server;
            server.addCastle(Vianden, "Q1", "Q32");
            FakeWikimedia::File file;
            file.name = QStringLiteral("Photo Q1.jpg");
            // The original is described as large, so a thumbnail is what gets requested, and the
            // row's bytes are sent in its place whatever size was asked for.
            file.size = {4000, 3000};
            file.mime = mime;
            file.bytes = sent;
            server.addFile(file);

            const Run run = fetch(server, force ? QStringList{QStringLiteral("--force")} : QStringList());
            if (reason.isEmpty()) {
                QCOMPARE(run.code, ExitCode::Success);
                QCOMPARE(jpegSize(path), size);
                loadPicture(path, PhotoFrame); // throws if the quiz cannot show it whole
            } else {
                QCOMPARE(run.code, ExitCode::Failure);
                QVERIFY2(run.out.contains(QStringLiteral("  Château de Vianden : téléchargement échoué : ") + reason),
                         qPrintable(run.out));
                // Without --force there was no photo, and both sides are empty. With it, the
                // comparison shows that the download was judged before the old file was touched.
                // The listing below adds that neither a credit nor a temporary file was left; the
                // card stays, since it does not depend on the picture.
                QCOMPARE(fileBytes(path), own);
                QCOMPARE(filesUnder(dir.path()),
                         force ? QStringList({"castles.txt", "pics/Château de Vianden.jpg", "pics/fiches.tsv"})
                               : QStringList({"castles.txt", "pics/fiches.tsv"}));
            }
        }
    }

    // A merged item found by the search is read through its redirect, and credited as the item it became.
    void redirectedItem()
    {
        WorkDir dir;
        dir.writeLines({"LUX B Château de Vianden"});
        FakeWikimedia server;
        server.addCastle(Vianden, "Q7", "Q32");
        // addCastle() made the search lead to Q7; this makes it lead to Q1 instead, which the next
        // line turns into a redirect to Q7. The credit must name Q7, though the search only ever
        // mentioned Q1.
        server.addSearch(Vianden, {QStringLiteral("Q1")});
        server.addRedirect(QStringLiteral("Q1"), QStringLiteral("Q7"));
        const Run run = fetch(server);
        QCOMPARE(run.code, ExitCode::Success);
        QCOMPARE(readCreditsFile(creditsPath(dir.path())).value(0).wikidataId, QStringLiteral("Q7"));
        QCOMPARE(jpegSize(photoPath(dir.path(), "Château de Vianden")), QSize(400, 300));
    }

    // A castle whose photo cannot be written where it belongs fails alone, with a French reason, and
    // nothing is written through a link; the next castle is fetched. A double-size place that cannot take
    // its file (a folder, a link) fails its photo too: neither replaces anything, nor is the credit written.
    void folderHazards_data()
    {
        QTest::addColumn<QByteArray>("name"); // of the first castle
        QTest::addColumn<QString>("place");   // under the folder, made before the run; empty: none
        QTest::addColumn<QString>("kind");    // what is made there: "link" (to outside.jpg) or "folder"
        QTest::addColumn<bool>("outside");    // the link's target exists (outside.jpg, beside the folder)
        QTest::addColumn<QSize>("original");  // the photo on Commons
        QTest::addColumn<QString>("reason");
        const QString linked = QStringLiteral("est un lien symbolique : rien n'est écrit à travers un lien");
        const QByteArray vianden("Château de Vianden");
        const QString link = QStringLiteral("link");
        const QSize large(1024, 768);
        QTest::newRow("dangling photo link")
            << vianden << "pics/Château de Vianden.jpg" << link << false << large << linked;
        QTest::newRow("photo link to an outside file")
            << vianden << "pics/Château de Vianden.jpg" << link << true << large << linked;
        // 300 letters and ".jpg" make 304 bytes, against 255 allowed for one file name. The limit
        // counts bytes and not characters, which matters for names with accents.
        QTest::newRow("name too long") << QByteArray(300, 'a') << QString() << QString() << false << large
                                       << "nom trop long pour le système de fichiers (304 octets, 255 au plus)";
        // The explicit length keeps the NUL in the name: six letters, the NUL and the "x" make 8.
        // Without it the array would end before the NUL, and the row would test an ordinary name.
        QTest::newRow("NUL in the name") << QByteArray("Castle\0x", 8) << QString() << QString() << false << large
                                         << "le nom contient un caractère nul";
        QTest::newRow("@2x a link") << vianden << "pics/Château de Vianden@2x.jpg" << link << true << large << linked;
        QTest::newRow("@2x a folder") << vianden << "pics/Château de Vianden@2x.jpg" << QStringLiteral("folder")
                                      << false << large << "un dossier porte déjà ce nom";
        // The original is too small for a double-size file, so here the run wants to remove the
        // one at that place, not write it. A folder stands there and cannot be removed like a
        // file, which is why the reason differs from that of the row above.
        QTest::newRow("@2x a folder, no double size to write")
            << vianden << "pics/Château de Vianden@2x.jpg" << QStringLiteral("folder") << false << QSize(640, 480)
            << "Impossible de retirer la photo";
    }
    // Sets up the obstacle, runs with --force so that a photo already in place is no reason to
    // skip the castle, and checks that the damage stays with the first castle: the second one has
    // its photo and the only credit.
    void folderHazards()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, place);
        QFETCH(QString, kind);
        QFETCH(bool, outside);
        QFETCH(QSize, original);
        QFETCH(QString, reason);
        WorkDir dir;
        dir.writeLines({"LUX B " + name, "LUX B Château de Clervaux"});
        // The link's target lies beside the run's folder and not in it, so writing through the
        // link would leave the folder. The row's name is part of the file name, which keeps one
        // row's target from being another's.
        const QString outsidePath = dir.path() + QStringLiteral("/../outside-%1.jpg").arg(QTest::currentDataTag());
        const QByteArray kept = "not a photo, and not to be touched";
        if (outside) {
            QFile file(outsidePath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(kept);
        }
        if (kind == u"link") {
            // A link needs its parent folder, here pics/, which the run would otherwise create
            // itself. For the "folder" rows the whole path is made as a folder, with the name that
            // the photo ought to have.
            QVERIFY(QDir(dir.path()).mkpath(QFileInfo(place).path()));
            QVERIFY(QFile::link(outsidePath, dir.path() + u'/' + place));
        } else if (kind == u"folder") {
            QVERIFY(QDir(dir.path()).mkpath(place));
        }
        FakeWikimedia server;
        server.addCastle(QString::fromUtf8(name), "Q1", "Q32", original);
        server.addCastle("Château de Clervaux", "Q2", "Q32");

        const Run run = fetch(server, QStringList{QStringLiteral("--force")});
        QCOMPARE(run.code, ExitCode::Failure);
        QVERIFY2(run.out.contains(QStringLiteral("Photos téléchargées : 1\nDéjà là : 0\nIntrouvables : 1\n")),
                 qPrintable(run.out + run.err));
        // The name with a NUL would cut the message short, as qPrintable() yields a C string that
        // ends at the first one. It is replaced by a question mark in the text shown on failure
        // only; the line below checks the real output.
        QVERIFY2(run.out.contains(reason), qPrintable(QString(run.out).replace(QChar(0), u'?') + run.err));
        QVERIFY(!run.out.contains(QChar(0))); // shown as U+FFFD
        QCOMPARE(jpegSize(photoPath(dir.path(), "Château de Clervaux")), QSize(400, 300));
        if (place.endsWith(QStringLiteral("@2x.jpg"))) // the photo goes with its double size, or not at all
            QVERIFY(!QFileInfo::exists(photoPath(dir.path(), "Château de Vianden")));
        // For the dangling link the target must still be missing: creating it would mean that the
        // run wrote through the link. For the others it must still exist, with the bytes written
        // above.
        QCOMPARE(QFileInfo::exists(outsidePath), outside);
        if (outside)
            QCOMPARE(fileBytes(outsidePath), kept);
        QFile::remove(outsidePath);
        QCOMPARE(readCreditsFile(creditsPath(dir.path())).size(), 1);
        QCOMPARE(readCreditsFile(creditsPath(dir.path())).value(0).name, QByteArray("Château de Clervaux"));
    }

    // The frame is 400 × 300 and its double 800 × 600. Sizes are rounded down: 900 × 600 gives 800
    // × 533 (from 533.3) and 400 × 266 (from 266.7). A panorama is limited by its width, 5000 ×
    // 1000 becoming 400 × 80. 640 × 480 fills the frame but is short of 800 × 600, so it has no
    // double.
    void doubleSize_data()
    {
        QTest::addColumn<QSize>("original");
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<QSize>("doubled"); // empty: none written
        QTest::newRow("landscape: the 960 step") << QSize(4000, 3000) << QSize(400, 300) << QSize(800, 600);
        // At 500 wide this portrait is about 667 high. Brought to 600 that makes 500 × 600 / 667 =
        // 449.8, so 449, and at 300 it is 224.9, so 224. The sizes come from the thumbnail
        // received and not from the original, whose exact proportion would give 450 and 225.
        QTest::newRow("portrait: the 500 step") << QSize(1200, 1600) << QSize(224, 300) << QSize(449, 600);
        QTest::newRow("panorama") << QSize(5000, 1000) << QSize(400, 80) << QSize(800, 160);
        QTest::newRow("original below the step, large enough") << QSize(900, 600) << QSize(400, 266) << QSize(800, 533);
        QTest::newRow("original too small: never enlarged") << QSize(640, 480) << QSize(400, 300) << QSize();
        QTest::newRow("original within the frame") << QSize(300, 200) << QSize(300, 200) << QSize();
    }
    // Commons' thumbnail for the double-size frame gives both files; a double-size file only from
    // a thumbnail with the pixels for it, and none left from an earlier photo when it has not.
    void doubleSize()
    {
        QFETCH(QSize, original);
        QFETCH(QSize, photo);
        QFETCH(QSize, doubled);
        WorkDir dir;
        dir.writeLines({"LUX B Château de Vianden"});
        // A double-size file of another picture stands there before the run. In the rows without a
        // double it has to disappear, or a sharp screen would go on showing the earlier photo.
        dir.writePhoto("Château de Vianden@2x", {64, 48}); // an earlier photo's
        FakeWikimedia server;
        server.addCastle(Vianden, "Q1", "Q32", original);
        const Run run = fetch(server, {QStringLiteral("--force"), dir.path()});
        QCOMPARE(run.code, ExitCode::Success);
        const QString path = photoPath(dir.path(), "Château de Vianden");
        QCOMPARE(jpegSize(path), photo);
        QCOMPARE(QFileInfo::exists(doubleSizePath(path)), !doubled.isEmpty());
        if (!doubled.isEmpty())
            QCOMPARE(jpegSize(doubleSizePath(path)), doubled);
        // The plain and the double-size file come out of one download. Fetching one thumbnail for
        // each would give the same files at twice the cost to the server.
        QCOMPARE(server.requestsOf(QStringLiteral("thumb")).size(), 1);
    }

    // Busy answers are waited out as Retry-After says, then the run goes on.
    void busy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("said");
        const QString busy = QStringLiteral(" est occupé (");
        QTest::newRow("429 on the search")
            << "wbsearchentities" << int(FakeWikimedia::Fault::TooManyRequests) << 1 << busy;
        QTest::newRow("503 twice on imageinfo") << "imageinfo" << int(FakeWikimedia::Fault::Unavailable) << 2 << busy;
        QTest::newRow("maxlag on wbgetentities") << "wbgetentities" << int(FakeWikimedia::Fault::Maxlag) << 1
                                                 << "Wikidata est surchargé, nouvel essai dans 1 s";
        // A busy answer is given up after 5 tries, as busyForever() shows. Six maxlag answers in a
        // row must still be waited out, because maxlag is bounded by the time spent waiting and
        // not by the number of tries.
        QTest::newRow("maxlag longer than the tries of a busy answer")
            << "wbsearchentities" << int(FakeWikimedia::Fault::Maxlag) << 6
            << "Wikidata est surchargé, nouvel essai dans 1 s";
        QTest::newRow("429 on the thumbnail") << "thumb" << int(FakeWikimedia::Fault::TooManyRequests) << 1 << busy;
    }
    // The number of messages equals the number of faults, and the number of requests is one more:
    // the last try is the one that succeeds. No castle is lost by a wait, so the run ends in
    // Success with the photo in place.
    void busy()
    {
        QFETCH(QString, kind);
        QFETCH(int, fault);
        QFETCH(int, count);
        QFETCH(QString, said);
        WorkDir dir;
        dir.writeLines({"LUX B Château de Vianden"});
        FakeWikimedia server;
        server.addCastle(Vianden, "Q1", "Q32");
        server.addFault(kind, FakeWikimedia::Fault(fault), count);

        const Run run = fetch(server);
        QCOMPARE(run.code, ExitCode::Success);
        QCOMPARE(run.out.count(said), count);
        QVERIFY2(run.out.contains(QStringLiteral("nouvel essai dans 1 s")), qPrintable(run.out));
        QCOMPARE(jpegSize(photoPath(dir.path(), "Château de Vianden")), QSize(400, 300));
        const QList<FakeWikimedia::Request> tries = server.requestsOf(kind);
        QCOMPARE(tries.size(), count + 1);
        // The server asks for a wait of one second. 950 ms leaves a small margin for the clocks
        // and timers on both sides, yet would catch a client that tried again at once.
        for (qsizetype i = 1; i < tries.size(); ++i)
            QVERIFY2(tries[i].atMs - tries[i - 1].atMs >= 950, "Retry-After: 1 not waited");
        QCOMPARE(server.maxInFlight, 1);
    }

    // A maxlag episode longer than the patience stops the run, nothing lost: a rerun resumes.
    void maxlagPastPatience()
    {
        WorkDir dir;
        dir.writeLines({"LUX B Château de Vianden"});
        FakeWikimedia server;
        server.addCastle(Vianden, "Q1", "Q32");
        server.addFault(QStringLiteral("wbsearchentities"), FakeWikimedia::Fault::Maxlag, 1000);
        const Run run =
            fetch(server, dir.path(), [](FetchSettings &settings) { settings.retry.maxlagPatienceMs = 2500; });
        QCOMPARE(run.code, ExitCode::Failure);
        // Each wait lasts 1 s and the patience is 2.5 s. After two waits 2 s have passed and a
        // third would bring it to 3 s, so the run stops instead: two messages, three requests, and
        // "2 s" in the error.
        QCOMPARE(run.out.count(QStringLiteral("Wikidata est surchargé, nouvel essai dans 1 s")), 2);
        QVERIFY2(run.err.startsWith(QStringLiteral("Wikidata est encore surchargé après 2 s d'attente (maxlag)")),
                 qPrintable(run.err));
        QCOMPARE(server.requestsOf(QStringLiteral("wbsearchentities")).size(), 3);
    }

    // On a terminal a wait takes the place of the castle's name after the bar, each try's over the last,
    // and leaves no line of its own; the bar then names the castle again.
    void waitInPlace()
    {
        WorkDir dir;
        dir.writeLines({"LUX B Château de Vianden"});
        FakeWikimedia server;
        server.addCastle(Vianden, "Q1", "Q32");
        // Two faults in a row make two waits, which is what it takes to see that the second is
        // drawn over the first.
        server.addFault(QStringLiteral("wbgetentities"), FakeWikimedia::Fault::Maxlag, 2);
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        TerminalConsole console(outStream, errStream, true);
        FetchSettings settings;
        settings.folder = dir.path();
        settings.services = server.services();
        QCOMPARE(fetchPhotos(settings, console), ExitCode::Success);
        // A carriage return in a failure message would overwrite the message itself on the screen,
        // so it is shown as a bar. The checks work on the untouched text.
        const QString shown = QString(out).replace(u'\r', u'|');
        const QString wait =
            QStringLiteral("\r[                    ] 1/1 Wikidata est surchargé, nouvel essai dans 1 s");
        QCOMPARE(out.count(wait), 2);
        // Everything after the last carriage return of a line is what remains visible. If a wait's
        // text were still there, it would have been left on a line of its own or not been drawn
        // over.
        for (const QString &line : out.split(u'\n')) // what stays on the screen: the last drawing of each line
            QVERIFY2(!line.section(u'\r', -1).contains(QStringLiteral("surchargé")), qPrintable(shown));
        // The search step reads "recherche : " before the name, so it does not match here. The
        // first plain mention of the castle must come after the last wait; if there were none,
        // indexOf() would give -1 and the check would fail as well.
        QVERIFY2(out.indexOf(QStringLiteral("\r[                    ] 1/1 Château de Vianden")) > out.lastIndexOf(wait),
                 qPrintable(shown));
    }

    // The progress counts castles, a step each, named as its photo is awaited; their searches, made
    // ahead of the batch's photos, are shown with the castles done and never as lines.
    void progressCountsCastles()
    {
        WorkDir dir;
        dir.writeLines({"LUX B Château de Vianden", "LUX B Château de Clervaux", "LUX B Nowhere"});
        FakeWikimedia server;
        server.addCastle(Vianden, "Q1", "Q32");
        server.addCastle(QStringLiteral("Château de Clervaux"), "Q2", "Q32");
        // This console records the steps it is given and draws nothing, so the test sees the
        // numbers and names themselves. waitInPlace() covers how they look on a terminal.
        ScriptedConsole console;
        FetchSettings settings;
        settings.folder = dir.path();
        settings.services = server.services();
        QCOMPARE(fetchPhotos(settings, console), ExitCode::Success);
        QStringList shown;
        for (const ProgressStep &step : std::as_const(console.steps)) {
            QCOMPARE(step.total, qsizetype(3));
            // The mark " (-)" stands for a step that does not ask for a line of its own. Passing
            // the name and the mark to arg() together fills both places in one go, so a percent
            // sign in a name could not be taken for another place.
            shown.append(QStringLiteral("%1 %2%3")
                             .arg(step.number)
                             .arg(step.current, step.lineEachStep ? QString() : QStringLiteral(" (-)")));
        }
        // All three searches show the number 1, since no castle is finished while the batch is
        // being gathered. "Nowhere" fails at its search, so it has no photo to wait for and no
        // step after it; the total of 3 still counts it.
        QCOMPARE(shown, (QStringList{
                            QStringLiteral("1 recherche : Château de Vianden (-)"),
                            QStringLiteral("1 recherche : Château de Clervaux (-)"),
                            QStringLiteral("1 recherche : Nowhere (-)"),
                            QStringLiteral("1 Château de Vianden"),
                            QStringLiteral("2 Château de Clervaux"),
                        }));
    }

    // A castle's name that could reorder its line is isolated in the bar and in the summary.
    void namesIsolated()
    {
        WorkDir dir;
        // U+202E makes the text after it run from right to left, so on a terminal that obeys it
        // "gpj.1" would read "1.jpg", and the rest of the line could be turned round too.
        const QString override = QStringLiteral("Burg \u202Egpj.1");
        dir.writeLines({"LUX B " + override.toUtf8(), "LUX B Burg \xD7\x98\xD7\x99"});
        FakeWikimedia server;
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        TerminalConsole console(outStream, errStream, true);
        FetchSettings settings;
        settings.folder = dir.path();
        settings.services = server.services();
        QCOMPARE(fetchPhotos(settings, console), ExitCode::Success);
        QVERIFY2(lineReorderedOutsideIsolate(out + err).isEmpty(), qPrintable(lineReorderedOutsideIsolate(out + err)));
        // U+2068 opens an isolate and U+2069 closes it: whatever direction the name takes ends
        // there and the text after it is unaffected. In the bar the pair encloses the word
        // "recherche" along with the name, which is why the second check places the marks
        // differently.
        const QString isolated = QChar(0x2068) + override + QChar(0x2069);
        QVERIFY2(out.contains(QStringLiteral("\n  %1 : rien de ce nom").arg(isolated)), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("] 1/2 %1recherche : %2%3").arg(QChar(0x2068), override, QChar(0x2069))),
                 qPrintable(out));
    }

    // A thumbnail the media servers keep refusing fails its castle only; it is tried once more at the end.
    void throttledThumbnail_data()
    {
        QTest::addColumn<int>("count"); // 429 answers without Retry-After
        QTest::addColumn<bool>("atLast");
        QTest::newRow("clears before the end") << 5 << true;
        QTest::newRow("still throttled") << 1000 << false;
    }
    // The first castle's photo is refused while the second's is served. The refused one is set
    // aside, the run goes on, and a last round at the end either gets it or gives it up with a
    // message that tells the player to run the command later.
    void throttledThumbnail()
    {
        QFETCH(int, count);
        QFETCH(bool, atLast);
        WorkDir dir;
        dir.writeLines({"LUX B Château de Vianden", "LUX B Château de Clervaux"});
        FakeWikimedia server;
        server.addCastle(Vianden, "Q1", "Q32");
        server.addCastle("Château de Clervaux", "Q2", "Q32");
        // The key restricts the refusals to the one photo, spelled with an underscore as in its
        // address. The other castle's download is then a plain success in both rows.
        server.addFault(QStringLiteral("thumb"), FakeWikimedia::Fault::Throttled, count,
                        QStringLiteral("Photo_Q1.jpg"));
        const Run run = fetch(server, dir.path(), [](FetchSettings &settings) {
            // These refusals carry no Retry-After, so the client's own growing delay applies.
            // Starting at 20 ms keeps up to ten tries short. The limit of 5 tries is what the
            // request counts below are worked out from.
            settings.retry.firstBackoffMs = 20;
            settings.retry.maxTries = 5;
        });
        QCOMPARE(run.code, atLast ? ExitCode::Success : ExitCode::Failure);
        QVERIFY2(run.out.contains(QStringLiteral("Nouvel essai : 1 photo refusée")), qPrintable(run.out));
        QCOMPARE(server.requestsOf(QStringLiteral("thumb")).size(), atLast ? 7 : 11); // 5 + 1, or 5 + 5, and Q2
        QCOMPARE(jpegSize(photoPath(dir.path(), "Château de Clervaux")), QSize(400, 300));
        QCOMPARE(QFileInfo::exists(photoPath(dir.path(), "Château de Vianden")), atLast);
        if (!atLast)
            QVERIFY2(run.out.contains(QStringLiteral("Photos téléchargées : 1\nDéjà là : 0\nIntrouvables : 1\n"
                                                     "  Château de Vianden : serveur d'images saturé, relancez plus "
                                                     "tard\n")),
                     qPrintable(run.out));
    }

    // A service that stays busy is given up after a bounded number of tries, and the run stops.
    void busyForever()
    {
        WorkDir dir;
        dir.writeLines({"LUX B Château de Vianden", "LUX B Château de Clervaux"});
        FakeWikimedia server;
        server.addCastle(Vianden, "Q1", "Q32");
        server.addCastle("Château de Clervaux", "Q2", "Q32");
        // The fault is on the second API call of the batch's work, after both searches and the
        // call for the items have succeeded. That is why the cards exist at the end and the photos
        // do not.
        server.addFault(QStringLiteral("imageinfo"), FakeWikimedia::Fault::Unavailable, 1000);

        const Run run = fetch(server);
        QCOMPARE(run.code, ExitCode::Failure);
        // The cards of the batch were written before its files were asked for.
        QCOMPARE(run.err, QStringLiteral("Wikimedia Commons est encore occupé après 5 essais (HTTP 503).\n"));
        // Five tries and no more. The limit is the default one here, unlike in
        // throttledThumbnail(), and it must agree with the number in the message above.
        QCOMPARE(server.requestsOf(QStringLiteral("imageinfo")).size(), 5);
        QCOMPARE(server.requestsOf(QStringLiteral("wbsearchentities")).size(), 2);
        QCOMPARE(filesUnder(dir.path()), (QStringList{"castles.txt", "pics/fiches.tsv"}));
    }

    // Offline: one line, a failure, and not even the catalogue is copied.
    void unreachable()
    {
        WorkDir dir;
        quint16 closedPort = 0;
        {
            // The system picks a free port for the probe, and the end of the block closes it
            // again. Nothing listens there afterwards, so a connection is refused at once instead
            // of waiting for a time limit.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            closedPort = probe.serverPort();
        }
        const QString api = QStringLiteral("http://127.0.0.1:%1/w/api.php").arg(closedPort);
        // A folder that does not exist yet, so that its absence at the end shows that nothing was
        // created, neither the folder nor the catalogue that a first run would copy into it.
        const QString folder = dir.path() + QStringLiteral("/Châteaux");
        const Run run = fetch({folder, QStringLiteral("--wikidata-api"), api, QStringLiteral("--commons-api"), api,
                               QStringLiteral("--wikipedia-api"), api});
        QCOMPARE(run.code, ExitCode::Failure);
        QCOMPARE(run.err.count(u'\n'), 1);
        QVERIFY2(run.err.startsWith(QStringLiteral("Wikidata est injoignable (")), qPrintable(run.err));
        QVERIFY2(run.err.endsWith(QStringLiteral(") : rien n'a été écrit.\n")), qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(folder));
    }

    // A photo of the player's own stays unless --force says otherwise; a painted demo photo counts as
    // missing and is replaced anyway.
    void existingPhoto_data()
    {
        QTest::addColumn<bool>("demo");
        QTest::addColumn<bool>("force");
        QTest::newRow("own kept") << false << false;
        QTest::newRow("own replaced with --force") << false << true;
        QTest::newRow("demo replaced") << true << false;
        QTest::newRow("demo replaced with --force") << true << true;
    }
    // The four rows come down to one question, whether the photo is replaced, and the checks all
    // follow from `replaced`. The second castle has no photo in any row, so there is a file call
    // to look into and one download at least.
    void existingPhoto()
    {
        QFETCH(bool, demo);
        QFETCH(bool, force);
        WorkDir dir;
        dir.writeLines({"LUX B Château de Vianden", "LUX B Château de Clervaux"});
        dir.writePhoto("Château de Vianden", {40, 30});
        const QString path = photoPath(dir.path(), "Château de Vianden");
        if (demo) {
            // The mark is added to the bytes of the photo written above, so the two kinds of row
            // differ in the mark alone and not in the picture. The check after the block makes
            // sure that the setup worked before anything is concluded from it.
            const QByteArray marked = markDemoPhoto(fileBytes(path));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(marked) == marked.size());
        }
        QCOMPARE(isDemoPhoto(path), demo);
        const QByteArray before = fileBytes(path);
        FakeWikimedia server;
        server.addCastle(Vianden, "Q1", "Q32");
        server.addCastle("Château de Clervaux", "Q2", "Q32");

        const Run run = fetch(server, force ? QStringList{QStringLiteral("--force")} : QStringList());
        QCOMPARE(run.code, ExitCode::Success);
        const bool replaced = force || demo;
        // Searched all the same for its card, but its file never asked for.
        const QStringList searched = keysOf(server.requestsOf(QStringLiteral("wbsearchentities")));
        QVERIFY(searched.contains(Vianden));
        QCOMPARE(server.requestsOf(QStringLiteral("imageinfo")).first().values.contains(QStringLiteral("Photo Q1.jpg")),
                 replaced);
        QCOMPARE(fileBytes(path) == before, !replaced);
        QCOMPARE(jpegSize(path), replaced ? QSize(400, 300) : QSize(40, 30));
        // In no row may a demo photo remain: an own photo was not one to begin with, and a
        // replaced demo must have lost the mark along with its contents.
        QCOMPARE(isDemoPhoto(path), false);
        QVERIFY2(run.out.contains(replaced ? QStringLiteral("Photos téléchargées : 2\nDéjà là : 0")
                                           : QStringLiteral("Photos téléchargées : 1\nDéjà là : 1")),
                 qPrintable(run.out));
        // A photo that was kept gets no credit, since its author is not the one Commons names.
        // Crediting it would attribute the player's own picture to someone else.
        QCOMPARE(readCreditsFile(creditsPath(dir.path())).size(), replaced ? 2 : 1);
    }

    // Ctrl+C during a step of a batch of three castles, then the same command again: whatever was written
    // is whole, the castles under way are abandoned and searched again.
    void interruptedAndResumed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("abandoned");
        QTest::addColumn<int>("written"); // photos of the first run, in catalogue order
        const QString one = QStringLiteral(" et 1 autre château en cours sont abandonnés");
        // The third castle is not under way yet when the signal comes, so the message counts one
        // other castle besides Vianden. In the next row all three are in the batch, and in the
        // last one Vianden is finished and no longer counted.
        QTest::newRow("during the second search") << "wbsearchentities"
                                                  << "Château de Clervaux"
                                                  << "« Château de Vianden »" + one << 0;
        QTest::newRow("during the call for the items")
            << "wbgetentities"
            << "Q1|Q2|Q3"
            << "« Château de Vianden » et 2 autres châteaux en cours sont abandonnés" << 0;
        QTest::newRow("during the second download") << "thumb"
                                                    << "Photo_Q2.jpg"
                                                    << "« Château de Clervaux »" + one << 1;
    }
    // Two runs on the same folder. The first is broken off at the request the row names, and what
    // it left is checked exactly; the second must finish the work without repeating what was done.
    void interruptedAndResumed()
    {
        QFETCH(QString, kind);
        QFETCH(QString, key);
        QFETCH(QString, abandoned);
        QFETCH(int, written);
        WorkDir dir;
        dir.writeLines({"LUX B Château de Vianden", "LUX B Château de Clervaux", "LUX B Château de Beaufort"});
        const QList<QByteArray> names{"Château de Vianden", "Château de Clervaux", "Château de Beaufort"};
        FakeWikimedia server;
        server.addCastle(Vianden, "Q1", "Q32");
        server.addCastle("Château de Clervaux", "Q2", "Q32");
        server.addCastle("Château de Beaufort", "Q3", "Q32");
        // The server holds back its answer to the chosen request, so the run is still waiting for
        // it when the signal arrives. With a prompt answer the run might get past that step, and
        // the numbers expected below would not hold.
        server.addFault(kind, FakeWikimedia::Fault::Stall, 1, key);
        server.onRequest = [&](const FakeWikimedia::Request &request) {
            if (request.kind == kind && request.key == key)
                std::raise(SIGINT); // as Ctrl+C does; the command has its handler in place
        };

        const Run first = fetch(server);
        QCOMPARE(first.code, ExitCode::Interrupted);
        QCOMPARE(first.err,
                 QStringLiteral("Interrompu : %1 ; les fichiers déjà écrits sont complets.\n").arg(abandoned));
        QVERIFY2(first.out.contains(QStringLiteral("Pas encore cherchés : %1").arg(3 - written)),
                 qPrintable(first.out));
        QStringList files{"castles.txt"};
        for (const QByteArray &name : names.first(written))
            files << QStringLiteral("pics/%1.jpg").arg(QString::fromUtf8(name))
                  << QStringLiteral("pics/%1@2x.jpg").arg(QString::fromUtf8(name));
        if (written > 0) // and the cards of the batch, written before its photos
            files << "pics/credits.tsv"
                  << "pics/fiches.tsv";
        QCOMPARE(filesUnder(dir.path()), files);
        QCOMPARE(readCreditsFile(creditsPath(dir.path())).size(), written);
        // Kept for the comparison after the second run. In the rows where nothing was written it
        // is empty and not used.
        const QByteArray vianden = fileBytes(photoPath(dir.path(), "Château de Vianden"));
        if (written > 0)
            QCOMPARE(jpegSize(photoPath(dir.path(), "Château de Vianden")), QSize(400, 300));

        // Without this the second run would be interrupted as well when it makes the same request.
        // The recorded requests are cleared too, so that the searches compared below belong to the
        // second run alone.
        server.onRequest = nullptr;
        server.requests.clear();
        const Run second = fetch(server);
        QCOMPARE(second.code, ExitCode::Success);
        QStringList searched;
        for (const QByteArray &name : names.mid(written))
            searched << QString::fromUtf8(name);
        QCOMPARE(keysOf(server.requestsOf(QStringLiteral("wbsearchentities"))), searched);
        if (written > 0)
            QCOMPARE(fileBytes(photoPath(dir.path(), "Château de Vianden")), vianden);
        const PhotoCredits credits = readCreditsFile(creditsPath(dir.path()));
        QCOMPARE(credits.size(), 3);
        QCOMPARE(credits[1].name, QByteArray("Château de Clervaux"));
        // The catalogue, three photos with their doubles, the credits and the cards: 1 + 6 + 2 =
        // 9. A temporary file left by the interrupted run would make it more.
        QCOMPARE(filesUnder(dir.path()).size(), 9);
        QCOMPARE(readCardsFile(cardsPath(dir.path())).size(), 3);
    }

    // Catalogue lines that cannot lead to a photo fail on their own, before any request.
    void unusableNames_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown country") << QByteArray("DEU   Burg Eltz")
                                         << "Burg Eltz : pays inconnu dans le catalogue";
        // Two steps up from a photo's place in pics/ would lead out of the run's folder
        // altogether. The name is refused outright and not shortened to something that would fit.
        QTest::newRow("out of pics") << QByteArray("LUX B ../../escape")
                                     << "../../escape : ce nom mènerait hors du dossier pics";
    }
    // The bad line comes first and a good one follows, so the test also shows that the run goes on
    // after it. The searches received contain the good name alone, which means that the bad one
    // was judged from the catalogue and not from an answer.
    void unusableNames()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, reason);
        WorkDir dir;
        dir.writeLines({line, "LUX B Château de Vianden"});
        FakeWikimedia server;
        server.addCastle(Vianden, "Q1", "Q32");
        const Run run = fetch(server);
        QCOMPARE(run.code, ExitCode::Failure);
        QVERIFY2(
            run.out.contains(QStringLiteral("Photos téléchargées : 1\nDéjà là : 0\nIntrouvables : 1\n  ") + reason),
            qPrintable(run.out));
        QCOMPARE(keysOf(server.requestsOf(QStringLiteral("wbsearchentities"))), QStringList{Vianden});
        QCOMPARE(filesUnder(dir.path()),
                 (QStringList{"castles.txt", "pics/Château de Vianden.jpg", "pics/Château de Vianden@2x.jpg",
                              "pics/credits.tsv", "pics/fiches.tsv"}));
    }

    // A credits file the command cannot read is not overwritten.
    void brokenCreditsFile()
    {
        WorkDir dir;
        dir.writeLines({"LUX B Château de Vianden"});
        // The first line is not the header the reader expects, hence "ligne 1" in the message.
        // Adding a credit means rewriting the whole file, so going on without having read it would
        // lose what the player has there.
        dir.writeFile(QStringLiteral("pics/credits.tsv"), "name;author\n");
        FakeWikimedia server;
        server.addCastle(Vianden, "Q1", "Q32");
        const Run run = fetch(server);
        QCOMPARE(run.code, ExitCode::Failure);
        QVERIFY2(run.err.startsWith(QStringLiteral("Fichier des crédits « %1 » : ligne 1 : ")
                                        .arg(QDir::toNativeSeparators(creditsPath(dir.path())))),
                 qPrintable(run.err));
        // The credits are read before the first request. A run that found out later would have
        // fetched photos that it could not credit.
        QVERIFY(server.requests.isEmpty());
        QCOMPARE(fileBytes(creditsPath(dir.path())), QByteArray("name;author\n"));
    }

    // A bad line of the cards file (a file the services rebuild) stops nothing: its castle's card is asked
    // again and the file rewritten without it, whether its photo is there or not; the other cards stay.
    void badCardsLine_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<bool>("photoThere");
        const QByteArray vianden = "Château de Vianden\tQ1\t";
        for (const bool there : {false, true}) {
            // Each problem is tried with and without the photo, and the suffix keeps the names of
            // the rows apart. With the photo there, the missing card is the only reason left to
            // ask about the castle.
            const char *photo = there ? ", photo there" : "";
            QTest::addRow("latitude past the pole%s", photo)
                << vianden + "95\t0\t\t\t"
                << "ligne 3 : latitude 95 hors de -90 à 90 degrés ; ligne ignorée" << there;
            QTest::addRow("a line over the bound%s", photo)
                << vianden + "\t\t" + QByteArray(20000, 'd') + "\t\t"
                << "ligne 3 : plus de 16384 octets ; ligne ignorée" << there;
            QTest::addRow("an article elsewhere%s", photo)
                << vianden + "\t\t\thttp://127.0.0.1:9/steal\t"
                << "ligne 3 : adresse de l'article qui n'est pas celle d'un article de Wikipédia en français ; ligne "
                   "ignorée"
                << there;
        }
    }
    // The file starts with its header and one good card, so the row's line is the third, as the
    // messages say. Unlike a broken credits file, this one does not stop the run: its contents can
    // be had again from the services.
    void badCardsLine()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, problem);
        QFETCH(bool, photoThere);
        WorkDir dir;
        dir.writeLines({"LUX B Château de Vianden"});
        const QByteArray other = "Château de Nulle Part\tQ99\t48.5\t2.25\truine\t\t\n";
        dir.writeFile(QStringLiteral("pics/fiches.tsv"),
                      "nom\twikidata\tlatitude\tlongitude\tdescription\tarticle\textrait\n" + other + line + "\n");
        if (photoThere)
            dir.writeFile(QStringLiteral("pics/Château de Vianden.jpg"), FakeWikimedia::jpeg({400, 300}, Qt::red));
        FakeWikimedia server;
        server.addCastle(Vianden, "Q1", "Q32");
        server.addItem({"Q1", Vianden, {"Q32"}, QStringLiteral("Photo Q1.jpg"), {{49.9361, 6.2019}}, "château"});
        const Run run = fetch(server);
        QCOMPARE(run.code, ExitCode::Success);
        QVERIFY2(run.out.contains(QStringLiteral("Fichier des fiches « %1 » : %2\n")
                                      .arg(QDir::toNativeSeparators(cardsPath(dir.path())), problem)),
                 qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("les fiches de ces châteaux sont demandées de nouveau")),
                 qPrintable(run.out));
        QStringList problems;
        const CastleCards cards = readCardsFile(cardsPath(dir.path()), &problems);
        // The reader finds nothing to complain about any more, so the bad line was really dropped
        // from the file and not copied along with the good ones.
        QCOMPARE(problems, QStringList());
        QCOMPARE(cards.size(), 2);
        QCOMPARE(cards[0].name, QByteArray("Château de Nulle Part"));
        QCOMPARE(cards[1], (CastleCard{"Château de Vianden", "Q1", GeoPoint{49.9361, 6.2019}, "château", {}, {}}));
        QCOMPARE(QFileInfo::exists(photoPath(dir.path(), "Château de Vianden")), true);
    }

    // Whatever the item holds, its card's line passes the reader: a long description is cut, and the link
    // is the French Wikipedia article of the sitelink's title, or none when the title cannot be an article's
    // (its introduction is then not asked for).
    void boundedCards_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("article");
        const QString vianden = QStringLiteral("https://fr.wikipedia.org/wiki/Ch%C3%A2teau_de_Vianden");
        // Each é takes two bytes in UTF-8, so this is 40,000 bytes, more than the 16,384 a line
        // may have. The cut is made in bytes; counting characters would still let the line grow
        // too long for the reader.
        QTest::newRow("a description of 20,000 characters") << QString(20000, u'é') << Vianden << vianden;
        QTest::newRow("a title of 30,000 characters") << "château" << QString(30000, u'x') << "";
        QTest::newRow("a title that is a path") << "château"
                                                << "../../etc/passwd?x=1#frag"
                                                << "";
        // The apostrophe is written as %27 in the link. The title is a good one, so unlike in the
        // two rows above it, an article and an introduction are expected.
        QTest::newRow("a title with an apostrophe") << "château"
                                                    << "Château d'Ansembourg"
                                                    << "https://fr.wikipedia.org/wiki/Ch%C3%A2teau_d%27Ansembourg";
    }
    // The services may send anything, but the file written must pass the command's own reader. The
    // test therefore reads it back and asks for no problems, then runs again: a card the reader
    // dropped would be asked for anew, and the last check would see the requests.
    void boundedCards()
    {
        QFETCH(QString, description);
        QFETCH(QString, title);
        QFETCH(QString, article);
        WorkDir dir;
        dir.writeLines({"LUX B Château de Vianden"});
        FakeWikimedia server;
        server.addCastle(Vianden, "Q1", "Q32");
        server.addItem({"Q1", Vianden, {"Q32"}, QStringLiteral("Photo Q1.jpg"), {}, description, title});
        // The fake has an introduction even under the titles that must be refused. An empty one in
        // the card then means that it was not asked for, not that the wiki had none.
        server.addArticle(title, QStringLiteral("Un château."));
        // The introductions come from the wiki the option names; the link never does.
        const Run run = fetch(server);
        QCOMPARE(run.code, ExitCode::Success);
        QStringList problems;
        const CastleCards cards = readCardsFile(cardsPath(dir.path()), &problems);
        QCOMPARE(problems, QStringList());
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards[0].description, boundedText(description, MaxDescriptionBytes));
        QCOMPARE(cards[0].article, article);
        QCOMPARE(cards[0].introduction, article.isEmpty() ? QString() : QStringLiteral("Un château."));
        QCOMPARE(server.requestsOf(QStringLiteral("extracts")).isEmpty(), article.isEmpty());
        // Read back by the next run, which has nothing more to ask.
        server.requests.clear();
        QCOMPARE(fetch(server).code, ExitCode::Success);
        QVERIFY(server.requests.isEmpty());
    }

    // Wikipedia refused, unreachable or redirected away: the photos and the rest of the cards come, the
    // introductions are left out with one line saying why, and the next run asks for them.
    void wikipediaRefused_data()
    {
        QTest::addColumn<int>("fault"); // -1: nothing listens there
        QTest::addColumn<QString>("reason");
        using F = FakeWikimedia::Fault;
        QTest::newRow("unreachable") << -1 << "Wikipédia est injoignable (";
        QTest::newRow("redirect loop") << int(F::Redirect) << "trop de redirections (6)";
        QTest::newRow("redirect to a local file")
            << int(F::RedirectFile) << "redirection refusée : adresse ni http ni https : file:///etc/passwd";
        QTest::newRow("redirect to a link-local address")
            << int(F::RedirectLinkLocal) << "redirection refusée : adresse locale de lien refusée : 169.254.169.254";
    }
    // A failure of Wikipedia costs the introductions alone: all five photos arrive and the run
    // counts as a success. The second half repeats the command against a server that answers, and
    // checks that what was left out is filled in without a photo being downloaded again.
    void wikipediaRefused()
    {
        QFETCH(int, fault);
        QFETCH(QString, reason);
        WorkDir dir;
        FakeWikimedia server;
        addFiveCastles(dir, server);
        for (qsizetype i = 0; i < FiveCastles.size(); ++i) {
            const QString name = QString::fromUtf8(FiveCastles[i]);
            const QString id = QStringLiteral("Q%1").arg(i + 1);
            server.addItem({id, name, {"Q32"}, QStringLiteral("Photo %1.jpg").arg(id), {}, QString(), name});
            server.addArticle(name, QStringLiteral("Introduction de ") + name);
        }
        // The same way to get a port where nothing listens as in unreachable(). It is used by the
        // row with the fault -1 only.
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            closedPort = probe.serverPort();
        }
        if (fault >= 0)
            server.addFault(QStringLiteral("extracts"), FakeWikimedia::Fault(fault), 1000);
        const Run run = fetch(server, dir.path(), [&](FetchSettings &settings) {
            settings.batch = 2; // three calls for introductions: one line all the same
            if (fault < 0)
                settings.services.wikipediaApi = QUrl(QStringLiteral("http://127.0.0.1:%1/w/api.php").arg(closedPort));
        });
        QCOMPARE(run.code, ExitCode::Success);
        QVERIFY2(run.out.contains(fiveCastlesSummary(QString())), qPrintable(run.out));
        const QString said = QStringLiteral("Introductions de Wikipédia laissées de côté pour cette fois : ");
        // One line for the run, although its introductions are spread over several calls. After a
        // first failure the player need not read the same reason again for each batch.
        QCOMPARE(run.out.count(said), 1);
        QVERIFY2(run.out.contains(said + reason), qPrintable(run.out));
        CastleCards cards = readCardsFile(cardsPath(dir.path()));
        QCOMPARE(cards.size(), 5);
        for (const CastleCard &card : std::as_const(cards)) {
            QVERIFY(card.article.startsWith(QStringLiteral("https://fr.wikipedia.org/wiki/Ch%C3%A2teau_de_")));
            QCOMPARE(card.introduction, QString());
        }

        // The same services answering in full.
        FakeWikimedia mended;
        // This writes the same catalogue again, and the items have the same ids and names, so for
        // the command nothing has changed but the addresses of the services. The cards in the
        // folder are then matched with their castles as before.
        addFiveCastles(dir, mended);
        for (qsizetype i = 0; i < FiveCastles.size(); ++i) {
            const QString name = QString::fromUtf8(FiveCastles[i]);
            const QString id = QStringLiteral("Q%1").arg(i + 1);
            mended.addItem({id, name, {"Q32"}, QStringLiteral("Photo %1.jpg").arg(id), {}, QString(), name});
            mended.addArticle(name, QStringLiteral("Introduction de ") + name);
        }
        const Run again = fetch(mended);
        QCOMPARE(again.code, ExitCode::Success);
        QVERIFY2(!again.out.contains(said), qPrintable(again.out));
        cards = readCardsFile(cardsPath(dir.path()));
        for (const CastleCard &card : std::as_const(cards))
            QCOMPARE(card.introduction, QStringLiteral("Introduction de ") + QString::fromUtf8(card.name));
        // The photos of the first run were complete. A download here would mean that a missing
        // introduction makes the run treat the whole castle as unfinished.
        QCOMPARE(mended.requestsOf(QStringLiteral("thumb")).size(), 0);
    }

    // A description of a file without its type (a request that did not ask for it) is judged by the file's
    // name; a refusal always says why.
    void withoutType_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason"); // empty: fetched
        QTest::newRow("JPEG by its name") << "Photo Q1.jpg"
                                          << "";
        // The ending is compared without regard to case, and .jpeg counts as well as .jpg.
        QTest::newRow("JPEG, upper case") << "Photo Q1.JPEG"
                                          << "";
        QTest::newRow("a drawing by its name")
            << "Photo Q1.svg"
            << "l'image n'est pas une photo (type non indiqué, nom sans .jpg ni .jpeg)";
        QTest::newRow("no extension") << "Photo Q1"
                                      << "l'image n'est pas une photo (type non indiqué, nom sans .jpg ni .jpeg)";
    }
    // An empty type is what the client sees when the answer leaves it out. The refusal must then
    // say so in words: "()" in the output would be the trace of an empty type put into a message
    // made for a known one.
    void withoutType()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        WorkDir dir;
        dir.writeLines({"LUX B Château de Vianden"});
        FakeWikimedia server;
        server.addItem({"Q1", Vianden, {"Q32"}, file});
        server.addSearch(Vianden, {"Q1"});
        FakeWikimedia::File described;
        described.name = file;
        described.size = {1024, 768};
        described.mime.clear();
        server.addFile(described);
        const Run run = fetch(server);
        QCOMPARE(run.code, ExitCode::Success);
        QCOMPARE(QFileInfo::exists(photoPath(dir.path(), "Château de Vianden")), reason.isEmpty());
        if (!reason.isEmpty())
            QVERIFY2(run.out.contains(QStringLiteral("  Château de Vianden : ") + reason + u'\n'), qPrintable(run.out));
        QVERIFY2(!run.out.contains(QStringLiteral("()")), qPrintable(run.out));
    }

    // Temporary files a killed run left: those older than a day go, beside the catalogue and anywhere
    // under pics/; a younger one may be another run's, and files named otherwise are not ours.
    void leftTemporaries()
    {
        WorkDir dir;
        dir.writeLines({"LUX B Château de Vianden"});
        const QDateTime old = QDateTime::currentDateTime().addDays(-2);
        // The pattern is ".tourelix-", six letters or digits, and possibly an extension. The three
        // files lie beside the catalogue, in pics/ and in a subfolder of it, so the clean-up has
        // to go through the whole tree under pics/.
        const QStringList stale{".tourelix-Ab12Cd", "pics/.tourelix-x1y2z3.jpg", "pics/Lux/.tourelix-QQQQQQ.tsv"};
        // Each of these misses by one thing: the first is too young, the second has seven
        // characters after the dash, the third three, and the last lacks the leading dot. Deleting
        // one of them could take away a file of the player's or of a run still at work.
        const QStringList kept{"pics/.tourelix-young1.jpg", "pics/.tourelix-notmine", ".tourelix-abc.jpg",
                               "pics/tourelix-abcdef.jpg"};
        for (const QString &file : stale + kept) {
            dir.writeFile(file, "half a photo");
            // The first of the kept files is the only one left with its present time. The others
            // are as old as the stale ones, so only their names can protect them.
            if (file != kept.first())
                QVERIFY(setModified(dir.path() + u'/' + file, old));
        }
        FakeWikimedia server;
        server.addCastle(Vianden, "Q1", "Q32");
        const Run run = fetch(server);
        QCOMPARE(run.code, ExitCode::Success);
        QVERIFY2(run.out.contains(QStringLiteral("Retirés : 3 fichiers temporaires laissés par une écriture "
                                                 "interrompue il y a plus d'un jour.")),
                 qPrintable(run.out));
        for (const QString &file : stale)
            QVERIFY2(!QFileInfo::exists(dir.path() + u'/' + file), qPrintable(file));
        for (const QString &file : kept)
            QVERIFY2(QFileInfo::exists(dir.path() + u'/' + file), qPrintable(file));
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("output"); // in the standard output, or the error output for an error
        QTest::newRow("help") << QStringList{"--help"} << 0
                              << "Utilisation : tourelix-photos fetch [options] [dossier]";
        QTest::newRow("help, own words") << QStringList{"-h"} << 0 << "  -h, --help";
        QTest::newRow("no web address") << QStringList{"--wikidata-api", "file:///tmp/api.php"} << 2
                                        << "« file:///tmp/api.php » n'est pas une adresse http ou https.";
        QTest::newRow("missing value") << QStringList{"--commons-api"} << 2 << "tourelix-photos fetch : ";
        QTest::newRow("Wikipedia, no web address") << QStringList{"--wikipedia-api", "fr.wikipedia.org"} << 2
                                                   << "« fr.wikipedia.org » n'est pas une adresse http ou https.";
        QTest::newRow("two folders") << QStringList{"a", "b"} << 2 << "un seul dossier à la fois.";
        QTest::newRow("unknown option") << QStringList{"--fast"} << 2 << "fast";
    }
    // Help goes to the standard output with code 0, mistakes to the error output with code 2. No
    // server is set up, because these command lines must be settled before the run begins; the
    // WorkDir shows that nothing was written on the way, not even a catalogue.
    void usage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, output);
        WorkDir dir;
        const Run run = fetch(arguments);
        QCOMPARE(run.code, code);
        QVERIFY2((code == 0 ? run.out : run.err).contains(output), qPrintable(run.out + run.err));
        if (code == 0)
            QVERIFY(run.out.contains(QStringLiteral("Affiche cette aide.")));
        QVERIFY(filesUnder(dir.path()).isEmpty());
    }
};

// Provides main(), which creates the application object that the sockets and timers need and runs
// the slots of the class. The class is declared in a .cpp file, so the code generated for it by
// moc is included below; without that include the program would not link.
QTEST_MAIN(TestPhotosFetch)
#include "tst_photos_fetch.moc"
