// "Carte des châteaux" and the map of "Bilan du quiz": the castles of the region played, each at its place,
// and the card of the one chosen; played through the real windows.
#include "app/castlecard.h"
#include "app/mapwindow.h"
#include "app/placingpane.h"
#include "app/playerfolder.h"
#include "app/reviewdialog.h"
#include "app/tourelix.h"
#include "fixture.h"
#include "map/mapview.h"
#include "markmodel.h"
#include "photos/cards.h"
#include "photos/credits.h"
#include "quiz/quizrecord.h"
#include "urlcatcher.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QToolTip>

#include <algorithm>
#include <span>

#include <sys/stat.h>

namespace {

const QString BuildDir = QStringLiteral(TOURELIX_BUILD_DIR);

const QString Article = QStringLiteral("https://fr.wikipedia.org/wiki/Burg_1");

// A card for "Burg <n>" of the tests' catalogue, somewhere in Luxembourg: the greater n, the further east.
CastleCard card(int n, bool placed = true)
{
    CastleCard card;
    card.name = "Burg " + QByteArray::number(n);
    card.wikidataId = QStringLiteral("Q%1").arg(1000 + n);
    if (placed)
        card.place = GeoPoint{49.7 + 0.01 * n, 5.9 + 0.01 * n};
    card.description = QStringLiteral("château n° %1 <b>du test</b>").arg(n);
    card.article = QStringLiteral("https://fr.wikipedia.org/wiki/Burg_%1").arg(n);
    card.introduction = QStringLiteral("Le Burg %1 est un château & une ruine.").arg(n);
    return card;
}

// The cards of "Burg 1" to "Burg <count>", each with its place, as the cards file of `folder`.
void writePlacedCards(const QString &folder, int count)
{
    CastleCards cards;
    for (int n = 1; n <= count; ++n)
        cards.append(card(n));
    writeCardsFile(cardsPath(folder), cards);
}

// What a rich-text label shows, links and all as plain text.
QString shown(const QLabel *label)
{
    return label->textFormat() == Qt::PlainText ? label->text()
                                                : QTextDocumentFragment::fromHtml(label->text()).toPlainText();
}

TfMap *openMap(TfTourelix &form)
{
    trigger(form, "mFileMap");
    TfMap *map = form.mapWindow();
    if (map && !QTest::qWaitForWindowExposed(map))
        return nullptr;
    return map;
}

// What a tool tip shows of `text`: Qt reads it as markup when it looks like some.
QString shownTip(const QString &text)
{
    return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

// The tool tip over the mark `index` of `map`, or over its group when it has one, as the mouse resting there
// opens it.
QString markTip(MapView *map, int index)
{
    const QPoint at =
        (map->markAt(map->markPosition(index)) == index ? map->markPosition(index)
                                                        : map->viewport().toPixels(map->groups().value(0).centre))
            .toPoint();
    QHelpEvent help(QEvent::ToolTip, at, map->mapToGlobal(at));
    QApplication::sendEvent(map, &help);
    const QString tip = QToolTip::text();
    QToolTip::hideText();
    return tip;
}

} // namespace

class TestMapWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    // The item follows "Photos des châteaux…"; the window lists the region's castles once each, marks those
    // with a place, and a choice in the list or on the map shows the castle's card and rings its mark.
    void choosesInListAndOnMap()
    {
        QList<QByteArray> lines = luxembourgLines(3);
        lines.append(lines[1]); // a castle listed twice is one entry of the list
        Rig rig(lines);
        TfTourelix &form = *rig.form;
        writeCardsFile(cardsPath(rig.dir.path()), {card(1), card(2), card(3, false)});
        writeCreditsFile(
            creditsPath(rig.dir.path()),
            {{"Burg 1", QStringLiteral("Q1001"), QStringLiteral("https://commons.wikimedia.org/wiki/File:B.jpg"),
              QStringLiteral("Anne <Auteur>"), QStringLiteral("CC BY-SA 4.0"),
              QStringLiteral("https://creativecommons.org/licenses/by-sa/4.0")}});

        const QList<QAction *> items = find<QMenu>(form, "mFile")->actions();
        QCOMPARE(items.value(items.indexOf(form.mFilePhotos) + 1), form.mFileMap);
        QCOMPARE(form.mFileMap->text(), QStringLiteral("Carte des châteaux"));

        TfMap *map = openMap(form);
        QVERIFY(map);
        QCOMPARE(map->windowTitle(), QStringLiteral("Carte des châteaux"));
        QCOMPARE(map->mvMap->accessibleName(), QStringLiteral("Carte"));
        QCOMPARE(map->mvMap->region(), RegionId::Luxembourg);
        QStringList listed;
        for (int row = 0; row < map->lbCastles->model()->rowCount(); ++row)
            listed << cellText(map->lbCastles, row);
        QCOMPARE(listed, (QStringList{QStringLiteral("Burg 1"), QStringLiteral("Burg 2"), QStringLiteral("Burg 3")}));
        QCOMPARE(map->mvMap->markCount(), 2);
        QVERIFY(map->stProblems->isHidden());
        // The borders' source, named as their licence asks.
        QVERIFY(map->stMapCredit->isVisible());
        QCOMPARE(map->stMapCredit->textFormat(), Qt::PlainText);
        QVERIFY(map->stMapCredit->text().contains(u"© les contributeurs d'OpenStreetMap"));

        setCurrentRow(map->lbCastles, rowOf(map->lbCastles, QStringLiteral("Burg 1")));
        const CastleCardView *card = map->fcCard;
        QCOMPARE(card->stName->text(), QStringLiteral("Burg 1"));
        QCOMPARE(card->stDescription->text(), QStringLiteral("château n° 1 <b>du test</b>")); // never markup
        QCOMPARE(card->stDescription->textFormat(), Qt::PlainText);
        QCOMPARE(card->stIntroduction->text(), QStringLiteral("Le Burg 1 est un château & une ruine."));
        QVERIFY2(shown(card->stIntroductionCredit).contains(u"Wikipédia, CC BY-SA 4.0"),
                 qPrintable(card->stIntroductionCredit->text()));
        QVERIFY(card->stIntroductionCredit->text().contains(QStringLiteral("href=\"%1\"").arg(Article)));
        QCOMPARE(shown(card->stArticle), QStringLiteral("Lire l'article sur Wikipédia"));
        QVERIFY(card->stArticle->text().contains(QStringLiteral("href=\"%1\"").arg(Article)));
        QVERIFY(card->stArticle->openExternalLinks());
        QVERIFY2(shown(card->stPhotoCredit).contains(u"Anne <Auteur>, CC BY-SA 4.0"),
                 qPrintable(card->stPhotoCredit->text()));
        QVERIFY(!card->imPhoto->pixmap().isNull());
        QCOMPARE(map->mvMap->chosen(), 0);

        // A castle without a place has its card, and no mark ringed.
        setCurrentRow(map->lbCastles, rowOf(map->lbCastles, QStringLiteral("Burg 3")));
        QCOMPARE(card->stName->text(), QStringLiteral("Burg 3"));
        QCOMPARE(map->mvMap->chosen(), -1);
        QVERIFY(shown(card->stPhotoCredit).isEmpty()); // a photo of the player's own has no credit

        QTest::mouseClick(map->mvMap, Qt::LeftButton, {}, map->mvMap->markPosition(1).toPoint());
        QCOMPARE(currentText(map->lbCastles), QStringLiteral("Burg 2"));
        QCOMPARE(card->stName->text(), QStringLiteral("Burg 2"));
        QCOMPARE(map->mvMap->chosen(), 1);

        // One window at a time; Escape closes it.
        trigger(form, "mFileMap");
        QCOMPARE(form.findChildren<TfMap *>().size(), 1);
        QCOMPARE(form.mapWindow(), map);
        QTest::keyClick(map, Qt::Key_Escape);
        QVERIFY(map->isHidden());
    }

    // The list, the map, the introduction and the card's links follow one another under Tab.
    void keyboardReachesEverything()
    {
        Rig rig(luxembourgLines(3));
        writeCardsFile(cardsPath(rig.dir.path()), {card(1), card(2)});
        TfMap *map = openMap(*rig.form);
        QVERIFY(map);
        map->activateWindow();
        QTRY_VERIFY(map->isActiveWindow());
        QCOMPARE(QApplication::focusWidget(), map->lbCastles);
        QTest::keyClick(map->lbCastles, Qt::Key_Down);
        QCOMPARE(map->fcCard->stName->text(), QStringLiteral("Burg 2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), map->mvMap);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), map->btShowAll);
        // The introduction is read on demand: it takes the Tab before its credit.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), map->fcCard->stIntroduction);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), map->fcCard->stIntroductionCredit);
    }

    // Tab and Shift+Tab stop once on each of the card's links and go on past the card, both ways; Return or
    // Space opens the link that has the focus.
    void tabStopsOnceOnEachLink_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("openKey");
        QTest::newRow("Tab, Return") << true << int(Qt::Key_Return);
        QTest::newRow("Shift+Tab, Space") << false << int(Qt::Key_Space);
    }
    void tabStopsOnceOnEachLink()
    {
        QFETCH(bool, forward);
        QFETCH(int, openKey);
        Rig rig(luxembourgLines(3));
        writeCardsFile(cardsPath(rig.dir.path()), {card(1), card(2)});
        TfMap *map = openMap(*rig.form);
        QVERIFY(map);
        map->activateWindow();
        QTRY_VERIFY(map->isActiveWindow());
        QTest::keyClick(map->lbCastles, Qt::Key_Down);
        QCOMPARE(map->fcCard->stName->text(), QStringLiteral("Burg 2"));
        UrlCatcher catcher(QStringLiteral("https"));
        QStringList stops; // the card's, as Tab meets them
        for (int press = 0; press < 30 && (press == 0 || QApplication::focusWidget() != map->lbCastles); ++press) {
            QTest::keyClick(QApplication::focusWidget(), forward ? Qt::Key_Tab : Qt::Key_Backtab,
                            forward ? Qt::NoModifier : Qt::ShiftModifier);
            auto *label = qobject_cast<QLabel *>(QApplication::focusWidget());
            if (!label || !map->fcCard->isAncestorOf(label))
                continue;
            stops.append(label->objectName() + u' ' + (label->openExternalLinks() ? label->selectedText() : QString()));
            if (label == map->fcCard->stArticle || label->selectedText() == u"CC BY-SA 4.0")
                QTest::keyClick(label, Qt::Key(openKey));
        }
        QCOMPARE(QApplication::focusWidget(), map->lbCastles);
        QList<QUrl> opened{QUrl(QStringLiteral("https://creativecommons.org/licenses/by-sa/4.0/deed.fr")),
                           QUrl(QStringLiteral("https://fr.wikipedia.org/wiki/Burg_2"))};
        if (!forward) {
            std::reverse(stops.begin(), stops.end());
            std::reverse(opened.begin(), opened.end());
        }
        QCOMPARE(stops, (QStringList{"stIntroduction ", "stIntroductionCredit Wikipédia",
                                     "stIntroductionCredit CC BY-SA 4.0", "stArticle Lire l'article sur Wikipédia"}));
        QCOMPARE(catcher.urls, opened);
    }

    // Both maps zoom, and their "Tout voir" shows the whole region again.
    void showAllInBothMaps()
    {
        Rig rig(luxembourgLines(3));
        TfTourelix &form = *rig.form;
        writeCardsFile(cardsPath(rig.dir.path()), {card(1), card(2), card(3)});
        const auto zoomThenShowAll = [](MapView *view, QPushButton *button) {
            QVERIFY(button);
            QCOMPARE(button->objectName(), QStringLiteral("btShowAll"));
            QCOMPARE(button->text(), QStringLiteral("Tout voir"));
            QVERIFY(button->isVisible());
            view->showAll(); // the chosen castle may have needed a zoom already
            view->zoomAround(QRectF(view->rect()).center(), 4);
            QCOMPARE(view->viewport().zoom(), 4.0);
            button->click();
            QVERIFY(view->viewport().showsAll());
        };
        TfMap *map = openMap(form);
        QVERIFY(map);
        zoomThenShowAll(map->mvMap, map->btShowAll);
        form.btStart->click(); // "Départ"
        answer(form, true);
        form.btStart->click(); // "Réponse"
        trigger(form, "mFileReview");
        TfReview *review = form.findChild<TfReview *>();
        QVERIFY(review);
        QVERIFY(QTest::qWaitForWindowExposed(review));
        zoomThenShowAll(review->mvMap, review->btShowAll);
    }

    // While the window is open it follows the quiz: nothing while a castle is asked, the castle once answered,
    // right or wrong; then the slide on screen.
    void followsQuizAndSlideshow()
    {
        Rig rig(luxembourgLines(40));
        TfTourelix &form = *rig.form;
        writePlacedCards(rig.dir.path(), 40);
        TfMap *map = openMap(form);
        QVERIFY(map);
        for (const bool right : {false, true}) {
            setCurrentRow(map->lbCastles, -1);
            form.btStart->click(); // "Départ", then "Question"
            const QString asked = QString::fromUtf8(form.aCastles[form.iCastle].Name);
            QCOMPARE(map->mvMap->chosen(), -1); // the map gives no answer away
            answer(form, right);
            form.btStart->click(); // "Réponse"
            QCOMPARE(map->fcCard->stName->text(), asked);
            QCOMPARE(currentText(map->lbCastles), asked);
            QCOMPARE(map->mvMap->markName(map->mvMap->chosen()), asked);
        }

        trigger(form, "mFileSlideshow");
        form.tiVQTimer();
        const QString slide = QString::fromUtf8(form.aCastles[0].Name);
        QCOMPARE(map->fcCard->stName->text(), slide);
        QCOMPARE(map->mvMap->markName(map->mvMap->chosen()), slide);
        form.tiVQTimer();
        QCOMPARE(map->fcCard->stName->text(), QString::fromUtf8(form.aCastles[1].Name));
        form.btStart->click(); // "Stop"
        QVERIFY(rig.recorder.boxes.size() <= 1);
    }

    // Without a single place (the demo folder), the window tells how to get them.
    void hintWithoutPlaces_data()
    {
        QTest::addColumn<bool>("cardsFile");
        QTest::addColumn<bool>("placed");
        QTest::addColumn<bool>("hinted");
        QTest::newRow("no cards file") << false << false << true;
        QTest::newRow("cards without place") << true << false << true;
        QTest::newRow("a place") << true << true << false;
    }
    void hintWithoutPlaces()
    {
        QFETCH(bool, cardsFile);
        QFETCH(bool, placed);
        QFETCH(bool, hinted);
        Rig rig(luxembourgLines(2));
        if (cardsFile)
            writeCardsFile(cardsPath(rig.dir.path()), {card(1, placed), card(2, false)});
        TfMap *map = openMap(*rig.form);
        QVERIFY(map);
        const QString hint = map->stHint->text();
        QCOMPARE(
            hint.contains(u"« Télécharger les photos réelles » (ce bouton, ou « Fichier › Photos des châteaux… »)"),
            hinted);
        QVERIFY(map->stHint->isVisible());
        QCOMPARE(map->btDownload->isVisible(), hinted);
        QCOMPARE(map->mvMap->markCount(), placed ? 1 : 0);
    }

    // A cards file the window cannot read whole is named in one line: the good cards still show. The review
    // names it in the same line.
    void hostileCardsFile_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // of pics/fiches.tsv; empty: a folder stands there
        QTest::addColumn<QString>("problem");
        QTest::addColumn<int>("marks");
        const QByteArray header = "nom\twikidata\tlatitude\tlongitude\tdescription\tarticle\textrait\n";
        const QByteArray good = "Burg 1\tQ1\t49.75\t6.1\t\t\t\n";
        QTest::newRow("latitude out of range") << header + good + "Burg 2\tQ2\t91\t6.1\t\t\t\n"
                                               << QStringLiteral("ligne 3") << 1;
        QTest::newRow("too few fields") << header + "Burg 2\tQ2\n" + good << QStringLiteral("ligne 2") << 1;
        QTest::newRow("not UTF-8") << header + good + "Burg 2\tQ2\t49.7\t6.1\tch\xe2teau\t\t\n"
                                   << QStringLiteral("ligne 3") << 1;
        QTest::newRow("a folder") << QByteArray() << QString() << 0;
    }
    void hostileCardsFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        QFETCH(int, marks);
        Rig rig(luxembourgLines(2));
        const QString path = cardsPath(rig.dir.path());
        if (bytes.isEmpty())
            QVERIFY(QDir().mkpath(path));
        else
            rig.dir.writeFile(QStringLiteral("pics/fiches.tsv"), bytes);
        TfMap *map = openMap(*rig.form);
        QVERIFY(map);
        const QString line = map->stProblems->text();
        QVERIFY2(map->stProblems->isVisible(), qPrintable(line + map->stHint->text()));
        QVERIFY2(line.contains(u"fiches.tsv") && line.contains(problem), qPrintable(line));
        QVERIFY(!line.contains(u'\n'));
        QCOMPARE(map->mvMap->markCount(), marks);
        QVERIFY(rig.recorder.boxes.isEmpty());

        TfTourelix &form = *rig.form;
        form.btStart->click(); // "Départ"
        answer(form, true);
        form.btStart->click(); // "Réponse"
        trigger(form, "mFileReview");
        const TfReview *review = form.findChild<TfReview *>();
        QVERIFY(review);
        const auto *reviewLine = find<QLabel>(review, "stProblems");
        QVERIFY(reviewLine->isVisibleTo(review));
        QCOMPARE(reviewLine->text(), line);
        QCOMPARE(reviewLine->textFormat(), Qt::PlainText);
    }

    // A named pipe in the photo's place is neither opened nor waited on: the card names why it has no photo.
    void photoThatIsAPipe()
    {
        Rig rig(luxembourgLines(2));
        writeCardsFile(cardsPath(rig.dir.path()), {card(1)});
        const QString photo = rig.dir.path() + QStringLiteral("/pics/Burg 1.jpg");
        QVERIFY(QFile::remove(photo));
        QCOMPARE(::mkfifo(QFile::encodeName(photo).constData(), 0600), 0);
        TfMap *map = openMap(*rig.form);
        QVERIFY(map);
        const Watchdog watchdog(QStringLiteral("the card of a castle whose photo is a pipe"));
        setCurrentRow(map->lbCastles, 0);
        QCOMPARE(map->fcCard->stName->text(), QStringLiteral("Burg 1"));
        QVERIFY(map->fcCard->imPhoto->pixmap().isNull());
        QVERIFY2(map->fcCard->imPhoto->text().contains(u"Burg 1.jpg"), qPrintable(map->fcCard->imPhoto->text()));
    }

    // A castle's name is plain text in the tool tip over its mark, in the window and in the review: markup in it
    // shows as written, and a picture it names is never loaded (a named pipe there would block the window).
    void markToolTipIsPlain_data()
    {
        QTest::addColumn<QByteArray>("name"); // PICTURE stands for the path of a picture
        QTest::addColumn<bool>("review");
        QTest::addColumn<QString>("grouped"); // the castle whose mark covers the first one, if any
        const QList<QPair<const char *, QByteArray>> names{
            {"bold", "<b>Burg</b> 1"}, {"picture", "<img src=\"PICTURE\"> Burg"}, {"entity", "Burg &amp; Tour"}};
        for (const auto &[label, name] : names) {
            QTest::newRow(qPrintable(QStringLiteral("map window, %1").arg(QLatin1String(label))))
                << name << false << QString();
            QTest::newRow(qPrintable(QStringLiteral("review, %1").arg(QLatin1String(label))))
                << name << true << QString();
        }
        QTest::newRow("review, a group") << names[1].second << true << QStringLiteral("Burg 2");
    }
    void markToolTipIsPlain()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, review);
        QFETCH(QString, grouped);
        const WorkDir dir;
        dir.writePhoto("picture");
        name.replace("PICTURE", QFile::encodeName(dir.path() + QStringLiteral("/pics/picture.jpg")));
        CastleCard placed = card(1);
        placed.name = name;
        TCastles castles{{"LUX", name}};
        CastleCards cards{placed};
        if (!grouped.isEmpty()) {
            castles.append({"LUX", grouped.toUtf8()});
            cards.append(placed);
            cards.last().name = grouped.toUtf8();
        }
        std::unique_ptr<QDialog> window;
        MapView *map = nullptr;
        if (review) {
            QuizRecord record;
            record.start(RegionId::Luxembourg, castles, 1);
            for (int asked = 0; asked < castles.size(); ++asked) {
                record.ask(1, asked);
                record.show(QImage(40, 30, QImage::Format_RGB32), castles[asked].Name);
                record.judge(castles[asked].Name, true);
            }
            auto *reviewWindow = new TfReview(record, {QStringLiteral("Joueur 1")}, {}, RegionId::Luxembourg, cards);
            map = reviewWindow->mvMap;
            window.reset(reviewWindow);
        } else {
            writeCardsFile(cardsPath(dir.path()), cards);
            auto *mapWindow = new TfMap(dir.path(), RegionId::Luxembourg, castles);
            map = mapWindow->mvMap;
            window.reset(mapWindow);
        }
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(map->markCount(), castles.size());
        const QString shown = QString::fromUtf8(name);
        QCOMPARE(shownTip(markTip(map, 0)),
                 grouped.isEmpty() ? shown : QStringLiteral("2 châteaux : %1, %2").arg(shown, grouped));
    }

    // The tool tip of the problems' line shows the paths it names as they are.
    void problemsToolTipIsPlain()
    {
        const WorkDir dir;
        const QString folder = dir.path() + QStringLiteral("/quiz <b>gras");
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/pics")));
        QVERIFY(QDir().mkpath(cardsPath(folder))); // a folder in the file's place
        const TfMap map(folder, RegionId::Luxembourg, {{"LUX", "Burg 1"}});
        QVERIFY(!map.stProblems->isHidden());
        QVERIFY2(map.stProblems->text().contains(u"quiz <b>gras"), qPrintable(map.stProblems->text()));
        const QString tip = shownTip(map.stProblems->toolTip());
        QVERIFY2(tip.contains(u"quiz <b>gras"), qPrintable(tip));
    }

    // The list and the map are two views of one model with one selection: a row without a place has no mark and
    // the rows after it keep theirs; reading the cards again keeps the castle chosen, its mark ringed wherever the
    // new marks put it.
    void listAndMapShareTheChoice()
    {
        Rig rig(luxembourgLines(4));
        writeCardsFile(cardsPath(rig.dir.path()), {card(1, false), card(2), card(3, false), card(4)});
        TfMap *map = openMap(*rig.form);
        QVERIFY(map);
        MapView *view = map->mvMap;
        QCOMPARE(view->selectionModel(), map->lbCastles->selectionModel());
        QCOMPARE(view->markCount(), 2);
        QCOMPARE(view->markIndex(0).row(), 1);
        QCOMPARE(view->markIndex(1).row(), 3);
        setCurrentRow(map->lbCastles, 3);
        QCOMPARE(view->chosen(), 1);
        QCOMPARE(view->markName(1), QStringLiteral("Burg 4"));
        setCurrentRow(map->lbCastles, 2);
        QCOMPARE(view->chosen(), -1);
        QCOMPARE(map->fcCard->stName->text(), QStringLiteral("Burg 3"));
        view->zoomAround(view->markPosition(0), 8);
        QTest::mouseClick(view, Qt::LeftButton, {}, view->markPosition(0).toPoint());
        QCOMPARE(currentRow(map->lbCastles), 1);
        QCOMPARE(view->chosen(), 0);
        QCOMPARE(map->fcCard->stName->text(), QStringLiteral("Burg 2"));

        // Burg 1 gains its place: the marks after it move on by one, the castle chosen stays with its own.
        writeCardsFile(cardsPath(rig.dir.path()), {card(1), card(2), card(3, false), card(4)});
        map->load();
        QCOMPARE(view->markCount(), 3);
        QCOMPARE(currentRow(map->lbCastles), 1);
        QCOMPARE(view->chosen(), 1);
        QCOMPARE(view->markName(1), QStringLiteral("Burg 2"));
        QCOMPARE(map->fcCard->stName->text(), QStringLiteral("Burg 2"));
        // Burg 2 loses it: still listed and chosen, with its card, and no mark ringed.
        writeCardsFile(cardsPath(rig.dir.path()), {card(1), card(2, false), card(3, false), card(4)});
        map->load();
        QCOMPARE(view->markCount(), 2);
        QCOMPARE(currentRow(map->lbCastles), 1);
        QCOMPARE(view->chosen(), -1);
        QCOMPARE(map->fcCard->stName->text(), QStringLiteral("Burg 2"));
    }

    // After a change of region and "Nouveau quiz", the first click of the item shows the new region's map,
    // whether a window was open on the old one or not.
    void followsTheRegion_data()
    {
        QTest::addColumn<QString>("before"); // "open", "closed" (by Escape) or "none"
        QTest::newRow("open") << QStringLiteral("open");
        QTest::newRow("closed") << QStringLiteral("closed");
        QTest::newRow("never opened") << QStringLiteral("none");
    }
    void followsTheRegion()
    {
        QFETCH(QString, before);
        QList<QByteArray> lines = luxembourgLines(2);
        lines.append("BEL A Burcht 1");
        Rig rig(lines);
        TfTourelix &form = *rig.form;
        writeCardsFile(cardsPath(rig.dir.path()), {card(1), card(2)});
        if (before != u"none") {
            TfMap *old = openMap(form);
            QVERIFY(old);
            setCurrentRow(old->lbCastles, 1);
            if (before == u"closed")
                QTest::keyClick(old, Qt::Key_Escape);
        }
        trigger(form, "mSettingsRegionBNL");
        trigger(form, "mFileNew");
        TfMap *map = openMap(form);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(map);
        QCOMPARE(form.mapWindow(), map);
        QVERIFY(map->isVisible());
        QCOMPARE(map->region(), RegionId::Benelux);
        QCOMPARE(map->mvMap->region(), RegionId::Benelux);
        QVERIFY(rowOf(map->lbCastles, QStringLiteral("Burcht 1")) >= 0);
        QCOMPARE(map->mvMap->markCount(), 2);
        // The castle chosen on the old map stays chosen when the new list holds it.
        if (before == u"open") {
            QCOMPARE(currentText(map->lbCastles), QStringLiteral("Burg 2"));
            QCOMPARE(map->fcCard->stName->text(), QStringLiteral("Burg 2"));
        }
        QCOMPARE(form.findChildren<TfMap *>().size(), 1);
    }

    // An open window shows the cards as soon as they change on disk, whoever writes them: the program (a new
    // file renamed into place), another program rewriting the file in place, or its removal.
    void followsTheCardsFile_data()
    {
        QTest::addColumn<QString>("how"); // "renamed", "in place" or "removed"
        QTest::addColumn<int>("marks");
        QTest::addColumn<QString>("description"); // of Burg 1's card after the change
        QTest::newRow("written by the program") << QStringLiteral("renamed") << 3 << QStringLiteral("nouvelle fiche");
        QTest::newRow("rewritten in place") << QStringLiteral("in place") << 3 << QStringLiteral("nouvelle fiche");
        QTest::newRow("removed") << QStringLiteral("removed") << 0
                                 << QStringLiteral("Pas de description connue pour ce château.");
    }
    void followsTheCardsFile()
    {
        QFETCH(QString, how);
        QFETCH(int, marks);
        QFETCH(QString, description);
        Rig rig(luxembourgLines(3));
        const QString path = cardsPath(rig.dir.path());
        writeCardsFile(path, {card(1, false)});
        TfMap *map = openMap(*rig.form);
        QVERIFY(map);
        setCurrentRow(map->lbCastles, 0);
        QCOMPARE(map->mvMap->markCount(), 0);
        QCOMPARE(map->fcCard->stDescription->text(), QStringLiteral("château n° 1 <b>du test</b>"));

        CastleCards cards{card(1), card(2), card(3)};
        cards[0].description = QStringLiteral("nouvelle fiche");
        if (how == u"renamed") {
            writeCardsFile(path, cards);
        } else if (how == u"in place") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(file.write(formatCards(cards)) > 0);
        } else {
            QVERIFY(QFile::remove(path));
        }
        QTRY_COMPARE(map->fcCard->stDescription->text(), description);
        QCOMPARE(map->mvMap->markCount(), marks);
        QCOMPARE(currentRow(map->lbCastles), 0);
        QCOMPARE(map->stHint->isVisible(), marks == 0);
    }

    // A round of "Placer les châteaux" keeps its castles while the cards file changes: the new cards show once
    // the round is left.
    void cardsFileDuringARound()
    {
        Rig rig(luxembourgLines(3));
        const QString path = cardsPath(rig.dir.path());
        writeCardsFile(path, {card(1), card(2)});
        TfMap *map = openMap(*rig.form);
        QVERIFY(map);
        QTest::mouseClick(map->btPlace, Qt::LeftButton);
        QCOMPARE(map->skSide->currentWidget(), map->pnPlacing);
        writeCardsFile(path, {card(1), card(2), card(3)});
        QTest::qWait(1000);
        QCOMPARE(map->mvMap->markCount(), 2);
        QCOMPARE(map->skSide->currentWidget(), map->pnPlacing);
        QTest::mouseClick(map->pnPlacing->btStop, Qt::LeftButton);
        QTest::mouseClick(map->pnPlacing->btLeave, Qt::LeftButton);
        QCOMPARE(map->mvMap->markCount(), 3);
    }

    // On the demo folder with the cards of a few castles of Luxembourg at their places: every mark stands on the
    // map, west to east as their longitudes go, and the card of the one chosen shows its demo photo. The
    // README's picture of the window (tools/screenshots.sh).
    void demoFolderWithCards()
    {
        const QTemporaryDir home;
        const QString folder = home.path() + QStringLiteral("/quiz");
        makePlayerFolder(folder, bundledDataFolder(BuildDir));
        const QString previous = QDir::currentPath();
        QDir::setCurrent(folder);
        const auto back = qScopeGuard([&previous] { QDir::setCurrent(previous); });
        const auto place = [](const char *name, const char *id, double latitude, double longitude,
                              const char *description) {
            const QString title = QString::fromUtf8(name).replace(u' ', u'_');
            return CastleCard{name,
                              QString::fromLatin1(id),
                              GeoPoint{latitude, longitude},
                              QString::fromUtf8(description),
                              QStringLiteral("https://fr.wikipedia.org/wiki/") + title,
                              {}};
        };
        // Made up for the test, close to the real ones.
        CastleCards cards{
            place("Château de Bourscheid", "Q5", 49.9094, 6.0650, "château fort au Luxembourg"),
            place("Château de Clervaux", "Q3", 50.0547, 6.0306, "château au Luxembourg"),
            place("Château de Vianden", "Q1", 49.9347, 6.2072, "château fort au Luxembourg"),
            place("Château de Larochette", "Q4", 49.7858, 6.2186, "château fort en ruine au Luxembourg"),
            place("Château de Beaufort", "Q2", 49.8355, 6.2904, "château fort en ruine au Luxembourg"),
        };
        cards[2].introduction = QStringLiteral(
            "Le château de Vianden est un château fort situé au nord du Luxembourg, sur un éperon rocheux qui domine "
            "la ville de Vianden et la vallée de l'Our. Bâti du XIe au XIVe siècle sur les fondations d'un castellum "
            "romain, il fut l'une des plus grandes résidences féodales de l'Europe romane et gothique.");
        writeCardsFile(cardsPath(folder), cards);
        writeCreditsFile(creditsPath(folder),
                         {{"Château de Vianden", QStringLiteral("Q1"),
                           QStringLiteral("https://commons.wikimedia.org/wiki/File:Vianden_castle.jpg"),
                           QStringLiteral("Jean Dupont"), QStringLiteral("CC BY-SA 4.0"),
                           QStringLiteral("https://creativecommons.org/licenses/by-sa/4.0")}});
        const BoxRecorder recorder;
        const std::unique_ptr<TfTourelix> form = createForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        TfMap *map = openMap(*form);
        QVERIFY(map);
        QCOMPARE(map->lbCastles->model()->rowCount(), 40);
        QCOMPARE(map->stHint->text(), QStringLiteral("5 châteaux sur 40 ont leur place sur la carte."));
        QCOMPARE(map->mvMap->markCount(), 5);
        QList<QPair<double, QString>> byLongitude;
        for (int mark = 0; mark < map->mvMap->markCount(); ++mark) {
            QVERIFY(QRectF(map->mvMap->rect()).contains(map->mvMap->markPosition(mark)));
            byLongitude.append({map->mvMap->markPosition(mark).x(), map->mvMap->markName(mark)});
        }
        std::sort(byLongitude.begin(), byLongitude.end());
        QStringList westToEast;
        for (const auto &[x, name] : byLongitude)
            westToEast << name.mid(11); // after "Château de "
        QCOMPARE(westToEast,
                 (QStringList{QStringLiteral("Clervaux"), QStringLiteral("Bourscheid"), QStringLiteral("Vianden"),
                              QStringLiteral("Larochette"), QStringLiteral("Beaufort")}));

        setCurrentRow(map->lbCastles, rowOf(map->lbCastles, QStringLiteral("Château de Vianden")));
        QVERIFY(!map->fcCard->imPhoto->pixmap().isNull());
        QVERIFY(map->fcCard->stIntroduction->isVisible());
        QTRY_VERIFY(map->mvMap->isSettled()); // the map drawn for its size, not the scaled one of a resize
        if (const QString shot = qEnvironmentVariable("TOURELIX_SCREENSHOT"); !shot.isEmpty())
            QVERIFY(map->grab().save(shot));
        QVERIFY(recorder.boxes.isEmpty());
    }

    // Benelux on the demo folder with the cards of its castles: Luxembourg's are one group with their count on the
    // whole region, and a click on it shows each apart, in view. The README's picture of the groups
    // (tools/screenshots.sh).
    void denseAreasGrouped()
    {
        const QTemporaryDir home;
        const QString folder = home.path() + QStringLiteral("/quiz");
        makePlayerFolder(folder, bundledDataFolder(BuildDir));
        const QString previous = QDir::currentPath();
        QDir::setCurrent(folder);
        const auto back = qScopeGuard([&previous] { QDir::setCurrent(previous); });
        struct Place
        {
            const char *name;
            double latitude, longitude;
        };
        // Close to the real places.
        const Place luxembourg[] = {
            {"Château de Vianden", 49.9347, 6.2025},    {"Château de Bourscheid", 49.9094, 6.0650},
            {"Château de Clervaux", 50.0547, 6.0306},   {"Château de Beaufort", 49.8355, 6.2904},
            {"Château de Larochette", 49.7858, 6.2186}, {"Château d'Esch-sur-Sûre", 49.9114, 5.9361},
            {"Château de Wiltz", 49.9656, 5.9317},      {"Château de Brandenbourg", 49.9117, 6.1375},
            {"Château de Hollenfels", 49.7125, 6.0486}, {"Château de Septfontaines", 49.7011, 5.9672},
            {"Château de Mersch", 49.7489, 6.1064},     {"Château de Schengen", 49.4706, 6.3661}};
        const Place others[] = {{"Gravensteen", 51.0573, 3.7204},         {"Château de Bouillon", 49.7936, 5.0669},
                                {"Château de Gaasbeek", 50.7994, 4.1981}, {"Kasteel van Beersel", 50.7656, 4.3003},
                                {"Château de Vêves", 50.2014, 4.9506},    {"Château de Walzin", 50.2117, 4.9406},
                                {"Château de Belœil", 50.5497, 3.7333},   {"Citadelle de Namur", 50.4597, 4.8617},
                                {"Château de Jehay", 50.5797, 5.3239},    {"Muiderslot", 52.3337, 5.0714},
                                {"Kasteel de Haar", 52.1208, 4.9842},     {"Slot Loevestein", 51.8153, 5.0236},
                                {"Kasteel Doornenburg", 51.8919, 6.0558}, {"Kasteel Hoensbroek", 50.9119, 5.9261},
                                {"Kasteel Ammersoyen", 51.7281, 5.3258}};
        CastleCards cards;
        for (const auto &places : {std::span<const Place>(luxembourg), std::span<const Place>(others)})
            for (const Place &place : places)
                cards.append({place.name, QStringLiteral("Q1"), GeoPoint{place.latitude, place.longitude}, {}, {}, {}});
        writeCardsFile(cardsPath(folder), cards);
        const BoxRecorder recorder;
        const std::unique_ptr<TfTourelix> form = createForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        trigger(*form, "mSettingsRegionBNL");
        trigger(*form, "mFileNew");
        TfMap *map = openMap(*form);
        QVERIFY(map);
        MapView *view = map->mvMap;
        QCOMPARE(view->region(), RegionId::Benelux);
        QCOMPARE(view->markCount(), qsizetype(std::size(luxembourg) + std::size(others)));
        setCurrentRow(map->lbCastles, rowOf(map->lbCastles, QStringLiteral("Muiderslot")));
        view->showAll();
        // The largest group: castles of Luxembourg.
        QList<int> grouped;
        for (const Map::MarkGroup &group : view->groups())
            if (group.members.size() > grouped.size())
                grouped = group.members;
        QVERIFY2(grouped.size() >= 5, qPrintable(QString::number(grouped.size())));
        for (const int mark : grouped)
            QVERIFY(std::any_of(std::begin(luxembourg), std::end(luxembourg), [&](const Place &place) {
                return view->markName(mark) == QString::fromUtf8(place.name);
            }));
        QTRY_VERIFY(view->isSettled());
        if (const QString shot = qEnvironmentVariable("TOURELIX_SCREENSHOT"); !shot.isEmpty())
            QVERIFY(map->grab().save(shot));
        const QPointF at =
            view->viewport().toPixels(view->groups()[view->groupAt(view->markPosition(grouped[0]))].centre);
        QTest::mouseClick(view, Qt::LeftButton, {}, at.toPoint());
        for (const int mark : grouped) {
            QVERIFY(QRectF(view->rect()).contains(view->markPosition(mark)));
            QCOMPARE(view->markAt(view->markPosition(mark)), mark);
        }
        QVERIFY(recorder.boxes.isEmpty());
    }

    // Opened during a quiz, the review tells nothing of the question on screen: no mark, no card, no name.
    void reviewHidesTheQuestionAsked()
    {
        Rig rig(luxembourgLines(40));
        TfTourelix &form = *rig.form;
        writePlacedCards(rig.dir.path(), 40);
        form.btStart->click(); // "Départ"
        const QByteArray first = form.aCastles[form.iCastle].Name;
        answer(form, true);
        form.btStart->click(); // "Réponse"
        form.btStart->click(); // "Question"
        const QString asked = QString::fromUtf8(form.aCastles[form.iCastle].Name);
        trigger(form, "mFileReview");
        TfReview *review = form.findChild<TfReview *>();
        QVERIFY(review);
        QVERIFY(QTest::qWaitForWindowExposed(review));

        QCOMPARE(review->tbReview->model()->rowCount(), 2);
        QCOMPARE(review->mvMap->markCount(), 1);
        QCOMPARE(review->mvMap->markName(0), QString::fromUtf8(first));
        review->tbReview->selectRow(1);
        QCOMPARE(review->mvMap->chosen(), -1);
        const CastleCardView *card = review->fcCard;
        QCOMPARE(card->castle(), QByteArray());
        QVERIFY(card->stName->text().isEmpty());
        QVERIFY(!card->stArticle->isVisibleTo(review));
        for (int column = 0; column < review->tbReview->model()->columnCount(); ++column)
            QVERIFY(!cellText(review->tbReview, 1, column).contains(asked));
        QVERIFY(!review->mvMap->accessibleDescription().contains(asked));
    }

    // The review marks each castle asked at its place, a right answer apart from a wrong one; a row chosen
    // rings its mark and shows its card, a mark clicked selects its row.
    void reviewMarksAnswers()
    {
        Rig rig(luxembourgLines(40));
        TfTourelix &form = *rig.form;
        writePlacedCards(rig.dir.path(), 40);
        form.btStart->click(); // "Départ"
        const QByteArray first = form.aCastles[form.iCastle].Name;
        answer(form, true);
        form.btStart->click(); // "Réponse"
        form.btStart->click(); // "Question"
        const QByteArray second = form.aCastles[form.iCastle].Name;
        const QByteArray confused = answer(form, false);
        form.btStart->click();
        trigger(form, "mFileReview");
        TfReview *review = form.findChild<TfReview *>();
        QVERIFY(review);
        QVERIFY(QTest::qWaitForWindowExposed(review));

        const MapView *view = review->mvMap;
        // The wrong answer names a castle with a place: it is marked too, with a line to the right one.
        const bool named = !confused.isEmpty() && confused.startsWith("Burg ");
        QCOMPARE(view->markCount(), named ? 3 : 2);
        QCOMPARE(view->isLinkedMark(2), named);
        if (named) {
            QVERIFY(
                view->markName(2).startsWith(QString::fromUtf8(confused) + QStringLiteral(" : répondu au lieu de")));
            QCOMPARE(view->markIndex(2).row(), 1);
        }
        QCOMPARE(view->region(), RegionId::Luxembourg);
        QCOMPARE(view->markName(0), QString::fromUtf8(first));
        QCOMPARE(view->markKind(0), MarkKind::Right);
        QCOMPARE(view->markName(1), QString::fromUtf8(second));
        QCOMPARE(view->markKind(1), MarkKind::Wrong);
        QCOMPARE(review->mvMap->chosen(), -1);

        review->tbReview->selectRow(1);
        QCOMPARE(review->mvMap->chosen(), 1);
        QCOMPARE(review->fcCard->stName->text(), QString::fromUtf8(second));
        QVERIFY(review->fcCard->stArticle->isVisibleTo(review));
        if (confused == first)
            return; // its mark and the castle answered stand on one spot: a click cannot tell them apart
        // A click on a group zooms in until the marks stand apart.
        for (int click = 0; click < 4 && currentRow(review->tbReview) != 0; ++click)
            QTest::mouseClick(review->mvMap, Qt::LeftButton, {}, review->mvMap->markPosition(0).toPoint());
        QCOMPARE(currentRow(review->tbReview), 0);
        QCOMPARE(review->mvMap->chosen(), 0);
        QCOMPARE(review->fcCard->stName->text(), QString::fromUtf8(first));
    }
};

QTEST_MAIN(TestMapWindow)
#include "tst_mapwindow.moc"
