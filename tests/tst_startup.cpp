// The command line of `tourelix`: the folder it plays, the player's own folder made on first use, and
// what it says before any window when it cannot go on.
#include "app/playerfolder.h"
#include "app/startfolder.h"
#include "lcl/error.h"
#include "picture/demophoto.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder's name in Latin-1, as an old archive or a USB stick may hold it: not valid UTF-8.
const QByteArray Latin1Name("ch\xe2teau \xe9t\xe9");
// Bytes that a decoder might drop or take together: a byte order mark, a character whose UTF-16 form
// ends in U+DC80 then a Latin-1 byte, an overlong "/", an encoded surrogate.
const QByteArray OddName("\xef\xbb\xbf\xf0\x9f\x82\x80\xe9\xc0\xaf-\xed\xa0\x80");

// The working directory as the system gives it, byte for byte.
QByteArray currentFolderBytes()
{
    QByteArray path(4096, '\0');
    return ::getcwd(path.data(), size_t(path.size())) ? QByteArray(path.constData()) : QByteArray();
}

const QString BuildDir = QStringLiteral(TOURELIX_BUILD_DIR);

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList photosUnder(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder + QStringLiteral("/pics"), {QStringLiteral("*.jpg")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names.append(QDir(folder).relativeFilePath(it.next()));
    names.sort();
    return names;
}

// The working directory and XDG_DATA_HOME of the suite, put back after each case.
class StartScope
{
public:
    explicit StartScope(const QString &dataHome) : m_current(QDir::currentPath()), m_dataHome(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    }
    ~StartScope()
    {
        QDir::setCurrent(m_current);
        qputenv("XDG_DATA_HOME", m_dataHome);
    }

private:
    QString m_current;
    QByteArray m_dataHome;
};

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(BuildDir + QStringLiteral("/demo/castles.txt")), "the demo data is not built");
    }

    // `arguments` after the program; in them "@TMP" is a scratch folder, holding "quiz/" (a quiz
    // folder), "file" (a plain file), "home/" (XDG_DATA_HOME, unless `dataHome` says otherwise) and
    // folders named in bytes that are not UTF-8: "@LATIN1" and "@ODD".
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("dataHome");     // under @TMP
        QTest::addColumn<bool>("bundled");         // whether the program finds its bundled data
        QTest::addColumn<int>("exitCode");         // -1: the window is made
        QTest::addColumn<QString>("played");       // the working directory then, under @TMP ("." unchanged)
        QTest::addColumn<QString>("error");        // a part of what is said on the standard error
        QTest::addColumn<QStringList>("services"); // the Wikidata and Commons addresses; none: the defaults

        QTest::newRow("no argument") << QStringList{} << "home" << true << -1 << "."
                                     << "" << QStringList{};
        QTest::newRow("folder") << QStringList{"@TMP/quiz"} << "home" << true << -1 << "quiz"
                                << "" << QStringList{};
        QTest::newRow("missing folder") << QStringList{"@TMP/nowhere"} << "home" << true << 1 << "."
                                        << "tourelix : dossier à jouer « @TMP/nowhere » : il n'existe pas."
                                        << QStringList{};
        QTest::newRow("file for a folder") << QStringList{"@TMP/file"} << "home" << true << 1 << "."
                                           << "« @TMP/file » : ce n'est pas un dossier." << QStringList{};
        QTest::newRow("two folders") << QStringList{"@TMP/quiz", "@TMP/quiz"} << "home" << true << 2 << "."
                                     << "un seul dossier à jouer" << QStringList{};
        QTest::newRow("folder and player's folder")
            << QStringList{"--player-folder", "@TMP/quiz"} << "home" << true << 2 << "."
            << "un seul dossier à jouer" << QStringList{};
        QTest::newRow("unknown option") << QStringList{"--joueur"} << "home" << true << 2 << "."
                                        << "tourelix : " << QStringList{};
        QTest::newRow("player's folder") << QStringList{"--player-folder"} << "home" << true << -1 << "home/tourelix"
                                         << "" << QStringList{};
        QTest::newRow("player's folder under a file")
            << QStringList{"--player-folder"} << "file" << true << 1 << "."
            << "Le dossier du joueur « @TMP/file/tourelix » n'a pas pu être fait : le dossier ne peut pas être créé."
            << QStringList{};
        QTest::newRow("no bundled data") << QStringList{"--player-folder"} << "home" << false << 1 << "."
                                         << "« @TMP/home/tourelix » n'a pas pu être fait : les données fournies"
                                         << QStringList{};
        const QString wikidata = QStringLiteral("http://127.0.0.1:8080/w/api.php");
        const QString commons = QStringLiteral("https://commons.example/w/api.php?x=1");
        const QString wikipedia = QStringLiteral("http://127.0.0.1:8081/wikipedia/w/api.php");
        const QString frwiki = QString::fromLatin1(Wikimedia::WikipediaApi);
        QTest::newRow("service addresses")
            << QStringList{"--wikidata-api", wikidata, "--commons-api=" + commons, "--wikipedia-api", wikipedia}
            << "home" << true << -1 << "."
            << "" << QStringList{wikidata, commons, wikipedia};
        QTest::newRow("service address with a folder")
            << QStringList{"@TMP/quiz", "--commons-api", commons} << "home" << true << -1 << "quiz"
            << "" << QStringList{QString::fromLatin1(Wikimedia::WikidataApi), commons, frwiki};
        QTest::newRow("service address with the player's folder")
            << QStringList{"--wikidata-api", wikidata, "--player-folder"} << "home" << true << -1 << "home/tourelix"
            << "" << QStringList{wikidata, QString::fromLatin1(Wikimedia::CommonsApi), frwiki};
        QTest::newRow("ftp address") << QStringList{"--wikidata-api", "ftp://example.org/w/api.php", "@TMP/quiz"}
                                     << "home" << true << 2 << "."
                                     << "tourelix : « ftp://example.org/w/api.php » n'est pas une adresse http ou "
                                        "https.\n\nUtilisation : tourelix"
                                     << QStringList{};
        QTest::newRow("bare word") << QStringList{"--commons-api", "commons"} << "home" << true << 2 << "."
                                   << "tourelix : « commons » n'est pas une adresse http ou https." << QStringList{};
        QTest::newRow("Wikipedia's address not http")
            << QStringList{"--wikipedia-api", "file:///etc/passwd"} << "home" << true << 2 << "."
            << "tourelix : « file:///etc/passwd » n'est pas une adresse http ou https." << QStringList{};
        QTest::newRow("address without a host")
            << QStringList{"--commons-api", "https:///w/api.php"} << "home" << true << 2 << "."
            << "« https:///w/api.php » n'est pas une adresse http ou https." << QStringList{};
        QTest::newRow("address missing") << QStringList{"--player-folder", "--wikidata-api"} << "home" << true << 2
                                         << "."
                                         << "tourelix : " << QStringList{};
        QTest::newRow("folder not in UTF-8") << QStringList{"@TMP/@LATIN1"} << "home" << true << -1 << "@LATIN1"
                                             << "" << QStringList{};
        QTest::newRow("folder of odd bytes") << QStringList{"@TMP/@ODD"} << "home" << true << -1 << "@ODD"
                                             << "" << QStringList{};
        QTest::newRow("missing folder not in UTF-8")
            << QStringList{"@TMP/@LATIN1/nowhere"} << "home" << true << 1 << "."
            << QStringLiteral("« @TMP/ch\uFFFDteau \uFFFDt\uFFFD/nowhere » : il n'existe pas.") << QStringList{};
        QTest::newRow("unknown single-dash option") << QStringList{"-joueur"} << "home" << true << 2 << "."
                                                    << "tourelix : " << QStringList{};

        // Qt's own options are Qt's, wherever they stand, with their values: the window takes them.
        const auto qtOptions = [](const char *name, const QStringList &arguments, const QString &played) {
            QTest::newRow(name) << arguments << "home" << true << -1 << played << "" << QStringList{};
        };
        qtOptions("session restore",
                  {"-session", "10d3a6f9e8000170143451300000013680010_1714345130_545212", "@TMP/quiz"}, "quiz");
        qtOptions("session alone: its value is no folder", {"-session", "sid"}, ".");
        qtOptions("platform", {"-platform", "offscreen", "@TMP/quiz"}, "quiz");
        qtOptions("platform with two dashes", {"--platform", "offscreen"}, ".");
        qtOptions("platform plugin path and theme",
                  {"-platformpluginpath", "@TMP", "-platformtheme", "gtk3", "-plugin", "evdevmouse"}, ".");
        qtOptions("style after the folder", {"@TMP/quiz", "-style", "fusion"}, "quiz");
        qtOptions("style with its value attached", {"-style=fusion"}, ".");
        qtOptions("style sheet", {"-stylesheet", "@TMP/file", "-stylesheet=@TMP/file"}, ".");
        qtOptions("reverse", {"-reverse", "@TMP/quiz"}, "quiz");
        qtOptions("display", {"-display", ":0", "@TMP/quiz"}, "quiz");
        qtOptions("geometry", {"-geometry", "760x482+121+107", "-qwindowgeometry", "760x482+0+0"}, ".");
        qtOptions("name, title and icon",
                  {"-name", "tourelix", "-title", "Tourelix", "-qwindowtitle", "Tourelix", "-icon", "@TMP/file",
                   "-qwindowicon", "@TMP/file"},
                  ".");
        qtOptions("widget count and test hooks", {"-widgetcount", "-testability", "-nograb", "-dograb"}, ".");
        qtOptions("visual", {"-visual", "0x21", "@TMP/quiz"}, "quiz");
        qtOptions("QML debugger", {"-qmljsdebugger=port:3768,block"}, ".");
        qtOptions("graphics system of old", {"-graphicssystem", "raster", "-qdevel", "-qdebug"}, ".");
        qtOptions("with ours", {"-session", "sid", "--player-folder", "-style", "fusion"}, "home/tourelix");
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, dataHome);
        QFETCH(bool, bundled);
        QFETCH(int, exitCode);
        QFETCH(QString, played);
        QFETCH(QString, error);
        QFETCH(QStringList, services);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString root = QDir(tmp.path()).canonicalPath();
        QVERIFY(QDir(root).mkpath(QStringLiteral("quiz")));
        QFile file(root + QStringLiteral("/file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        for (const QByteArray &name : {Latin1Name, OddName})
            QVERIFY(::mkdir(QFile::encodeName(root + u'/') + name, 0700) == 0);
        // As the system hands them over: bytes.
        const auto bytes = [&root](const QString &text) {
            QByteArray encoded = QFile::encodeName(text);
            return encoded.replace("@TMP", QFile::encodeName(root))
                .replace("@LATIN1", Latin1Name)
                .replace("@ODD", OddName);
        };
        QByteArrayList argv{"tourelix"};
        for (const QString &argument : std::as_const(arguments))
            argv.append(bytes(argument));
        error.replace(QStringLiteral("@TMP"), root);

        const StartScope scope(root + u'/' + dataHome);
        const QByteArray before = currentFolderBytes();
        const StartOutcome outcome = prepareStart(argv, bundled ? BuildDir : root + QStringLiteral("/quiz"));
        QCOMPARE(outcome.exitCode, exitCode);
        QCOMPARE(currentFolderBytes(), played == u"." ? before : bytes(QStringLiteral("@TMP/") + played));
        QVERIFY2(outcome.error.contains(error), qPrintable(outcome.error));
        QCOMPARE(outcome.error.isEmpty(), error.isEmpty());
        QVERIFY(outcome.output.isEmpty());
        if (exitCode == -1) {
            const QStringList defaults{QString::fromLatin1(Wikimedia::WikidataApi),
                                       QString::fromLatin1(Wikimedia::CommonsApi),
                                       QString::fromLatin1(Wikimedia::WikipediaApi)};
            QCOMPARE((QStringList{outcome.services.wikidataApi.toString(), outcome.services.commonsApi.toString(),
                                  outcome.services.wikipediaApi.toString()}),
                     services.isEmpty() ? defaults : services);
        }
    }

    // Where Qt is to show the window: -platform and -display, which the display check heeds.
    void qtDisplayOptions()
    {
        const StartOutcome outcome = prepareStart({"tourelix", "--platform", "offscreen", "-display", ":7"}, BuildDir);
        QCOMPARE(outcome.exitCode, -1);
        QCOMPARE(outcome.platform, QStringLiteral("offscreen"));
        QCOMPARE(outcome.display, QStringLiteral(":7"));
        const StartOutcome without = prepareStart({"tourelix"}, BuildDir);
        QVERIFY(without.platform.isEmpty() && without.display.isEmpty());
    }

    // First use copies the bundled catalogue and both sizes of every demo photo, still known as demo
    // photos; a later start leaves the player's changes alone.
    void playerFolderMade()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString folder = tmp.path() + QStringLiteral("/tourelix");
        const QString bundled = bundledDataFolder(BuildDir);
        QCOMPARE(bundled, BuildDir + QStringLiteral("/demo"));
        makePlayerFolder(folder, bundled);

        QCOMPARE(fileBytes(folder + QStringLiteral("/castles.txt")),
                 fileBytes(bundled + QStringLiteral("/castles.txt")));
        const QStringList photos = photosUnder(folder);
        QCOMPARE(photos, photosUnder(bundled));
        QCOMPARE(photos.filter(QStringLiteral("@2x.jpg")).size() * 2, photos.size());
        for (const QString &photo : photos)
            QVERIFY2(isDemoPhoto(folder + u'/' + photo), qPrintable(photo));

        const QString own = folder + u'/' + photos.constFirst();
        QFile file(own);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write("mine") == 4);
        file.close();
        makePlayerFolder(folder, bundled);
        QCOMPARE(fileBytes(own), QByteArray("mine"));
    }

    // A link left in a folder not yet made is never written through.
    void playerFolderLinkRefused()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString folder = tmp.path() + QStringLiteral("/tourelix");
        const QString outside = tmp.path() + QStringLiteral("/outside");
        QVERIFY(QDir().mkpath(folder) && QDir().mkpath(outside));
        QVERIFY(QFile::link(outside, folder + QStringLiteral("/pics")));
        try {
            makePlayerFolder(folder, bundledDataFolder(BuildDir));
            QFAIL("made through a link");
        } catch (const Error &e) {
            QVERIFY2(e.message().startsWith(
                         QStringLiteral("Le dossier du joueur « %1 » n'a pas pu être fait : ").arg(folder)),
                     qPrintable(e.message()));
        }
        QVERIFY(QDir(outside).isEmpty());
        QVERIFY(!QFile::exists(folder + QStringLiteral("/castles.txt")));
    }

    // The program itself: what it prints and returns before any window, in French.
    void program_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("error");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "Utilisation : tourelix [options] [dossier]\n"
                              << "";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "tourelix 1."
                                 << "";
        QTest::newRow("missing folder") << QStringList{"/nonexistent/quiz"} << 1 << ""
                                        << "tourelix : dossier à jouer « /nonexistent/quiz » : il n'existe pas.\n";
        QTest::newRow("player's folder not made") << QStringList{"--player-folder"} << 1 << ""
                                                  << "n'a pas pu être fait : le dossier ne peut pas être créé.\n";
        QTest::newRow("help, short") << QStringList{"-h"} << 0 << "Utilisation : tourelix [options] [dossier]\n"
                                     << "";
        QTest::newRow("version, short") << QStringList{"-v"} << 0 << "tourelix 1."
                                        << "";
        QTest::newRow("Qt's options") << QStringList{"-session", "sid",      "-style",
                                                     "fusion",   "-reverse", "/nonexistent/quiz"}
                                      << 1 << ""
                                      << "tourelix : dossier à jouer « /nonexistent/quiz » : il n'existe pas.\n";
    }
    void program()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QFETCH(QString, error);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QFile file(tmp.path() + QStringLiteral("/file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), file.fileName()); // a file: no folder under it
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TOURELIX_PROGRAM), arguments);
        QVERIFY(process.waitForFinished(30'000));
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), exitCode);
        QVERIFY2(output.isEmpty() ? out.isEmpty() : out.contains(output), qPrintable(out));
        QVERIFY2(error.isEmpty() ? err.isEmpty() : err.contains(error), qPrintable(err));
        if (arguments == QStringList{QStringLiteral("--help")}) {
            for (const QString &line : {QStringLiteral("Options :"), QStringLiteral("Affiche cette aide."),
                                        QStringLiteral("Affiche la version."), QStringLiteral("--player-folder"),
                                        QStringLiteral("--wikidata-api <URL>"), QStringLiteral("--commons-api <URL>"),
                                        QStringLiteral("--wikipedia-api <URL>"), QStringLiteral("Arguments :")})
                QVERIFY2(out.contains(line), qPrintable(out));
            // Qt's options are Qt's to document.
            for (const QString &word : {QStringLiteral("session"), QStringLiteral("platform"), QStringLiteral("style")})
                QVERIFY2(!out.contains(word), qPrintable(out));
        }
    }

    // A folder named in bytes that are not UTF-8 is the folder of that name: a plain file here, so the
    // program stops on it, and says why, naming it as well as it can.
    void folderNotInUtf8()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QByteArray path = QFile::encodeName(tmp.path()) + '/' + Latin1Name;
        const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(descriptor >= 0);
        ::close(descriptor);
        // The shell makes the argument of the bytes themselves, which QProcess would take for text.
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$1/$(printf '%b' \"$2\")\""),
                       QStringLiteral(TOURELIX_PROGRAM), tmp.path(), QStringLiteral("ch\\0342teau \\0351t\\0351")});
        QVERIFY(process.waitForFinished(30'000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(err, QStringLiteral(
                          "tourelix : dossier à jouer « %1/ch\uFFFDteau \uFFFDt\uFFFD » : ce n'est pas un dossier.\n")
                          .arg(tmp.path()));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
