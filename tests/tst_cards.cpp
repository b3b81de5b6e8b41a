// Each castle's card, pics/fiches.tsv: its format, its bounded reader fed hostile lines and files, and the
// helpers that set and merge cards. The credits file shares the reader, its bounds and its hostile files.
#include "fixture.h"
#include "lcl/error.h"
#include "photos/cards.h"
#include "photos/credits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTest>

#include <cmath>
#include <limits>

#include <unistd.h>

namespace {

const QByteArray Header = "nom\twikidata\tlatitude\tlongitude\tdescription\tarticle\textrait\n";
// A valid record placed after the bad ones. Finding the name "Good" among the cards read shows
// that the reader went on after refusing a line.
const QByteArray GoodLine = "Good\tQ9\t49.9\t6.2\td\thttps://fr.wikipedia.org/wiki/Good\tIntro.\n";

// A card with every field filled and each value in a form the reader accepts, so it comes back
// from a file unchanged. The tests copy it and alter one or two fields, which ties any difference
// in the result to those fields.
const CastleCard Vianden{"Château de Vianden",
                         "Q1",
                         GeoPoint{49.9369, 6.2017},
                         "château fort au Luxembourg",
                         "https://fr.wikipedia.org/wiki/Ch%C3%A2teau_de_Vianden",
                         "Le château de Vianden est un château fort."};

// Keeps the order of the cards, so comparing the result checks the order of the records as well as
// which ones survived.
QByteArrayList namesOf(const CastleCards &cards)
{
    QByteArrayList names;
    for (const CastleCard &card : cards)
        names.append(card.name);
    return names;
}

// The length in characters equals the length in UTF-8 bytes as long as c is ASCII, as it is in the
// calls here. That is what lets these strings hit byte limits exactly.
QString text(qsizetype bytes, char c)
{
    return QString(bytes, QLatin1Char(c));
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row and fetches its columns by name and exact type. A
// failed QCOMPARE or QVERIFY returns from the slot it stands in, so checks placed before an index
// or a dereference protect it.
class TestCards : public QObject
{
    Q_OBJECT

private slots:
    // Fields holding the separators come back as they were; places and empty fields too.
    void roundTrip()
    {
        // The second name holds a slash, a backslash and a tab, and the third a byte that is not
        // UTF-8, because names are kept as raw bytes. The third place, 0 and 0, is a real position
        // and must stay distinct from the fourth card's missing one.
        const CastleCards cards{
            Vianden,
            {"Burcht/Kasteel\\Beersel\tx", "Q22", GeoPoint{-0.5, -179.25}, "Tab\there, back\\slash", {}, {}},
            {QByteArray("Ch\xc3\xa2teau \xff raw"), {}, GeoPoint{0, 0}, {}, {}, {}},
            {"Nowhere",
             "Q3",
             std::nullopt,
             {},
             "https://fr.wikipedia.org/wiki/A_%3F_b_%26_d%2Be",
             "Deux\nparagraphes."},
        };
        const QByteArray text = formatCards(cards);
        // A name must come back byte for byte, so its tab is written as the escape \t. A
        // description is text for display: its tab becomes a space, while its backslash is still
        // doubled so that the reader does not take it for an escape.
        QVERIFY2(text.startsWith(Header + "Château de Vianden\tQ1\t49.9369\t6.2017\tchâteau fort au Luxembourg\t"
                                          "https://fr.wikipedia.org/wiki/Ch%C3%A2teau_de_Vianden\tLe château de "
                                          "Vianden est un château fort.\n"
                                          "Burcht/Kasteel\\\\Beersel\\tx\tQ22\t-0.5\t-179.25\tTab here, "
                                          "back\\\\slash\t\t\n"),
                 text.constData());
        // One line for the header and one for each of the four cards. The line break inside the
        // fourth introduction must therefore not reach the file, where it would end the record.
        QCOMPARE(text.count('\n'), 5);
        CastleCards expected = cards;
        // The break between the two paragraphs comes back as a single space, so the expected card
        // differs from the one written.
        expected[3].introduction = QStringLiteral("Deux paragraphes.");
        expected[1].description = QStringLiteral("Tab here, back\\slash"); // a line on the card
        QCOMPARE(parseCards(text), expected);

        WorkDir dir;
        const QString path = cardsPath(dir.path());
        QCOMPARE(path, dir.path() + QStringLiteral("/pics/fiches.tsv"));
        writeCardsFile(path, cards);
        QCOMPARE(readCardsFile(path), expected);
        // The writer must leave nothing but the cards file itself. A second visible file in the
        // folder, such as a temporary one, would fail this comparison.
        QCOMPARE(QDir(dir.path() + QStringLiteral("/pics")).entryList(QDir::Files), QStringList{"fiches.tsv"});
        // Read as an editor may have saved it.
        QCOMPARE(parseCards(QByteArray(text).replace("\n", "\r\n") + "\r\n"), expected);
        // A file that does not exist reads as no cards, without an exception, so a folder that has
        // no cards yet needs no special case.
        QCOMPARE(readCardsFile(dir.path() + QStringLiteral("/none.tsv")), CastleCards());
    }

    // Whatever a card holds, its line is one the reader takes back: each field is bounded as written, and an
    // id or article address the reader would refuse is left out.
    void writtenLinesReadBack_data()
    {
        QTest::addColumn<CastleCard>("card");
        QTest::addColumn<CastleCard>("read"); // what the file gives back
        const QString longDescription = text(20000, 'd');
        CastleCard described = Vianden;
        described.description = longDescription;
        CastleCard bounded = Vianden;
        // The description is shortened to its byte bound with the same helper a caller would use,
        // rather than the card being dropped.
        bounded.description = boundedText(longDescription, MaxDescriptionBytes);
        QTest::newRow("a description of 20,000 characters") << described << bounded;

        // The address has the accepted form and fails on its length alone, since 20 KB is more
        // than the 16384 bytes a line may have. It is dropped whole, because a shortened address
        // would point to another article.
        CastleCard longAddress = Vianden;
        longAddress.article = QStringLiteral("https://fr.wikipedia.org/wiki/") + text(20 * 1024, 'a');
        CastleCard noArticle = Vianden;
        noArticle.article.clear();
        QTest::newRow("an article address of 20 KB") << longAddress << noArticle;
        CastleCard elsewhere = Vianden;
        elsewhere.article = QStringLiteral("http://127.0.0.1:9/steal");
        QTest::newRow("an article address elsewhere") << elsewhere << noArticle;
        // Lower-case escapes and a bare apostrophe are another spelling of an accepted address.
        // The address is kept and comes back in one spelling: %c3%a2 becomes %C3%A2 and the
        // apostrophe becomes %27.
        CastleCard otherwise = Vianden;
        otherwise.article = QStringLiteral("https://fr.wikipedia.org/wiki/Ch%c3%a2teau_d'Ansembourg");
        CastleCard encoded = Vianden;
        encoded.article = QStringLiteral("https://fr.wikipedia.org/wiki/Ch%C3%A2teau_d%27Ansembourg");
        QTest::newRow("an article address otherwise encoded") << otherwise << encoded;

        // The form is right, a Q followed by digits, but the id is longer than a whole line may
        // be. Only the id is lost; the rest of the card is still written.
        CastleCard badId = Vianden;
        badId.wikidataId = QStringLiteral("Q") + text(30000, '1');
        CastleCard noId = Vianden;
        noId.wikidataId.clear();
        QTest::newRow("an id of 30,000 digits") << badId << noId;

        // A backslash takes two bytes once escaped, so the 6,000 in the name fill 12,000 of the
        // line's 16384 bytes. The bounded description still fits in what remains, the introduction
        // does not, and it is the introduction that is given up.
        CastleCard everything = Vianden;
        everything.name = QByteArray(6000, '\\');
        everything.description = QString(20000, u'\\');
        everything.introduction = QString(20000, u'\\');
        CastleCard roomForTheName = everything;
        roomForTheName.introduction.clear();
        roomForTheName.description = boundedText(everything.description, MaxDescriptionBytes);
        QTest::newRow("a name of 6,000 backslashes, and all the rest") << everything << roomForTheName;
        // Here the name takes 15,000 bytes and leaves 1,384. The description now goes as well as
        // the introduction, while the short fields, which are the id, the place and the article,
        // still fit and stay.
        CastleCard longName = everything;
        longName.name = QByteArray(7500, '\\');
        CastleCard nameOnly = longName;
        nameOnly.introduction.clear();
        nameOnly.description.clear();
        QTest::newRow("a name of 7,500 backslashes") << longName << nameOnly;
        // The escaped name alone takes 18,000 bytes, more than a line may have, and a name is not
        // shortened. No line is written for the card; the empty card in the second column stands
        // for that.
        CastleCard tooLong = Vianden;
        tooLong.name = QByteArray(9000, '\\');
        QTest::newRow("a name no line holds") << tooLong << CastleCard{};
    }
    void writtenLinesReadBack()
    {
        QFETCH(CastleCard, card);
        QFETCH(CastleCard, read);
        QStringList problems;
        // Vianden follows the card under test, so a line that was badly ended or too long would
        // also damage or lose the second record. An empty problem list shows that the reader
        // refused nothing the writer produced.
        const CastleCards back = parseCards(formatCards({card, Vianden}), &problems);
        QCOMPARE(problems, QStringList());
        // An empty name in the expected card means that no record was written for it, leaving
        // Vianden alone.
        QCOMPARE(back, (read.name.isEmpty() ? CastleCards{Vianden} : CastleCards{read, Vianden}));
    }

    // Decimal degrees with a point whatever the locale, rounded to 7 places, never an exponent.
    void degrees_data()
    {
        QTest::addColumn<double>("degrees");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("Vianden") << 49.9369 << QByteArray("49.9369");
        QTest::newRow("west") << -1.5536 << QByteArray("-1.5536");
        QTest::newRow("whole") << 6.0 << QByteArray("6");
        QTest::newRow("limit") << -180.0 << QByteArray("-180");
        // The eighth and ninth decimals are 8 and 9, so the seventh is rounded up from 7 to 8.
        QTest::newRow("rounded to 7 places") << 2.123456789 << QByteArray("2.1234568");
        QTest::newRow("tiny") << 1e-300 << QByteArray("0");
        // Rounding to 7 places gives a negative zero, whose sign must not be written.
        QTest::newRow("minus zero once rounded") << -0.00000001 << QByteArray("0");
        // This uses all 7 places exactly. A general number format would turn so small a value into
        // 1.23e-05, which the reader refuses because of the exponent.
        QTest::newRow("small") << 0.0000123 << QByteArray("0.0000123");
    }
    void degrees()
    {
        QFETCH(double, degrees);
        QFETCH(QByteArray, written);
        // The default locale belongs to the whole process, so it is saved here to be put back for
        // the tests that follow.
        const QLocale before;
        // French writes a comma as the decimal mark. A formatter that followed the default locale
        // would give "49,9369", which the reader does not accept.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        const QByteArray shown = formatDegrees(degrees);
        // Restored before the comparison, because a failing QCOMPARE returns at once and would
        // leave the French locale in force.
        QLocale::setDefault(before);
        QCOMPARE(shown, written);
        // and it reads back as the same number
        const CastleCards cards = parseCards(Header + "A\t\t0\t" + shown + "\t\t\t\n");
        // The size is checked first, since the next line takes the first card and its place. The
        // number was put in the longitude column because the row for -180 would be out of range as
        // a latitude.
        QCOMPARE(cards.size(), 1);
        QCOMPARE(formatDegrees(cards[0].place->longitude), written);
    }

    void invalidPlaceNotWritten()
    {
        // A writer never writes what its reader refuses.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // One latitude is not a number and the other is 1 degree past the pole. Each card is still
        // written, with its place left empty, so both names come back and the reader has nothing
        // to report.
        const CastleCards cards{{"A", {}, GeoPoint{nan, 2}, {}, {}, {}}, {"B", {}, GeoPoint{91, 2}, {}, {}, {}}};
        QStringList problems;
        const CastleCards read = parseCards(formatCards(cards), &problems);
        QCOMPARE(problems, QStringList());
        QCOMPARE(namesOf(read), (QByteArrayList{"A", "B"}));
        QVERIFY(!read[0].place && !read[1].place);
    }

    // One paragraph of at most MaxIntroductionBytes bytes of UTF-8, cut between characters.
    void introduction_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::newRow("short") << QStringLiteral("Un château.") << QStringLiteral("Un château.");
        // Runs of spaces, tabs and line breaks become one space and those at the ends go, but the
        // no-break space before the colon is part of the French text and is kept.
        QTest::newRow("paragraphs and spaces joined") << QStringLiteral("  Un château\u00a0:\n\nfort.\r\n\tRuiné.  ")
                                                      << QStringLiteral("Un château\u00a0: fort. Ruiné.");
        // Only the vertical tab counts as a blank. The U+FEFF is content, and stays even when
        // trimming makes it the first character of the field.
        QTest::newRow("a byte-order mark after a blank") << QStringLiteral("\v\uFEFF") << QStringLiteral("\uFEFF");
        QTest::newRow("exactly the bound") << text(MaxIntroductionBytes, 'a') << text(MaxIntroductionBytes, 'a');
        // The ellipsis takes three bytes in UTF-8, so the letters stop 3 bytes short of the bound
        // and the result is exactly as long as allowed.
        QTest::newRow("one byte over, no space")
            << text(MaxIntroductionBytes + 1, 'a') << text(MaxIntroductionBytes - 3, 'a') + QStringLiteral("…");
        // "é" is two bytes: the bound minus the ellipsis falls inside one.
        QTest::newRow("cut before a character, not inside")
            << QStringLiteral("ab") + QString(MaxIntroductionBytes, u'é')
            << QStringLiteral("ab") + QString((MaxIntroductionBytes - 6) / 2, u'é') + QStringLiteral("…");
        // At 2,501 bytes this is over the bound, and the cut would fall among the b's. It moves
        // back to the space so that no broken word is shown, and the space is removed before the
        // ellipsis.
        QTest::newRow("at a word's end") << text(1500, 'a') + QStringLiteral(" ") + text(1000, 'b')
                                         << text(1500, 'a') + QStringLiteral("…");
        // Each of these characters needs two UTF-16 units, which QString's fill constructor cannot
        // repeat, hence the x's replaced one by one. With 511 of them the result takes 511 × 4 + 3
        // = 2047 bytes; one more would make 2051, over the bound.
        QTest::newRow("four-byte characters")
            << QString(MaxIntroductionBytes, u'x').replace(u'x', QStringLiteral("\U0001F3F0"))
            << QString(511, u'x').replace(u'x', QStringLiteral("\U0001F3F0")) + QStringLiteral("…");
    }
    void introduction()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        const QString bounded = boundedIntroduction(text);
        QCOMPARE(bounded, kept);
        QVERIFY(bounded.toUtf8().size() <= MaxIntroductionBytes);
        // Bounding twice must change nothing. A card is bounded again each time it is written, and
        // would otherwise lose a little text with every save.
        QCOMPARE(boundedIntroduction(bounded), bounded);
        // The file keeps it as it is: on one line, bounded.
        const CastleCards cards = parseCards(formatCards({{"A", {}, {}, {}, {}, text}}));
        // If the line were refused, value(0) would give an empty card, so the failure shows as a
        // plain mismatch instead of an index out of range.
        QCOMPARE(cards.value(0).introduction, kept);
    }

    // A bad line is named and left out; the lines around it are still read.
    void malformed_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("reasons");
        QTest::addColumn<QByteArrayList>("names"); // of the cards still read
        const QByteArray missingHeader = "ligne 1 : l'en-tête « nom wikidata latitude longitude description article "
                                         "extrait » manque";
        // Builds a record named A from fields that are inserted as they are, without escaping, so
        // that a row can put in bytes the writer would not produce.
        const auto line = [](const QByteArray &latitude, const QByteArray &longitude, const QByteArray &article = {},
                             const QByteArray &id = "Q1") {
            return "A\t" + id + '\t' + latitude + '\t' + longitude + "\td\t" + article + "\tIntro.\n";
        };
        const auto bad = [](const QString &reason) {
            return QStringList{QStringLiteral("ligne 2 : ") + reason + QStringLiteral(" ; ligne ignorée")};
        };
        const QString notDecimal =
            QStringLiteral("%1 qui n'est pas un nombre décimal de degrés (comme 49.9369 ou -0.5)");
        const QString latitude = notDecimal.arg(QStringLiteral("latitude"));
        const QString longitude = notDecimal.arg(QStringLiteral("longitude"));
        const QString article =
            QStringLiteral("adresse de l'article qui n'est pas celle d'un article de Wikipédia en français");
        const QString id = QStringLiteral("identifiant Wikidata qui n'est pas « Q » suivi de chiffres");

        QTest::newRow("empty") << QByteArray() << QStringList{"ligne 1 : le fichier est vide, l'en-tête manque"}
                               << QByteArrayList();
        // A missing header is reported but loses nothing: the first line is itself a valid record,
        // so A is read along with Good.
        QTest::newRow("no header") << line("1", "2") + GoodLine << QStringList{missingHeader}
                                   << QByteArrayList{"A", "Good"};
        QTest::newRow("a byte-order mark before the header")
            << "\xEF\xBB\xBF" + Header + GoodLine << QStringList() << QByteArrayList{"Good"};
        QTest::newRow("a byte-order mark before the header, CR LF")
            << "\xEF\xBB\xBF" + QByteArray(Header).replace("\n", "\r\n") + GoodLine << QStringList()
            << QByteArrayList{"Good"};
        // The mark is skipped only at the very start of the file. In front of a record, its three
        // bytes are part of the name.
        QTest::newRow("a byte-order mark before a record")
            << Header + "\xEF\xBB\xBF" + GoodLine << QStringList() << QByteArrayList{"\xEF\xBB\xBFGood"};
        // The first line is neither the expected header nor a valid record. It gives the header
        // message alone, with no second one about its six fields, and the next line is read as
        // usual.
        QTest::newRow("the credits' header") << "nom\twikidata\tpage_fichier\tauteur\tlicence\turl_licence\n" + GoodLine
                                             << QStringList{missingHeader} << QByteArrayList{"Good"};
        QTest::newRow("six fields") << Header + "A\tQ1\t1\t2\td\t\n" + GoodLine
                                    << bad(QStringLiteral("6 champs séparés par des tabulations au lieu de 7"))
                                    << QByteArrayList{"Good"};
        QTest::newRow("eight fields") << Header + "A\tQ1\t1\t2\td\t\t\t\n" + GoodLine
                                      << bad(QStringLiteral("8 champs séparés par des tabulations au lieu de 7"))
                                      << QByteArrayList{"Good"};
        QTest::newRow("bad escape") << Header + "A\tQ1\t1\t2\td\\x\t\t\n" + GoodLine
                                    << bad(QStringLiteral("barre oblique inverse non suivie de \\, t, n ou r"))
                                    << QByteArrayList{"Good"};
        // Two Latin-1 bytes in a description. Text fields must be valid UTF-8, unlike the name,
        // which may hold any bytes.
        QTest::newRow("not UTF-8") << Header + "A\tQ1\t1\t2\t\xe9t\xe9\t\t\n" + GoodLine
                                   << bad(QStringLiteral("texte qui n'est pas de l'UTF-8")) << QByteArrayList{"Good"};
        QTest::newRow("no name") << Header + "\tQ1\t1\t2\td\t\t\n" + GoodLine
                                 << bad(QStringLiteral("le nom du château est vide")) << QByteArrayList{"Good"};
        QTest::newRow("id without Q") << Header + line("1", "2", {}, "42") + GoodLine << bad(id)
                                      << QByteArrayList{"Good"};
        QTest::newRow("id with a leading zero")
            << Header + line("1", "2", {}, "Q01") + GoodLine << bad(id) << QByteArrayList{"Good"};
        QTest::newRow("id with a space") << Header + line("1", "2", {}, "Q1 ") + GoodLine << bad(id)
                                         << QByteArrayList{"Good"};
        // A place is both numbers or neither. Each half missing has its own message, naming the
        // one that is there and the one that is not.
        QTest::newRow("latitude alone") << Header + line("49.9", "") + GoodLine
                                        << bad(QStringLiteral("latitude sans longitude")) << QByteArrayList{"Good"};
        QTest::newRow("longitude alone") << Header + line("", "6.2") + GoodLine
                                         << bad(QStringLiteral("longitude sans latitude")) << QByteArrayList{"Good"};
        // The number is well formed, with 7 decimals, so it passes the check on its form and is
        // refused by the one on its range. The bounds themselves are allowed.
        QTest::newRow("latitude past the pole")
            << Header + line("90.0000001", "6.2") + GoodLine
            << bad(QStringLiteral("latitude 90.0000001 hors de -90 à 90 degrés")) << QByteArrayList{"Good"};
        QTest::newRow("longitude past the antimeridian")
            << Header + line("49.9", "-180.5") + GoodLine
            << bad(QStringLiteral("longitude -180.5 hors de -180 à 180 degrés")) << QByteArrayList{"Good"};
        // Forms that a lenient number parser might take: exponents, hexadecimal, a decimal comma,
        // a sign or blank in front, a point with no digit on one side, digits of other scripts.
        // The last one is an escaped tab, which is decoded before the number is checked. "1234.5"
        // is refused for its form, not for its range.
        const QList<QByteArray> notNumbers{"nan",    "NaN",    "inf",  "-inf", "4.99e1", "49,9",
                                           "+49.9",  " 49.9",  "49.",  ".5",   "-",      "0x1p5",
                                           "1234.5", "49.9.1", "49 N", "४९.९", "٤٩",     "\\t49"};
        // Each text is tried in both columns, with a valid number in the other, so the message
        // must name the right one of the two.
        for (const QByteArray &number : notNumbers) {
            QTest::addRow("latitude \"%s\"", number.constData())
                << Header + line(number, "6.2") + GoodLine << bad(latitude) << QByteArrayList{"Good"};
            QTest::addRow("longitude \"%s\"", number.constData())
                << Header + line("49.9", number) + GoodLine << bad(longitude) << QByteArrayList{"Good"};
        }
        // The value is well within range; it is the 21 decimals that make it refused.
        QTest::newRow("too many decimals")
            << Header + line("49.123456789012345678901", "6.2") + GoodLine << bad(latitude) << QByteArrayList{"Good"};
        // An article address must have the https scheme, the French Wikipedia host and a title
        // after /wiki/. The rows break one of these, climb out of the path with "..", or add a
        // query. An encoded question mark in a title is accepted, as the round trip shows, while a
        // bare one is not.
        for (const QByteArray &address :
             {QByteArray("javascript:alert(1)"), QByteArray("file:///etc/passwd"),
              QByteArray("ftp://fr.wikipedia.org/"), QByteArray("//fr.wikipedia.org/wiki/A"), QByteArray("wiki/A"),
              QByteArray("https://"), QByteArray("https://fr.wikipedia.org/wiki/A B"), QByteArray("data:text/html,<b>"),
              QByteArray("http://127.0.0.1:9/steal"), QByteArray("https://evil.example/wiki/X"),
              QByteArray("http://fr.wikipedia.org/wiki/A"),
              QByteArray("https://fr.wikipedia.org/wiki/../../etc/passwd%3Fx=1"),
              QByteArray("https://fr.wikipedia.org/wiki/A?action=raw"), QByteArray("https://fr.wikipedia.org/wiki/")})
            QTest::addRow("article %s", address.constData())
                << Header + line("1", "2", address) + GoodLine << bad(article) << QByteArrayList{"Good"};
        // A line without its end is cut short: kept only when it was over, its field counted as it is.
        QTest::newRow("line too long") << Header + "A\tQ1\t\t\t\t\t" + QByteArray(MaxCardLineBytes, 'x') + "\n" +
                                              GoodLine
                                       << QStringList{"ligne 2 : plus de 16384 octets ; ligne ignorée"}
                                       << QByteArrayList{"Good"};
        QTest::newRow("last line too long, no line end")
            << Header + GoodLine + QByteArray(MaxCardLineBytes + 1, 'x')
            << QStringList{"ligne 3 : plus de 16384 octets ; ligne ignorée"} << QByteArrayList{"Good"};
        QByteArray many = Header;
        for (int i = 0; i < 12; ++i)
            many += line("91", "0");
        QTest::newRow("many bad lines") << many + GoodLine
                                        << QStringList{"ligne 2 : latitude 91",   "ligne 3 : latitude 91",
                                                       "ligne 4 : latitude 91",   "ligne 5 : latitude 91",
                                                       "ligne 6 : latitude 91",   "ligne 7 : latitude 91",
                                                       "ligne 8 : latitude 91",   "ligne 9 : latitude 91",
                                                       "ligne 10 : latitude 91",  "ligne 11 : latitude 91",
                                                       "2 autres lignes ignorées"}
                                        << QByteArrayList{"Good"};
    }
    void malformed()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, reasons);
        QFETCH(QByteArrayList, names);
        WorkDir dir;
        dir.writeFile(QStringLiteral("pics/fiches.tsv"), text);
        const QString path = cardsPath(dir.path());
        QStringList problems;
        const CastleCards cards = readCardsFile(path, &problems);
        QCOMPARE(namesOf(cards), names);
        // The counts must agree before the loop below, which uses the same index in both lists.
        QCOMPARE(problems.size(), reasons.size());
        for (qsizetype i = 0; i < reasons.size(); ++i) {
            // The reason is appended after arg() has run, so nothing in it can be taken for a
            // place marker. Only the start of a message is compared, because some rows give a
            // shortened reason.
            const QString prefix =
                QStringLiteral("Fichier des fiches « %1 » : ").arg(QDir::toNativeSeparators(path)) + reasons[i];
            QVERIFY2(problems[i].startsWith(prefix), qPrintable(problems[i]));
        }
        // The same text fed a byte at a time reads alike.
        CardsParser parser;
        // Single bytes split whatever could be split: the byte-order mark, CR LF, escapes and
        // UTF-8 sequences. The view points at the loop's own variable, so it is valid only during
        // the call to feed().
        for (const char c : text)
            parser.feed(QByteArrayView(&c, 1));
        // Must come after the last byte, since it is what tells the parser that a last line
        // without a line break has ended.
        parser.finish();
        QCOMPARE(parser.records(), cards);
    }

    // Whatever either file holds, what is kept of it is bounded: a few records per castle, a few MiB read.
    void bounded_data()
    {
        QTest::addColumn<QString>("file");      // in pics/
        QTest::addColumn<qint64>("lines");      // record lines after the header
        QTest::addColumn<qint64>("sparseSize"); // or else a file of that many zero bytes
        QTest::addColumn<qsizetype>("records");
        QTest::addColumn<QString>("problem"); // the last one
        for (const char *name : {"fiches.tsv", "credits.tsv"}) {
            const QString file = QString::fromLatin1(name);
            const bool cards = file == u"fiches.tsv";
            const qsizetype most = cards ? MaxCards : MaxCredits;
            const QString tooMany = QStringLiteral("ligne %1 : plus de %2 %3 ; la suite du fichier est ignorée")
                                        .arg(most + 2)
                                        .arg(most)
                                        .arg(cards ? QStringLiteral("fiches") : QStringLiteral("crédits"));
            QTest::addRow("%s, as many as allowed", name) << file << qint64(most) << qint64(0) << most << QString();
            QTest::addRow("%s, one too many", name) << file << qint64(most + 1) << qint64(0) << most << tooMany;
            // The message names the same line as with one record too many, which shows that
            // reading stops there instead of going through the remaining lines.
            QTest::addRow("%s, 200,000 lines", name) << file << qint64(200000) << qint64(0) << most << tooMany;
            // The zeros contain no line break, so the whole file is a single endless line. No
            // record comes of it, and the last message must be the one about the limit in bytes.
            QTest::addRow("%s, 1.5 GB of zeros", name)
                << file << qint64(0) << qint64(1500) * 1000 * 1000 << qsizetype(0)
                << QStringLiteral("plus de %1 Mio ; la suite du fichier est ignorée")
                       .arg((cards ? MaxCardsFileBytes : MaxCreditsFileBytes) / (1024 * 1024));
        }
    }
    void bounded()
    {
        QFETCH(QString, file);
        QFETCH(qint64, lines);
        QFETCH(qint64, sparseSize);
        QFETCH(qsizetype, records);
        QFETCH(QString, problem);
        const bool cards = file == u"fiches.tsv";
        WorkDir dir;
        QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/pics")));
        const QString path = cards ? cardsPath(dir.path()) : creditsPath(dir.path());
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        if (sparseSize > 0) {
            QVERIFY(out.resize(sparseSize)); // sparse: costs no disk
        } else {
            QByteArray text =
                cards ? Header : QByteArray("nom\twikidata\tpage_fichier\tauteur\tlicence\turl_licence\n");
            for (qint64 i = 0; i < lines; ++i)
                text +=
                    "Castle " + QByteArray::number(i) + (cards ? "\tQ1\t49.5\t6.25\t\t\t\n" : "\tQ1\tp\ta\tCC0\t\n");
            QCOMPARE(out.write(text), text.size());
        }
        // Closing writes out what QFile still holds in its buffer. The readers open the path anew
        // and would otherwise see a shorter file.
        out.close();
        QStringList problems;
        QCOMPARE(cards ? readCardsFile(path, &problems).size() : readCreditsFile(path, &problems).size(), records);
        if (problem.isEmpty()) {
            QCOMPARE(problems, QStringList());
        } else {
            QVERIFY(!problems.isEmpty());
            // Only the last message is checked, and only its end: it starts with the file's name,
            // and others may come before it, such as one for an overlong line.
            QVERIFY2(problems.last().endsWith(problem), qPrintable(problems.last()));
        }
    }

    // Either file is read only when it is a regular file: the error names it, and nothing waits.
    void hostileFile_data()
    {
        QTest::addColumn<QString>("file"); // in pics/
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        for (const char *name : {"fiches.tsv", "credits.tsv"}) {
            const QString file = QString::fromLatin1(name);
            QTest::addRow("%s, named pipe", name)
                << file << QStringLiteral("fifo") << QStringLiteral("ce n'est pas un fichier ordinaire (tube nommé)");
            QTest::addRow("%s, link to /dev/zero", name)
                << file << QStringLiteral("zero")
                << QStringLiteral("ce n'est pas un fichier ordinaire (périphérique caractère)");
            QTest::addRow("%s, folder", name)
                << file << QStringLiteral("folder") << QStringLiteral("c'est un dossier, pas un fichier");
            QTest::addRow("%s, loop of links", name)
                << file << QStringLiteral("loop") << QStringLiteral("boucle de liens symboliques");
            // A pseudo-file declares no size: nothing is read of it, where reading would wait for the
            // kernel's next message.
            QTest::addRow("%s, link to /proc/kmsg", name)
                << file << QStringLiteral("/proc/kmsg")
                << QStringLiteral("ligne 1 : le fichier est vide, l'en-tête manque");
        }
    }
    void hostileFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        WorkDir dir;
        QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/pics")));
        const QString path = dir.path() + QStringLiteral("/pics/") + file;
        // A kind that starts with a slash is the path of an existing file to link to; the others
        // are names that makeFileOfKind() knows.
        if (kind.startsWith(u'/')) {
            // The kernel's message file is often readable by root only. Without that right the
            // error would be about permissions, so the row is skipped.
            if (::access(QFile::encodeName(kind).constData(), R_OK) != 0)
                QSKIP("not readable here");
            QVERIFY(QFile::link(kind, path));
        } else {
            QVERIFY2(makeFileOfKind(kind, path), qPrintable(kind));
        }
        const bool cards = file == u"fiches.tsv";
        // Thrown when the file cannot be read at all, or else the first line left out.
        QString said;
        try {
            QStringList problems;
            if (cards)
                readCardsFile(path, &problems);
            else
                readCreditsFile(path, &problems);
            // Stays empty when nothing was reported, which then fails the comparison below.
            said = problems.value(0);
        } catch (const Error &e) {
            said = e.message();
        }
        // The three values are given to one arg() call, which replaces them together, so a percent
        // sign in the path is not taken for a place marker.
        const QString expected = QStringLiteral("Fichier des %1 « %2 » : %3")
                                     .arg(cards ? QStringLiteral("fiches") : QStringLiteral("crédits"),
                                          QDir::toNativeSeparators(path), reason);
        QCOMPARE(said, expected);
    }

    // At the reader's byte limit, the record the limit cuts is left out and named, not read as a shorter one;
    // the lines before it are read.
    void cutByTheLimit_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("problems");
        const QString limit = QStringLiteral("plus de 0 Mio ; la suite du fichier est ignorée");
        // The format below reads 3 × 12 = 36 bytes: the header and a record take 9, the empty lines 18.
        const QByteArray start = "a\tb\n12\t1\n" + QByteArray(18, '\n');
        QTest::newRow("a record cut") << start + "34\t12345678\n"
                                      << QStringList{"12"}
                                      << QStringList{"ligne 21 : coupée par la limite de 0 Mio ; ligne ignorée", limit};
        // The record and its line break take exactly the 9 bytes left, so it is complete and kept.
        // Only the rest of the file is reported as ignored.
        QTest::newRow("cut at a line's end") << start + "34\t12345\n56\t1\n"
                                             << QStringList{"12", "34"} << QStringList{limit};
        // At 31 bytes the end of the file comes before the limit, so the last line is whole
        // although it has no line break.
        QTest::newRow("within the limit, no line end") << start + "34\t1" << QStringList{"12", "34"} << QStringList();
    }
    void cutByTheLimit()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, problems);
        // A minimal reader on the base shared by cards and credits, with a format small enough for
        // the byte limit to be reached by a few lines. It records the first field of each line the
        // base accepts and passes to take().
        class Firsts : public Tsv::Reader
        {
        public:
            // format() is static because it is called to build the base, before this object's own
            // members exist.
            Firsts() : Tsv::Reader(format()) {}
            QStringList firsts;

        private:
            static const Tsv::Format &format()
            {
                // A static local, so the format is built once and outlives each reader that is
                // given it.
                static const Tsv::Format small{"a\tb", QStringLiteral("lignes"), QStringLiteral("Fichier"), 2, 12};
                return small;
            }
            void take(const Tsv::Line &line) override { firsts.append(line.text(0)); }
        };
        WorkDir dir;
        dir.writeFile(QStringLiteral("small.tsv"), text);
        Firsts reader;
        const QString path = dir.path() + QStringLiteral("/small.tsv");
        reader.readFile(path);
        QCOMPARE(reader.firsts, kept);
        QStringList named;
        for (const QString &problem : problems)
            named.append(QStringLiteral("Fichier « %1 » : %2").arg(path, problem));
        QCOMPARE(reader.problems(), named);
    }

    // Written as the credits are, never through a link: a dangling link in its place is refused before
    // anything is made where it points.
    void neverWrittenThroughALink()
    {
        // The link's target lies in a second folder, so a file made through the link would appear
        // outside the folder being written to.
        WorkDir dir, outside;
        QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/pics")));
        const QString path = cardsPath(dir.path());
        const QString target = outside.path() + QStringLiteral("/x.tsv");
        // The target is deliberately not created. A check that follows links would find nothing at
        // the path and take it for a new file.
        QVERIFY(QFile::link(target, path));
        try {
            writeCardsFile(path, {Vianden});
            // Reached only if the writer did not throw; it ends the test there as a failure.
            QFAIL("written");
        } catch (const Error &e) {
            QCOMPARE(e.message(),
                     QStringLiteral("Impossible d'écrire le fichier des fiches « %1 » : « %1 » est un lien "
                                    "symbolique : rien n'est écrit à travers un lien")
                         .arg(path));
        }
        // The error alone is not enough: an attempt to open the file through the link would have
        // created the target first.
        QVERIFY(!QFileInfo::exists(target));
    }

    // What fetch and import do to the card a castle has, if any.
    void update_data()
    {
        QTest::addColumn<CastleCards>("before");
        QTest::addColumn<QString>("how"); // "set", "merge" or "place"
        QTest::addColumn<CastleCard>("given");
        QTest::addColumn<bool>("changed"); // for "place"
        QTest::addColumn<CastleCards>("after");
        const GeoPoint photo{49.5, 6.5};
        const CastleCard other{"B", "Q2", GeoPoint{50, 4}, "b", {}, {}};
        // What a castle has when only a photo gave its position: a name and a place, with no id.
        // The photo's place differs from Vianden's, so the results show which of the two was kept.
        CastleCard placeOnly{Vianden.name, {}, photo, {}, {}, {}};
        // Vianden as an item without coordinates or introduction, used both as the card given and
        // as the one already there.
        CastleCard noPlace = Vianden;
        noPlace.place.reset();
        noPlace.introduction.clear();
        CastleCard fromPhoto = noPlace;
        fromPhoto.place = photo;
        fromPhoto.introduction = Vianden.introduction;
        // The same castle name with a different id, and with no place or introduction of its own.
        CastleCard anotherItem{Vianden.name, "Q7", std::nullopt, "autre", {}, {}};

        QTest::newRow("set, new") << CastleCards{other} << "set" << Vianden << false << CastleCards{other, Vianden};
        // Setting does not combine: the old place and introduction are lost because the new card
        // has none. The card keeps its position in the list.
        QTest::newRow("set replaces whole")
            << CastleCards{Vianden, other} << "set" << noPlace << false << CastleCards{noPlace, other};
        QTest::newRow("merge, new") << CastleCards{other} << "merge" << Vianden << false << CastleCards{other, Vianden};
        // The card already there has no id, so it does not count as another item. The given card
        // fills in the rest, and the photo's place stays because the given card has none.
        QTest::newRow("merge keeps a photo's place")
            << CastleCards{other, placeOnly} << "merge" << noPlace << false
            << CastleCards{
                   other,
                   CastleCard{noPlace.name, noPlace.wikidataId, photo, noPlace.description, noPlace.article, {}}};
        // Both cards have the id Q1, so the place and introduction missing from the given card are
        // kept from the old one, and the result is Vianden unchanged.
        QTest::newRow("merge, same item, keeps what it lacks")
            << CastleCards{Vianden} << "merge" << noPlace << false << CastleCards{Vianden};
        // When both cards have a place, the given one's replaces the one that came from the photo.
        QTest::newRow("merge, the item's place wins")
            << CastleCards{fromPhoto} << "merge" << Vianden << false << CastleCards{Vianden};
        // Q7 is not Q1, so nothing is carried over. The old place and introduction describe
        // another item, and the new card is left without them.
        QTest::newRow("merge, another item replaces")
            << CastleCards{Vianden} << "merge" << anotherItem << false << CastleCards{anotherItem};
        QTest::newRow("place, no card") << CastleCards{other} << "place" << placeOnly << true
                                        << CastleCards{other, placeOnly};
        QTest::newRow("place, a card without one")
            << CastleCards{noPlace} << "place" << placeOnly << true
            << CastleCards{CastleCard{noPlace.name, "Q1", photo, noPlace.description, noPlace.article, {}}};
        // A place already there is not overwritten by a photo's, and the false result tells the
        // caller that nothing changed.
        QTest::newRow("place, a card with one")
            << CastleCards{Vianden} << "place" << placeOnly << false << CastleCards{Vianden};
    }
    void update()
    {
        QFETCH(CastleCards, before);
        QFETCH(QString, how);
        QFETCH(CastleCard, given);
        QFETCH(bool, changed);
        QFETCH(CastleCards, after);
        CastleCards cards = before;
        // The changed column counts only for givePlace(), the one helper here whose result is
        // checked. Rows with "place" must give a card that has a place, as it is dereferenced
        // without a test.
        if (how == u"set")
            setCard(cards, given);
        else if (how == u"merge")
            mergeCard(cards, given);
        else
            QCOMPARE(givePlace(cards, given.name, *given.place), changed);
        QCOMPARE(cards, after);
        // The returned pointer is used while the list stays unmodified. A name that no card has
        // gives null, as the last check expects.
        const CastleCard *found = findCard(cards, given.name);
        QVERIFY(found);
        QCOMPARE(found->name, given.name);
        QVERIFY(!findCard(cards, "Z"));
    }
};

// Supplies main(), which runs the slots. The moc file is included after it because a class with
// Q_OBJECT defined in a .cpp file needs its generated code in the same file.
QTEST_MAIN(TestCards)
#include "tst_cards.moc"
