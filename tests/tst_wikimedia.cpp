// The Wikimedia services' client without the network: the licence rule, the authors' HTML, the waits
// Retry-After asks, the addresses and batches of a request, and reading the services' answers.
#include "lcl/error.h"
#include "wikimedia/article.h"
#include "wikimedia/html.h"
#include "wikimedia/licence.h"
#include "wikimedia/wikimedia.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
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

    // A credit links its licence: the canonical address when the file's page gives none.
    void licenceAddress_data()
    {
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QString>("url");
        const QString cc = QStringLiteral("https://creativecommons.org/licenses/");
        QTest::newRow("CC BY-SA 3.0") << QStringLiteral("CC BY-SA 3.0") << cc + "by-sa/3.0/";
        QTest::newRow("CC BY 2.0") << QStringLiteral("CC BY 2.0") << cc + "by/2.0/";
        QTest::newRow("CC BY-SA 4.0") << QStringLiteral("CC BY-SA 4.0") << cc + "by-sa/4.0/";
        QTest::newRow("port") << QStringLiteral("CC BY-SA 3.0 de") << cc + "by-sa/3.0/de/";
        QTest::newRow("port, template spelling") << QStringLiteral("cc-by-sa-2.0-fr") << cc + "by-sa/2.0/fr/";
        QTest::newRow("long port") << QStringLiteral("CC BY-SA 2.5 scotland") << cc + "by-sa/2.5/scotland/";
        QTest::newRow("IGO") << QStringLiteral("CC BY 3.0 IGO") << cc + "by/3.0/igo/";
        QTest::newRow("migrated") << QStringLiteral("CC BY-SA 3.0 migrated") << cc + "by-sa/3.0/";
        QTest::newRow("migrated with disclaimers")
            << QStringLiteral("cc-by-sa-3.0-migrated-with-disclaimers") << cc + "by-sa/3.0/";
        QTest::newRow("unported") << QStringLiteral("CC BY-SA 3.0 Unported") << cc + "by-sa/3.0/";
        QTest::newRow("several versions") << QStringLiteral("CC BY-SA 3.0,2.5,2.0,1.0") << cc + "by-sa/3.0/";
        QTest::newRow("whole version") << QStringLiteral("CC BY 2") << cc + "by/2.0/";
        QTest::newRow("CC0") << QStringLiteral("CC0")
                             << QStringLiteral("https://creativecommons.org/publicdomain/zero/1.0/");
        QTest::newRow("CC0 Universal") << QStringLiteral("CC0 1.0 Universal")
                                       << QStringLiteral("https://creativecommons.org/publicdomain/zero/1.0/");
        QTest::newRow("no version") << QStringLiteral("CC BY-SA") << QString();
        QTest::newRow("public domain") << QStringLiteral("Public domain") << QString();
        QTest::newRow("non-commercial") << QStringLiteral("CC BY-NC-SA 2.0") << QString();
        QTest::newRow("GFDL") << QStringLiteral("GFDL") << QString();
    }
    void licenceAddress()
    {
        QFETCH(QString, shortName);
        QFETCH(QString, url);
        QCOMPARE(licenceUrl(shortName), url);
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
        QStringList leftOut;
        const QList<Wikimedia::Candidate> list =
            Wikimedia::candidates(Wikimedia::parseAnswer(answer), {"Q3", "Q2", "Q4", "Q1"}, &leftOut);
        QCOMPARE(leftOut, QStringList{"Q4"}); // missing is said, left out is not
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].id, QStringLiteral("Q3"));
        QVERIFY(list[0].countries.isEmpty() && list[0].image.isEmpty() && list[0].frenchLabel.isEmpty());
        QCOMPARE(list[1].id, QStringLiteral("Q1"));
        QCOMPARE(list[1].countries, QStringList{QStringLiteral("Q32")});
        QCOMPARE(list[1].image, QStringLiteral("Best.jpg"));
        QCOMPARE(list[1].frenchLabel, QStringLiteral("Château de Vianden"));
    }

    // What a card takes from an item: its place on the Earth (best rank, deprecated and other globes left
    // out), its French description, its frwiki article.
    // A card's link is a French Wikipedia article's, built from its title; a title that cannot be an
    // article's gives none, and an address reads back as its title only when it is such a link.
    void articleAddress_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("address"); // empty for none
        QTest::newRow("accents") << "Château de Vianden"
                                 << "https://fr.wikipedia.org/wiki/Ch%C3%A2teau_de_Vianden";
        QTest::newRow("kept as MediaWiki keeps them") << "Burg (Eltz), 1/2: a;b@c$d!e*f~"
                                                      << "https://fr.wikipedia.org/wiki/Burg_(Eltz),_1/2:_a;b@c$d!e*f~";
        QTest::newRow("apostrophe, question mark, ampersand, plus")
            << "Château d'Ansembourg ? & +"
            << "https://fr.wikipedia.org/wiki/Ch%C3%A2teau_d%27Ansembourg_%3F_%26_%2B";
        QTest::newRow("underscores") << "Château_de_Vianden"
                                     << "https://fr.wikipedia.org/wiki/Ch%C3%A2teau_de_Vianden";
        QTest::newRow("255 bytes") << QString(255, u'a') << "https://fr.wikipedia.org/wiki/" + QString(255, u'a');
        QTest::newRow("256 bytes") << QString(256, u'a') << "";
        QTest::newRow("30,000 characters") << QString(30000, u'x') << "";
        QTest::newRow("a path with a query and a fragment") << "../../etc/passwd?x=1#frag"
                                                            << "";
        QTest::newRow("a path segment") << "Vianden/../Spécial:Logout"
                                        << "";
        QTest::newRow("dot") << "."
                             << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("leading space") << " Vianden"
                                       << "";
        QTest::newRow("leading colon") << ":Vianden"
                                       << "";
        QTest::newRow("percent-encoded") << "Ch%C3%A2teau"
                                         << "";
        QTest::newRow("line feed") << "Vian\nden"
                                   << "";
        QTest::newRow("brackets") << "[[Vianden]]"
                                  << "";
        QTest::newRow("replacement character") << "Vian\uFFFDden"
                                               << "";
        QTest::newRow("special page") << "Spécial:Déconnexion"
                                      << "";
        QTest::newRow("media") << "Media:Vianden.jpg"
                               << "";
    }
    void articleAddress()
    {
        QFETCH(QString, title);
        QFETCH(QString, address);
        QCOMPARE(Wikimedia::articleAddress(title), address);
        if (!address.isEmpty())
            QCOMPARE(Wikimedia::articleTitle(address), QString(title).replace(u'_', u' '));
    }

    void articleTitle_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("title"); // empty for an address that is no such link
        QTest::newRow("Wikidata's own encoding") << "https://fr.wikipedia.org/wiki/Ch%C3%A2teau_d'Ansembourg"
                                                 << "Château d'Ansembourg";
        QTest::newRow("lower-case escapes") << "https://fr.wikipedia.org/wiki/Ch%c3%a2teau"
                                            << "Château";
        QTest::newRow("loopback") << "http://127.0.0.1:9/steal"
                                  << "";
        QTest::newRow("another host") << "https://evil.example/wiki/X"
                                      << "";
        QTest::newRow("plain http") << "http://fr.wikipedia.org/wiki/X"
                                    << "";
        QTest::newRow("another wiki") << "https://en.wikipedia.org/wiki/X"
                                      << "";
        QTest::newRow("a host that begins alike") << "https://fr.wikipedia.org.evil.example/wiki/X"
                                                  << "";
        QTest::newRow("a query") << "https://fr.wikipedia.org/wiki/X?action=raw"
                                 << "";
        QTest::newRow("a fragment") << "https://fr.wikipedia.org/wiki/X#top"
                                    << "";
        QTest::newRow("a path up") << "https://fr.wikipedia.org/wiki/../w/index.php"
                                   << "";
        QTest::newRow("an encoded path up") << "https://fr.wikipedia.org/wiki/%2E%2E/w"
                                            << "";
        QTest::newRow("not UTF-8") << "https://fr.wikipedia.org/wiki/Ch%E2teau"
                                   << "";
        QTest::newRow("an encoded line feed") << "https://fr.wikipedia.org/wiki/A%0AB"
                                              << "";
        QTest::newRow("a space") << "https://fr.wikipedia.org/wiki/A B"
                                 << "";
        QTest::newRow("no title") << "https://fr.wikipedia.org/wiki/"
                                  << "";
    }
    void articleTitle()
    {
        QFETCH(QString, address);
        QFETCH(QString, title);
        QCOMPARE(Wikimedia::articleTitle(address), title);
    }

    void cardFacts_data()
    {
        QTest::addColumn<QByteArray>("entity"); // the JSON of item Q1 but its id
        QTest::addColumn<std::optional<GeoPoint>>("place");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("article"); // the card's link, built from the title alone
        const auto p625 = [](const char *rank, double latitude, double longitude, const char *globe) {
            const QJsonObject value{
                {"latitude", latitude},
                {"longitude", longitude},
                {"altitude", QJsonValue::Null},
                {"precision", 0.0001},
                {"globe", QStringLiteral("http://www.wikidata.org/entity/") + QLatin1String(globe)}};
            const QJsonObject snak{{"snaktype", "value"},
                                   {"property", "P625"},
                                   {"datatype", "globe-coordinate"},
                                   {"datavalue", QJsonObject{{"type", "globecoordinate"}, {"value", value}}}};
            return QJsonDocument(QJsonObject{{"mainsnak", snak}, {"type", "statement"}, {"rank", rank}})
                .toJson(QJsonDocument::Compact);
        };
        const auto claims = [](const QList<QByteArray> &statements) {
            return R"("claims": {"P625": [)" + statements.join(',') + "]}";
        };
        const std::optional<GeoPoint> none;
        const GeoPoint vianden{49.9361, 6.2019};
        QTest::newRow("all of it") << (claims({p625("normal", 49.9361, 6.2019, "Q2")}) +
                                       R"(, "descriptions": {"fr": {"language": "fr", "value": "château fort"}},
                   "sitelinks": {"frwiki": {"site": "frwiki", "title": "Château de Vianden", "badges": [],
                   "url": "https:\/\/fr.wikipedia.org\/wiki\/Ch%C3%A2teau_de_Vianden"}})")
                                   << std::optional(vianden) << "château fort"
                                   << "Château de Vianden"
                                   << "https://fr.wikipedia.org/wiki/Ch%C3%A2teau_de_Vianden";
        QTest::newRow("nothing") << QByteArray(R"("claims": {})") << none << ""
                                 << ""
                                 << "";
        QTest::newRow("on Mars") << claims({p625("normal", 4.5, 137.4, "Q111")}) << none << ""
                                 << ""
                                 << "";
        QTest::newRow("the Earth after Mars")
            << claims({p625("normal", 4.5, 137.4, "Q111"), p625("normal", 49.9361, 6.2019, "Q2")})
            << std::optional(vianden) << ""
            << ""
            << "";
        QTest::newRow("deprecated") << claims({p625("deprecated", 10, 10, "Q2"), p625("normal", 49.9361, 6.2019, "Q2")})
                                    << std::optional(vianden) << ""
                                    << ""
                                    << "";
        QTest::newRow("only deprecated") << claims({p625("deprecated", 10, 10, "Q2")}) << none << ""
                                         << ""
                                         << "";
        QTest::newRow("preferred") << claims({p625("normal", 10, 10, "Q2"), p625("preferred", 49.9361, 6.2019, "Q2")})
                                   << std::optional(vianden) << ""
                                   << ""
                                   << "";
        QTest::newRow("out of range") << claims({p625("normal", 95, 10, "Q2")}) << none << ""
                                      << ""
                                      << "";
        QTest::newRow("no value")
            << QByteArray(R"("claims": {"P625": [{"mainsnak": {"snaktype": "somevalue", "property": "P625"},
                          "rank": "preferred"}]})")
            << none << ""
            << ""
            << "";
        QTest::newRow("coordinates as text")
            << QByteArray(R"("claims": {"P625": [{"mainsnak": {"snaktype": "value", "property": "P625",
                "datavalue": {"type": "globecoordinate", "value": {"latitude": "49.9", "longitude": "6.2",
                "globe": "http:\/\/www.wikidata.org\/entity\/Q2"}}}, "rank": "normal"}]})")
            << none << ""
            << ""
            << "";
        QTest::newRow("article without its address")
            << QByteArray(R"("claims": {}, "sitelinks": {"frwiki": {"site": "frwiki", "title": "Vianden"}})") << none
            << ""
            << "Vianden"
            << "https://fr.wikipedia.org/wiki/Vianden";
        for (const char *url : {"ftp:\\/\\/example.org\\/Vianden", "http:\\/\\/127.0.0.1:9\\/steal",
                                "https:\\/\\/evil.example\\/wiki\\/X"})
            QTest::addRow("article's address %s", url)
                << QByteArray(
                       R"("claims": {}, "sitelinks": {"frwiki": {"site": "frwiki", "title": "Vianden", "url": ")") +
                       url + "\"}}"
                << none << ""
                << "Vianden"
                << "https://fr.wikipedia.org/wiki/Vianden";
        QTest::newRow("a title that is a path")
            << QByteArray("\"claims\": {}, \"sitelinks\": {\"frwiki\": {\"site\": \"frwiki\", "
                          "\"title\": \"../../etc/passwd?x=1#frag\", \"url\": \"https://fr.wikipedia.org/wiki/X\"}}")
            << none << ""
            << "../../etc/passwd?x=1#frag"
            << "";
    }
    void cardFacts()
    {
        QFETCH(QByteArray, entity);
        QFETCH(std::optional<GeoPoint>, place);
        QFETCH(QString, description);
        QFETCH(QString, title);
        QFETCH(QString, article);
        const QByteArray answer = R"({"entities": {"Q1": {"type": "item", "id": "Q1", )" + entity + "}}}";
        const QList<Wikimedia::Candidate> list = Wikimedia::candidates(Wikimedia::parseAnswer(answer), {"Q1"});
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].place, place);
        QCOMPARE(list[0].description, description);
        QCOMPARE(list[0].articleTitle, title);
        QCOMPARE(Wikimedia::articleAddress(list[0].articleTitle), article);
    }

    // The item a card comes from: the photo's, or else the one named so in the castle's country.
    void describedItem()
    {
        const auto item = [](const char *id, const char *label, const char *country, const char *image) {
            Wikimedia::Candidate candidate;
            candidate.id = QLatin1String(id);
            candidate.frenchLabel = QString::fromUtf8(label);
            candidate.countries = {QLatin1String(country)};
            candidate.image = QLatin1String(image);
            return candidate;
        };
        const QList<Wikimedia::Candidate> noImage{item("Q1", "Vianden", "Q31", "A.jpg"), item("Q2", "Autre", "Q32", ""),
                                                  item("Q3", "Vianden", "Q32", "")};
        const Wikimedia::Choice none = Wikimedia::chooseCandidate(noImage, "Vianden", "Q32");
        QVERIFY(!none.chosen);
        QCOMPARE(none.described->id, QStringLiteral("Q3"));
        QCOMPARE(Wikimedia::chooseCandidate(noImage.mid(0, 2), "Vianden", "Q32").described->id, QStringLiteral("Q2"));
        QVERIFY(!Wikimedia::chooseCandidate(noImage.mid(0, 1), "Vianden", "Q32").described);
        const QList<Wikimedia::Candidate> withImage{item("Q3", "Vianden", "Q32", ""),
                                                    item("Q4", "Autre", "Q32", "B.jpg")};
        const Wikimedia::Choice chosen = Wikimedia::chooseCandidate(withImage, "Vianden", "Q32");
        QCOMPARE(chosen.chosen->id, QStringLiteral("Q4"));
        QCOMPARE(chosen.described->id, QStringLiteral("Q4"));
    }

    // TextExtracts answers: through normalised and redirected titles, missing pages empty, pages past the
    // answer's limit left out for its continuation.
    void extracts()
    {
        const QByteArray answer = R"({"continue": {"excontinue": 2, "continue": "||"}, "query": {
            "normalized": [{"fromencoded": false, "from": "château_de_Vianden", "to": "Château de Vianden"}],
            "redirects": [{"from": "Vianden, château", "to": "Château de Vianden"}],
            "pages": [{"ns": 0, "title": "Nulle part", "missing": true},
                      {"pageid": 7, "ns": 0, "title": "Château de Vianden", "extract": "Le château."},
                      {"pageid": 8, "ns": 0, "title": "Beaufort", "extract": ""},
                      {"pageid": 9, "ns": 0, "title": "Clervaux"}]}})";
        const QJsonObject parsed = Wikimedia::parseAnswer(answer);
        QStringList leftOut;
        const QHash<QString, QString> found = Wikimedia::extracts(
            parsed, {"château_de_Vianden", "Vianden, château", "Nulle part", "Beaufort", "Clervaux", "Absent"},
            &leftOut);
        QCOMPARE(found.value("château_de_Vianden"), QStringLiteral("Le château."));
        QCOMPARE(found.value("Vianden, château"), QStringLiteral("Le château."));
        QVERIFY(found.contains("Nulle part") && found.value("Nulle part").isEmpty());
        QVERIFY(found.contains("Beaufort") && found.value("Beaufort").isEmpty());
        QCOMPARE(found.size(), 4);
        QCOMPARE(leftOut, (QStringList{"Clervaux", "Absent"}));
        QCOMPARE(QString::fromLatin1(Wikimedia::encodeQuery(Wikimedia::extractsContinuation(parsed))),
                 QStringLiteral("excontinue=2&continue=%7C%7C"));
        QVERIFY(Wikimedia::extractsContinuation(Wikimedia::parseAnswer(R"({"batchcomplete": true})")).isEmpty());
        QVERIFY_THROWS_EXCEPTION(Error,
                                 Wikimedia::extracts(Wikimedia::parseAnswer(R"({"query": {}})"), {"A"}, nullptr));
    }

    // An introduction sent as HTML (a request without explaintext, as some mirrors and older wikis answer)
    // is made plain text; a plain one is kept as it is, angle brackets included.
    void extractText_data()
    {
        QTest::addColumn<QString>("extract");
        QTest::addColumn<QString>("text");
        QTest::newRow("recorded HTML")
            << "<p class=\"mw-empty-elt\">\n</p>\n<p><b>Douglas Noel Adams</b> (1952&#8211;2001) &amp; "
               "<i>H2G2</i>.</p><p>Second paragraphe.</p>"
            << "Douglas Noel Adams (1952–2001) & H2G2. Second paragraphe.";
        QTest::newRow("after white space") << "\n  <div><p>Un &lt;château&gt;.</p></div>"
                                           << "Un <château>.";
        QTest::newRow("plain text with brackets") << "a < b et c > d."
                                                  << "a < b et c > d.";
        QTest::newRow("plain text beginning with a bracket") << "<3 ans> de travaux"
                                                             << "<3 ans> de travaux";
        QTest::newRow("plain text with an ampersand") << "Fer &amp; pierre."
                                                      << "Fer &amp; pierre.";
    }
    void extractText()
    {
        QFETCH(QString, extract);
        QFETCH(QString, text);
        const QJsonObject answer{
            {"query", QJsonObject{{"pages", QJsonArray{QJsonObject{
                                                {"pageid", 7}, {"ns", 0}, {"title", "A"}, {"extract", extract}}}}}}};
        QCOMPARE(Wikimedia::extracts(answer, {"A"}, nullptr).value("A"), text);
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

    // Both error forms: the old one, and the list an errorformat asks for, in either format version.
    void errors_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("info");
        QTest::newRow("old form")
            << QByteArray("{\"error\": {\"code\": \"no-such-entity\", \"info\": \"Could not find an entity with the ID "
                          "\\\"Q9\\\".\", \"id\": \"Q9\", \"*\": \"See the docs\"}, \"servedby\": \"mw1\"}")
            << true << "no-such-entity"
            << "Could not find an entity with the ID \"Q9\".";
        QTest::newRow("plain text")
            << QByteArray(
                   R"({"errors": [{"code": "maxlag", "text": "Waiting for 10.64.16.8: 6 seconds lagged.", "data": {"lag": 6}, "module": "main"}], "docref": "See the docs"})")
            << true << "maxlag"
            << "Waiting for 10.64.16.8: 6 seconds lagged.";
        QTest::newRow("format version 1")
            << QByteArray(R"({"errors": [{"code": "badvalue", "*": "Unrecognized value.", "module": "main"}]})") << true
            << "badvalue"
            << "Unrecognized value.";
        QTest::newRow("html")
            << QByteArray(
                   R"({"errors": [{"code": "internal_api_error_DBQueryError", "html": "<b>[X1]</b> Caught exception &amp; more", "module": "main"}]})")
            << true << "internal_api_error_DBQueryError"
            << "[X1] Caught exception & more";
        QTest::newRow("raw")
            << QByteArray(
                   R"({"errors": [{"code": "toomanyvalues", "key": "apierror-toomanyvalues", "params": ["ids", 50], "module": "wbgetentities"}]})")
            << true << "toomanyvalues"
            << "apierror-toomanyvalues";
        QTest::newRow("code only") << QByteArray(R"({"errors": [{"code": "readonly", "module": "main"}]})") << true
                                   << "readonly" << QString();
        QTest::newRow("the first of two")
            << QByteArray(R"({"errors": [{"code": "a", "text": "A"}, {"code": "b", "text": "B"}]})") << true << "a"
            << "A";
        QTest::newRow("an empty list") << QByteArray(R"({"errors": [], "query": {}})") << false << QString()
                                       << QString();
        QTest::newRow("warnings only") << QByteArray(R"({"warnings": [{"code": "x", "text": "y"}], "query": {}})")
                                       << false << QString() << QString();
    }
    void errors()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, error);
        QFETCH(QString, code);
        QFETCH(QString, info);
        const std::optional<Wikimedia::ApiError> read = Wikimedia::apiError(Wikimedia::parseAnswer(answer));
        QCOMPARE(read.has_value(), error);
        if (read) {
            QCOMPARE(read->code, code);
            QCOMPARE(read->info, info);
        }
    }

    // What imageinfo says of each page: described (a file of a shared repository too, "missing" as a local
    // page), missing, or not yet (past where a long answer was cut).
    void pageStates_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("state");
        const QByteArray info =
            R"("imageinfo": [{"url": "https:\/\/u.test/A.jpg", "width": 2, "height": 1, "mime": "image/jpeg"}])";
        QTest::newRow("local") << R"({"ns": 6, "title": "File:A.jpg", "pageid": 5, "imagerepository": "local", )" +
                                      info + "}"
                               << "there";
        QTest::newRow("shared")
            << R"({"ns": 6, "title": "File:A.jpg", "missing": true, "known": true, "imagerepository": "shared", )" +
                   info + "}"
            << "there";
        QTest::newRow("shared, version 1")
            << R"({"ns": 6, "title": "File:A.jpg", "missing": "", "known": "", "imagerepository": "shared", )" + info +
                   "}"
            << "there";
        QTest::newRow("missing") << QByteArray(
                                        R"({"ns": 6, "title": "File:A.jpg", "missing": true, "imagerepository": ""})")
                                 << "missing";
        QTest::newRow("known, not described")
            << QByteArray(R"({"ns": 6, "title": "File:A.jpg", "missing": true, "known": true})") << "missing";
        QTest::newRow("invalid") << QByteArray(R"({"title": "File:A.jpg", "invalid": true})") << "missing";
        QTest::newRow("page without a file")
            << QByteArray(R"({"ns": 6, "title": "File:A.jpg", "pageid": 3, "imagerepository": ""})") << "missing";
        QTest::newRow("not yet described")
            << QByteArray(R"({"ns": 6, "title": "File:A.jpg", "pageid": 3})") << "left out";
        QTest::newRow("not listed") << QByteArray(R"({"ns": 6, "title": "File:B.jpg", "pageid": 3})") << "left out";
    }
    void pageStates()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, state);
        const Wikimedia::FileInfo file =
            Wikimedia::imageInfos(Wikimedia::parseAnswer(R"({"query": {"pages": [)" + page + "]}}"),
                                  {QStringLiteral("File:A.jpg")})
                .value(QStringLiteral("File:A.jpg"));
        const QString found = file.leftOut            ? QStringLiteral("left out")
                              : !file.error.isEmpty() ? file.error
                              : file.info.missing     ? QStringLiteral("missing")
                                                      : QStringLiteral("there");
        QCOMPARE(found, state);
        if (file.leftOut)
            QCOMPARE(file.error, QStringLiteral("réponse inattendue du service (imageinfo sans « File:A.jpg »)"));
    }

    // A long imageinfo answer is continued (iicontinue); the older versions of one file are not (iistart),
    // and a continuation never changes what else was asked.
    void continuation_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("query"); // of the parameters, empty for none
        QTest::newRow("more files")
            << QByteArray(
                   R"({"continue": {"iicontinue": "Yellow_duck.jpg|20170412090628", "continue": "||"}, "query": {"pages": []}})")
            << "iicontinue=Yellow_duck.jpg%7C20170412090628&continue=%7C%7C";
        QTest::newRow("older versions")
            << QByteArray(
                   R"({"continue": {"iistart": "2022-06-02T00:30:25Z", "continue": "||"}, "query": {"pages": []}})")
            << QString();
        QTest::newRow("other names left out")
            << QByteArray(R"({"continue": {"iicontinue": "B.jpg|1", "titles": "File:Other.jpg", "action": "edit"}})")
            << "iicontinue=B.jpg%7C1";
        QTest::newRow("complete") << QByteArray(R"({"batchcomplete": true, "query": {"pages": []}})") << QString();
        QTest::newRow("not text") << QByteArray(R"({"continue": {"iicontinue": 12}})") << QString();
    }
    void continuation()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, query);
        QCOMPARE(QString::fromLatin1(
                     Wikimedia::encodeQuery(Wikimedia::imageInfoContinuation(Wikimedia::parseAnswer(answer)))),
                 query);
    }

    // Lists of values asked of a service that fails a whole call for one bad value, or leaves values out:
    // the bad value is found by halves and fails alone, a value left out is asked again alone.
    void askInLists_data()
    {
        QTest::addColumn<int>("values");      // Q1…Qn
        QTest::addColumn<QStringList>("bad"); // a call with one of these fails
        QTest::addColumn<QString>("code");    // of its error
        QTest::addColumn<QStringList>("leftOutOnce");
        QTest::addColumn<QStringList>("leftOutAlways");
        QTest::addColumn<int>("calls");
        QTest::addColumn<QStringList>("failed");
        QTest::newRow("all well") << 120 << QStringList() << QString() << QStringList() << QStringList() << 3
                                  << QStringList();
        QTest::newRow("an entity that cannot be served")
            << 50 << QStringList{"Q17"} << "internal_api_error_InvalidArgumentException" << QStringList()
            << QStringList() << 13 << QStringList{"Q17"};
        QTest::newRow("an id refused") << 50 << QStringList{"Q50"} << "no-such-entity" << QStringList() << QStringList()
                                       << 13 << QStringList{"Q50"};
        QTest::newRow("two bad values") << 8 << QStringList{"Q1", "Q8"} << "no-such-entity" << QStringList()
                                        << QStringList() << 11 << QStringList{"Q1", "Q8"};
        QTest::newRow("one value, bad") << 1 << QStringList{"Q1"} << "no-such-entity" << QStringList() << QStringList()
                                        << 1 << QStringList{"Q1"};
        QTest::newRow("an error of the whole call")
            << 50 << QStringList{"Q3"} << "readonly" << QStringList() << QStringList() << 1 << QStringList{"*"};
        QTest::newRow("left out once") << 50 << QStringList() << QString() << QStringList{"Q7", "Q9"} << QStringList()
                                       << 3 << QStringList();
        QTest::newRow("left out always") << 50 << QStringList() << QString() << QStringList() << QStringList{"Q7"} << 2
                                         << QStringList{"Q7"};
    }
    void askInLists()
    {
        QFETCH(int, values);
        QFETCH(QStringList, bad);
        QFETCH(QString, code);
        QFETCH(QStringList, leftOutOnce);
        QFETCH(QStringList, leftOutAlways);
        QFETCH(int, calls);
        QFETCH(QStringList, failed);
        QStringList ids;
        for (int i = 1; i <= values; ++i)
            ids << QStringLiteral("Q%1").arg(i);
        if (failed == QStringList{"*"})
            failed = ids;
        failed.sort(); // as the map keeps them

        int asked = 0;
        qsizetype longest = 0;
        QSet<QString> served;
        QMap<QString, QString> fails;
        const auto ask = [&](const QStringList &list) {
            ++asked;
            longest = std::max(longest, list.size());
            for (const QString &value : list)
                if (bad.contains(value))
                    throw Wikimedia::ApiFailure(code, QStringLiteral("erreur de Wikidata : %1 (%2)").arg(value, code));
            QStringList leftOut;
            for (const QString &value : list) {
                if (leftOutAlways.contains(value) || (leftOutOnce.contains(value) && list.size() > 1))
                    leftOut << value;
                else
                    served.insert(value);
            }
            return leftOut;
        };
        Wikimedia::askInLists(ids, Wikimedia::MaxBatch, QStringLiteral("wbgetentities"), ask,
                              [&](const QString &value, const QString &why) {
                                  QVERIFY2(!fails.contains(value), qPrintable(value));
                                  fails.insert(value, why);
                              });
        QCOMPARE(asked, calls);
        QVERIFY(longest <= Wikimedia::MaxBatch);
        QCOMPARE(fails.keys(), failed);
        for (const QString &id : std::as_const(ids))
            QCOMPARE(served.contains(id), !fails.contains(id));
        for (auto fail = fails.cbegin(); fail != fails.cend(); ++fail) {
            if (leftOutAlways.contains(fail.key()))
                QCOMPARE(*fail,
                         QStringLiteral("réponse inattendue du service (wbgetentities sans « %1 »)").arg(fail.key()));
            else if (failed.size() == 1 || code != u"readonly")
                QCOMPARE(*fail, QStringLiteral("erreur de Wikidata : %1 (%2)").arg(fail.key(), code));
        }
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
