// The credits file pics/credits.tsv, and the "Crédits des photos" dialog that shows it.
#include "app/creditsdialog.h"
#include "app/imageview.h"
#include "app/tourelix.h"
#include "fixture.h"
#include "lcl/error.h"
#include "photos/credits.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <sys/stat.h>

namespace {

const PhotoCredit Vianden{"Château de Vianden", "Q1",           "https://commons.wikimedia.test/wiki/File:Vianden.jpg",
                          "Anne & Bob",         "CC BY-SA 4.0", "https://creativecommons.org/licenses/by-sa/4.0"};

// The addresses the dialog's text links to, in order.
QStringList links(const QTextDocument *document)
{
    QStringList hrefs;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                hrefs.append(it.fragment().charFormat().anchorHref());
    hrefs.removeDuplicates();
    return hrefs;
}

// What the window shows of the quiz, to tell that nothing changed.
QStringList quizState(const TfTourelix &form)
{
    return {form.btStart->text(),
            form.edScore1->text(),
            form.edAnswer->text(),
            form.edAnswer2->text(),
            QString::number(form.iCastle),
            QString::number(form.iQuestions1),
            QString::number(form.iTotal),
            QString::number(form.aAsked.count(true)),
            QString::number(form.imCastle->picture().fullSize.width())};
}

} // namespace

class TestCredits : public QObject
{
    Q_OBJECT

private slots:
    // Fields holding the separators come back as they were; the file is plain TSV otherwise.
    void roundTrip()
    {
        const PhotoCredits credits{
            Vianden,
            {"Burcht/Kasteel\\Beersel", "Q2", "https://x/File:B.jpg", "Tab\there, line\nbreak, back\\slash\r",
             "Public domain", QString()},
            {QByteArray("Ch\xc3\xa2teau \xff raw"), "Q3", QString(), QString(), "CC0", QString()},
        };
        const QByteArray text = formatCredits(credits);
        QVERIFY(text.startsWith("nom\twikidata\tpage_fichier\tauteur\tlicence\turl_licence\n"
                                "Château de Vianden\tQ1\thttps://commons.wikimedia.test/wiki/File:Vianden.jpg\tAnne & "
                                "Bob\tCC BY-SA 4.0\thttps://creativecommons.org/licenses/by-sa/4.0\n"
                                "Burcht/Kasteel\\\\Beersel\tQ2\thttps://x/File:B.jpg\tTab\\there, line\\nbreak, "
                                "back\\\\slash\\r\tPublic domain\t\n"));
        QCOMPARE(text.count('\n'), 4);
        QCOMPARE(parseCredits(text), credits);

        WorkDir dir;
        const QString path = creditsPath(dir.path());
        QDir().mkpath(dir.path() + QStringLiteral("/pics"));
        writeCreditsFile(path, credits);
        QCOMPARE(readCreditsFile(path), credits);
        QCOMPARE(QDir(dir.path() + QStringLiteral("/pics")).entryList(QDir::Files), QStringList{"credits.tsv"});
        // Read as an editor may have saved it.
        QCOMPARE(parseCredits(QByteArray(text).replace("\n", "\r\n") + "\r\n"), credits);
        QCOMPARE(readCreditsFile(dir.path() + QStringLiteral("/none.tsv")), PhotoCredits());
    }

    void setCreditReplaces()
    {
        PhotoCredits credits{Vianden, {"B", "Q2", {}, {}, "CC0", {}}};
        PhotoCredit again = Vianden;
        again.wikidataId = QStringLiteral("Q9");
        setCredit(credits, again);
        setCredit(credits, {"C", "Q3", {}, {}, "CC0", {}});
        QCOMPARE(credits.size(), 3);
        QCOMPARE(credits[0], again);
        QCOMPARE(credits[2].name, QByteArray("C"));
    }

    // A bad line is named and left out; the lines around it are still read.
    void malformed_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("reasons");
        QTest::addColumn<QByteArrayList>("names"); // of the credits still read
        const QByteArray header = "nom\twikidata\tpage_fichier\tauteur\tlicence\turl_licence\n";
        const QByteArray good = "Good\tQ9\tp\ta\tCC0\t\n";
        const QByteArray missingHeader = "ligne 1 : l'en-tête « nom wikidata page_fichier auteur licence url_licence » "
                                         "manque";
        QTest::newRow("empty") << QByteArray() << QStringList{"ligne 1 : le fichier est vide, l'en-tête manque"}
                               << QByteArrayList();
        QTest::newRow("no header") << "A\tQ1\tp\ta\tCC0\t\n" + good << QStringList{missingHeader}
                                   << QByteArrayList{"A", "Good"};
        // As spreadsheets and Notepad save text.
        QTest::newRow("a byte-order mark before the header")
            << "\xEF\xBB\xBF" + header + good << QStringList() << QByteArrayList{"Good"};
        QTest::newRow("comma-separated") << "nom,wikidata,page_fichier,auteur,licence,url_licence\n" + good
                                         << QStringList{missingHeader} << QByteArrayList{"Good"};
        QTest::newRow("five fields") << header + "A\tQ1\tp\ta\tCC0\n" + good
                                     << QStringList{"ligne 2 : 5 champs séparés par des tabulations au lieu de 6 ; "
                                                    "ligne ignorée"}
                                     << QByteArrayList{"Good"};
        QTest::newRow("seven fields") << header + "\nA\tQ1\tp\ta\tCC0\t\t\n" + good
                                      << QStringList{"ligne 3 : 7 champs séparés par des tabulations au lieu de 6 ; "
                                                     "ligne ignorée"}
                                      << QByteArrayList{"Good"};
        QTest::newRow("bad escape") << header + good + "A\\x\tQ1\tp\ta\tCC0\t\n"
                                    << QStringList{"ligne 3 : barre oblique inverse non suivie de \\, t, n ou r ; "
                                                   "ligne ignorée"}
                                    << QByteArrayList{"Good"};
        QTest::newRow("escape at the end") << header + "A\tQ1\tp\ta\tCC0\t\\\n"
                                           << QStringList{"ligne 2 : barre oblique inverse non suivie de \\, t, n "
                                                          "ou r ; ligne ignorée"}
                                           << QByteArrayList();
        QTest::newRow("not UTF-8") << header + "A\tQ1\tp\t\xe9t\xe9\tCC0\t\n" + good
                                   << QStringList{"ligne 2 : texte qui n'est pas de l'UTF-8 ; ligne ignorée"}
                                   << QByteArrayList{"Good"};
        QTest::newRow("no name") << header + "\tQ1\tp\ta\tCC0\t\n"
                                 << QStringList{"ligne 2 : le nom du château est vide ; ligne ignorée"}
                                 << QByteArrayList();
        // A line without its end is cut short: kept only when it was over, its field counted as it is.
        QTest::newRow("line too long") << header + QByteArray(MaxCreditLineBytes + 1, 'x') + "\n" + good
                                       << QStringList{"ligne 2 : plus de 16384 octets ; ligne ignorée"}
                                       << QByteArrayList{"Good"};
        QTest::newRow("last line too long, no line end")
            << header + good + QByteArray(MaxCreditLineBytes + 1, 'x')
            << QStringList{"ligne 3 : plus de 16384 octets ; ligne ignorée"} << QByteArrayList{"Good"};
        QByteArray many = header;
        for (int i = 0; i < 13; ++i)
            many += "bad\n";
        QTest::newRow("many bad lines") << many + good << QStringList{"ligne 2 : 1 champs",      "ligne 3 : 1 champs",
                                                                      "ligne 4 : 1 champs",      "ligne 5 : 1 champs",
                                                                      "ligne 6 : 1 champs",      "ligne 7 : 1 champs",
                                                                      "ligne 8 : 1 champs",      "ligne 9 : 1 champs",
                                                                      "ligne 10 : 1 champs",     "ligne 11 : 1 champs",
                                                                      "3 autres lignes ignorées"}
                                        << QByteArrayList{"Good"};
    }
    void malformed()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, reasons);
        QFETCH(QByteArrayList, names);
        WorkDir dir;
        dir.writeFile(QStringLiteral("pics/credits.tsv"), text);
        const QString path = creditsPath(dir.path());
        QStringList problems;
        const PhotoCredits credits = readCreditsFile(path, &problems);
        QByteArrayList read;
        for (const PhotoCredit &credit : credits)
            read.append(credit.name);
        QCOMPARE(read, names);
        QCOMPARE(problems.size(), reasons.size());
        for (qsizetype i = 0; i < reasons.size(); ++i) {
            const QString prefix =
                QStringLiteral("Fichier des crédits « %1 » : ").arg(QDir::toNativeSeparators(path)) + reasons[i];
            QVERIFY2(problems[i].startsWith(prefix), qPrintable(problems[i]));
        }
    }

    // The credits of photos replaced by the user's own go; a file it could not read whole is left as
    // it is, and the reason named, rather than rewritten without the lines it could not read.
    void forget_data()
    {
        QTest::addColumn<QByteArray>("text"); // pics/credits.tsv; null: no such file
        QTest::addColumn<QByteArrayList>("names");
        QTest::addColumn<bool>("rewritten");
        QTest::addColumn<QByteArrayList>("left"); // the credits then, when rewritten
        QTest::addColumn<QString>("error");       // the start of the error ("@FILE": the file's name)
        const QByteArray three =
            formatCredits({Vianden, {"B", "Q2", {}, {}, "CC0", {}}, {"C", "Q3", {}, {}, "CC0", {}}});
        const QByteArray bad = formatCredits({Vianden}) + "no tabs here\n";
        QTest::newRow("some of them") << three << QByteArrayList{"Château de Vianden", "C", "Z"} << true
                                      << QByteArrayList{"B"} << QString();
        QTest::newRow("every one") << three << QByteArrayList{"Château de Vianden", "B", "C"} << true
                                   << QByteArrayList{} << QString();
        QTest::newRow("none of them, lines it could not read")
            << bad << QByteArrayList{"B"} << false << QByteArrayList{} << QString();
        QTest::newRow("no file") << QByteArray() << QByteArrayList{"B"} << false << QByteArrayList{} << QString();
        QTest::newRow("lines it could not read")
            << bad << QByteArrayList{"Château de Vianden"} << false << QByteArrayList{}
            << QStringLiteral("Crédits des photos remplacées laissés en place, le fichier ayant des lignes "
                              "illisibles : Fichier des crédits « @FILE » : ligne 3 : 1 champs séparés par des "
                              "tabulations");
    }
    void forget()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArrayList, names);
        QFETCH(bool, rewritten);
        QFETCH(QByteArrayList, left);
        QFETCH(QString, error);
        WorkDir dir;
        QVERIFY(QDir().mkdir(QStringLiteral("pics")));
        const QString path = creditsPath(dir.path());
        error.replace(QStringLiteral("@FILE"), QDir::toNativeSeparators(path));
        if (!text.isNull())
            dir.writeFile(QStringLiteral("pics/credits.tsv"), text);
        try {
            forgetCredits(dir.path(), QSet<QByteArray>(names.cbegin(), names.cend()));
            QVERIFY2(error.isEmpty(), "no error");
        } catch (const Error &e) {
            QVERIFY2(!error.isEmpty() && e.message().startsWith(error), qPrintable(e.message()));
        }
        if (rewritten) {
            QStringList problems;
            QByteArrayList read;
            for (const PhotoCredit &credit : readCreditsFile(path, &problems))
                read.append(credit.name);
            QCOMPARE(read, left);
            QCOMPARE(problems, QStringList());
        } else {
            QCOMPARE(fileBytes(path), text);
        }
        // Nothing made beside it, nor in place of a missing one.
        QCOMPARE(QDir(dir.path() + QStringLiteral("/pics")).entryList(QDir::Files),
                 text.isNull() ? QStringList() : QStringList{QStringLiteral("credits.tsv")});
    }

    // The file is written in the folder, never where a link in its place points.
    void neverWrittenThroughALink_data()
    {
        QTest::addColumn<QString>("link"); // made in the folder, pointing outside it
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("dangling link for the file") << QStringLiteral("pics/credits.tsv") << false;
        QTest::newRow("link to a file outside") << QStringLiteral("pics/credits.tsv") << true;
        QTest::newRow("pics/ a link") << QStringLiteral("pics") << true;
    }
    void neverWrittenThroughALink()
    {
        QFETCH(QString, link);
        QFETCH(bool, targetExists);
        WorkDir dir, outside;
        const bool folderLink = link == u"pics";
        const QString target = outside.path() + (folderLink ? QStringLiteral("/elsewhere") : QStringLiteral("/x.tsv"));
        if (targetExists) {
            if (folderLink)
                QVERIFY(QDir().mkpath(target));
            else
                outside.writeFile(QStringLiteral("x.tsv"), "outside\n");
        }
        if (!folderLink)
            QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/pics")));
        QVERIFY(QFile::link(target, dir.path() + u'/' + link));
        const QString path = creditsPath(dir.path());
        try {
            writeCreditsFile(path, {Vianden});
            QFAIL("written");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(QStringLiteral("est un lien symbolique : rien n'est écrit à travers un "
                                                         "lien")),
                     qPrintable(e.message()));
        }
        if (folderLink)
            QCOMPARE(QDir(target).entryList(QDir::Files), QStringList());
        else if (targetExists)
            QCOMPARE(fileBytes(target), QByteArray("outside\n"));
        else
            QVERIFY(!QFileInfo::exists(target));
    }

    void namedPipeRefused()
    {
        // Opening a pipe for reading would wait for a writer, with the window frozen.
        WorkDir dir;
        QVERIFY(QDir().mkdir(QStringLiteral("pics")));
        const QString path = creditsPath(dir.path());
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        try {
            readCreditsFile(path);
            QFAIL("no error");
        } catch (const Error &e) {
            QVERIFY2(e.message().endsWith(QStringLiteral("ce n'est pas un fichier ordinaire (tube nommé)")),
                     qPrintable(e.message()));
        }
    }

    // The menu item opens the dialog over the window, which goes on as it was.
    void dialogListsCredits()
    {
        Rig rig({"LUX B Château de Vianden", "LUX B <b>Bold</b> & co"});
        const PhotoCredits credits{
            Vianden,
            {"<b>Bold</b> & co", "Q2", "javascript:alert(1)", "<img src=x>", "CC BY 2.0", "file:///etc/passwd"},
        };
        writeCreditsFile(creditsPath(rig.dir.path()), credits);
        TfTourelix &form = *rig.form;
        form.btStart->click(); // a question is up
        const QStringList before = quizState(form);

        trigger(form, "mHelpCredits");
        auto *dialog = find<TfCredits>(form, "fCredits");
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Crédits des photos"));
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QTextBrowser *text = find<QTextBrowser>(dialog, "meCredits");
        QVERIFY(text->openExternalLinks());
        const QString plain = text->toPlainText();
        for (const QString &shown :
             {QStringLiteral("Château de Vianden"), QStringLiteral("Anne & Bob"), QStringLiteral("CC BY-SA 4.0"),
              QStringLiteral("<b>Bold</b> & co"), QStringLiteral("<img src=x>"), QStringLiteral("CC BY 2.0")})
            QVERIFY2(plain.contains(shown), qPrintable(shown));
        QCOMPARE(links(text->document()), (QStringList{"https://creativecommons.org/licenses/by-sa/4.0",
                                                       "https://commons.wikimedia.test/wiki/File:Vianden.jpg"}));
        QVERIFY(rig.recorder.boxes.isEmpty());

        find<QPushButton>(dialog, "btOK")->click();
        QTRY_VERIFY(!form.findChild<TfCredits *>()); // gone once closed
        QCOMPARE(quizState(form), before);
    }

    // What the dialog says when the file is missing, empty or partly unreadable.
    void dialogTexts_data()
    {
        QTest::addColumn<QByteArray>("file"); // null: no file at all
        QTest::addColumn<QString>("shown");
        QTest::newRow("no file") << QByteArray() << QStringLiteral("Aucun crédit n'est enregistré pour ces photos.");
        QTest::newRow("header only") << QByteArray("nom\twikidata\tpage_fichier\tauteur\tlicence\turl_licence\n")
                                     << QStringLiteral("Aucun crédit n'est enregistré pour ces photos.");
        QTest::newRow("malformed") << QByteArray("nothing of the kind\n")
                                   << QStringLiteral("Fichier des crédits « %1 » : ligne 1 : l'en-tête");
        QTest::newRow("a bad line beside a good one")
            << QByteArray("nom\twikidata\tpage_fichier\tauteur\tlicence\turl_licence\nbad\nVianden\tQ1\tp\ta\tCC0\t\n")
            << QStringLiteral(
                   "Fichier des crédits « %1 » : ligne 2 : 1 champs séparés par des tabulations au lieu "
                   "de 6 ; ligne ignorée\nChâteau\nAuteur\nLicence\nPhoto\nVianden\na\nCC0\npage du fichier");
    }
    void dialogTexts()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, shown);
        Rig rig({"LUX B Château de Vianden"});
        if (!file.isNull())
            rig.dir.writeFile(QStringLiteral("pics/credits.tsv"), file);
        trigger(*rig.form, "mHelpCredits");
        const QString plain = find<QTextBrowser>(*rig.form, "meCredits")->toPlainText();
        const QString expected =
            shown.contains(u"%1") ? shown.arg(QDir::toNativeSeparators(creditsPath(rig.dir.path()))) : shown;
        QVERIFY2(plain.contains(expected), qPrintable(plain));
        QVERIFY(rig.recorder.boxes.isEmpty());
    }

    // During a question, no tooltip or accessible text tells the castle or its photo's credit.
    void nothingGivesTheNameAway()
    {
        const QList<QByteArray> lines = numberedLines("LUX", 'B', "Château", 40); // the whole region: no empty entry
        Rig rig(lines);
        PhotoCredits credits;
        for (const QByteArray &line : lines) {
            const QString name = QString::fromUtf8(line.mid(6));
            credits.append({line.mid(6), "Q1", "https://commons.wikimedia.test/wiki/File:" + name, "Author of " + name,
                            "CC0", QString()});
        }
        writeCreditsFile(creditsPath(rig.dir.path()), credits);
        TfTourelix &form = *rig.form;
        form.btStart->click();
        const QString asked = QString::fromUtf8(form.aCastles[form.iCastle].Name);
        QVERIFY(!asked.isEmpty());
        for (const QWidget *widget : form.findChildren<QWidget *>()) {
            const QAccessibleInterface *accessible =
                QAccessible::queryAccessibleInterface(const_cast<QWidget *>(widget));
            const QStringList said{widget->toolTip(), widget->statusTip(), widget->whatsThis(),
                                   widget->accessibleDescription(),
                                   accessible ? accessible->text(QAccessible::Description) : QString()};
            for (const QString &text : said) {
                QVERIFY2(!text.contains(u"Author of"), qPrintable(widget->objectName() + QStringLiteral(": ") + text));
                QVERIFY2(!text.contains(u"commons.wikimedia.test"), qPrintable(widget->objectName()));
            }
        }
        const QStringList imageTexts{form.imCastle->toolTip(), form.imCastle->accessibleName(),
                                     form.imCastle->accessibleDescription()};
        for (const QString &text : imageTexts)
            QVERIFY2(!text.contains(asked), qPrintable(text));
    }
};

QTEST_MAIN(TestCredits)
#include "tst_credits.moc"
