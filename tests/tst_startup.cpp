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

namespace {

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
    // folder), "file" (a plain file) and "home/" (XDG_DATA_HOME, unless `dataHome` says otherwise).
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
        QTest::newRow("service addresses")
            << QStringList{"--wikidata-api", wikidata, "--commons-api=" + commons} << "home" << true << -1 << "."
            << "" << QStringList{wikidata, commons};
        QTest::newRow("service address with a folder")
            << QStringList{"@TMP/quiz", "--commons-api", commons} << "home" << true << -1 << "quiz"
            << "" << QStringList{QString::fromLatin1(Wikimedia::WikidataApi), commons};
        QTest::newRow("service address with the player's folder")
            << QStringList{"--wikidata-api", wikidata, "--player-folder"} << "home" << true << -1 << "home/tourelix"
            << "" << QStringList{wikidata, QString::fromLatin1(Wikimedia::CommonsApi)};
        QTest::newRow("ftp address") << QStringList{"--wikidata-api", "ftp://example.org/w/api.php", "@TMP/quiz"}
                                     << "home" << true << 2 << "."
                                     << "tourelix : « ftp://example.org/w/api.php » n'est pas une adresse http ou "
                                        "https.\n\nUtilisation : tourelix"
                                     << QStringList{};
        QTest::newRow("bare word") << QStringList{"--commons-api", "commons"} << "home" << true << 2 << "."
                                   << "tourelix : « commons » n'est pas une adresse http ou https." << QStringList{};
        QTest::newRow("address without a host")
            << QStringList{"--commons-api", "https:///w/api.php"} << "home" << true << 2 << "."
            << "« https:///w/api.php » n'est pas une adresse http ou https." << QStringList{};
        QTest::newRow("address missing") << QStringList{"--player-folder", "--wikidata-api"} << "home" << true << 2
                                         << "."
                                         << "tourelix : " << QStringList{};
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
        for (QString &argument : arguments)
            argument.replace(QStringLiteral("@TMP"), root);
        error.replace(QStringLiteral("@TMP"), root);

        const StartScope scope(root + u'/' + dataHome);
        const QString before = QDir::currentPath();
        const StartOutcome outcome = prepareStart(QStringList{QStringLiteral("tourelix")} + arguments,
                                                  bundled ? BuildDir : root + QStringLiteral("/quiz"));
        QCOMPARE(outcome.exitCode, exitCode);
        QCOMPARE(QDir::currentPath(), played == u"." ? before : root + u'/' + played);
        QVERIFY2(outcome.error.contains(error), qPrintable(outcome.error));
        QCOMPARE(outcome.error.isEmpty(), error.isEmpty());
        QVERIFY(outcome.output.isEmpty());
        if (exitCode == -1) {
            const QStringList defaults{QString::fromLatin1(Wikimedia::WikidataApi),
                                       QString::fromLatin1(Wikimedia::CommonsApi)};
            QCOMPARE((QStringList{outcome.services.wikidataApi.toString(), outcome.services.commonsApi.toString()}),
                     services.isEmpty() ? defaults : services);
        }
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
                                        QStringLiteral("Arguments :")})
                QVERIFY2(out.contains(line), qPrintable(out));
        }
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
