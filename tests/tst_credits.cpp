// The credits file pics/credits.tsv, and the "Crédits des photos" dialog that shows it.
#include "app/creditsdialog.h"
#include "app/tourelix.h"
#include "fixture.h"
#include "lcl/error.h"
#include "photos/credits.h"
#include "picture/imageview.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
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

    void malformed_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("reason");
        const QByteArray header = "nom\twikidata\tpage_fichier\tauteur\tlicence\turl_licence\n";
        QTest::newRow("empty") << QByteArray() << "ligne 1 : le fichier est vide";
        QTest::newRow("no header") << QByteArray("A\tQ1\tp\ta\tCC0\t\n") << "ligne 1 : l'en-tête";
        QTest::newRow("comma-separated") << QByteArray("nom,wikidata,page_fichier,auteur,licence,url_licence\n")
                                         << "ligne 1 : l'en-tête";
        QTest::newRow("five fields") << header + "A\tQ1\tp\ta\tCC0\n"
                                     << "ligne 2 : 5 champs séparés par des tabulations au lieu de 6";
        QTest::newRow("seven fields") << header + "\nA\tQ1\tp\ta\tCC0\t\t\n"
                                      << "ligne 3 : 7 champs";
        QTest::newRow("bad escape") << header + "A\\x\tQ1\tp\ta\tCC0\t\n"
                                    << "ligne 2 : barre oblique inverse";
        QTest::newRow("escape at the end") << header + "A\tQ1\tp\ta\tCC0\t\\\n"
                                           << "ligne 2 : barre oblique inverse";
        QTest::newRow("not UTF-8") << header + "A\tQ1\tp\t\xe9t\xe9\tCC0\t\n"
                                   << "ligne 2 : texte qui n'est pas";
        QTest::newRow("no name") << header + "\tQ1\tp\ta\tCC0\t\n"
                                 << "ligne 2 : le nom du château est vide";
    }
    void malformed()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, reason);
        WorkDir dir;
        dir.writeFile(QStringLiteral("pics/credits.tsv"), text);
        const QString path = creditsPath(dir.path());
        try {
            readCreditsFile(path);
            QFAIL("no error");
        } catch (const Error &e) {
            const QString prefix =
                QStringLiteral("Fichier des crédits « %1 » : ").arg(QDir::toNativeSeparators(path)) + reason;
            QVERIFY2(e.message().startsWith(prefix), qPrintable(e.message()));
        }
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

    void dialogWithoutCredits_data()
    {
        QTest::addColumn<QByteArray>("file"); // null: no file at all
        QTest::addColumn<QString>("shown");
        QTest::newRow("no file") << QByteArray() << QStringLiteral("Aucun crédit n'est enregistré pour ces photos.");
        QTest::newRow("header only") << QByteArray("nom\twikidata\tpage_fichier\tauteur\tlicence\turl_licence\n")
                                     << QStringLiteral("Aucun crédit n'est enregistré pour ces photos.");
        QTest::newRow("malformed") << QByteArray("nothing of the kind\n")
                                   << QStringLiteral("Fichier des crédits « %1 » : ligne 1 : l'en-tête");
    }
    void dialogWithoutCredits()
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
