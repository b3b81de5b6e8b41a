// tourelix-photos check: the name matching it shares with import, the catalogue as the reader sees
// it, the report on a folder, the command on real folders, and what the window says of a short list.
#include "app/imageview.h"
#include "app/tourelix.h"
#include "catalogue/photopath.h"
#include "catalogue/readcastles.h"
#include "command/command.h"
#include "command/terminalconsole.h"
#include "fixture.h"
#include "lcl/error.h"
#include "photos/cards.h"
#include "photos/check.h"
#include "photos/folderstate.h"
#include "photos/jsonreport.h"
#include "photos/names.h"
#include "picture/fit.h"
#include "pictures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <unistd.h>

namespace {

constexpr int Never = 3600 * 1000; // a slideshow interval no test outlives: ticks come from the test

// A catalogue that fills every list exactly: 33 + 7 LUX, 10 BEL, 7 NLD, 50 + 56 FRA.
QList<QByteArray> completeLines()
{
    // Each prefix below is exactly six bytes, so the name starts in column 7, where the reader
    // expects it. The order fixes the indices other tests edit: Burg 0 to 32, Schloss 33 to 39,
    // Kasteel 40 to 49, Slot 50 to 56, Château 57 to 106, Fort 107 to 162. Changing a count or the
    // order shifts the line numbers in the expected reports.
    QList<QByteArray> lines;
    // Names are numbered from 1, so the entry at index i of a block carries number i + 1: index
    // 110 of the whole catalogue is Fort 4, since the Fort block starts at 107.
    const auto add = [&lines](const char *prefix, const char *name, int count) {
        for (int i = 1; i <= count; ++i)
            lines.append(QByteArray(prefix) + name + ' ' + QByteArray::number(i));
    };
    add("LUX B ", "Burg", 33);
    add("LUX   ", "Schloss", 7);
    add("BEL   ", "Kasteel", 10);
    add("NLD   ", "Slot", 7);
    add("FRA 1 ", "Château", 50);
    add("FRA   ", "Fort", 56);
    return lines;
}

// The last line gets its line feed too, so bytes appended to the result start a new line instead
// of lengthening the last name.
QByteArray joined(const QList<QByteArray> &lines)
{
    QByteArray bytes;
    for (const QByteArray &line : lines)
        bytes += line + '\n';
    return bytes;
}

// Gives the decomposed form of a UTF-8 text, in which « â » is two code points, the letter a and a
// combining circumflex. It looks the same on screen but differs byte for byte, so a file with such
// a name is not the file the catalogue asks for.
QByteArray nfd(const char *text)
{
    return QString::fromUtf8(text).normalized(QString::NormalizationForm_D).toUtf8();
}

// Facts for a folder called "F" whose catalogue is `catalogue`, every photo there and fine unless
// `photos` says otherwise (by name: its facts).
FolderFacts factsFor(const QByteArray &catalogue, const QList<PhotoFacts> &photos = {},
                     const QStringList &extraFiles = {}, bool blankPhotoLoads = false)
{
    // The catalogue goes through a real file so that the reader itself parses it, while the photos
    // stay made-up facts with no picture on the disk. The relative path given to the reader relies
    // on WorkDir being the current directory.
    const WorkDir dir;
    dir.writeCatalogue(catalogue);
    FolderFacts facts;
    facts.folder = QStringLiteral("F");
    // The first path is the one opened, the second the one the report prints, which is why the
    // expected texts say « F/castles.txt » although no folder F exists.
    facts.catalogue = readCatalogueFacts(QStringLiteral("castles.txt"), QStringLiteral("F/castles.txt"));
    facts.picsFolder = true;
    facts.blankPhotoLoads = blankPhotoLoads;
    QSet<QByteArray> named;
    for (const CatalogueLine &line : facts.catalogue.lines) {
        // An entry without a name has no photo to describe, and a name listed twice still means
        // one photo, so both are passed over.
        if (line.castle.Name.isEmpty() || named.contains(line.castle.Name))
            continue;
        named.insert(line.castle.Name);
        // The default is a photo that exists, is no folder, has no loading error and measures 400
        // × 300. That is the size of the frame itself, so it causes no finding about oversized
        // photos.
        PhotoFacts photo{
            line.castle.Name, QString::fromUtf8(line.castle.Name) + QStringLiteral(".jpg"), true, false, {}, {},
            QSize(400, 300)};
        // The loop does not stop at a match, so if the caller gave two facts for one name the last
        // would count. A fact whose name is not in the catalogue is ignored.
        for (const PhotoFacts &given : photos)
            if (given.name == photo.name)
                photo = given;
        // The folder listing has to agree with the photo facts: a missing photo leaves no file
        // name, so a near miss can come only from the extra files. A folder in the photo's place,
        // with its exists flag false, is not listed either.
        if (photo.exists)
            facts.files.append(photo.file);
        facts.photos.append(photo);
    }
    // The report names near misses in the order of this list, so it is sorted by code unit,
    // capitals first: « Burg 3.jpeg » comes before « burg-3.JPG » in the expected text.
    facts.files += extraFiles;
    facts.files.sort();
    return facts;
}

// The file name is still filled in, because the report has to say which file it looked for. The
// size stays invalid, as nothing was read.
PhotoFacts missing(const QByteArray &name)
{
    return {name, QString::fromUtf8(name) + QStringLiteral(".jpg"), false, false, {}, {}, {}};
}

// Copies a folder's files, sub-folders included.
void copyFolder(const QString &from, const QString &to)
{
    // The macro below returns from this helper alone: after a failed copy the calling test is
    // marked as failed but goes on with a partly copied folder.
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + u'/' + QDir(from).relativeFilePath(source);
        // Copying does not create folders, so the target's parent has to exist first. Making a
        // path that is already there succeeds, which lets this run for each file.
        QDir().mkpath(QFileInfo(target).path());
        QVERIFY2(QFile::copy(source, target), qPrintable(target));
    }
}

// The report's lines that are corrections, as commands a shell can run.
QStringList commandsOf(const QStringList &report)
{
    // Collects the text after « correction : ». Alternatives, which start with « ou : », are left
    // out, so a faulty photo yields one command. Prose fixes other than those starting with «
    // renommez » do come through, so a caller whose report holds some must filter the result.
    QStringList commands;
    for (const QString &line : report) {
        // Taking the fields from 1 to the end keeps a later « : » in the text. For « correction :
        // mv 'a : b' 'c' » the result is « mv 'a : b' 'c' », and a line without the separator
        // gives an empty text.
        const QString fix = line.trimmed().section(QStringLiteral(" : "), 1);
        if (line.trimmed().startsWith(QStringLiteral("correction : ")) && !fix.startsWith(QStringLiteral("renommez")))
            commands.append(fix.section(QStringLiteral("   ("), 0, 0)); // without the explanation after it
    }
    return commands;
}

// Runs a command line as a user pastes it, with tourelix-photos the one just built.
void runShell(const QString &command)
{
    // The checks in here return from this helper and not from the test that called it, so a caller
    // that runs several commands has to look at QTest::currentTestFailed() after each one.
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The folder of the built program goes in front of the inherited PATH: an installed
    // tourelix-photos cannot be picked up instead, while mv and rm are still found.
    environment.insert(QStringLiteral("PATH"), QFileInfo(QStringLiteral(TOURELIX_PHOTOS)).path() + u':' +
                                                   environment.value(QStringLiteral("PATH")));
    shell.setProcessEnvironment(environment);
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    QVERIFY2(shell.waitForFinished(120000), qPrintable(command));
    // For a fix of the form « import … && rm … » the exit code is that of the first part that
    // failed, so a failed import shows here and the source picture is not removed.
    QVERIFY2(shell.exitCode() == 0, qPrintable(command + u'\n' + QString::fromUtf8(shell.readAllStandardError())));
}

// A complete folder: the catalogue of completeLines() and a small JPEG for each entry.
void writeCompleteFolder(const WorkDir &dir)
{
    // Written over a folder that already has a catalogue, this gives it the full list and a photo
    // for each entry again, which the quiet test uses to turn a faulty folder into a good one.
    const QList<QByteArray> lines = completeLines();
    dir.writeLines(lines);
    dir.writePhotos(lines);
}

// The quiz puts this sentence in its error box and the slideshow puts it over the picture. Both
// tests compare with this one constant, so the two places have to keep the same wording.
const QString ShortLuxembourg = QStringLiteral(
    "La liste « Luxembourg » de castles.txt a moins de lignes que les 40 qu'elle doit contenir : cette entrée n'a pas "
    "de nom, et « tourelix-photos check » dit ce qui manque.");

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which then runs once a row
// and fetches the columns by name. There are no fields: a test that needs a folder makes its own,
// so no test depends on what another left behind. Slots named like the function they test hide it,
// hence the leading :: in their calls.
class TestPhotosCheck : public QObject
{
    Q_OBJECT

private slots:
    // The lines of --json, one JSON object each, as the manual page shows them to scripts.
    void jsonLines_data()
    {
        // Both columns hold finished bytes, since the lines are built while the table is filled.
        // The expected keys stand in alphabetical order because QJsonObject keeps them sorted,
        // whatever order the writer inserts them in, and accents stay plain UTF-8.
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("line") << JsonReport::line(QStringLiteral("Bilan : 0 erreur"))
                              << QByteArray("{\"event\":\"line\",\"text\":\"Bilan : 0 erreur\"}");
        // The quotation mark and the line break must come out escaped: a raw line break would
        // split one event into two lines, and a script reading line by line would get two broken
        // ones.
        QTest::newRow("error, quotes and a line break")
            << JsonReport::error(QStringLiteral("« a\"b »\nsuite"))
            << QByteArray("{\"event\":\"error\",\"text\":\"« a\\\"b »\\nsuite\"}");
        QTest::newRow("status") << JsonReport::status(QStringLiteral("Wikidata est surchargé"))
                                << QByteArray("{\"event\":\"status\",\"text\":\"Wikidata est surchargé\"}");
        // A remaining time of -1 means not known yet, and the key msLeft is then left out instead
        // of being written as a negative number. The last member of the step appears in neither of
        // the two expected step objects.
        QTest::newRow("first step: no time left yet")
            << JsonReport::step({1, 163, QStringLiteral("Château de Vianden"), -1, true})
            << QByteArray("{\"castle\":\"Château de Vianden\",\"event\":\"step\",\"number\":1,\"total\":163}");
        QTest::newRow("step with its time left")
            << JsonReport::step({2, 163, QStringLiteral("Château de Clervaux"), 61000, false})
            << QByteArray("{\"castle\":\"Château de "
                          "Clervaux\",\"event\":\"step\",\"msLeft\":61000,\"number\":2,\"total\":163}");
        // The count is a member of its own and is not derived from the names, so a reader can rely
        // on it without counting the array.
        QTest::newRow("finding") << JsonReport::finding(QStringLiteral("Photos"),
                                                        {Severity::Error,
                                                         QStringLiteral("2 photos manquent"),
                                                         {QStringLiteral("fix")},
                                                         2,
                                                         {QStringLiteral("A"), QStringLiteral("B")}})
                                 << QByteArray("{\"count\":2,\"event\":\"finding\",\"fixes\":[\"fix\"],\"names\":["
                                               "\"A\",\"B\"],\"section\":\"Photos\","
                                               "\"severity\":\"error\",\"text\":\"2 photos manquent\"}");
        // The two flags at the end, a card and a position for it, become one word in the JSON:
        // both true gives "placed".
        CastlePhoto credited{"Burg",
                             QStringLiteral("Luxembourg"),
                             PhotoOrigin::Credited,
                             QStringLiteral("Anne"),
                             QStringLiteral("CC BY 4.0"),
                             true,
                             true};
        QTest::newRow("castle")
            << JsonReport::castle(credited)
            << QByteArray("{\"author\":\"Anne\",\"card\":\"placed\",\"castle\":\"Burg\",\"event\":\"castle\","
                          "\"licence\":\"CC BY 4.0\",\"photo\":\"credited\",\"regions\":\"Luxembourg\"}");
        // The pairs given as a list become one nested object, so a count can be added to the
        // summary without touching the outer keys.
        QTest::newRow("end")
            << JsonReport::end(QStringLiteral("check"), 1, {{QStringLiteral("errors"), 3}})
            << QByteArray("{\"command\":\"check\",\"event\":\"end\",\"exitCode\":1,\"summary\":{\"errors\":3}}");
    }
    void jsonLines()
    {
        QFETCH(QByteArray, written);
        QFETCH(QByteArray, expected);
        QCOMPARE(written, expected);
        QString why;
        // Each line written must also be accepted by the reader, so the two sides cannot drift
        // apart without one of these rows failing.
        QVERIFY(JsonReport::read(written, &why).has_value());
    }

    // What the window reads back is what was written; a line that is no event is refused with a reason.
    void jsonReadBack()
    {
        QString why;
        const ProgressStep step{7, 40, QStringLiteral("Château \u202Edéfi"), 1234, true};
        const ProgressStep read = JsonReport::stepOf(*JsonReport::read(JsonReport::step(step), &why));
        // Three numbers are compared as one list, so a failure shows which of them differs. The
        // step's last flag is not compared, as the written line does not carry it.
        QCOMPARE((QList<qint64>{read.number, read.total, read.msLeft}), (QList<qint64>{7, 40, 1234}));
        QCOMPARE(read.current, step.current);
        // A step written without msLeft must read back as -1 and not as 0, which would claim that
        // the work is about to end.
        QCOMPARE(JsonReport::stepOf(*JsonReport::read(JsonReport::step({1, 2, {}, -1, true}), &why)).msLeft, -1);
        // Four origins times three card states make twelve castles. The fourth combination, a
        // position without a card, is not among them, since the position belongs to the card.
        for (const PhotoOrigin origin :
             {PhotoOrigin::Credited, PhotoOrigin::Demo, PhotoOrigin::Own, PhotoOrigin::Missing})
            for (const auto &[hasCard, placed] : {std::pair{false, false}, {true, false}, {true, true}}) {
                const CastlePhoto castle{"Château d'Été",
                                         QStringLiteral("Luxembourg, Benelux"),
                                         origin,
                                         QStringLiteral("Anne"),
                                         QStringLiteral("CC0"),
                                         hasCard,
                                         placed};
                const CastlePhoto back = JsonReport::castleOf(*JsonReport::read(JsonReport::castle(castle), &why));
                // All seven members are compared in one tuple. A member added to CastlePhoto has
                // to be added on both sides here, otherwise losing it on the way would go
                // unnoticed.
                QCOMPARE((std::tuple{back.name, back.regions, back.origin, back.author, back.licence, back.hasCard,
                                     back.placed}),
                         (std::tuple{castle.name, castle.regions, castle.origin, castle.author, castle.licence,
                                     castle.hasCard, castle.placed}));
            }
        // The four refusals are different ones: text that is no JSON, valid JSON that is an array,
        // an object without an event, and an event that is not a string.
        for (const QByteArray &bad : {QByteArray("Bilan : 0 erreur"), QByteArray("[1, 2]"), QByteArray("{\"text\":1}"),
                                      QByteArray("{\"event\":3}")}) {
            // Clearing the reason first matters: one left over from the line before would satisfy
            // the second check even if this refusal gave none.
            why.clear();
            QVERIFY2(!JsonReport::read(bad, &why), bad.constData());
            QVERIFY2(!why.isEmpty(), bad.constData());
        }
    }

    // `check --json`: a step a castle, the findings, then the end with the exit code and the counts; every
    // line is an object. `list --json` gives the folder as the window's table shows it.
    void jsonCommands()
    {
        const WorkDir dir;
        writeCompleteFolder(dir);
        // One missing photo is enough for the exit code 1, and it gives a finding that can be
        // looked for by name.
        QVERIFY(QFile::remove(dir.path() + QStringLiteral("/pics/Burg 3.jpg")));
        const auto events = [](const CommandRun &run) {
            QList<QJsonObject> parsed;
            for (const QString &line : run.out) {
                QString why;
                const auto event = JsonReport::read(line.toUtf8(), &why);
                // A line that cannot be read is reported with its reason and kept as an empty
                // object, so the positions in the list still match the output lines. The empty
                // kind it produces is caught further down.
                if (!event)
                    qWarning("not an event: %s (%s)", qPrintable(line), qPrintable(why));
                parsed.append(event.value_or(QJsonObject()));
            }
            return parsed;
        };
        const CommandRun check = runCommand({QStringLiteral("check"), QStringLiteral("--json"), dir.path()});
        QCOMPARE(check.code, 1);
        QCOMPARE(check.err, QStringList());
        const QList<QJsonObject> said = events(check);
        QStringList kinds;
        for (const QJsonObject &event : said)
            kinds.append(event.value(QStringLiteral("event")).toString());
        // The castle whose photo was removed also counts as a step: the progress follows the
        // castles and not the files found, so 163 steps are expected although 162 photos exist.
        QCOMPARE(kinds.count(QStringLiteral("step")), completeLines().size());
        QCOMPARE(kinds.first(), QStringLiteral("step"));
        QCOMPARE(kinds.last(), QStringLiteral("end"));
        QCOMPARE(said.last().value(QStringLiteral("exitCode")).toInt(), 1);
        QCOMPARE(said.last().value(QStringLiteral("command")).toString(), QStringLiteral("check"));
        QVERIFY(said.last().value(QStringLiteral("summary")).toObject().value(QStringLiteral("errors")).toInt() >= 1);
        // The finding must be an error, begin with the castle's name and carry at least one fix.
        // Its position is not checked, so other findings may stand before it.
        const auto missing = std::find_if(said.cbegin(), said.cend(), [](const QJsonObject &event) {
            return event.value(QStringLiteral("severity")).toString() == u"error" &&
                   event.value(QStringLiteral("text")).toString().startsWith(QStringLiteral("« Burg 3 »")) &&
                   !event.value(QStringLiteral("fixes")).toArray().isEmpty();
        });
        QVERIFY2(missing != said.cend(), qPrintable(check.out.join(u'\n')));
        // An object without an event gives a null text here, so this fails both for a line that
        // could not be parsed and for an object that lacks its kind.
        QVERIFY(!kinds.contains(QString()));

        const CommandRun list = runCommand({QStringLiteral("list"), QStringLiteral("--json"), dir.path()});
        // Listing the folder succeeds even with a photo missing; the fault is reported as a state
        // and a count instead of as a failure.
        QCOMPARE(list.code, 0);
        const QList<QJsonObject> listed = events(list);
        const FolderState state = readFolderState(dir.path());
        // One line for each castle, then the end event, hence the one more.
        QCOMPARE(listed.size(), state.castles.size() + 1);
        // Index 2 is Burg 3, the castle without a photo, so this also shows that such a castle
        // keeps its place in the list.
        QCOMPARE(JsonReport::castleOf(listed.value(2)).name, state.castles.value(2).name);
        FolderState back;
        // The closing summary carries the facts about the folder itself, and reading them into an
        // empty state must give the same folder that a direct reading of the disk gives.
        JsonReport::readFolderFacts(listed.last().value(QStringLiteral("summary")).toObject(), back);
        QCOMPARE(back.folder, state.folder);
        QCOMPARE(listed.last().value(QStringLiteral("summary")).toObject().value(QStringLiteral("missing")).toInt(), 1);
    }

    void matchKey_data()
    {
        // The key keeps letters and digits, in lower case and without accents, and drops the rest.
        // Two names with the same key are taken for the same castle, so each row here widens or
        // narrows what counts as a match.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("plain") << QStringLiteral("Vianden") << QStringLiteral("vianden");
        QTest::newRow("accents and spaces")
            << QStringLiteral("Château de Vianden") << QStringLiteral("chateaudevianden");
        QTest::newRow("decomposed accents")
            << QString::fromUtf8(nfd("Château de Vianden")) << QStringLiteral("chateaudevianden");
        QTest::newRow("capitals, dashes, underscores")
            << QStringLiteral("CHÂTEAU-DE_VIANDEN") << QStringLiteral("chateaudevianden");
        QTest::newRow("apostrophe, hyphens")
            << QStringLiteral("Château d'Esch-sur-Sûre") << QStringLiteral("chateaudeschsursure");
        QTest::newRow("typographic apostrophe, no-break space")
            << QStringLiteral("Château d’Esch\u00A0sur Sûre") << QStringLiteral("chateaudeschsursure");
        // Unicode gives œ no decomposition, unlike the ﬁ ligature and the full-width letters of
        // the next row, so compatibility normalisation alone would not turn it into oe.
        QTest::newRow("ligature œ") << QStringLiteral("Haut-Kœnigsbourg") << QStringLiteral("hautkoenigsbourg");
        QTest::newRow("ligature ﬁ, full-width letters") << QStringLiteral("ﬁＸ") << QStringLiteral("fix");
        // Digits have to stay, otherwise Burg 1 and Burg 11 would share a key and one photo could
        // be offered for the other.
        QTest::newRow("digits kept") << QStringLiteral("Burg 11") << QStringLiteral("burg11");
        QTest::newRow("other scripts kept") << QStringLiteral("Замок 1") << QStringLiteral("замок1");
        // A name made of punctuation alone has an empty key. Code that compares keys must treat
        // this as no match, or such names would all match each other.
        QTest::newRow("nothing but punctuation") << QStringLiteral("!!! -- ...") << QString();
    }
    void matchKey()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QCOMPARE(::matchKey(name), key);
    }

    void withoutExtension_data()
    {
        // The dot counts only in the last part of the path and only after its first character: «
        // v1.2/Vianden » and « .jpg » stay whole. A trailing dot is removed like an empty
        // extension.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("extension") << QStringLiteral("Vianden.JPG") << QStringLiteral("Vianden");
        QTest::newRow("last extension only") << QStringLiteral("St. Vith.jpeg") << QStringLiteral("St. Vith");
        QTest::newRow("in a folder") << QStringLiteral("2019/Vianden.png") << QStringLiteral("2019/Vianden");
        QTest::newRow("dot in the folder only") << QStringLiteral("v1.2/Vianden") << QStringLiteral("v1.2/Vianden");
        QTest::newRow("none") << QStringLiteral("Vianden") << QStringLiteral("Vianden");
        QTest::newRow("hidden file") << QStringLiteral(".jpg") << QStringLiteral(".jpg");
        QTest::newRow("trailing dot") << QStringLiteral("Vianden.") << QStringLiteral("Vianden");
    }
    void withoutExtension()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(::withoutExtension(path), expected);
    }

    void differences_data()
    {
        // The first name is the file found, the second the one the catalogue asks for, and the
        // result says in words what sets the first apart. Swapping them changes the words, as the
        // rows on decomposed and composed accents show.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QStringList>("expected");
        const QString vianden = QStringLiteral("Château de Vianden.jpg");
        QTest::newRow("same") << vianden << vianden << QStringList{};
        // A change of capitals in the extension is told as the extension alone, with its own
        // spelling quoted, and does not add the remark on upper and lower case.
        QTest::newRow(".JPG") << QStringLiteral("Château de Vianden.JPG") << vianden
                              << QStringList{QStringLiteral("extension « .JPG »")};
        QTest::newRow(".jpeg") << QStringLiteral("Château de Vianden.jpeg") << vianden
                               << QStringList{QStringLiteral("extension « .jpeg »")};
        QTest::newRow("no extension") << QStringLiteral("Château de Vianden") << vianden
                                      << QStringList{QStringLiteral("sans extension")};
        QTest::newRow("decomposed") << QString::fromUtf8(nfd("Château de Vianden.jpg")) << vianden
                                    << QStringList{QStringLiteral("accents décomposés")};
        QTest::newRow("composed, catalogue decomposed") << vianden << QString::fromUtf8(nfd("Château de Vianden.jpg"))
                                                        << QStringList{QStringLiteral("accents composés")};
        QTest::newRow("accent left out") << QStringLiteral("Chateau de Vianden.jpg") << vianden
                                         << QStringList{QStringLiteral("accents")};
        QTest::newRow("case") << QStringLiteral("château de vianden.jpg") << vianden
                              << QStringList{QStringLiteral("majuscules et minuscules")};
        QTest::newRow("trailing space") << QStringLiteral("Château de Vianden .jpg") << vianden
                                        << QStringList{QStringLiteral("espaces")};
        // Dashes in place of spaces give two remarks, since the spaces are gone and punctuation
        // has come in.
        QTest::newRow("dashes for spaces") << QStringLiteral("Château-de-Vianden.jpg") << vianden
                                           << QStringList{QStringLiteral("espaces"), QStringLiteral("ponctuation")};
        // The remarks come in a fixed order, extension, accents, case, spaces, punctuation,
        // whatever their order in the name. The texts of the report rely on it.
        QTest::newRow("all at once") << QStringLiteral("chateau_de_vianden.PNG") << vianden
                                     << QStringList{QStringLiteral("extension « .PNG »"), QStringLiteral("accents"),
                                                    QStringLiteral("majuscules et minuscules"),
                                                    QStringLiteral("espaces"), QStringLiteral("ponctuation")};
        // The keys agree because œ becomes oe, yet none of the specific remarks applies. The
        // general remark fills the gap, so a file that differs is not listed without a reason.
        QTest::newRow("ligature") << QStringLiteral("Haut-Kœnigsbourg.jpg") << QStringLiteral("Haut-Koenigsbourg.jpg")
                                  << QStringList{QStringLiteral("caractères écrits autrement")};
    }
    void differences()
    {
        QFETCH(QString, file);
        QFETCH(QString, wanted);
        QFETCH(QStringList, expected);
        QCOMPARE(::differences(file, wanted), expected);
    }

    void nearMisses()
    {
        const QString decomposed = QString::fromUtf8(nfd("Château de Vianden.jpg"));
        // Besides the two expected matches the list holds the wanted name itself, a name with one
        // letter more, the same name in a sub-folder and an unrelated one; none of these four may
        // be returned.
        const QStringList files{QStringLiteral("Château de Vianden.jpg"),
                                QStringLiteral("château de vianden.JPG"),
                                decomposed,
                                QStringLiteral("Château de Viandens.jpg"),
                                QStringLiteral("Lux/Château de Vianden.jpg"),
                                QStringLiteral("Beaufort.jpg")};
        // The result follows the order of the files given, with the decomposed name second, so the
        // caller decides the order by sorting its list.
        const QList<NearMiss> found = ::nearMisses(QStringLiteral("Château de Vianden.jpg"), files);
        const QList<NearMiss> expected{
            {QStringLiteral("château de vianden.JPG"),
             {QStringLiteral("extension « .JPG »"), QStringLiteral("majuscules et minuscules")}},
            {decomposed, {QStringLiteral("accents décomposés")}},
        };
        QCOMPARE(found, expected);
        QVERIFY(::nearMisses(QStringLiteral("!!.jpg"), {QStringLiteral("??.jpg")}).isEmpty()); // no key, no match
    }

    void shellQuoted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("spaces") << QStringLiteral("pics/Château de Vianden.jpg")
                                << QStringLiteral("'pics/Château de Vianden.jpg'");
        // Nothing can be escaped inside single quotes, so the quoting closes them, adds an escaped
        // apostrophe and opens them again: d'If becomes 'd'\''If'.
        QTest::newRow("apostrophe") << QStringLiteral("Château d'If.jpg") << QStringLiteral("'Château d'\\''If.jpg'");
        // Dollar signs, backquotes, double quotes and backslashes need no escape within single
        // quotes, so they come out as they went in.
        QTest::newRow("shell characters")
            << QStringLiteral("$HOME `x` \"y\" \\z") << QStringLiteral("'$HOME `x` \"y\" \\z'");
        // U+202E would turn round the rest of the command on the screen. It is spelled instead as
        // its UTF-8 bytes E2 80 AE, in octal 342 200 256, which printf makes again when the
        // command runs. The double quotes around the substitution keep its result in one word with
        // the quoted pieces beside it.
        QTest::newRow("direction control")
            << QStringLiteral("pics/a\u202Egpj.b") << QStringLiteral("'pics/a'\"$(printf '\\342\\200\\256')\"'gpj.b'");
    }
    void shellQuoted()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(::shellQuoted(text), expected);
        // Where there is no shell, the comparison with the expected text above is the whole test.
        if (QStandardPaths::findExecutable(QStringLiteral("sh")).isEmpty())
            return;
        QProcess shell; // what the shell makes of it is the text itself
        // The format %s prints the argument without interpreting it and adds no line break, so the
        // output can be compared with the text directly.
        shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("printf %s ") + expected});
        QVERIFY(shell.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), text);
    }

    // What the reader tells of each line: numbers as an editor shows them, lists and places.
    void observedLines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("expected"); // "number:entry:places"
        QTest::addColumn<qsizetype>("ctrlZLine");
        QTest::addColumn<qint64>("afterCtrlZ");
        QTest::newRow("line ends") << QByteArray("LUX B A\r\nBEL   B\rFRA 1 C\n\rNLD   D") << QStringList{
            QStringLiteral("1:0:Luxembourg 0, Benelux 0, Liste complète 0"),
            QStringLiteral("2:1:Benelux 1, Liste complète 1"),
            QStringLiteral("3:2:France II 0, France I 0, Liste complète 2"),
            QStringLiteral("4:-1:"), // between LF and CR
            QStringLiteral("5:3:Benelux 2, Liste complète 3"),
        } << qsizetype(0) << qint64(0);
        // A line of three spaces is not empty: it takes a place in the full list as an entry,
        // while the two truly empty lines take none. An unknown country code also goes to the full
        // list alone.
        QTest::newRow("empty lines and spaces") << QByteArray("\n\nXYZ   A\n   \n") << QStringList{
            QStringLiteral("1:-1:"),
            QStringLiteral("2:-1:"),
            QStringLiteral("3:0:Liste complète 0"),
            QStringLiteral("4:1:Liste complète 1"),
        } << qsizetype(0) << qint64(0);
        QTest::newRow("Ctrl-Z") << QByteArray("LUX   A\nLUX   B\x1A"
                                              "LUX   C\n")
                                << QStringList{QStringLiteral("1:0:Luxembourg 0, Liste complète 0"),
                                               QStringLiteral("2:1:Luxembourg 1, Liste complète 1")}
                                << qsizetype(2) << qint64(8);
        QTest::newRow("Ctrl-Z at the start of a line")
            << QByteArray("LUX   A\n\x1A") << QStringList{QStringLiteral("1:0:Luxembourg 0, Liste complète 0")}
            << qsizetype(2) << qint64(0);
        QByteArray many;
        for (int i = 0; i < 41; ++i)
            many += "LUX   " + QByteArray::number(i) + '\n';
        QTest::newRow("past the list's length") << many.right(18) << QStringList{
            QStringLiteral("1:0:Luxembourg 0, Liste complète 0"),
            QStringLiteral("2:1:Luxembourg 1, Liste complète 1"),
        } << qsizetype(0) << qint64(0);
    }
    void observedLines()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, expected);
        QFETCH(qsizetype, ctrlZLine);
        QFETCH(qint64, afterCtrlZ);
        const WorkDir dir;
        dir.writeCatalogue(text);
        const CatalogueFacts facts = readCatalogueFacts(QStringLiteral("castles.txt"), QStringLiteral("castles.txt"));
        // Filled lines and empty lines come in two separate lists. The map, sorted by line number,
        // merges them again, so the expected list reads from the top of the file down.
        QMap<qsizetype, QString> seen;
        for (const CatalogueLine &line : facts.lines) {
            QStringList places;
            for (const auto &[id, index] : line.places)
                places.append(QStringLiteral("%1 %2").arg(QString::fromUtf8(region(id).key)).arg(index));
            seen.insert(line.number,
                        QStringLiteral("%1:%2:%3").arg(line.number).arg(line.entry).arg(places.join(u", ")));
        }
        for (const qsizetype number : facts.emptyLines)
            seen.insert(number, QStringLiteral("%1:-1:").arg(number));
        // The two agree for small files only: the list of empty lines is cut short in a large
        // catalogue, while the count goes on.
        QCOMPARE(facts.emptyLineCount, facts.emptyLines.size());
        QCOMPARE(seen.values(), expected);
        QCOMPARE(facts.ctrlZLine, ctrlZLine);
        QCOMPARE(facts.bytesAfterCtrlZ, afterCtrlZ);
        QVERIFY(facts.error.isEmpty());
    }

    // The index of the 41st LUX line is past the Luxembourg list: the reader says so, and still fills nothing there.
    void droppedPlaces()
    {
        QList<QByteArray> lines = completeLines();
        // Index 40 is just after the 40 LUX lines, so Extra is the 41st of them and each line
        // after it moves down by one.
        lines.insert(40, "LUX   Extra");
        const WorkDir dir;
        dir.writeLines(lines);
        const CatalogueFacts facts = readCatalogueFacts(QStringLiteral("castles.txt"), QStringLiteral("castles.txt"));
        const CatalogueLine &extra = facts.lines[40];
        QCOMPARE(extra.castle.Name, QByteArray("Extra"));
        // Valid indices of the Luxembourg list are 0 to 39, so 40 is the first one past its end.
        // The index is recorded all the same, because the report names the lines left out.
        QCOMPARE(extra.places.first(), (std::pair{RegionId::Luxembourg, qsizetype(40)}));
        const CatalogueLine &last = facts.lines.last();
        // The extra line also pushes the last entry, Fort 56, out of the full list: its index is
        // 163 where the highest valid one is 162.
        QCOMPARE(last.places.last(), (std::pair{RegionId::All, qsizetype(163)}));
    }

    // A catalogue of millions of lines keeps what the report needs, not the lines: the counts, the lines in
    // play and the first of those left out.
    void hugeCatalogueBounded()
    {
        QByteArray text(20 * 1000 * 1000, '\n');
        for (int i = 0; i < 300000; ++i)
            text += "LUX B Castle " + QByteArray::number(i) + '\n';
        const WorkDir dir;
        dir.writeCatalogue(text);
        const CatalogueFacts facts = readCatalogueFacts(QStringLiteral("castles.txt"), QStringLiteral("castles.txt"));
        QVERIFY(facts.error.isEmpty());
        QCOMPARE(facts.emptyLineCount, qsizetype(20 * 1000 * 1000));
        // One more is kept than is shown: the extra one tells the report that the list goes on, so
        // it prints ten numbers and an ellipsis.
        QCOMPARE(facts.emptyLines.size(), CatalogueFacts::LinesKept + 1);
        // The count goes on past the 40 places, and the report subtracts: 300000 - 40 gives the
        // 299960 lines left out.
        QCOMPARE(facts.filled[static_cast<std::size_t>(RegionId::Luxembourg)], qsizetype(300000));
        // The first of the three country counts is that of the LUX lines marked B. On the size
        // checked next: the lines left out of Luxembourg and Benelux, entries 40 to 50 and 50 to
        // 60, are already among the 163 kept for the full list, so only entries 163 to 173 add to
        // it, giving 174.
        QCOMPARE(facts.beneluxCountries[0], qsizetype(300000));
        // 163 in play in the full list, 11 left out of each of the three lists they went to.
        QCOMPARE(facts.lines.size(), qsizetype(163 + 11));

        FolderFacts folder;
        folder.folder = QStringLiteral("F");
        folder.catalogue = facts;
        // The second argument is false, so the report is the long one; the remark on empty lines
        // below is information without a fix, which the quiet form leaves out.
        const QStringList report = formatReport(buildReport(folder), false);
        const QString all = report.join(u'\n');
        QVERIFY2(all.contains(QStringLiteral("Les 299960 lignes de trop n'y entrent pas : ligne 20000041 (« Castle "
                                             "40 »)")),
                 qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("lignes vides, sans effet : 1, 2, 3, 4, 5, 6, 7, 8, 9, 10….")),
                 qPrintable(all));
    }

    // The report on a folder, as --quiet prints it: every problem with its fix, nothing else.
    void report_data()
    {
        // The last column is the verdict on its own, separate from the text, because warnings
        // print findings too without making the check fail. Each expected list is the complete
        // output, so one more finding breaks a row as surely as one too few.
        QTest::addColumn<QByteArray>("catalogue");
        QTest::addColumn<QList<PhotoFacts>>("photos");
        QTest::addColumn<QStringList>("extraFiles");
        QTest::addColumn<bool>("blankPhotoLoads");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("errors");
        const QList<QByteArray> complete = completeLines();

        QTest::newRow("complete, every photo")
            << joined(complete) << QList<PhotoFacts>{} << QStringList{} << false << QStringList{} << false;

        QList<QByteArray> shortLux = complete;
        // Index 33 is Schloss 1. The two lines removed carry no B, so Benelux keeps its 50 entries
        // and only two lists fall short: Luxembourg with 38 and the full list with 161.
        shortLux.remove(33, 2); // two unflagged LUX lines
        const QStringList shortExpected{
            QStringLiteral("Catalogue « F/castles.txt »"),
            QStringLiteral("  erreur : Luxembourg : 38 lignes LUX pour 40 places. Les 2 places restantes sont sans "
                           "nom : le quiz et le diaporama donnent une erreur pour chacune (photo « pics/.jpg » "
                           "introuvable)."),
            QStringLiteral("    correction : ajoutez à castles.txt 2 lignes « LUX   Nom du château » (le nom en "
                           "colonne 7 ; « LUX B » met aussi la ligne au Benelux)."),
            QStringLiteral("  erreur : Liste complète : 161 lignes pour 163 places. Les 2 places restantes sont sans "
                           "nom : le quiz et le diaporama donnent une erreur pour chacune (photo « pics/.jpg » "
                           "introuvable)."),
            QStringLiteral("    correction : ajoutez à castles.txt 2 lignes de château."),
        };
        QTest::newRow("short Luxembourg list")
            << joined(shortLux) << QList<PhotoFacts>{} << QStringList{} << false << shortExpected << true;
        // An entry without a name asks for the photo « pics/.jpg ». If that file loads, the entry
        // shows a picture instead of an error, so the same two findings drop from errors to
        // warnings while their fixes stay the same.
        QTest::newRow("short list, but pics/.jpg shows") << joined(shortLux) << QList<PhotoFacts>{} << QStringList{}
                                                         << true << QStringList{
            QStringLiteral("Catalogue « F/castles.txt »"),
            QStringLiteral("  attention : Luxembourg : 38 lignes LUX pour 40 places. Les 2 places restantes sont "
                           "sans nom et montrent la photo « pics/.jpg »."),
            QStringLiteral("    correction : ajoutez à castles.txt 2 lignes « LUX   Nom du château » (le nom en "
                           "colonne 7 ; « LUX B » met aussi la ligne au Benelux)."),
            QStringLiteral("  attention : Liste complète : 161 lignes pour 163 places. Les 2 places restantes sont "
                           "sans nom et montrent la photo « pics/.jpg »."),
            QStringLiteral("    correction : ajoutez à castles.txt 2 lignes de château."),
        } << false;

        QList<QByteArray> shortBenelux = complete;
        // The count of lines does not change, so the full list stays complete. Benelux loses one:
        // 32 marked LUX, 10 BEL and 7 NLD make 49.
        shortBenelux[0] = "LUX   Burg 1"; // unflagged: still in Luxembourg, no longer in Benelux
        QTest::newRow("short Benelux list") << joined(shortBenelux) << QList<PhotoFacts>{} << QStringList{} << false
                                            << QStringList{
            QStringLiteral("Catalogue « F/castles.txt »"),
            QStringLiteral("  erreur : Benelux : 49 lignes (32 LUX marquées B, 10 BEL, 7 NLD) pour 50 places. La "
                           "place restante est sans nom : le quiz et le diaporama donnent une erreur pour elle (photo "
                           "« pics/.jpg » introuvable)."),
            QStringLiteral("    correction : ajoutez 1 ligne « BEL   Nom » ou « NLD   Nom », ou marquez B en colonne "
                           "5 1 ligne LUX de plus."),
        } << true;

        QList<QByteArray> longLux = complete;
        longLux.insert(40, "LUX   Extra 1");
        longLux.insert(41, "LUX   Extra 2");
        QTest::newRow("long Luxembourg list") << joined(longLux) << QList<PhotoFacts>{} << QStringList{} << false
                                              << QStringList{
            QStringLiteral("Catalogue « F/castles.txt »"),
            QStringLiteral("  attention : Luxembourg : 42 lignes LUX pour 40 places. Les 2 lignes de trop n'y entrent "
                           "pas : ligne 41 (« Extra 1 »), ligne 42 (« Extra 2 »)."),
            QStringLiteral("    correction : gardez dans castles.txt au plus 40 lignes pour cette liste."),
            QStringLiteral("  attention : Liste complète : 165 lignes pour 163 places. Les 2 lignes de trop n'y "
                           "entrent pas : ligne 164 (« Fort 55 »), ligne 165 (« Fort 56 »)."),
            QStringLiteral("    correction : gardez dans castles.txt au plus 163 lignes pour cette liste."),
        } << false;

        // Lines that read otherwise than they look, the lists still full.
        QList<QByteArray> odd = complete;
        odd[1] = "LUX B Burg 2  \t";  // trimmed
        odd[2] = "LUX B\tBurg 3";     // a tab is a separator too: nothing to say
        // Column 6 should be a separator but holds a B, and the name is read from column 7 on,
        // hence « urg 4 ». The mark in column 5 is still good, so the Benelux list stays full.
        odd[3] = "LUX BBurg 4";       // the name loses its first letter
        odd[57] = "FRA 1 Château 2";  // twice
        // The line still takes its place in the lists, so no list is reported short. The missing
        // name is an error of its own, and the only one in this row that makes the verdict fail.
        odd[59] = "FRA 1 ";           // no name
        odd[60] = "FRA 1 Ch\xE2teau"; // Latin-1
        QTest::newRow("odd lines") << joined(odd) + "\n\x1A" "FRA 1 Hidden\n" << QList<PhotoFacts>{}
                                   << QStringList{} << false << QStringList{
            QStringLiteral("Catalogue « F/castles.txt »"),
            QStringLiteral("  attention : ligne 2 : des espaces ou des caractères invisibles entourent le nom, qui est "
                           "lu « Burg 2 » (photo « pics/Burg 2.jpg »)."),
            QStringLiteral("    correction : retirez-les de la ligne 2."),
            QStringLiteral("  attention : ligne 4 : les colonnes 4 et 6 séparent le code, la marque et le nom ; le nom "
                           "lu est « urg 4 »."),
            QStringLiteral("    correction : écrivez la ligne 4 ainsi : code, espace, marque ou espace, espace, nom "
                           "(« LUX B Château de Vianden »)."),
            QStringLiteral("  erreur : ligne 60 : pas de nom (il commence en colonne 7) ; le quiz et le diaporama "
                           "donnent une erreur pour cette entrée."),
            QStringLiteral("    correction : écrivez le nom à partir de la colonne 7 de la ligne 60, ou supprimez-la."),
            QStringLiteral("  attention : ligne 61 : ce n'est pas du texte UTF-8 ; le nom s'affiche mal et sa photo ne "
                           "se trouve pas."),
            QStringLiteral("    correction : enregistrez castles.txt en UTF-8."),
            QStringLiteral("  attention : « Château 2 » figure aux lignes 58 et 59 : ce château est demandé plusieurs "
                           "fois."),
            QStringLiteral("    correction : gardez une seule de ces lignes, ou distinguez leurs noms."),
            QStringLiteral("  attention : ligne 165 : un caractère Ctrl-Z (0x1A) y termine le fichier ; les 13 octets "
                           "qui suivent sont ignorés."),
            QStringLiteral("    correction : retirez ce caractère de la ligne 165."),
        } << true;

        QList<QByteArray> codes = complete;
        // The mark's three bytes come before LUX, so the code is not recognised and the line
        // leaves both Luxembourg and Benelux, with 39 and 49 entries left.
        codes[0] = "\xEF\xBB\xBF" + codes[0]; // byte-order mark
        codes[110] = "FRX   Fort 4";
        QTest::newRow("country codes") << joined(codes) << QList<PhotoFacts>{} << QStringList{} << false
                                       << QStringList{
            QStringLiteral("Catalogue « F/castles.txt »"),
            QStringLiteral("  erreur : Luxembourg : 39 lignes LUX pour 40 places. La place restante est sans nom : le "
                           "quiz et le diaporama donnent une erreur pour elle (photo « pics/.jpg » introuvable)."),
            QStringLiteral("    correction : ajoutez à castles.txt 1 ligne « LUX   Nom du château » (le nom en colonne "
                           "7 ; « LUX B » met aussi la ligne au Benelux)."),
            QStringLiteral("  erreur : Benelux : 49 lignes (32 LUX marquées B, 10 BEL, 7 NLD) pour 50 places. La place "
                           "restante est sans nom : le quiz et le diaporama donnent une erreur pour elle (photo « "
                           "pics/.jpg » introuvable)."),
            QStringLiteral("    correction : ajoutez 1 ligne « BEL   Nom » ou « NLD   Nom », ou marquez B en colonne 5 "
                           "1 ligne LUX de plus."),
            QStringLiteral("  erreur : France II : 105 lignes FRA pour 106 places. La place restante est sans nom : le "
                           "quiz et le diaporama donnent une erreur pour elle (photo « pics/.jpg » introuvable)."),
            QStringLiteral("    correction : ajoutez à castles.txt 1 ligne « FRA   Nom du château »."),
            QStringLiteral("  attention : ligne 1 : une marque d'ordre d'octets (BOM) invisible précède le code de pays, "
                           "qui n'est donc pas lu ; l'entrée n'est que dans la Liste complète."),
            QStringLiteral("    correction : enregistrez castles.txt en UTF-8 sans BOM."),
            QStringLiteral("  attention : ligne 111 : « FRX » n'est pas un code de pays ; l'entrée n'est que dans la "
                           "Liste complète."),
            QStringLiteral("    correction : écrivez LUX, BEL, NLD ou FRA en colonnes 1 à 3 de la ligne 111."),
        } << true;

        // The facts differ so that the fixes must too: a misnamed JPEG is renamed, a PNG is
        // imported and then removed, two candidates give an alternative, and a photo without a
        // near miss gets advice in words. Burg 4 is a PNG named .jpg, which can be converted,
        // while the truncated Burg 5 has to be replaced. Burg 8.png doubles a photo that is there,
        // so it may go, and credits.tsv gets no finding.
        QTest::newRow("photos") << joined(complete)
                                << QList<PhotoFacts>{missing("Burg 1"), missing("Burg 2"), missing("Burg 3"),
                                                     missing("Château 1"), missing("Fort 1"),
                                                     {"Burg 4", QStringLiteral("Burg 4.jpg"), true, false,
                                                      QStringLiteral("Impossible de charger la photo « F/pics/Burg 4.jpg » : "
                                                                     "ce n'est pas une image JPEG valide"),
                                                      "png", {}},
                                                     {"Burg 5", QStringLiteral("Burg 5.jpg"), true, false,
                                                      QStringLiteral("Impossible de charger la photo « F/pics/Burg 5.jpg » : "
                                                                     "le fichier JPEG est tronqué"),
                                                      "jpeg", {}},
                                                     {"Burg 6", QStringLiteral("Burg 6.jpg"), true, false, {}, {},
                                                      QSize(1200, 1600)},
                                                     {"Burg 7", QStringLiteral("Burg 7.jpg"), false, true, {}, {}, {}}}
                                << QStringList{QStringLiteral("burg 1.JPG"), QString::fromUtf8(nfd("Château 1.jpg")),
                                               QStringLiteral("Burg 2.png"), QStringLiteral("Burg 3.jpeg"),
                                               QStringLiteral("burg-3.JPG"), QStringLiteral("IMG_0001.jpg"),
                                               QStringLiteral("Burg 8.png"), QStringLiteral("credits.tsv")}
                                << false << QStringList{
            QStringLiteral("Photos manquantes"),
            QStringLiteral("  erreur : « Burg 1 » : pas de fichier « F/pics/Burg 1.jpg ». Dans pics/ : « burg 1.JPG » "
                           "(extension « .JPG », majuscules et minuscules)."),
            QStringLiteral("    correction : mv 'F/pics/burg 1.JPG' 'F/pics/Burg 1.jpg'"),
            QStringLiteral("  erreur : « Burg 2 » : pas de fichier « F/pics/Burg 2.jpg ». Dans pics/ : « Burg 2.png » "
                           "(extension « .png »)."),
            QStringLiteral("    correction : tourelix-photos import 'F/pics/Burg 2.png' 'F' && rm 'F/pics/Burg 2.png'"),
            QStringLiteral("  erreur : « Burg 3 » : pas de fichier « F/pics/Burg 3.jpg ». Dans pics/ : « Burg 3.jpeg » "
                           "(extension « .jpeg »), « burg-3.JPG » (extension « .JPG », majuscules et minuscules, "
                           "espaces, ponctuation)."),
            QStringLiteral("    correction : mv 'F/pics/Burg 3.jpeg' 'F/pics/Burg 3.jpg'"),
            QStringLiteral("    ou : mv 'F/pics/burg-3.JPG' 'F/pics/Burg 3.jpg'"),
            QStringLiteral("  erreur : « Burg 7 » : « F/pics/Burg 7.jpg » est un dossier, pas une photo."),
            QStringLiteral("    correction : mettez la photo JPEG de ce château à la place du dossier « F/pics/Burg "
                           "7.jpg »."),
            QStringLiteral("  erreur : « Château 1 » : pas de fichier « F/pics/Château 1.jpg ». Dans pics/ : « ") +
                QString::fromUtf8(nfd("Château 1.jpg")) + QStringLiteral(" » (accents décomposés)."),
            QStringLiteral("    correction : mv 'F/pics/") + QString::fromUtf8(nfd("Château 1.jpg")) +
                QStringLiteral("' 'F/pics/Château 1.jpg'"),
            QStringLiteral("  erreur : « Fort 1 » : pas de fichier « F/pics/Fort 1.jpg »."),
            QStringLiteral("    correction : mettez une photo JPEG de ce château à ce nom ; tourelix-photos import "
                           "DOSSIER-DE-VOS-PHOTOS 'F' la trouve par son nom."),
            QStringLiteral("Photos illisibles"),
            QStringLiteral("  erreur : « Burg 4 » : Impossible de charger la photo « F/pics/Burg 4.jpg » : ce n'est pas "
                           "une image JPEG valide."),
            QStringLiteral("    correction : tourelix-photos import --force 'F/pics/Burg 4.jpg' 'F'   (c'est une image "
                           "PNG : la convertit en JPEG)"),
            QStringLiteral("  erreur : « Burg 5 » : Impossible de charger la photo « F/pics/Burg 5.jpg » : le fichier "
                           "JPEG est tronqué."),
            QStringLiteral("    correction : remplacez « F/pics/Burg 5.jpg » par une photo JPEG lisible de ce château."),
            QStringLiteral("Photos plus grandes que le cadre de 400 × 300"),
            QStringLiteral("  attention : « Burg 6 » : 1200 × 1600 pixels ; seul le centre s'affiche."),
            QStringLiteral("  correction : tourelix-photos import --force 'F/pics' 'F'   (les réduit au cadre et laisse "
                           "telles quelles celles qui y tiennent)"),
            QStringLiteral("Photos sans entrée"),
            QStringLiteral("  attention : « F/pics/Burg 8.png » double la photo de « Burg 8 », qui est là : le "
                           "programme ne la montre jamais."),
            QStringLiteral("    correction : rm 'F/pics/Burg 8.png'"),
            QStringLiteral("  attention : « F/pics/IMG_0001.jpg » ne correspond à aucune entrée : le programme ne la "
                           "montre jamais."),
            QStringLiteral("  correction : renommez chacune d'après une entrée de castles.txt, ou retirez-la de pics/."),
        } << true;
    }
    void report()
    {
        QFETCH(QByteArray, catalogue);
        QFETCH(QList<PhotoFacts>, photos);
        QFETCH(QStringList, extraFiles);
        QFETCH(bool, blankPhotoLoads);
        QFETCH(QStringList, expected);
        QFETCH(bool, errors);
        // Only these facts feed the report. None of the photos it speaks of exists, so the wording
        // is tested without reading a picture.
        const FolderFacts facts = factsFor(catalogue, photos, extraFiles, blankPhotoLoads);
        const QList<ReportSection> report = buildReport(facts);
        const QStringList lines = formatReport(report, true);
        // A failed comparison of lists shows only the first place where they differ, so the whole
        // report is printed beforehand to make a change in the wording easy to follow.
        if (lines != expected)
            for (const QString &line : lines)
                qDebug().noquote() << line;
        QCOMPARE(lines, expected);
        QCOMPARE(hasErrors(report), errors);
    }

    // A folder with the faults users make: the report names each, its fixes pasted into a shell mend
    // them all, and the folder then checks clean.
    void fixesMendTheFolder()
    {
        // Five faults of different kinds go in: a wrong capital and extension, decomposed accents,
        // a PNG beside the name, a PNG under a JPEG's name, and an oversized photo.
        const WorkDir dir;
        writeCompleteFolder(dir);
        const QString pics = dir.path() + QStringLiteral("/pics/");
        QVERIFY(QFile::rename(pics + "Burg 1.jpg", pics + "burg 1.JPG"));
        QVERIFY(QFile::rename(pics + "Château 1.jpg", pics + QString::fromUtf8(nfd("Château 1.jpg"))));
        QVERIFY(QFile::remove(pics + "Fort 1.jpg"));
        dir.writeFile(QStringLiteral("pics/Fort 1.png"), encode(patternImage({60, 40}), "png"));
        dir.writeFile(QStringLiteral("pics/Fort 2.jpg"),
                      encode(patternImage({60, 40}), "png")); // a PNG under a JPEG's name
        dir.writePhoto("Slot 1", {1600, 1200});

        const CommandRun before = runCommand({QStringLiteral("check"), dir.path()});
        QCOMPARE(before.code, ExitCode::Failure);
        QVERIFY(before.err.isEmpty());
        // The expected commands use the same quoting function as the program, so the test holds
        // for whatever characters the path of the working folder has; the quoting itself is tested
        // in shellQuoted.
        const QString folder = ::shellQuoted(dir.path());
        const QStringList commands = commandsOf(before.out);
        // The order is that of the report: missing photos in catalogue order, then the unreadable
        // one, then the oversized ones, whose single command covers the whole pics folder.
        const QStringList expected{
            QStringLiteral("mv %1 %2").arg(::shellQuoted(pics + "burg 1.JPG"), ::shellQuoted(pics + "Burg 1.jpg")),
            QStringLiteral("mv %1 %2")
                .arg(::shellQuoted(pics + QString::fromUtf8(nfd("Château 1.jpg"))),
                     ::shellQuoted(pics + "Château 1.jpg")),
            QStringLiteral("tourelix-photos import %1 %2 && rm %1").arg(::shellQuoted(pics + "Fort 1.png"), folder),
            QStringLiteral("tourelix-photos import --force %1 %2").arg(::shellQuoted(pics + "Fort 2.jpg"), folder),
            QStringLiteral("tourelix-photos import --force %1 %2").arg(::shellQuoted(dir.path() + "/pics"), folder),
        };
        QCOMPARE(commands, expected);
        QVERIFY(before.out.contains(QStringLiteral("  attention : « Slot 1 » : 1600 × 1200 pixels ; seul le centre "
                                                   "s'affiche.")));

        // This comes after the comparison, so the list of commands is checked even on a system
        // where they cannot be run.
        if (QStandardPaths::findExecutable(QStringLiteral("sh")).isEmpty())
            QSKIP("no shell to paste the fixes into");
        for (const QString &command : commands) {
            runShell(command);
            // A failure inside runShell ends that helper only; without this the next commands
            // would run on a folder that is only partly mended.
            if (QTest::currentTestFailed())
                return;
        }
        const CommandRun after = runCommand({QStringLiteral("check"), dir.path()});
        QCOMPARE(after.out.last(), QStringLiteral("Bilan : 0 erreur, 0 avertissement : le dossier se joue sans boîte "
                                                  "d'erreur."));
        QCOMPARE(after.code, ExitCode::Success);
    }

    // Double-size files for dense screens, read through the same loader: a broken one or one that does
    // not cover what its photo covers is a warning (the photo shows instead), one alone is no photo.
    void doubleSizeFiles()
    {
        const WorkDir dir;
        writeCompleteFolder(dir);                                                // 40 x 30 photos
        // The photos measure 40 × 30, so the right size is 80 × 60. A side that is off by one
        // pixel, as in 81 × 59, is accepted, since halving and rounding can lose that much.
        dir.writePhoto("Burg 1@2x", {80, 60});                                   // right
        dir.writePhoto("Burg 2@2x", {81, 59});                                   // within a rounding
        dir.writeFile(QStringLiteral("pics/Burg 3@2x.jpg"), "<html>404</html>"); // broken
        // 64 × 48 has the same proportions as 40 × 30, yet it is not the double, so the check has
        // to compare sizes and not just shapes.
        dir.writePhoto("Burg 4@2x", {64, 48});                                   // another picture's size
        QVERIFY(QFile::remove(QStringLiteral("pics/Burg 5.jpg")));
        // The normal photo was removed just above, so this must count as a missing photo, an
        // error, and not as a warning about dense screens.
        dir.writePhoto("Burg 5@2x", {80, 60}); // alone
        dir.writePhoto("Nobody@2x", {80, 60}); // no entry

        // With « . » as the folder, the report's paths start at pics/ without a leading « ./ »,
        // and the advice repeats the folder as it was given.
        const CommandRun run = runCommand({QStringLiteral("check"), QStringLiteral("-q"), QStringLiteral(".")});
        QCOMPARE(run.code, ExitCode::Failure);
        QString broken; // the loader's own words
        // The report quotes the loader's message, so the expected text is taken from the loader
        // instead of being written out here. If the loader threw nothing, the text would stay
        // empty and the check below would say so.
        try {
            loadPicture(dir.path() + QStringLiteral("/pics/Burg 3@2x.jpg"), PhotoFrame);
        } catch (const Error &e) {
            broken = e.message();
        }
        QVERIFY(!broken.isEmpty());
        const QStringList expected{
            QStringLiteral("Photos manquantes"),
            QStringLiteral("  erreur : « Burg 5 » : pas de fichier « pics/Burg 5.jpg ». « pics/Burg 5@2x.jpg » est là, "
                           "mais seule ne suffit pas : le quiz montre la photo à sa taille normale."),
            QStringLiteral("    correction : mettez une photo JPEG de ce château à ce nom ; tourelix-photos import "
                           "DOSSIER-DE-VOS-PHOTOS '.' la trouve par son nom."),
            QStringLiteral("Photos pour écrans à haute densité (@2x)"),
            QStringLiteral("  attention : « Burg 3 » : %1. Les écrans à haute densité montrent la photo normale à la "
                           "place.")
                .arg(broken),
            QStringLiteral("    correction : rm 'pics/Burg 3@2x.jpg'"),
            QStringLiteral("    ou : remplacez « pics/Burg 3@2x.jpg » par la photo de « pics/Burg 3.jpg » au double de "
                           "sa taille."),
            QStringLiteral("  attention : « Burg 4 » : « pics/Burg 4@2x.jpg » fait 64 × 48 pixels, pas le double de la "
                           "photo (40 × 30) : les écrans à haute densité n'en montrent pas la même partie."),
            QStringLiteral("    correction : rm 'pics/Burg 4@2x.jpg'"),
            QStringLiteral("Photos sans entrée"),
            QStringLiteral("  attention : « pics/Nobody@2x.jpg » ne correspond à aucune entrée : le programme ne la "
                           "montre jamais."),
            QStringLiteral(
                "  correction : renommez chacune d'après une entrée de castles.txt, ou retirez-la de pics/."),
        };
        // The comparison starts at the photo sections and leaves out whatever the report prints
        // before them, while on a mismatch the whole output is shown.
        const QStringList photoLines = run.out.mid(run.out.indexOf(QStringLiteral("Photos manquantes")));
        if (photoLines != expected)
            for (const QString &line : run.out)
                qDebug().noquote() << line;
        QCOMPARE(photoLines, expected);
    }

    // --quiet keeps the problems and their fixes only; a clean folder then prints nothing.
    void quiet()
    {
        const WorkDir dir;
        QList<QByteArray> lines = completeLines();
        // Index 35 is Schloss 3, a LUX line without a B, so Luxembourg has 39 entries and the full
        // list 162, while Benelux keeps its 50.
        lines.removeAt(35); // a short Luxembourg list
        dir.writeLines(lines);
        dir.writePhotos(lines);
        const CommandRun run = runCommand({QStringLiteral("check"), QStringLiteral("--quiet"), dir.path()});
        QCOMPARE(run.code, ExitCode::Failure);
        const QString catalogue = QStringLiteral("Catalogue « %1/castles.txt »").arg(dir.path());
        QCOMPARE(run.out.value(0), catalogue);
        // A quiet line that is neither an error nor a correction fails here, so an informative
        // line that slips through is named in the failure.
        for (const QString &line : run.out.mid(1))
            QVERIFY2(line.startsWith(QStringLiteral("  erreur : ")) ||
                         line.startsWith(QStringLiteral("    correction")),
                     qPrintable(line));
        QCOMPARE(run.out.size(), 5); // Luxembourg and the full list, each with its fix

        const CommandRun loud = runCommand({QStringLiteral("check"), dir.path()});
        // Benelux is complete, so this line tells of no problem: it shows that the long form also
        // prints the lists that are in order.
        QVERIFY(loud.out.contains(QStringLiteral("  Benelux : 50 lignes (33 LUX marquées B, 10 BEL, 7 NLD) pour 50 "
                                                 "places.")));
        QVERIFY(loud.out.last().startsWith(QStringLiteral("Bilan : 2 erreurs, 0 avertissement")));

        // The same folder is made complete again, so the silence that follows comes from the
        // mended catalogue and not from another folder.
        writeCompleteFolder(dir);
        const CommandRun clean = runCommand({QStringLiteral("check"), QStringLiteral("-q"), dir.path()});
        QCOMPARE(clean.code, ExitCode::Success);
        QCOMPARE(clean.out, QStringList{});
    }

    // What pics/fiches.tsv holds for the castles in play, and its bad lines named, each a warning.
    void cards_data()
    {
        QTest::addColumn<QByteArray>("file"); // none when empty
        QTest::addColumn<QString>("link");    // or else a link to this ("loop": a loop of links)
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<int>("warnings");
        const QList<QByteArray> lines = completeLines();
        // The first six bytes are the country code, the mark and the separators, so what is left
        // is the name alone: Burg 1 and Burg 2.
        const QByteArray first = lines.first().mid(6), second = lines.at(1).mid(6);
        // The third card belongs to no entry of the catalogue. It does have a position, so
        // counting it by mistake would change both numbers in the expected line, which are 2 cards
        // and 1 position.
        const CastleCards cards{{first, "Q1", GeoPoint{49.9, 6.2}, "château", {}, {}},
                                {second, "Q2", std::nullopt, {}, {}, {}},
                                {"Château de Nulle Part", "Q3", GeoPoint{48.5, 2.25}, {}, {}, {}}};
        // The %1 stays in the text here and is replaced by 163, the number of castles in play,
        // when the test runs.
        const QString counts = QStringLiteral("  châteaux qui ont une fiche : 2 sur %1, dont 1 avec leur position.");
        QTest::newRow("no cards file") << QByteArray() << QString() << QStringList() << 0;
        QTest::newRow("cards") << formatCards(cards) << QString() << QStringList{counts} << 0;
        QTest::newRow("bad lines") << formatCards(cards) + "X\tQ4\t91\t0\t\t\t\n" + "Y\tQ5\n"
                                   << QString()
                                   << QStringList{counts, "  attention : ", " : ligne 5 : ", " : ligne 6 : ",
                                                  "    correction : tourelix-photos fetch demande de nouveau la fiche "
                                                  "de ce château et réécrit le fichier sans cette ligne."}
                                   << 2;
        QTest::newRow("a byte-order mark before the header")
            << "\xEF\xBB\xBF" + formatCards(cards) << QString() << QStringList{counts} << 0;
        QTest::newRow("a loop of links") << QByteArray() << "loop"
                                         << QStringList{"  châteaux qui ont une fiche : 0 sur %1",
                                                        "pics/fiches.tsv » : boucle de liens symboliques.",
                                                        "    correction : retirez pics/fiches.tsv : tourelix-photos "
                                                        "fetch le refait."}
                                         << 1;
        // Reading the kernel log can wait for new messages without end. The row expects the check
        // to finish and to treat such a target as an empty file.
        QTest::newRow("a link to /proc/kmsg")
            << QByteArray() << "/proc/kmsg"
            << QStringList{"pics/fiches.tsv » : ligne 1 : le fichier est vide, l'en-tête manque."} << 1;
    }
    void cards()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, said);
        QFETCH(int, warnings);
        const WorkDir dir;
        QFETCH(QString, link);
        writeCompleteFolder(dir);
        const QString path = dir.path() + QStringLiteral("/pics/fiches.tsv");
        if (!file.isEmpty())
            dir.writeFile(QStringLiteral("pics/fiches.tsv"), file);
        if (link == u"loop") {
            // The first link points at the second and the second back at the first, so opening
            // either of them never reaches a file.
            QVERIFY(QFile::link(path + QStringLiteral(".2"), path));
            QVERIFY(QFile::link(path, path + QStringLiteral(".2")));
        } else if (!link.isEmpty()) {
            // The kernel log is usually closed to ordinary users, and the finding would then be
            // about access rights and not about the content, so the row is skipped.
            if (::access(QFile::encodeName(link).constData(), R_OK) != 0)
                QSKIP("not readable here");
            QVERIFY(QFile::link(link, path));
        }
        const CommandRun run = runCommand({QStringLiteral("check"), dir.path()});
        // Bad cards are warnings, so even the rows with broken files must leave the exit code at
        // success.
        QCOMPARE(run.code, ExitCode::Success);
        const QString report = run.out.join(u'\n');
        const QString title = QStringLiteral("Fiches des châteaux « %1/pics/fiches.tsv »").arg(dir.path());
        // The section is there exactly when something stands under the name fiches.tsv: without a
        // file or link its title must not appear at all.
        QCOMPARE(run.out.contains(title), !file.isEmpty() || !link.isEmpty());
        for (QString text : said) {
            text.replace(QStringLiteral("%1"), QString::number(163));
            QVERIFY2(report.contains(text), qPrintable(text + u'\n' + report));
        }
        // The plural starts at two: 0 and 1 both take the singular « avertissement », as French
        // does.
        QVERIFY2(run.out.last().startsWith(QStringLiteral("Bilan : 0 erreur, %1")
                                               .arg(warnings > 1 ? QStringLiteral("%1 avertissements").arg(warnings)
                                                                 : QStringLiteral("%1 avertissement").arg(warnings))),
                 qPrintable(run.out.last()));
    }

    // Temporary files a killed fetch or import left are named, old or young; files named otherwise are not.
    void leftTemporaries()
    {
        const WorkDir dir;
        writeCompleteFolder(dir);
        dir.writeFile(QStringLiteral("pics/.tourelix-Ab12Cd.jpg"), "half a photo");
        dir.writeFile(QStringLiteral(".tourelix-x1y2z3"), "half a catalogue");
        // The two names that must be found have six characters after the prefix; this one has
        // seven, so it belongs to somebody else and must not be offered for removal.
        dir.writeFile(QStringLiteral("pics/.tourelix-notmine"), "someone else's");
        QFile old(dir.path() + QStringLiteral("/pics/.tourelix-Ab12Cd.jpg"));
        // Qt can change a file's time only while the file is open. Going back three days gives the
        // report an age to print, while the other file stays less than a day old.
        QVERIFY(old.open(QIODevice::ReadWrite) &&
                old.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
        old.close();
        const CommandRun run = runCommand({QStringLiteral("check"), dir.path()});
        const QString report = run.out.join(u'\n');
        const QString advice =
            QStringLiteral("    correction : tourelix-photos fetch ou import le retire une fois vieux "
                           "d'un jour ; ou retirez-le vous-même si aucune écriture n'est en cours.");
        // The findings are joined into one text, so this also checks their order and that each is
        // directly followed by its advice: the file in the folder itself comes first, then the one
        // in pics/.
        QVERIFY2(report.contains(QStringLiteral("Fichiers temporaires laissés\n  attention : « %1/.tourelix-x1y2z3 » : "
                                                "fichier temporaire d'une écriture interrompue, écrit il y a moins "
                                                "d'un jour.\n")
                                     .arg(dir.path()) +
                                 advice +
                                 QStringLiteral("\n  attention : « %1/pics/.tourelix-Ab12Cd.jpg » : fichier "
                                                "temporaire d'une écriture interrompue, écrit il y a 3 jours.")
                                     .arg(dir.path())),
                 qPrintable(report));
        QVERIFY2(!report.contains(QStringLiteral("notmine")), qPrintable(report));
        QVERIFY2(run.out.last().startsWith(QStringLiteral("Bilan : 0 erreur, 2 avertissements")),
                 qPrintable(run.out.last()));
    }

    // A folder with a few photos: the castles without one are counted in one finding with its fix,
    // named in full on demand, and still each counted in the verdict.
    void missingPhotosGrouped()
    {
        const WorkDir dir;
        const QList<QByteArray> lines = completeLines();
        dir.writeLines(lines);
        // Photos for 3 of the 163 entries leave 160 castles without one, Burg 4 being the first.
        dir.writePhotos(lines.first(3));
        const QString folder = ::shellQuoted(dir.path());

        const CommandRun run = runCommand({QStringLiteral("check"), dir.path()});
        QCOMPARE(run.code, ExitCode::Failure);
        // With a finding and a fix for each castle the report would run to more than 300 lines, so
        // a limit of 20 shows that they were grouped.
        QVERIFY2(run.out.size() < 20, qPrintable(run.out.join(u'\n')));
        const qsizetype at = run.out.indexOf(QStringLiteral("Photos manquantes"));
        QVERIFY2(at > 0, qPrintable(run.out.join(u'\n')));
        // Ten names are given, Burg 4 to Burg 13, and the ellipsis stands for the other 150.
        QCOMPARE(run.out.value(at + 1),
                 QStringLiteral("  erreur : 160 châteaux sans photo (pas de fichier « %1/pics/NOM.jpg ») : « Burg 4 », "
                                "« Burg 5 », « Burg 6 », « Burg 7 », « Burg 8 », « Burg 9 », « Burg 10 », « Burg 11 », "
                                "« Burg 12 », « Burg 13 »…. L'option --detail les nomme tous.")
                     .arg(dir.path()));
        QCOMPARE(run.out.value(at + 2),
                 QStringLiteral("    correction : mettez une photo JPEG de chacun de ces châteaux à son nom ; "
                                "tourelix-photos import DOSSIER-DE-VOS-PHOTOS %1 les trouve par leur nom.")
                     .arg(folder));
        // The verdict counts castles and not findings, so grouping does not make the folder look
        // better than it is.
        QVERIFY2(run.out.last().startsWith(QStringLiteral("Bilan : 160 erreurs, 0 avertissement")),
                 qPrintable(run.out.last()));

        // On demand, and in the window, every one of them by name, after the findings.
        ScriptedConsole window;
        // A console that says it is a window gets the full list of names without the option, and
        // it is not told about --detail, which a window has no use for.
        window.window = true;
        QCOMPARE(checkFolder(dir.path(), false, window), ExitCode::Failure);
        const CommandRun detailed = runCommand({QStringLiteral("check"), QStringLiteral("--detail"), dir.path()});
        for (const QStringList &out : {detailed.out, window.out}) {
            // Up to and including the grouped finding and its fix the detailed output must equal
            // the short one, apart from the sentence on the option, which would be pointless once
            // the names are shown.
            QCOMPARE(out.first(at + 3), run.out.first(at + 3).replaceInStrings(
                                            QStringLiteral(" L'option --detail les nomme tous."), QString()));
            const qsizetype detail = out.indexOf(QStringLiteral("Photos manquantes : le détail (160)"));
            QVERIFY2(detail > at, qPrintable(out.join(u'\n')));
            QStringList names;
            for (const QByteArray &line : lines.mid(3))
                names.append(QStringLiteral("  « %1 »").arg(QString::fromUtf8(line.mid(6))));
            // The names follow the catalogue's order, and all 160 stand directly below the title.
            QCOMPARE(out.mid(detail + 1, 160), names);
            // The detail goes before the verdict, so whoever reads the last line gets the result
            // in each form of the report.
            QCOMPARE(out.last(), run.out.last());
        }

        // One alone is said as before, with its path.
        dir.writePhotos(lines.mid(3, 159));
        // The photos just written are those of indices 3 to 161, which leaves index 162, Fort 56,
        // as the only castle without one.
        const CommandRun one = runCommand({QStringLiteral("check"), QStringLiteral("-q"), dir.path()});
        QCOMPARE(one.out,
                 (QStringList{
                     QStringLiteral("Photos manquantes"),
                     QStringLiteral("  erreur : « Fort 56 » : pas de fichier « %1/pics/Fort 56.jpg ».").arg(dir.path()),
                     QStringLiteral("    correction : mettez une photo JPEG de ce château à ce nom ; "
                                    "tourelix-photos import DOSSIER-DE-VOS-PHOTOS %1 la trouve par son nom.")
                         .arg(folder),
                 }));
    }

    // A name that could reorder its line (a right-to-left override, Hebrew letters) is isolated wherever
    // the check shows it: the progress bar, the findings, the detail; the commands stay exact.
    void namesIsolated()
    {
        const WorkDir dir;
        QList<QByteArray> lines = completeLines();
        const QByteArray override = QStringLiteral("Burg \u202Egpj.1").toUtf8();
        const QByteArray hebrew = QStringLiteral("Burg \u05D8\u05D9\u05E8\u05D4").toUtf8();
        lines[0] = "LUX B " + override;
        lines[1] = "LUX B " + hebrew;
        lines[2] = "LUX B " + override + "  "; // said with its name: it is there twice
        dir.writeLines(lines);
        // Photos are written from Burg 5 on, so the two unusual names and Burg 4 have none, and
        // the unusual ones must appear in the findings as well as in the progress.
        dir.writePhotos(lines.mid(4));
        dir.writePhoto(QStringLiteral("burg \u202Egpj.1").toUtf8()); // a near miss: renamed by a command
        dir.writeFile(QStringLiteral("pics/\u202Egnp.Stray.jpg"), encode(patternImage({40, 30}), "jpeg"));

        QString out, err;
        // The console writes to two strings, so the progress bar and the report can be searched
        // together. The check runs in this process because the test needs a terminal console that
        // shows its bar.
        QTextStream outStream(&out), errStream(&err);
        TerminalConsole console(outStream, errStream, true);
        QCOMPARE(checkFolder(dir.path(), false, console, true), ExitCode::Failure);
        QVERIFY2(err.isEmpty(), qPrintable(err));
        // The helper returns the line that breaks the rule and an empty text when there is none,
        // so a failure prints the line itself.
        QVERIFY2(lineReorderedOutsideIsolate(out).isEmpty(), qPrintable(lineReorderedOutsideIsolate(out)));
        // U+2068 opens an isolate whose direction comes from its own first strong letter, and
        // U+2069 closes it, so what the name does to the reading order ends with the name.
        const QString isolated = QChar(0x2068) + QString::fromUtf8(override) + QChar(0x2069);
        QVERIFY2(out.contains(QStringLiteral("erreur : « %1 » : pas de fichier").arg(isolated)), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("] 1/162 %1").arg(isolated)), qPrintable(out)); // the bar
        // The command shows in order and renames the very file.
        const QStringList commands = commandsOf(out.split(u'\n'));
        // This report also gives corrections in words, which commandsOf lets through, so the
        // renaming is picked out by its command.
        const QString mv = commands.filter(QStringLiteral("mv ")).value(0);
        // The command cannot use the isolating characters, since the shell would take them as part
        // of the file name. The override is spelled through printf instead, which displays in
        // order and still names the exact file.
        QVERIFY2(mv.contains(QStringLiteral("\"$(printf '\\342\\200\\256')\"")), qPrintable(mv));
        if (QStandardPaths::findExecutable(QStringLiteral("sh")).isEmpty())
            QSKIP("no shell to paste the command into");
        runShell(mv);
        // The file has to exist under the name with the real U+202E in it, which shows that the
        // printf part gave back the same bytes.
        QVERIFY(QFileInfo::exists(photoPath(dir.path(), override)));
    }

    // Each photo read is a step of the progress; a request to stop ends the check between two photos,
    // with no report, since one on part of the photos would mislead.
    void stopsBetweenPhotos_data()
    {
        // The three rows cover a stop before any work, one in the middle, and a full run. The
        // middle row would catch a check that looks at the request only at the beginning.
        QTest::addColumn<qsizetype>("stopAfter"); // steps begun; negative for never
        QTest::newRow("before the first photo") << qsizetype(0);
        QTest::newRow("after two") << qsizetype(2);
        QTest::newRow("never") << qsizetype(-1);
    }
    void stopsBetweenPhotos()
    {
        QFETCH(qsizetype, stopAfter);
        const WorkDir dir;
        const QList<QByteArray> lines = completeLines();
        dir.writeLines(lines);
        dir.writePhotos(lines);
        ScriptedConsole console;
        console.stopAfter = stopAfter;
        const int code = checkFolder(dir.path(), false, console);
        if (stopAfter >= 0) {
            // An interrupted check has an exit code of its own, so a script cannot mistake it for
            // a folder with faults or for one in order.
            QCOMPARE(code, ExitCode::Interrupted);
            QCOMPARE(console.err, QStringList{QStringLiteral("Interrompu : vérification abandonnée.")});
            QCOMPARE(console.out, QStringList{});
            // The photo at hand is finished and no further step begins, so the console has seen
            // exactly as many steps as were allowed.
            QCOMPARE(console.steps.size(), stopAfter);
        } else {
            QCOMPARE(code, ExitCode::Success);
            QVERIFY(console.out.last().startsWith(QStringLiteral("Bilan : 0 erreur")));
            QCOMPARE(console.steps.size(), 163);
        }
        for (qsizetype i = 0; i < console.steps.size(); ++i) {
            QCOMPARE(console.steps[i].number, i + 1);
            // The total is known before the first photo is read, so it is 163 in each step, even
            // in a run that is stopped after two.
            QCOMPARE(console.steps[i].total, qsizetype(163));
        }
        // The first row has no steps at all, so there is no first name to compare.
        if (!console.steps.isEmpty())
            QCOMPARE(console.steps.first().current, QString::fromUtf8(lines.first().mid(6)));
    }

    // The working directory is the default folder, and the report's paths are then relative to it.
    void currentFolder()
    {
        const WorkDir dir;
        writeCompleteFolder(dir);
        // The relative paths work because WorkDir makes its folder the current one, which is also
        // what the command without a folder argument relies on.
        QVERIFY(QFile::rename(QStringLiteral("pics/Slot 2.jpg"), QStringLiteral("pics/Slot 2.jpeg")));
        const CommandRun run = runCommand({QStringLiteral("check"), QStringLiteral("-q")});
        QCOMPARE(run.code, ExitCode::Failure);
        // The command holds paths relative to the folder, so it works when it is pasted in that
        // same directory.
        QVERIFY(run.out.contains(QStringLiteral("    correction : mv 'pics/Slot 2.jpeg' 'pics/Slot 2.jpg'")));
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("said"); // on the output, or on the error stream when the code is not 0
        // Each expected text needs to be only a part of one line, so the rows do not depend on the
        // rest of the help or on its order.
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << ExitCode::Success
                              << QStringLiteral("  -h, --help   Affiche cette aide.");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")} << ExitCode::Usage
                                        << QStringLiteral("tourelix-photos check [options] [DOSSIER]");
        QTest::newRow("two folders") << QStringList{QStringLiteral("."), QStringLiteral(".")} << ExitCode::Usage
                                     << QStringLiteral("tourelix-photos check : un seul dossier à la fois.");
        // A missing folder is a failure of the check and not a mistake in how the command was
        // written, so it gets a different code from the two rows before it.
        QTest::newRow("no such folder") << QStringList{QStringLiteral("nowhere")} << ExitCode::Failure
                                        << QStringLiteral("tourelix-photos check : le dossier « nowhere » n'existe "
                                                          "pas.");
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, said);
        // The test works in a new folder, so « nowhere » has nothing to refer to, whatever
        // directory the tests were started from.
        const WorkDir dir;
        const CommandRun run = runCommand(QStringList{QStringLiteral("check")} + arguments);
        QCOMPARE(run.code, code);
        // Asked-for help goes to the output, while complaints go to the error stream. Looking in
        // one stream only means that a message sent to the wrong one fails the test.
        const QStringList &stream = code == ExitCode::Success ? run.out : run.err;
        QVERIFY2(
            std::any_of(stream.cbegin(), stream.cend(), [&said](const QString &line) { return line.contains(said); }),
            qPrintable(stream.join(u'\n')));
    }

    void noCatalogue()
    {
        const WorkDir dir;
        QVERIFY(QDir().mkdir(QStringLiteral("pics")));
        const CommandRun run = runCommand({QStringLiteral("check")});
        QCOMPARE(run.code, ExitCode::Failure);
        // The unreadable catalogue is a finding of the report, on the output below the section
        // title, and not a message on the error stream. Reading the line with value() gives an
        // empty text if the report is shorter, so the comparison fails instead of the program.
        QCOMPARE(run.out.value(1), QStringLiteral("  erreur : Impossible de lire le catalogue « %1 » : fichier "
                                                  "introuvable.")
                                       .arg(QDir(dir.path()).filePath(QStringLiteral("castles.txt"))));
    }

    // The bundled catalogue with the demo photos painted for it plays without a single error box.
    void bundledCatalogue()
    {
        const WorkDir dir;
        // The demo pictures and the catalogue come from two different folders, so this test also
        // notices a name changed in one of them and not in the other.
        QVERIFY(QFile::copy(QStringLiteral(TOURELIX_DATA_DIR "/castles.txt"), dir.path() + "/castles.txt"));
        copyFolder(QStringLiteral(TOURELIX_DEMO_DIR "/pics"), dir.path() + "/pics");
        const CommandRun run = runCommand({QStringLiteral("check"), dir.path()});
        QCOMPARE(run.out.last(), QStringLiteral("Bilan : 0 erreur, 0 avertissement : le dossier se joue sans boîte "
                                                "d'erreur."));
        QVERIFY(run.out.contains(QStringLiteral("  Liste complète : 163 lignes pour 163 places.")));
        QCOMPARE(run.code, ExitCode::Success);
    }

    // A question on a nameless entry says why in its error box; one on a named entry whose photo is
    // missing does not.
    void quizOnShortList_data()
    {
        QTest::addColumn<QByteArray>("regionItem");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("nameless");
        // The catalogue of this test has 30 LUX lines. The Luxembourg list has 40 places, so 10
        // are without a name, and the full list has 163, so 133 are.
        QTest::newRow("Luxembourg") << QByteArray("mSettingsRegionLU") << ShortLuxembourg << 10;
        QTest::newRow("full list") << QByteArray("mSettingsRegionAll")
                                   << QStringLiteral("La liste « Liste complète » de castles.txt a moins de lignes que "
                                                     "les 163 qu'elle doit contenir : cette entrée n'a pas de nom, et "
                                                     "« tourelix-photos check » dit ce qui manque.")
                                   << 133;
    }
    void quizOnShortList()
    {
        QFETCH(QByteArray, regionItem);
        QFETCH(QString, reason);
        QFETCH(int, nameless);
        Rig rig(numberedLines("LUX", 'B', "Burg", 30));
        // The empty name stands for « pics/.jpg », the file each nameless entry would show. While
        // it exists these entries load a picture and open no error box.
        QVERIFY(QFile::remove(rig.photo(QString()))); // nameless entries are now missing their photo
        QVERIFY(QFile::remove(rig.photo(QStringLiteral("Burg 1"))));
        TfTourelix &form = *rig.form;
        // The region is chosen before the new game starts, since the game takes its questions from
        // the list selected at that moment.
        trigger(form, regionItem);
        trigger(form, "mFileNew");
        // The start button stays enabled as long as there are questions left. The limit of 10000
        // clicks keeps a quiz that does not end from hanging the test, and the check after the
        // loop tells the two apart.
        for (int click = 0; click < 10000 && form.btStart->isEnabled(); ++click)
            QTest::mouseClick(form.btStart, Qt::LeftButton); // unanswered answers count as wrong
        QVERIFY(!form.btStart->isEnabled());

        int withReason = 0, named = 0;
        for (const Lcl::Box &box : rig.recorder.boxes) {
            // Only error boxes are examined; the quiz may open others, which say nothing about a
            // photo.
            if (box.icon != QMessageBox::Critical)
                continue;
            // The path tells the two kinds apart: a nameless entry ends in « /pics/.jpg », while
            // in this folder the only other photo missing is that of Burg 1.
            if (box.text.contains(QStringLiteral("/pics/.jpg"))) {
                // The general message comes first, then the reason, then a line break. Whatever
                // follows is not checked.
                QVERIFY2(box.text.startsWith(QStringLiteral("Impossible de charger la photo « %1/pics/.jpg » : "
                                                            "fichier introuvable. ")
                                                 .arg(rig.dir.path()) +
                                             reason + u'\n'),
                         qPrintable(box.text));
                ++withReason;
            } else {
                QVERIFY2(box.text.contains(QStringLiteral("Burg 1.jpg")), qPrintable(box.text));
                QVERIFY2(!box.text.contains(QStringLiteral("tourelix-photos")), qPrintable(box.text));
                ++named;
            }
        }
        // The comparison is not exact, because an entry answered wrongly can be asked again and
        // then opens its box once more.
        QVERIFY(withReason >= nameless); // each was asked at least once
        QVERIFY(named >= 1);
    }

    // The slideshow's box keeps its fixed text; the reason goes over the picture.
    void slideshowOnShortList()
    {
        Rig rig(numberedLines("LUX", 'B', "Burg", 30));
        QVERIFY(QFile::remove(rig.photo(QString())));
        QVERIFY(QFile::remove(rig.photo(QStringLiteral("Burg 1"))));
        TfTourelix &form = *rig.form;
        // The interval is set before the slideshow starts, so the timer cannot fire by itself and
        // show a castle that the loop has not counted.
        form.tiRQ->setInterval(Never);
        trigger(form, "mFileSlideshow");
        // One tick is one place of the Luxembourg list in catalogue order: tick 1 is Burg 1, ticks
        // 2 to 30 are castles with a photo, and ticks 31 to 40 are the places without a name.
        for (int number = 1; number <= 40; ++number) {
            // The boxes of the tick before are cleared, so those found below belong to this castle
            // alone.
            rig.recorder.clear();
            form.tiVQTimer();
            QCoreApplication::sendPostedEvents(); // the missing photo's box opens once the tick is over
            const QString notice = form.imCastle->notice();
            if (number > 30) {
                // The box ends in « für » and a space because the name that should follow is
                // empty. It does not explain why, so the notice over the picture has to.
                QCOMPARE(rig.boxTexts(QStringLiteral("Datei error")),
                         QStringList{QStringLiteral("Foto nicht gefunden für ")});
                QCOMPARE(notice, ShortLuxembourg);
            } else if (number == 1) {
                // An entry with a name whose photo is missing gets the box with its name and no
                // notice, since the catalogue is not at fault there.
                QCOMPARE(rig.boxTexts(QStringLiteral("Datei error")),
                         QStringList{QStringLiteral("Foto nicht gefunden für Burg 1")});
                QCOMPARE(notice, QString());
            } else {
                // After Burg 1 has failed, the next castle must show without a box and without a
                // notice: nothing may be left over from the tick before.
                QCOMPARE(rig.recorder.boxes.size(), 0);
                QCOMPARE(notice, QString());
            }
        }
    }
};

// The macro makes the application object the form and its widgets need, then runs the slots. The
// class is declared in a source file and not in a header, so the generated .moc file has to be
// included after it.
QTEST_MAIN(TestPhotosCheck)
#include "tst_photos_check.moc"
