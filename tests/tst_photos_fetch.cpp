// tourelix-photos fetch: the licence rule, reading the service's answers, waiting when it is busy, and
// whole runs against a stand-in for Wikidata and Commons on the loopback address.
#include "app/creditsdialog.h"
#include "catalogue/photopath.h"
#include "fakewikimedia.h"
#include "fixture.h"
#include "lcl/error.h"
#include "photos/command.h"
#include "photos/console.h"
#include "photos/credits.h"
#include "photos/html.h"
#include "photos/licence.h"
#include "photos/wikimedia.h"
#include "picture/picture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTest>
#include <QTextStream>

#include <csignal>

namespace {

const QString Vianden = QStringLiteral("Château de Vianden");

struct Run
{
    int code = -1;
    QString out;
    QString err;
};

// Runs "tourelix-photos fetch <arguments>" in this process, as main() does.
Run fetch(const QStringList &arguments)
{
    Run run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    Console console(out, err, false);
    run.code =
        runPhotosCommand(QStringList{QStringLiteral("tourelix-photos"), QStringLiteral("fetch")} + arguments, console);
    return run;
}

// The same against `server`.
Run fetch(const FakeWikimedia &server, QStringList arguments)
{
    arguments << QStringLiteral("--wikidata-api") << server.wikidataApi().toString() << QStringLiteral("--commons-api")
              << server.commonsApi().toString();
    return fetch(arguments);
}

Run fetch(const FakeWikimedia &server)
{
    return fetch(server, QStringList());
}

// A castle the service knows well: found by its name, in its country, with a photo of `size`.
void addCastle(FakeWikimedia &server, const QString &name, const QString &id, const QString &country,
               QSize size = QSize(1024, 768))
{
    const QString image = QStringLiteral("Photo %1.jpg").arg(id);
    server.addItem({id, name, {country}, image});
    server.addSearch(name, {id});
    FakeWikimedia::File file;
    file.name = image;
    file.size = size;
    server.addFile(file);
}

QSize jpegSize(const QString &path)
{
    QImageReader reader(path);
    if (reader.format() != "jpeg")
        return {};
    return reader.read().size();
}

QStringList keysOf(const QList<FakeWikimedia::Request> &requests)
{
    QStringList keys;
    for (const FakeWikimedia::Request &request : requests)
        keys.append(request.key);
    return keys;
}

} // namespace

class TestPhotosFetch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationVersion(QStringLiteral("9.8.7")); }

    void licence_data()
    {
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<bool>("free");
        QTest::newRow("CC BY-SA 4.0") << QStringLiteral("CC BY-SA 4.0") << true;
        QTest::newRow("CC BY 2.0") << QStringLiteral("CC BY 2.0") << true;
        QTest::newRow("port") << QStringLiteral("CC BY-SA 2.0 fr") << true;
        QTest::newRow("several versions") << QStringLiteral("CC BY-SA 3.0,2.5,2.0,1.0") << true;
        QTest::newRow("no version") << QStringLiteral("CC BY-SA") << true;
        QTest::newRow("template spelling") << QStringLiteral("cc-by-sa-3.0-de") << true;
        QTest::newRow("CC0") << QStringLiteral("CC0") << true;
        QTest::newRow("CC0 1.0") << QStringLiteral("CC0 1.0") << true;
        QTest::newRow("public domain") << QStringLiteral("Public domain") << true;
        QTest::newRow("non-commercial") << QStringLiteral("CC BY-NC-SA 2.0") << false;
        QTest::newRow("no derivatives") << QStringLiteral("CC BY-ND 4.0") << false;
        QTest::newRow("non-commercial, no port") << QStringLiteral("CC BY-NC 3.0") << false;
        QTest::newRow("GFDL") << QStringLiteral("GFDL") << false;
        QTest::newRow("or another licence") << QStringLiteral("CC BY-SA 3.0 or GFDL") << false;
        QTest::newRow("free art") << QStringLiteral("FAL") << false;
        QTest::newRow("all rights reserved") << QStringLiteral("Copyrighted") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("CC alone") << QStringLiteral("CC") << false;
    }
    void licence()
    {
        QFETCH(QString, shortName);
        QFETCH(bool, free);
        QCOMPARE(isFreeLicence(shortName), free);
    }

    void artistText_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::newRow("user link")
            << QStringLiteral(
                   "<a href=\"//commons.wikimedia.test/wiki/User:Rama\" title=\"User:Rama\">Rama</a> &amp; Musée Bolo")
            << QStringLiteral("Rama & Musée Bolo");
        QTest::newRow("nested spans")
            << QStringLiteral("<span class=\"fn value\"><bdi><a href=\"x\">Jean</a>-<b>Pierre</b></bdi></span>")
            << QStringLiteral("Jean-Pierre");
        QTest::newRow("line breaks") << QStringLiteral("Anne<br>Bob<br/>\n<p>Claire</p>")
                                     << QStringLiteral("Anne Bob Claire");
        QTest::newRow("references") << QStringLiteral("&lt;Ann&#233;e&gt; &#x4E2D; &quot;x&quot;&nbsp;&apos;y&apos;")
                                    << QStringLiteral("<Année> 中 \"x\" 'y'");
        QTest::newRow("not references") << QStringLiteral("A & B &unknown; &#0; &#xD800;")
                                        << QStringLiteral("A & B &unknown; &#0; &#xD800;");
        QTest::newRow("quoted >") << QStringLiteral("<a title=\"a > b\">Name</a>") << QStringLiteral("Name");
        QTest::newRow("script and style")
            << QStringLiteral("<style>.x{}</style>Anne<script>var a = '<b>';</script> Martin")
            << QStringLiteral("Anne Martin");
        QTest::newRow("tabs and controls")
            << QStringLiteral("  Anne\t\tMartin\u0007\r\n ") << QStringLiteral("Anne Martin");
        QTest::newRow("unclosed tag") << QStringLiteral("Anne <a href=\"x") << QStringLiteral("Anne");
    }
    void artistText()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(htmlToPlainText(html), text);
    }

    void retryDelay_data()
    {
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<int>("failedTries");
        QTest::addColumn<int>("ms");
        QTest::newRow("one second") << QByteArray("1") << 1 << 1000;
        QTest::newRow("five seconds, third try") << QByteArray("5") << 3 << 5000;
        QTest::newRow("zero waits a second") << QByteArray("0") << 1 << 1000;
        QTest::newRow("capped") << QByteArray("86400") << 1 << 120'000;
        QTest::newRow("HTTP date") << QByteArray("Wed, 21 Oct 2015 07:28:30 GMT") << 1 << 30'000;
        QTest::newRow("date passed") << QByteArray("Wed, 21 Oct 2015 07:27:00 GMT") << 1 << 1000;
        QTest::newRow("absent, first") << QByteArray() << 1 << 5000;
        QTest::newRow("absent, second") << QByteArray() << 2 << 10'000;
        QTest::newRow("absent, fourth") << QByteArray() << 4 << 40'000;
        QTest::newRow("absent, capped") << QByteArray() << 30 << 120'000;
        QTest::newRow("garbage") << QByteArray("soon") << 2 << 10'000;
        QTest::newRow("negative") << QByteArray("-3") << 1 << 5000;
    }
    void retryDelay()
    {
        QFETCH(QByteArray, retryAfter);
        QFETCH(int, failedTries);
        QFETCH(int, ms);
        const QDateTime now(QDate(2015, 10, 21), QTime(7, 28), Qt::UTC);
        QCOMPARE(Wikimedia::retryDelayMs(retryAfter, failedTries, Wikimedia::RetryPolicy(), now), ms);
    }

    void webUrl_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("url");
        QTest::newRow("absolute") << QStringLiteral("https://upload.wikimedia.test/a/b.jpg")
                                  << QStringLiteral("https://upload.wikimedia.test/a/b.jpg");
        QTest::newRow("protocol-relative") << QStringLiteral("//upload.wikimedia.test/a/b.jpg")
                                           << QStringLiteral("https://upload.wikimedia.test/a/b.jpg");
        QTest::newRow("path") << QStringLiteral("/wiki/File:X.jpg")
                              << QStringLiteral("https://commons.wikimedia.test/wiki/File:X.jpg");
        QTest::newRow("local file") << QStringLiteral("file:///etc/passwd") << QString();
        QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << QString();
        QTest::newRow("data") << QStringLiteral("data:image/jpeg;base64,AAAA") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void webUrl()
    {
        QFETCH(QString, text);
        QFETCH(QString, url);
        // Resolved against an API address; the .test names never resolve.
        QCOMPARE(Wikimedia::webUrl(text, QUrl(QStringLiteral("https://commons.wikimedia.test/w/api.php"))).toString(),
                 url);
    }

    // The statements that count: deprecated ones and "no value" are left out, a preferred image wins.
    void entities()
    {
        const QByteArray answer = R"({"entities": {
            "Q1": {"type": "item", "id": "Q1", "labels": {"fr": {"language": "fr", "value": "Château de Vianden"}},
                   "claims": {
                     "P17": [{"mainsnak": {"snaktype": "value", "property": "P17", "datatype": "wikibase-item",
                               "datavalue": {"type": "wikibase-entityid",
                                             "value": {"entity-type": "item", "numeric-id": 31, "id": "Q31"}}},
                              "type": "statement", "rank": "deprecated"},
                             {"mainsnak": {"snaktype": "value", "property": "P17", "datatype": "wikibase-item",
                               "datavalue": {"type": "wikibase-entityid",
                                             "value": {"entity-type": "item", "numeric-id": 32}}},
                              "type": "statement", "rank": "normal"}],
                     "P18": [{"mainsnak": {"snaktype": "novalue", "property": "P18"}, "rank": "preferred"},
                             {"mainsnak": {"snaktype": "value", "property": "P18", "datatype": "commonsMedia",
                               "datavalue": {"type": "string", "value": "Old.jpg"}}, "rank": "normal"},
                             {"mainsnak": {"snaktype": "value", "property": "P18", "datatype": "commonsMedia",
                               "datavalue": {"type": "string", "value": "Best.jpg"}}, "rank": "preferred"}]}},
            "Q2": {"id": "Q2", "missing": ""},
            "Q3": {"type": "item", "id": "Q3", "labels": {}, "claims": {}}}, "success": 1})";
        const QList<Wikimedia::Candidate> list =
            Wikimedia::candidates(Wikimedia::parseAnswer(answer), {"Q3", "Q2", "Q1"});
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].id, QStringLiteral("Q3"));
        QVERIFY(list[0].countries.isEmpty() && list[0].image.isEmpty() && list[0].frenchLabel.isEmpty());
        QCOMPARE(list[1].id, QStringLiteral("Q1"));
        QCOMPARE(list[1].countries, QStringList{QStringLiteral("Q32")});
        QCOMPARE(list[1].image, QStringLiteral("Best.jpg"));
        QCOMPARE(list[1].frenchLabel, Vianden);
    }

    // formatversion 1 keys pages by id; a missing file has no imageinfo. ("\/\/" in the JSON is "//", which
    // moc would take for a comment inside a raw string.)
    void imageInfoShapes()
    {
        const Wikimedia::ImageInfo v1 = Wikimedia::imageInfo(Wikimedia::parseAnswer(R"({"query": {"pages": {"77": {
            "ns": 6, "title": "File:A.jpg", "imageinfo": [{"thumburl": "\/\/upload.wikimedia.test/t/A.jpg",
            "thumbwidth": 400, "thumbheight": 267, "url": "\/\/upload.wikimedia.test/A.jpg", "mime": "image/jpeg",
            "descriptionurl": "\/\/commons.wikimedia.test/wiki/File:A.jpg",
            "extmetadata": {"Artist": {"value": "<i>Anne</i>", "source": "commons-desc-page"},
                            "LicenseShortName": {"value": "CC BY 2.0"}, "LicenseUrl": {"value": "https:\/\/x/by/2.0"}}}]}}}})"));
        QVERIFY(!v1.missing);
        QCOMPARE(v1.thumbUrl.toString(), QStringLiteral("//upload.wikimedia.test/t/A.jpg"));
        QCOMPARE(v1.thumbSize, QSize(400, 267));
        QCOMPARE(v1.artist, QStringLiteral("<i>Anne</i>"));
        QCOMPARE(v1.licenceShortName, QStringLiteral("CC BY 2.0"));
        QCOMPARE(v1.licenceUrl, QStringLiteral("https://x/by/2.0"));
        const Wikimedia::ImageInfo missing = Wikimedia::imageInfo(Wikimedia::parseAnswer(
            R"({"batchcomplete": true, "query": {"pages": [{"ns": 6, "title": "File:B.jpg", "missing": true}]}})"));
        QVERIFY(missing.missing);
        QVERIFY_THROWS_EXCEPTION(Error, Wikimedia::imageInfo(Wikimedia::parseAnswer(R"({"batchcomplete": true})")));
        QVERIFY_THROWS_EXCEPTION(Error, Wikimedia::parseAnswer("[1, 2]"));
    }

    // A few castles of each kind: photos that fit the frame, credits in plain text, a polite client.
    void happyPath()
    {
        WorkDir dir;
        dir.writeLines({"LUX B Château de Vianden", "BEL   Burcht/Kasteel van Beersel", "FRA 1 Château de Chambord"});
        FakeWikimedia server;
        addCastle(server, Vianden, "Q1", "Q32", {1024, 768});
        addCastle(server, "Burcht/Kasteel van Beersel", "Q2", "Q31", {300, 200});
        addCastle(server, "Château de Chambord", "Q3", "Q142", {1600, 1200});
        FakeWikimedia::File chambord;
        chambord.name = QStringLiteral("Photo Q3.jpg");
        chambord.size = {1600, 1200};
        chambord.served = {1280, 960}; // more than the frame asked for
        chambord.artist = QStringLiteral("<span class=\"fn\"><bdi>Jean &amp; Marie</bdi></span>\n<br>Dupont");
        chambord.licence = QStringLiteral("Public domain");
        chambord.licenceUrl = QString();
        server.addFile(chambord);

        const Run run = fetch(server, {dir.path()});
        QCOMPARE(run.code, ExitCode::Success);
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        QVERIFY2(run.out.contains(QStringLiteral("Photos téléchargées : 3\nDéjà là : 0\nIntrouvables : 0")),
                 qPrintable(run.out));

        QCOMPARE(jpegSize(photoPath(dir.path(), "Château de Vianden")), QSize(400, 300));
        QCOMPARE(jpegSize(dir.path() + QStringLiteral("/pics/Burcht/Kasteel van Beersel.jpg")), QSize(300, 200));
        QCOMPARE(jpegSize(photoPath(dir.path(), "Château de Chambord")), QSize(400, 300));
        QCOMPARE(jpegSize(dir.path() + QStringLiteral("/pics/Château de Chambord@2x.jpg")), QSize(800, 600));
        QCOMPARE(filesUnder(dir.path() + QStringLiteral("/pics")),
                 (QStringList{"Burcht/Kasteel van Beersel.jpg", "Château de Chambord.jpg", "Château de Chambord@2x.jpg",
                              "Château de Vianden.jpg", "Château de Vianden@2x.jpg", "credits.tsv"}));

        const PhotoCredits credits = readCreditsFile(creditsPath(dir.path()));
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
        QCOMPARE(server.requests.size(), 12);
        QCOMPARE(server.maxInFlight, 1);
        for (const FakeWikimedia::Request &request : server.requests) {
            QCOMPARE(request.userAgent, QByteArray("tourelix-photos/9.8.7 (https://github.com/tourelix/tourelix)"));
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
        const FakeWikimedia::Request info = server.requestsOf(QStringLiteral("imageinfo")).first();
        // One thumbnail for the double-size frame gives both files.
        QCOMPARE(info.query.queryItemValue(QStringLiteral("iiurlwidth")), QStringLiteral("800"));
        QCOMPARE(info.query.queryItemValue(QStringLiteral("iiurlheight")), QStringLiteral("600"));
        QCOMPARE(info.query.queryItemValue(QStringLiteral("titles"), QUrl::FullyDecoded),
                 QStringLiteral("File:Photo Q1.jpg"));
    }

    // A folder without a catalogue gets the bundled one; the run goes through all of it.
    void bundledCatalogue()
    {
        WorkDir dir;
        FakeWikimedia server;
        addCastle(server, Vianden, "Q1", "Q32");
        const QString folder = dir.path() + QStringLiteral("/Châteaux");
        const Run run = fetch(server, {folder});
        QCOMPARE(run.code, ExitCode::Success); // no item is no failure
        QVERIFY(run.out.contains(QStringLiteral("Catalogue des châteaux copié dans")));
        QVERIFY(run.out.contains(QStringLiteral("Photos téléchargées : 1\nDéjà là : 0\nIntrouvables : 162\n")));
        QVERIFY(run.out.contains(QStringLiteral("  Château de Bourscheid : rien de ce nom sur Wikidata\n")));
        const QByteArray bundled = fileBytes(QStringLiteral(":/tourelix/castles.txt"));
        QCOMPARE(bundled.count('\n'), 163);
        QCOMPARE(fileBytes(folder + QStringLiteral("/castles.txt")), bundled);
        QCOMPARE(jpegSize(photoPath(folder, "Château de Vianden")), QSize(400, 300));
        QCOMPARE(server.requestsOf(QStringLiteral("wbsearchentities")).size(), 163);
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
        QTest::newRow("the country decides") << "Q31" << true << Vianden << "Q32" << true << other << by << jpeg
                                             << QByteArray() << QString() << none << "Q2" << QString() << 0;
        QTest::newRow("the French label decides") << "Q32" << true << other << "Q32" << true << Vianden << by << jpeg
                                                  << QByteArray() << QString() << none << "Q2" << QString() << 0;
        QTest::newRow("then the search order") << "Q32" << true << other << "Q32" << true << other << by << jpeg
                                               << QByteArray() << QString() << none << "Q1" << QString() << 0;
        QTest::newRow("only an image decides") << "Q32" << false << Vianden << "Q32" << true << other << by << jpeg
                                               << QByteArray() << QString() << none << "Q2" << QString() << 0;
        QTest::newRow("no match in that country")
            << "Q142" << true << Vianden << QString() << false << QString() << by << jpeg << QByteArray() << QString()
            << none << QString() << "rien de ce nom dans son pays sur Wikidata" << 0;
        QTest::newRow("no image") << "Q32" << false << Vianden << "Q31" << true << Vianden << by << jpeg << QByteArray()
                                  << QString() << none << QString() << "pas d'image sur Wikidata" << 0;
        QTest::newRow("licence not free")
            << "Q32" << true << Vianden << QString() << false << QString() << "CC BY-NC-SA 2.0" << jpeg << QByteArray()
            << QString() << none << QString() << "licence non libre (« CC BY-NC-SA 2.0 »" << 0;
        QTest::newRow("a PNG drawing") << "Q32" << true << Vianden << QString() << false << QString() << by
                                       << "image/png" << QByteArray() << QString() << none << QString()
                                       << "l'image n'est pas une photo JPEG (image/png)" << 0;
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
            << QString() << none << QString() << "téléchargement échoué : le fichier reçu n'est pas une photo JPEG"
            << 1;
    }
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
            QCOMPARE(filesUnder(dir.path()), QStringList{QStringLiteral("castles.txt")});
        } else {
            QVERIFY2(run.out.contains(QStringLiteral("Photos téléchargées : 1")), qPrintable(run.out));
            QCOMPARE(jpegSize(photo), QSize(400, 300));
            QCOMPARE(readCreditsFile(creditsPath(dir.path())).value(0).wikidataId, fetched);
            QCOMPARE(keysOf(server.requestsOf(QStringLiteral("imageinfo"))),
                     QStringList{fetched == u"Q1" ? QStringLiteral("One.jpg") : QStringLiteral("Two.jpg")});
        }
    }

    void doubleSize_data()
    {
        QTest::addColumn<QSize>("original");
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<QSize>("doubled"); // empty: none written
        QTest::newRow("landscape: the 960 step") << QSize(4000, 3000) << QSize(400, 300) << QSize(800, 600);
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
        dir.writePhoto("Château de Vianden@2x", {64, 48}); // an earlier photo's
        FakeWikimedia server;
        addCastle(server, Vianden, "Q1", "Q32", original);
        const Run run = fetch(server, {QStringLiteral("--force"), dir.path()});
        QCOMPARE(run.code, ExitCode::Success);
        const QString path = photoPath(dir.path(), "Château de Vianden");
        QCOMPARE(jpegSize(path), photo);
        QCOMPARE(QFileInfo::exists(doubleSizePath(path)), !doubled.isEmpty());
        if (!doubled.isEmpty())
            QCOMPARE(jpegSize(doubleSizePath(path)), doubled);
        QCOMPARE(server.requestsOf(QStringLiteral("thumb")).size(), 1);
    }

    // Busy answers are waited out as Retry-After says, then the run goes on.
    void busy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("count");
        QTest::newRow("429 on the search") << "wbsearchentities" << int(FakeWikimedia::Fault::TooManyRequests) << 1;
        QTest::newRow("503 twice on imageinfo") << "imageinfo" << int(FakeWikimedia::Fault::Unavailable) << 2;
        QTest::newRow("maxlag on wbgetentities") << "wbgetentities" << int(FakeWikimedia::Fault::Maxlag) << 1;
        QTest::newRow("429 on the thumbnail") << "thumb" << int(FakeWikimedia::Fault::TooManyRequests) << 1;
    }
    void busy()
    {
        QFETCH(QString, kind);
        QFETCH(int, fault);
        QFETCH(int, count);
        WorkDir dir;
        dir.writeLines({"LUX B Château de Vianden"});
        FakeWikimedia server;
        addCastle(server, Vianden, "Q1", "Q32");
        server.addFault(kind, FakeWikimedia::Fault(fault), count);

        const Run run = fetch(server);
        QCOMPARE(run.code, ExitCode::Success);
        QVERIFY2(run.out.contains(QStringLiteral("est occupé")) &&
                     run.out.contains(QStringLiteral("nouvel essai dans 1 s")),
                 qPrintable(run.out));
        QCOMPARE(jpegSize(photoPath(dir.path(), "Château de Vianden")), QSize(400, 300));
        const QList<FakeWikimedia::Request> tries = server.requestsOf(kind);
        QCOMPARE(tries.size(), count + 1);
        for (qsizetype i = 1; i < tries.size(); ++i)
            QVERIFY2(tries[i].atMs - tries[i - 1].atMs >= 950, "Retry-After: 1 not waited");
        QCOMPARE(server.maxInFlight, 1);
    }

    // A service that stays busy is given up after a bounded number of tries, and the run stops.
    void busyForever()
    {
        WorkDir dir;
        dir.writeLines({"LUX B Château de Vianden", "LUX B Château de Clervaux"});
        FakeWikimedia server;
        addCastle(server, Vianden, "Q1", "Q32");
        addCastle(server, "Château de Clervaux", "Q2", "Q32");
        server.addFault(QStringLiteral("imageinfo"), FakeWikimedia::Fault::Unavailable, 1000);

        const Run run = fetch(server);
        QCOMPARE(run.code, ExitCode::Failure);
        QCOMPARE(run.err, QStringLiteral("Wikimedia Commons est encore occupé après 5 essais (HTTP 503) : rien n'a "
                                         "été écrit.\n"));
        QCOMPARE(server.requestsOf(QStringLiteral("imageinfo")).size(), 5);
        QCOMPARE(server.requestsOf(QStringLiteral("wbsearchentities")).size(), 1);
        QCOMPARE(filesUnder(dir.path()), QStringList{QStringLiteral("castles.txt")});
    }

    // Offline: one line, a failure, and not even the catalogue is copied.
    void unreachable()
    {
        WorkDir dir;
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            closedPort = probe.serverPort();
        }
        const QString api = QStringLiteral("http://127.0.0.1:%1/w/api.php").arg(closedPort);
        const QString folder = dir.path() + QStringLiteral("/Châteaux");
        const Run run = fetch({folder, QStringLiteral("--wikidata-api"), api, QStringLiteral("--commons-api"), api});
        QCOMPARE(run.code, ExitCode::Failure);
        QCOMPARE(run.err.count(u'\n'), 1);
        QVERIFY2(run.err.startsWith(QStringLiteral("Wikidata est injoignable (")), qPrintable(run.err));
        QVERIFY2(run.err.endsWith(QStringLiteral(") : rien n'a été écrit.\n")), qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(folder));
    }

    void existingPhoto_data()
    {
        QTest::addColumn<bool>("force");
        QTest::newRow("kept") << false;
        QTest::newRow("replaced with --force") << true;
    }
    void existingPhoto()
    {
        QFETCH(bool, force);
        WorkDir dir;
        dir.writeLines({"LUX B Château de Vianden", "LUX B Château de Clervaux"});
        dir.writePhoto("Château de Vianden", {40, 30});
        const QByteArray own = fileBytes(photoPath(dir.path(), "Château de Vianden"));
        FakeWikimedia server;
        addCastle(server, Vianden, "Q1", "Q32");
        addCastle(server, "Château de Clervaux", "Q2", "Q32");

        const Run run = fetch(server, force ? QStringList{QStringLiteral("--force")} : QStringList());
        QCOMPARE(run.code, ExitCode::Success);
        const QStringList searched = keysOf(server.requestsOf(QStringLiteral("wbsearchentities")));
        QCOMPARE(searched.contains(Vianden), force);
        QCOMPARE(fileBytes(photoPath(dir.path(), "Château de Vianden")) == own, !force);
        QCOMPARE(jpegSize(photoPath(dir.path(), "Château de Vianden")), force ? QSize(400, 300) : QSize(40, 30));
        QVERIFY2(run.out.contains(force ? QStringLiteral("Photos téléchargées : 2\nDéjà là : 0")
                                        : QStringLiteral("Photos téléchargées : 1\nDéjà là : 1")),
                 qPrintable(run.out));
        QCOMPARE(readCreditsFile(creditsPath(dir.path())).size(), force ? 2 : 1);
    }

    // Ctrl+C while the second castle is under way, then the same command again.
    void interruptedAndResumed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("key");
        QTest::newRow("during the search") << "wbsearchentities"
                                           << "Château de Clervaux";
        QTest::newRow("during the download") << "thumb"
                                             << "Photo_Q2.jpg";
    }
    void interruptedAndResumed()
    {
        QFETCH(QString, kind);
        QFETCH(QString, key);
        WorkDir dir;
        dir.writeLines({"LUX B Château de Vianden", "LUX B Château de Clervaux", "LUX B Château de Beaufort"});
        FakeWikimedia server;
        addCastle(server, Vianden, "Q1", "Q32");
        addCastle(server, "Château de Clervaux", "Q2", "Q32");
        addCastle(server, "Château de Beaufort", "Q3", "Q32");
        server.addFault(kind, FakeWikimedia::Fault::Stall, 1, key);
        server.onRequest = [&](const FakeWikimedia::Request &request) {
            if (request.kind == kind && request.key == key)
                std::raise(SIGINT); // as Ctrl+C does; the command has its handler in place
        };

        const Run first = fetch(server);
        QCOMPARE(first.code, ExitCode::Interrupted);
        QVERIFY2(first.err.startsWith(QStringLiteral("Interrompu : « Château de Clervaux » est abandonné")),
                 qPrintable(first.err));
        QVERIFY2(first.out.contains(QStringLiteral("Pas encore cherchés : 2")), qPrintable(first.out));
        QCOMPARE(filesUnder(dir.path()), (QStringList{"castles.txt", "pics/Château de Vianden.jpg",
                                                      "pics/Château de Vianden@2x.jpg", "pics/credits.tsv"}));
        QCOMPARE(readCreditsFile(creditsPath(dir.path())).size(), 1);
        const QByteArray vianden = fileBytes(photoPath(dir.path(), "Château de Vianden"));
        QCOMPARE(jpegSize(photoPath(dir.path(), "Château de Vianden")), QSize(400, 300));

        server.onRequest = nullptr;
        server.requests.clear();
        const Run second = fetch(server);
        QCOMPARE(second.code, ExitCode::Success);
        QCOMPARE(keysOf(server.requestsOf(QStringLiteral("wbsearchentities"))),
                 (QStringList{"Château de Clervaux", "Château de Beaufort"}));
        QCOMPARE(fileBytes(photoPath(dir.path(), "Château de Vianden")), vianden);
        const PhotoCredits credits = readCreditsFile(creditsPath(dir.path()));
        QCOMPARE(credits.size(), 3);
        QCOMPARE(credits[1].name, QByteArray("Château de Clervaux"));
        QCOMPARE(filesUnder(dir.path()).size(), 8);
    }

    // Catalogue lines that cannot lead to a photo fail on their own, before any request.
    void unusableNames_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown country") << QByteArray("DEU   Burg Eltz")
                                         << "Burg Eltz : pays inconnu dans le catalogue";
        QTest::newRow("out of pics") << QByteArray("LUX B ../../escape")
                                     << "../../escape : ce nom mènerait hors du dossier pics";
    }
    void unusableNames()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, reason);
        WorkDir dir;
        dir.writeLines({line, "LUX B Château de Vianden"});
        FakeWikimedia server;
        addCastle(server, Vianden, "Q1", "Q32");
        const Run run = fetch(server);
        QCOMPARE(run.code, ExitCode::Failure);
        QVERIFY2(
            run.out.contains(QStringLiteral("Photos téléchargées : 1\nDéjà là : 0\nIntrouvables : 1\n  ") + reason),
            qPrintable(run.out));
        QCOMPARE(keysOf(server.requestsOf(QStringLiteral("wbsearchentities"))), QStringList{Vianden});
        QCOMPARE(filesUnder(dir.path()), (QStringList{"castles.txt", "pics/Château de Vianden.jpg",
                                                      "pics/Château de Vianden@2x.jpg", "pics/credits.tsv"}));
    }

    // A credits file the command cannot read is not overwritten.
    void brokenCreditsFile()
    {
        WorkDir dir;
        dir.writeLines({"LUX B Château de Vianden"});
        dir.writeFile(QStringLiteral("pics/credits.tsv"), "name;author\n");
        FakeWikimedia server;
        addCastle(server, Vianden, "Q1", "Q32");
        const Run run = fetch(server);
        QCOMPARE(run.code, ExitCode::Failure);
        QVERIFY2(run.err.startsWith(QStringLiteral("Fichier des crédits « %1 » : ligne 1 : ")
                                        .arg(QDir::toNativeSeparators(creditsPath(dir.path())))),
                 qPrintable(run.err));
        QVERIFY(server.requests.isEmpty());
        QCOMPARE(fileBytes(creditsPath(dir.path())), QByteArray("name;author\n"));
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
        QTest::newRow("two folders") << QStringList{"a", "b"} << 2 << "un seul dossier à la fois.";
        QTest::newRow("unknown option") << QStringList{"--fast"} << 2 << "fast";
    }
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

QTEST_MAIN(TestPhotosFetch)
#include "tst_photos_fetch.moc"
