// "Placer les châteaux" in "Carte des châteaux", played through the real windows by keys and clicks: the map keeps
// its place, the cross answers, the answer teaches, the players take turns, and the summary offers the replays.
#include "app/castlecard.h"
#include "app/mapwindow.h"
#include "app/placingpane.h"
#include "app/playerfolder.h"
#include "app/tourelix.h"
#include "fixture.h"
#include "lcl/widgets/announce.h"
#include "map/mapview.h"
#include "markmodel.h"
#include "photos/cards.h"
#include "wikimedia/article.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Castle
{
    const char *name;
    double latitude, longitude;
};

// Six castles of Luxembourg at their places.
constexpr Castle Castles[] = {{"Château de Vianden", 49.9350, 6.2017},    {"Château de Schengen", 49.4706, 6.3661},
                              {"Château de Clervaux", 50.0547, 6.0286},   {"Château de Beaufort", 49.8361, 6.2914},
                              {"Château de Bourscheid", 49.9097, 6.0656}, {"Château de Larochette", 49.7858, 6.2186}};

QList<QByteArray> lines(int count)
{
    QList<QByteArray> lines;
    for (int i = 0; i < count; ++i)
        lines.append(QByteArray("LUX B ") + Castles[i].name);
    return lines;
}

void writeCards(const QString &folder, int count)
{
    CastleCards cards;
    for (int i = 0; i < count; ++i) {
        CastleCard card;
        card.name = Castles[i].name;
        card.wikidataId = QStringLiteral("Q%1").arg(100 + i);
        card.place = GeoPoint{Castles[i].latitude, Castles[i].longitude};
        card.description = QStringLiteral("château fort n° %1").arg(i);
        card.introduction = QStringLiteral("Le %1 domine sa vallée.").arg(QString::fromUtf8(Castles[i].name));
        cards.append(card);
    }
    writeCardsFile(cardsPath(folder), cards);
}

TfMap *openMap(TfTourelix &form)
{
    trigger(form, "mFileMap");
    TfMap *map = form.mapWindow();
    if (!map || !QTest::qWaitForWindowExposed(map))
        return nullptr;
    map->activateWindow();
    return QTest::qWaitForWindowActive(map) ? map : nullptr;
}

// What the screen reader was told last in `window`.
QString announced(const QWidget *window)
{
    const auto *announcement = window->findChild<QWidget *>(QLatin1String(Lcl::AnnouncementName));
    return announcement ? announcement->accessibleName() : QString();
}

// Where each castle's mark stands, by name, while the marks are shown.
QHash<QString, QPoint> markPlaces(const MapView *map)
{
    QHash<QString, QPoint> places;
    for (int i = 0; i < map->markCount(); ++i)
        places.insert(map->markName(i), map->markPosition(i).toPoint());
    return places;
}

// The castle asked, as the question names it: "Où se trouve le Château de … ?".
QString asked(const PlacingPane *pane)
{
    const QString question = pane->stQuestion->text(), before = QStringLiteral("Où se trouve le "),
                  after = QStringLiteral(" ?");
    if (!question.startsWith(before) || !question.endsWith(after))
        return {};
    return question.mid(before.size(), question.size() - before.size() - after.size());
}

} // namespace

class TestPlacing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    // One player, every castle by the keyboard alone: the cross from the middle, Return to place it, Return again
    // for the next; one castle by a click on its very place. The summary and "Rejouer les plus éloignés".
    void roundByKeys()
    {
        Rig rig(lines(6));
        writeCards(rig.dir.path(), 6);
        TfMap *map = openMap(*rig.form);
        QVERIFY(map);
        MapView *view = map->mvMap;
        PlacingPane *pane = map->pnPlacing;
        const QRect mapPlace = view->geometry();
        const QHash<QString, QPoint> places = markPlaces(view);
        QCOMPARE(places.size(), 6);
        QVERIFY(map->btPlace->isEnabled());
        QCOMPARE(map->btPlace->text(), QStringLiteral("Placer les châteaux"));

        setCurrentRow(map->lbCastles, -1);
        QTest::mouseClick(map->btPlace, Qt::LeftButton);
        QCOMPARE(map->skSide->currentWidget(), pane);
        QCOMPARE(view->geometry(), mapPlace); // only the side pane changes
        QVERIFY(!map->lbCastles->isEnabled());
        QSet<QString> seen;
        int total = 0;
        for (int number = 1; number <= 6; ++number) {
            QCOMPARE(QApplication::focusWidget(), view);
            QVERIFY(view->isAsking());
            QCOMPARE(pane->stTurn->text(), QStringLiteral("Château %1 sur 6").arg(number));
            const QString castle = asked(pane);
            QVERIFY2(!castle.isEmpty(), qPrintable(pane->stQuestion->text()));
            QVERIFY(!seen.contains(castle));
            seen.insert(castle);
            // What a screen reader is told, whatever has the focus.
            QCOMPARE(announced(map), QStringLiteral("Château %1 sur 6. Où se trouve le %2 ?").arg(number).arg(castle));
            // The photo, and nothing that gives the place away: no card, no mark.
            QVERIFY(!pane->imPlacePhoto->pixmap().isNull());
            QVERIFY(pane->fcPlaced->isHidden());
            QCOMPARE(view->markAt(places.value(castle)), -1);
            QVERIFY(pane->btNext->isHidden());
            if (number == 1) {
                // The quiz going on beside the round does not choose castles on its map.
                const Map::Viewport before = view->viewport();
                emit rig.form->castleShown(castle.toUtf8());
                QVERIFY(view->viewport() == before);
                QCOMPARE(currentRow(map->lbCastles), -1);
                QCOMPARE(view->chosen(), -1);
            }
            if (number == 2) {
                QTest::mouseClick(view, Qt::LeftButton, {}, places.value(castle));
            } else {
                QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
                QTest::keyClick(view, Qt::Key_Up);
                QTest::keyClick(view, Qt::Key_Return);
            }
            QVERIFY(!view->isAsking());
            // The answer: distance, points, and the card of the castle, where the player learns.
            QVERIFY2(pane->stDistance->text().startsWith(u"à ") && pane->stDistance->text().endsWith(u" km"),
                     qPrintable(pane->stDistance->text()));
            QVERIFY(pane->stDistance->isVisible());
            QCOMPARE(pane->fcPlaced->stName->text(), castle);
            QVERIFY(pane->fcPlaced->stIntroduction->text().contains(u"domine sa vallée"));
            QVERIFY(pane->btNext->isVisible());
            const int points = pane->round().record().castles().last().points;
            total += points;
            QVERIFY2(pane->stPoints->text().startsWith(QStringLiteral("%1 point").arg(points)),
                     qPrintable(pane->stPoints->text()));
            QVERIFY2(announced(map).startsWith(castle + QStringLiteral(" : ") + pane->stDistance->text()),
                     qPrintable(announced(map)));
            if (number == 2)
                QCOMPARE(points, 100); // on the mark's pixel: within 1 % of the region
            // Return, from the map, goes on.
            QCOMPARE(QApplication::focusWidget(), view);
            QTest::keyClick(view, Qt::Key_Return);
        }
        // The summary.
        QVERIFY(!view->isAsking());
        QVERIFY(pane->stSummary->isVisible());
        const QString summary = pane->stSummary->text();
        QVERIFY2(summary.contains(QStringLiteral("Total : %1 points sur 600").arg(total)), qPrintable(summary));
        QVERIFY2(summary.contains(u"distance moyenne : "), qPrintable(summary));
        QCOMPARE(pane->stFarthest->text().count(u'\n'), 5); // a title and five castles
        QVERIFY(pane->btReplay->isVisible() && pane->btReplayFarthest->isVisible());
        QCOMPARE(pane->btReplayFarthest->text(), QStringLiteral("Rejouer les plus éloignés"));
        QVERIFY2(announced(map).contains(u"distance moyenne : "), qPrintable(announced(map)));
        // The five farthest again; the map has the focus, and the arrows and Return work at once.
        QTest::mouseClick(pane->btReplayFarthest, Qt::LeftButton);
        QCOMPARE(pane->stTurn->text(), QStringLiteral("Château 1 sur 5"));
        QCOMPARE(QApplication::focusWidget(), view);
        QVERIFY(view->isAsking());
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY(!view->isAsking());
        QCOMPARE(pane->round().record().castles().size(), 1);
        // "Arrêter", then back to the map: its marks and list again.
        QTest::mouseClick(pane->btStop, Qt::LeftButton);
        QVERIFY2(pane->stTurn->text().startsWith(u"Bilan de la partie, arrêtée"), qPrintable(pane->stTurn->text()));
        QTest::mouseClick(pane->btLeave, Qt::LeftButton);
        QVERIFY(map->skSide->currentWidget() != pane);
        QVERIFY(map->lbCastles->isEnabled());
        QVERIFY(view->markAt(places.value(QStringLiteral("Château de Vianden"))) >= 0);
    }

    // "Placer les châteaux" by the keyboard alone: Return or Enter once it has the focus, as Space; Return from the
    // list starts no round.
    void placeButtonKeys_data()
    {
        QTest::addColumn<bool>("onButton");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("starts");
        QTest::newRow("Return on the button") << true << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
        QTest::newRow("keypad Enter on the button") << true << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
        QTest::newRow("Space on the button") << true << int(Qt::Key_Space) << int(Qt::NoModifier) << true;
        QTest::newRow("Return in the list") << false << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
    }
    void placeButtonKeys()
    {
        QFETCH(bool, onButton);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, starts);
        Rig rig(lines(6));
        writeCards(rig.dir.path(), 6);
        TfMap *map = openMap(*rig.form);
        QVERIFY(map);
        QWidget *target = onButton ? static_cast<QWidget *>(map->btPlace) : map->lbCastles;
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(map->skSide->currentWidget() == map->pnPlacing, starts);
        QCOMPARE(map->mvMap->isAsking(), starts);
    }

    // Two players take turns by the names of the main window; the summary gives each total and who won.
    void twoPlayersTakeTurns()
    {
        Rig rig(lines(4));
        writeCards(rig.dir.path(), 4);
        trigger(*rig.form, "mSettingsPlayers2");
        rig.form->edName1->setText(QStringLiteral("Anne"));
        rig.form->edName2->setText(QStringLiteral("Bruno"));
        TfMap *map = openMap(*rig.form);
        QVERIFY(map);
        MapView *view = map->mvMap;
        PlacingPane *pane = map->pnPlacing;
        const QHash<QString, QPoint> places = markPlaces(view);
        QTest::mouseClick(map->btPlace, Qt::LeftButton);
        for (int number = 1; number <= 4; ++number) {
            const QString player = number % 2 == 1 ? QStringLiteral("Anne") : QStringLiteral("Bruno");
            QCOMPARE(pane->stTurn->text(), QStringLiteral("Château %1 sur 4 — à %2 de jouer").arg(number).arg(player));
            // Anne puts each castle on its place; Bruno leaves the cross in the middle.
            if (player == u"Anne")
                QTest::mouseClick(view, Qt::LeftButton, {}, places.value(asked(pane)));
            else
                QTest::keyClick(view, Qt::Key_Return);
            QVERIFY2(pane->stPoints->text().contains(QStringLiteral("total %1 : ").arg(player)),
                     qPrintable(pane->stPoints->text()));
            QTest::keyClick(view, Qt::Key_Return);
        }
        const QString summary = pane->stSummary->text();
        QVERIFY2(summary.contains(u"Anne : 200 points sur 200, distance moyenne : "), qPrintable(summary));
        QVERIFY2(summary.contains(u"Bruno : "), qPrintable(summary));
        QVERIFY2(summary.endsWith(u"Anne a gagné !"), qPrintable(summary));
        // Again, stopped after Anne's first castle: Bruno has not played, nobody has won.
        QTest::mouseClick(pane->btReplay, Qt::LeftButton);
        QCOMPARE(pane->stTurn->text(), QStringLiteral("Château 1 sur 4 — à Anne de jouer"));
        QTest::keyClick(view, Qt::Key_Return);
        QTest::mouseClick(pane->btStop, Qt::LeftButton);
        QVERIFY2(!pane->stSummary->text().contains(u"gagné") && !pane->stSummary->text().contains(u"Égalité"),
                 qPrintable(pane->stSummary->text()));
        QVERIFY2(pane->stSummary->text().contains(u"Bruno : 0 point sur 0"), qPrintable(pane->stSummary->text()));
    }

    // A round on the demo folder, as a new player has it after a download: the demo's Luxembourg list, the cards of
    // a few castles typed in (made up for the test, close to the real ones). Draws the README's picture.
    void demoFolderRound()
    {
        const QTemporaryDir home;
        const QString folder = home.path() + QStringLiteral("/quiz");
        makePlayerFolder(folder, bundledDataFolder(QStringLiteral(TOURELIX_BUILD_DIR)));
        const QString previous = QDir::currentPath();
        QDir::setCurrent(folder);
        const auto back = qScopeGuard([&previous] { QDir::setCurrent(previous); });
        const auto place = [](const char *name, double latitude, double longitude, const char *description) {
            return CastleCard{name,
                              QStringLiteral("Q1"),
                              GeoPoint{latitude, longitude},
                              QString::fromUtf8(description),
                              Wikimedia::articleAddress(QString::fromUtf8(name)),
                              QStringLiteral("Le %1 se dresse au-dessus de sa vallée.").arg(QString::fromUtf8(name))};
        };
        writeCardsFile(cardsPath(folder),
                       {place("Château de Bourscheid", 49.9094, 6.0650, "château fort au Luxembourg"),
                        place("Château de Clervaux", 50.0547, 6.0306, "château au Luxembourg"),
                        place("Château de Vianden", 49.9347, 6.2072, "château fort au Luxembourg"),
                        place("Château de Larochette", 49.7858, 6.2186, "château fort en ruine"),
                        place("Château de Beaufort", 49.8355, 6.2904, "château fort en ruine"),
                        place("Château de Schengen", 49.4706, 6.3661, "château au Luxembourg"),
                        place("Château d'Esch-sur-Sûre", 49.9114, 5.9356, "château fort en ruine"),
                        place("Château de Wiltz", 49.9658, 5.9325, "château au Luxembourg")});
        const BoxRecorder recorder;
        const std::unique_ptr<TfTourelix> form = createForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        TfMap *map = openMap(*form);
        QVERIFY(map);
        const QHash<QString, QPoint> places = markPlaces(map->mvMap);
        QCOMPARE(places.size(), 8);
        QTest::mouseClick(map->btPlace, Qt::LeftButton);
        PlacingPane *pane = map->pnPlacing;
        QCOMPARE(pane->stTurn->text(), QStringLiteral("Château 1 sur 8"));
        // The demo's painted photo of the castle asked.
        QVERIFY(!pane->imPlacePhoto->pixmap().isNull());
        const QString castle = asked(pane);
        QVERIFY2(places.contains(castle), qPrintable(pane->stQuestion->text()));
        // A click 60 pixels west and 20 north of the castle: some kilometres off.
        QTest::mouseClick(map->mvMap, Qt::LeftButton, {}, places.value(castle) - QPoint(60, 20));
        QVERIFY2(pane->stDistance->text().endsWith(u" km"), qPrintable(pane->stDistance->text()));
        QVERIFY(pane->round().record().castles().last().points < 100);
        QCOMPARE(pane->fcPlaced->stName->text(), castle);
        QTest::qWait(50); // the layouts settle, as between two events
        if (const QString shot = qEnvironmentVariable("TOURELIX_SCREENSHOT"); !shot.isEmpty())
            QVERIFY(map->grab().save(shot));
        QVERIFY(recorder.boxes.isEmpty());
    }
};

QTEST_MAIN(TestPlacing)
#include "tst_placing.moc"
