// The Wikimedia services' client without the network: the licence rule, the authors' HTML, the waits
// Retry-After asks, the addresses and batches of a request, and reading the services' answers.
#include "lcl/error.h"
#include "wikimedia/html.h"
#include "wikimedia/licence.h"
#include "wikimedia/wikimedia.h"

#include <QTest>

class TestWikimedia : public QObject
{
    Q_OBJECT

private slots:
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
        // As the CommonsMetadata extension writes them.
        QTest::newRow("migrated") << QStringLiteral("CC BY-SA 3.0 migrated") << true;
        QTest::newRow("migrated, template") << QStringLiteral("cc-by-sa-3.0-migrated") << true;
        QTest::newRow("migrated with disclaimers") << QStringLiteral("cc-by-sa-3.0-migrated-with-disclaimers") << true;
        QTest::newRow("CC0 Universal") << QStringLiteral("CC0 1.0 Universal") << true;
        QTest::newRow("long port") << QStringLiteral("CC BY-SA 2.5 scotland") << true;
        QTest::newRow("IGO") << QStringLiteral("CC BY 3.0 IGO") << true;
        QTest::newRow("unported") << QStringLiteral("CC BY-SA 3.0 Unported") << true;
        QTest::newRow("template, port") << QStringLiteral("CC-BY-SA-3.0-DE") << true;
        QTest::newRow("CC BY 4.0 template") << QStringLiteral("CC-BY-4.0") << true;
        QTest::newRow("non-commercial, template") << QStringLiteral("cc-by-nc-sa-3.0-de") << false;
        QTest::newRow("no derivatives, port") << QStringLiteral("CC BY-ND 2.0 fr") << false;
        QTest::newRow("GFDL with version") << QStringLiteral("GFDL 1.2") << false;
        QTest::newRow("and GFDL") << QStringLiteral("CC BY-SA 3.0 and GFDL") << false;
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
        QCOMPARE(list[1].frenchLabel, QStringLiteral("Château de Vianden"));
    }

    // formatversion 1 keys pages by id; formatversion 2 lists them in an order of its own, missing ones
    // first, and maps the titles asked to its own spelling in "normalized". ("\/\/" in the JSON is "//",
    // which moc would take for a comment inside a raw string.)
    void imageInfoShapes()
    {
        const Wikimedia::ImageInfo v1 = Wikimedia::imageInfos(Wikimedia::parseAnswer(R"({"query": {"pages": {"77": {
            "ns": 6, "title": "File:A.jpg", "imageinfo": [{"thumburl": "\/\/upload.wikimedia.test/t/A.jpg",
            "thumbwidth": 400, "thumbheight": 267, "url": "\/\/upload.wikimedia.test/A.jpg", "mime": "image/jpeg",
            "descriptionurl": "\/\/commons.wikimedia.test/wiki/File:A.jpg",
            "extmetadata": {"Artist": {"value": "<i>Anne</i>", "source": "commons-desc-page"},
                            "LicenseShortName": {"value": "CC BY 2.0"}, "LicenseUrl": {"value": "https:\/\/x/by/2.0"}}}]}}}})"),
                                                              {QStringLiteral("File:A.jpg")})
                                            .value(QStringLiteral("File:A.jpg"))
                                            .info;
        QVERIFY(!v1.missing);
        QCOMPARE(v1.thumbUrl.toString(), QStringLiteral("//upload.wikimedia.test/t/A.jpg"));
        QCOMPARE(v1.thumbSize, QSize(400, 267));
        QCOMPARE(v1.artist, QStringLiteral("<i>Anne</i>"));
        QCOMPARE(v1.licenceShortName, QStringLiteral("CC BY 2.0"));
        QCOMPARE(v1.licenceUrl, QStringLiteral("https://x/by/2.0"));

        const QStringList titles{"File:b_1.jpg", "File:C.jpg", "File:D.jpg", "File:Left out.jpg", "File:C.jpg"};
        const QHash<QString, Wikimedia::FileInfo> v2 = Wikimedia::imageInfos(Wikimedia::parseAnswer(R"({
            "batchcomplete": true, "query": {
            "normalized": [{"fromencoded": false, "from": "File:b_1.jpg", "to": "File:B 1.jpg"}],
            "pages": [{"ns": 6, "title": "File:B 1.jpg", "missing": true},
                      {"ns": 6, "title": "File:D.jpg", "pageid": 3, "imageinfo": [{"mime": "image/jpeg"}]},
                      {"ns": 6, "title": "File:C.jpg", "pageid": 9, "imageinfo": [{"url": "\/\/u.test/C.jpg",
                       "width": 200, "height": 100, "mime": "image/jpeg"}]}]}})"),
                                                                             titles);
        QCOMPARE(v2.size(), 4);
        QVERIFY(v2["File:b_1.jpg"].error.isEmpty() && v2["File:b_1.jpg"].info.missing);
        QVERIFY(v2["File:C.jpg"].error.isEmpty() && !v2["File:C.jpg"].info.missing);
        QCOMPARE(v2["File:C.jpg"].info.thumbUrl.toString(), QStringLiteral("//u.test/C.jpg"));
        QCOMPARE(v2["File:C.jpg"].info.thumbSize, QSize(200, 100));
        QCOMPARE(v2["File:D.jpg"].error,
                 QStringLiteral("réponse inattendue du service (imageinfo sans adresse de l'image)"));
        QCOMPARE(v2["File:Left out.jpg"].error,
                 QStringLiteral("réponse inattendue du service (imageinfo sans « File:Left out.jpg »)"));

        // No pages at all: every title is left out, and nothing is read past the end.
        const QHash<QString, Wikimedia::FileInfo> empty = Wikimedia::imageInfos(
            Wikimedia::parseAnswer(R"({"query": {"pages": {}}})"), {QStringLiteral("File:A.jpg")});
        QVERIFY(!empty.value(QStringLiteral("File:A.jpg")).error.isEmpty());
        QVERIFY_THROWS_EXCEPTION(Error, Wikimedia::imageInfos(Wikimedia::parseAnswer(R"({"batchcomplete": true})"),
                                                              {QStringLiteral("File:A.jpg")}));
        QVERIFY_THROWS_EXCEPTION(Error, Wikimedia::parseAnswer("[1, 2]"));
    }

    // Lists of ids or titles for one call: at most so many values, and a URL the servers still read.
    void batches_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("sizes"); // values in each list
        QStringList ids;
        for (int i = 1; i <= 120; ++i)
            ids << QStringLiteral("Q%1").arg(i);
        const QString longName = QStringLiteral("File:Château fort de la vallée de l'Alzette, vu depuis le chemin "
                                                "des remparts au soleil couchant (été %1).jpg");
        QStringList titles;
        for (int i = 0; i < 50; ++i)
            titles << longName.arg(i); // about 175 bytes each once encoded
        QTest::newRow("none") << QStringList() << 50 << QList<int>();
        QTest::newRow("within one") << ids.first(50) << 50 << QList<int>{50};
        QTest::newRow("50 at most") << ids << 50 << QList<int>{50, 50, 20};
        QTest::newRow("one by one") << ids.first(3) << 1 << QList<int>{1, 1, 1};
        QTest::newRow("long names") << titles << 50 << QList<int>{22, 22, 6};
        QTest::newRow("longer alone than a list")
            << QStringList{"Q1", QString(5000, u'x'), "Q2"} << 50 << QList<int>{1, 1, 1};
    }
    void batches()
    {
        QFETCH(QStringList, values);
        QFETCH(int, count);
        QFETCH(QList<int>, sizes);
        const QStringList lists = Wikimedia::batches(values, count);
        QList<int> found;
        for (const QString &list : lists) {
            found << int(list.count(u'|') + 1);
            QVERIFY(QUrl::toPercentEncoding(list).size() <= Wikimedia::MaxBatchBytes || !list.contains(u'|'));
        }
        QCOMPARE(found, sizes);
        QCOMPARE(lists.join(u'|'), values.join(u'|'));
    }

    // Every reserved character of a value is percent-encoded, so that PHP reads the value as it was.
    void queryEncoding()
    {
        const QByteArray query = Wikimedia::encodeQuery(
            {{QStringLiteral("titles"), QStringLiteral("File:Tour + porte & cour = 100% #2.jpg|File:Été.jpg")},
             {QStringLiteral("a b"), QString()}});
        QCOMPARE(query,
                 QByteArray("titles=File%3ATour%20%2B%20porte%20%26%20cour%20%3D%20100%25%20%232.jpg%7CFile%3A%C3%"
                            "89t%C3%A9.jpg&a%20b="));
    }
};

QTEST_GUILESS_MAIN(TestWikimedia)
#include "tst_wikimedia.moc"
