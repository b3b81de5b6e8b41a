// "Bilan du quiz": the questions of the current or last quiz as the player reviews them, and
// "Rejouer les erreurs", which asks the missed castles again; played through the real window.
#include "app/castlecard.h"
#include "app/reviewdialog.h"
#include "app/tourelix.h"
#include "fixture.h"
#include "lcl/error.h"
#include "lcl/widgets/controls.h"
#include "map/mapview.h"
#include "markmodel.h"
#include "photos/cards.h"
#include "quiz/proposals.h"
#include "quiz/quizlogic.h"
#include "quiz/quizrecord.h"
#include "quiz/random.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QTableView>
#include <QTest>

namespace {

// The review the window has open.
TfReview *openReview(const TfTourelix &form)
{
    trigger(form, "mFileReview");
    for (TfReview *review : form.findChildren<TfReview *>())
        if (review->isVisible())
            return review;
    return nullptr;
}

// A row of the review's table by its columns' headers; the photo column gives the thumbnail's width,
// or its text when it has none.
QHash<QString, QString> row(const TfReview &review, int index)
{
    QHash<QString, QString> cells;
    const QAbstractItemModel *table = review.tbReview->model();
    for (int column = 0; column < table->columnCount(); ++column) {
        const QString header = table->headerData(column, Qt::Horizontal).toString();
        const QModelIndex item = table->index(index, column);
        const QPixmap thumbnail = item.data(Qt::DecorationRole).value<QPixmap>();
        cells.insert(header,
                     thumbnail.isNull() ? item.data().toString() : QStringLiteral("%1 px").arg(thumbnail.width()));
    }
    return cells;
}

// A cell's tint, or an invalid colour when it has none of its own.
QColor tint(const TfReview &review, int index, const QString &header)
{
    const QAbstractItemModel *table = review.tbReview->model();
    for (int column = 0; column < table->columnCount(); ++column) {
        if (table->headerData(column, Qt::Horizontal).toString() != header)
            continue;
        const QBrush brush = table->index(index, column).data(Qt::BackgroundRole).value<QBrush>();
        return brush.style() == Qt::NoBrush ? QColor() : brush.color();
    }
    return {};
}

// The review's questions without the castles answered instead.
class WithoutLinks : public QIdentityProxyModel
{
public:
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Map::LinkedPlaceRole ? QVariant() : QIdentityProxyModel::data(index, role);
    }
};

} // namespace

class TestReview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void thumbnailDensity_data()
    {
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<qreal>("photoRatio"); // of the picture shown
        QTest::addColumn<qreal>("screenRatio");
        QTest::addColumn<QSize>("pixels"); // of the thumbnail
        QTest::addColumn<qreal>("thumbnailRatio");
        QTest::newRow("ratio 1") << QSize(400, 300) << 1.0 << 1.0 << QSize(96, 72) << 1.0;
        QTest::newRow("1x photo, ratio 2") << QSize(400, 300) << 1.0 << 2.0 << QSize(192, 144) << 2.0;
        QTest::newRow("double-size photo, ratio 2") << QSize(800, 600) << 2.0 << 2.0 << QSize(192, 144) << 2.0;
        QTest::newRow("ratio 1.5") << QSize(600, 450) << 1.5 << 1.5 << QSize(144, 108) << 1.5;
        QTest::newRow("small photo: never scaled up") << QSize(40, 30) << 1.0 << 2.0 << QSize(40, 30) << 1.0;
        QTest::newRow("just larger than the thumbnail") << QSize(100, 75) << 1.0 << 2.0 << QSize(100, 75) << 100.0 / 96;
    }
    // A thumbnail keeps as many of the photo's pixels as the screen shows, at the same size in the window.
    void thumbnailDensity()
    {
        QFETCH(QSize, photo);
        QFETCH(qreal, photoRatio);
        QFETCH(qreal, screenRatio);
        QFETCH(QSize, pixels);
        QFETCH(qreal, thumbnailRatio);
        QImage image(photo, QImage::Format_RGB32);
        image.fill(Qt::blue);
        image.setDevicePixelRatio(photoRatio);
        QuizRecord record;
        record.start(RegionId::Luxembourg, {{"LUX", "Beaufort"}}, 1);
        record.ask(1, 0);
        record.show(image, "Beaufort", screenRatio);
        const QImage &thumbnail = record.questions().constFirst().thumbnail;
        QCOMPARE(thumbnail.size(), pixels);
        QCOMPARE(thumbnail.devicePixelRatio(), thumbnailRatio);
    }

    // What the record keeps of each step, without a window.
    void record()
    {
        TCastles list{{"LUX", "Ansembourg"}, {"LUX", "Beaufort"}, {"LUX", "Clervaux"}};
        QuizRecord record;
        record.start(RegionId::Luxembourg, list, 1);
        QVERIFY(!record.hasAnswers());
        record.ask(1, 2);
        record.show(QImage(400, 300, QImage::Format_RGB32), "Clervaux");
        record.judge("Beaufort", false);
        record.ask(1, 0);
        record.judge("Ansembourg", true); // its photo never showed: nothing to judge
        record.ask(1, 1);
        record.show(QImage(40, 30, QImage::Format_RGB32), "Aucune réponse correcte");
        QVERIFY(record.hasAnswers());

        const QList<AskedQuestion> &questions = record.questions();
        QCOMPARE(questions.size(), 3);
        QCOMPARE(questions[0].outcome, AskedQuestion::Outcome::Wrong);
        QCOMPARE(questions[0].name, QByteArray("Clervaux"));
        QCOMPARE(questions[0].thumbnail.size(), QuizRecord::ThumbnailSize); // scaled down
        QCOMPARE(questions[1].outcome, AskedQuestion::Outcome::NoPhoto);
        QVERIFY(questions[1].given.isEmpty());
        QCOMPARE(questions[2].outcome, AskedQuestion::Outcome::Awaiting);
        QCOMPARE(questions[2].thumbnail.size(), QSize(40, 30)); // never scaled up
        QCOMPARE(record.tally(1).right, 0);
        QCOMPARE(record.tally(1).counted, 2); // the awaiting question counts once answered
        QCOMPARE(record.missed(), QList<qint32>{2});
        QCOMPARE(record.askedBesidesMissed(), (QList<bool>{true, true, false}));

        record.start(RegionId::Luxembourg, list, 2);
        QVERIFY(record.questions().isEmpty());
        QVERIFY(record.missed().isEmpty());
    }

    // On the review's map a wrong answer that names a castle marks it too, with a line to the castle asked (the
    // right answer may be "Aucune réponse correcte"); a right one has no line. With two players, each mark is
    // labelled with whose answer it is.
    void mapShowsWhatWasConfused()
    {
        const TCastles list{
            {"LUX", "Vianden"}, {"LUX", "Clervaux"}, {"LUX", "Beaufort"}, {"LUX", "Larochette"}, {"LUX", "Bourscheid"}};
        const auto card = [](const char *name, double latitude, double longitude) {
            CastleCard card;
            card.name = name;
            card.place = GeoPoint{latitude, longitude};
            return card;
        };
        const CastleCards cards{card("Vianden", 49.9347, 6.2072), card("Clervaux", 50.0547, 6.0306),
                                card("Beaufort", 49.8355, 6.2904), card("Larochette", 49.7858, 6.2186),
                                card("Bourscheid", 49.9094, 6.0650)};
        const QImage photo(40, 30, QImage::Format_RGB32);
        QuizRecord record;
        record.start(RegionId::Luxembourg, list, 2);
        record.ask(1, 0);
        record.show(photo, "Vianden");
        record.judge("Clervaux", false);
        record.ask(2, 2);
        record.show(photo, "Beaufort");
        record.judge("Beaufort", true);
        record.ask(1, 3);
        record.show(photo, "Aucune réponse correcte");
        record.judge("Bourscheid", false);
        TfReview review(record, {QStringLiteral("Anne"), QStringLiteral("Bruno")}, QString(), RegionId::Luxembourg,
                        cards);
        review.show();
        QVERIFY(QTest::qWaitForWindowExposed(&review));

        MapView *view = review.mvMap;
        QStringList names, labels;
        QList<MarkKind> kinds;
        QList<int> rows, linked;
        for (int mark = 0; mark < view->markCount(); ++mark) {
            names << view->markName(mark);
            labels << view->markLabel(mark);
            kinds << view->markKind(mark);
            rows << view->markIndex(mark).row();
            if (view->isLinkedMark(mark))
                linked << mark;
        }
        QCOMPARE(names, (QStringList{QStringLiteral("Vianden"), QStringLiteral("Clervaux : répondu au lieu de Vianden"),
                                     QStringLiteral("Beaufort"), QStringLiteral("Larochette"),
                                     QStringLiteral("Bourscheid : répondu au lieu de Larochette")}));
        QCOMPARE(labels, (QStringList{QStringLiteral("Anne"), QStringLiteral("Anne"), QStringLiteral("Bruno"),
                                      QStringLiteral("Anne"), QStringLiteral("Anne")}));
        QCOMPARE(kinds, (QList<MarkKind>{MarkKind::Wrong, MarkKind::Plain, MarkKind::Right, MarkKind::Wrong,
                                         MarkKind::Plain}));
        // Each linked mark is its question's, drawn with a line to the question's own mark.
        QCOMPARE(rows, (QList<int>{0, 0, 1, 2, 2}));
        QCOMPARE(linked, (QList<int>{1, 4}));
        QAccessibleInterface *map = QAccessible::queryAccessibleInterface(view);
        QVERIFY(map->child(2)->text(QAccessible::Description).startsWith(u"Bruno : bonne réponse"));

        // The line is drawn: along it, the wrong answers' colour.
        const auto onLine = [view](const QPointF &a, const QPointF &b) {
            const QImage shot = view->grab().toImage();
            const QColor ink = mapColors(view->palette()).mark(MarkKind::Wrong);
            int inked = 0;
            for (int step = 6; step <= 14; ++step) {
                const QPoint at = (a + (b - a) * (step / 20.0)).toPoint() * shot.devicePixelRatio();
                const QColor seen = shot.pixelColor(at);
                inked += std::abs(seen.red() - ink.red()) + std::abs(seen.green() - ink.green()) +
                             std::abs(seen.blue() - ink.blue()) <
                         60;
            }
            return inked;
        };
        const QPointF answered = view->markPosition(4), asked = view->markPosition(3);
        QVERIFY(onLine(answered, asked) >= 2);

        // The castle answered leads to its question's row, and keeps the ring.
        QTest::mouseClick(view, Qt::LeftButton, {}, answered.toPoint());
        QCOMPARE(currentRow(review.tbReview), 2);
        QCOMPARE(view->chosen(), 4);
        QCOMPARE(review.fcCard->stName->text(), QStringLiteral("Larochette"));
        // The row chosen again in the table rings its own mark.
        setCurrentRow(review.tbReview, 0);
        setCurrentRow(review.tbReview, 2);
        QCOMPARE(view->chosen(), 3);

        // Without the linked places, no line.
        WithoutLinks unlinked;
        unlinked.setSourceModel(view->model());
        view->setModel(&unlinked);
        QCOMPARE(view->markCount(), 3);
        QCOMPARE(onLine(answered, asked), 0);
        view->setModel(nullptr);
    }

    // Nothing answered yet: a box says so, no empty table.
    void nothingAnswered_data()
    {
        QTest::addColumn<int>("clicks"); // on the start button
        QTest::addColumn<bool>("failedPhoto");
        QTest::newRow("after start-up") << 0 << false;
        QTest::newRow("first question on") << 1 << false;
        QTest::newRow("first photo missing") << 1 << true;
    }
    void nothingAnswered()
    {
        QFETCH(int, clicks);
        QFETCH(bool, failedPhoto);
        Rig rig(luxembourgLines(40));
        if (failedPhoto)
            rig.hidePhotos(true);
        for (int click = 0; click < clicks; ++click)
            rig.form->btStart->click();
        rig.recorder.clear();
        QVERIFY(!openReview(*rig.form));
        QCOMPARE(rig.recorder.titles(), QStringList{QStringLiteral("Bilan du quiz")});
        QVERIFY(rig.recorder.boxes[0].text.startsWith(u"Aucune question n'a encore reçu de réponse"));
    }

    // Names the players typed can neither reorder the score line nor push the dialog off the screen.
    void hostilePlayerNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("right-to-left override") << QStringLiteral("Anne") + QChar(0x202E) + QStringLiteral("xof");
        QTest::newRow("Arabic") << QStringLiteral("\u0633\u0644\u0645\u0649 12");
        QTest::newRow("isolate left open") << QStringLiteral("\u05D8\u05D9") + QChar(0x2067) + QStringLiteral("b");
        QTest::newRow("300 characters") << QString(300, u'W');
    }
    void hostilePlayerNames()
    {
        QFETCH(QString, name);
        Rig rig(luxembourgLines(40));
        TfTourelix &form = *rig.form;
        trigger(form, "mSettingsPlayers2");
        form.edName1->setText(name);
        form.btStart->click();
        answer(form, true);
        form.btStart->click();
        TfReview *review = openReview(form);
        QVERIFY(review);
        const QString shown = Lcl::shownName(name, Lcl::MaxShownPlayerLength);
        QVERIFY(shown.size() <= Lcl::MaxShownPlayerLength + 4);
        QVERIFY2(review->stScore1->text().startsWith(shown + QStringLiteral(" : ")),
                 qPrintable(review->stScore1->text()));
        QCOMPARE(row(*review, 0).value(QStringLiteral("Joueur")), shown);
        const QRect screen = review->screen()->availableGeometry();
        QVERIFY2(review->sizeHint().width() <= screen.width(), qPrintable(QString::number(review->sizeHint().width())));
        QVERIFY2(review->frameGeometry().width() <= screen.width(), qPrintable(QString::number(review->width())));
    }

    // A right answer, a photo that failed, a wrong answer, and a question on screen.
    void rowsOfAShortQuiz_data()
    {
        QTest::addColumn<int>("players");
        QTest::newRow("one player") << 1;
        QTest::newRow("two players") << 2;
    }
    void rowsOfAShortQuiz()
    {
        QFETCH(int, players);
        Rig rig(luxembourgLines(40));
        TfTourelix &form = *rig.form;
        if (players == 2) {
            trigger(form, "mSettingsPlayers2");
            form.edName1->setText(QStringLiteral("Anne"));
            form.edName2->setText(QStringLiteral("Bruno"));
        }
        Random::global().seed(5);
        QList<QByteArray> names, expected;

        form.btStart->click();
        names.append(form.aCastles[form.iCastle].Name);
        expected.append(form.sAnswer);
        answer(form, true);
        form.btStart->click();

        rig.hidePhotos(true);
        form.btStart->click();
        rig.hidePhotos(false);
        QCOMPARE(rig.recorder.boxes.size(), 1);
        names.append(form.aCastles[form.iCastle].Name);

        form.btStart->click();
        names.append(form.aCastles[form.iCastle].Name);
        expected.append(form.sAnswer);
        const QByteArray wrong = answer(form, false);
        form.btStart->click();

        form.btStart->click();
        const QByteArray awaiting = form.aCastles[form.iCastle].Name;
        QCOMPARE(form.btStart->text(), QStringLiteral("Réponse"));

        TfReview *review = openReview(form);
        QVERIFY(review);
        QCOMPARE(review->windowTitle(), QStringLiteral("Bilan du quiz"));
        QCOMPARE(review->tbReview->model()->rowCount(), 4);
        const auto shownAnswer = [](const QByteArray &expected, const QByteArray &name) {
            return expected == name
                       ? QString::fromUtf8(name)
                       : QStringLiteral("%1 (%2)").arg(QString::fromUtf8(expected), QString::fromUtf8(name));
        };
        // With two players the turn passes after each answer, not after the failed photo.
        const QStringList player = players == 1 ? QStringList(4)
                                                : QStringList{QStringLiteral("Anne"), QStringLiteral("Bruno"),
                                                              QStringLiteral("Bruno"), QStringLiteral("Anne")};
        QList<QHash<QString, QString>> rows{
            {{"N°", "1"},
             {"Joueur", player[0]},
             {"Photo", QStringLiteral("%1 px").arg(rig.widths.value(names[0]))},
             {"Réponse donnée", QString::fromUtf8(expected[0])},
             {"Bonne réponse", shownAnswer(expected[0], names[0])},
             {"Verdict", QStringLiteral("✔ Correcte")}},
            {{"N°", "2"},
             {"Joueur", player[1]},
             {"Photo", QStringLiteral("pas de photo")},
             {"Réponse donnée", QStringLiteral("—")},
             {"Bonne réponse", QString::fromUtf8(names[1])},
             {"Verdict", QStringLiteral("⚠ Photo non chargée")}},
            {{"N°", "3"},
             {"Joueur", player[2]},
             {"Photo", QStringLiteral("%1 px").arg(rig.widths.value(names[2]))},
             {"Réponse donnée", QString::fromUtf8(wrong)},
             {"Bonne réponse", shownAnswer(expected[1], names[2])},
             {"Verdict", QStringLiteral("✘ Fausse")}},
            // The question on screen keeps its answer to itself.
            {{"N°", "4"},
             {"Joueur", player[3]},
             {"Photo", QStringLiteral("%1 px").arg(rig.widths.value(awaiting))},
             {"Réponse donnée", QStringLiteral("—")},
             {"Bonne réponse", QStringLiteral("—")},
             {"Verdict", QStringLiteral("… En attente de réponse")}},
        };
        // One player's table has no column for the player.
        if (players == 1)
            for (QHash<QString, QString> &expectedRow : rows)
                expectedRow.remove(QStringLiteral("Joueur"));
        for (int index = 0; index < rows.size(); ++index) {
            const QHash<QString, QString> shown = row(*review, index);
            QCOMPARE(shown.size(), rows[index].size());
            for (auto cell = rows[index].begin(); cell != rows[index].end(); ++cell)
                QCOMPARE(shown.value(cell.key()), cell.value());
        }

        // The mistake stands out beyond its verdict: its whole row is tinted, unlike a right answer's.
        QVERIFY(tint(*review, 2, QStringLiteral("Réponse donnée")).isValid());
        QVERIFY(!tint(*review, 0, QStringLiteral("Réponse donnée")).isValid());
        QVERIFY(tint(*review, 2, QStringLiteral("Verdict")) != tint(*review, 0, QStringLiteral("Verdict")));

        // Each score as the window shows it, with what it is made of.
        if (players == 1) {
            QCOMPARE(review->stScore1->text(), QStringLiteral("Score : 33 % — 1 bonne réponse sur 3"));
            QCOMPARE(form.edScore1->text(), QStringLiteral("33 %"));
            QVERIFY(review->stScore2->isHidden());
        } else {
            QCOMPARE(review->stScore1->text(), QStringLiteral("Anne : 100 % — 1 bonne réponse sur 1"));
            QCOMPARE(review->stScore2->text(), QStringLiteral("Bruno : 0 % — 0 bonne réponse sur 2"));
            QCOMPARE(form.edScore1->text(), QStringLiteral("100 %"));
            QCOMPARE(form.edScore2->text(), QStringLiteral("0 %"));
        }
        QVERIFY(review->btReplay->isEnabled());

        // Closing it leaves the question as it was.
        review->btClose->click();
        QVERIFY(!review->isVisible());
        QCOMPARE(form.btStart->text(), QStringLiteral("Réponse"));
        QCOMPARE(form.aCastles[form.iCastle].Name, awaiting);
    }

    // The end of a quiz: its box alone, then the review by itself, not modal, with each score and, with
    // two players, who won; Escape closes it and the quiz stays ended.
    // Tab leaves the table for the map, the card's link and the buttons, each met once, then comes back to it, as
    // in any of Qt's dialogs; Shift+Tab goes the same round backwards. The arrows move between the cells.
    void tabLeavesTheTable_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Tab") << int(Qt::Key_Tab) << Qt::KeyboardModifiers();
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ShiftModifier);
    }
    void tabLeavesTheTable()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        Rig rig(luxembourgLines(40));
        TfTourelix &form = *rig.form;
        CastleCard card;
        card.article = QStringLiteral("https://fr.wikipedia.org/wiki/Burg");
        CastleCards cards;
        for (int n = 1; n <= 40; ++n) {
            card.name = "Burg " + QByteArray::number(n);
            cards.append(card);
        }
        writeCardsFile(cardsPath(rig.dir.path()), cards);
        for (const bool right : {true, false}) {
            form.btStart->click();
            answer(form, right);
            form.btStart->click();
        }
        TfReview *review = openReview(form);
        QVERIFY(review);
        QVERIFY(QTest::qWaitForWindowExposed(review));
        review->activateWindow();
        QTRY_VERIFY(review->isActiveWindow());
        review->tbReview->setFocus();
        review->tbReview->selectRow(0);
        QTest::keyClick(review->tbReview, Qt::Key_Down);
        QCOMPARE(currentRow(review->tbReview), 1);

        QTest::keyClick(review->tbReview, Qt::Key(key), modifiers);
        QVERIFY(QApplication::focusWidget() != review->tbReview);
        QCOMPARE(currentRow(review->tbReview), 1);
        QList<QWidget *> stops{QApplication::focusWidget()};
        for (int press = 0; press < 8 && !stops.contains(review->tbReview); ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
            stops.append(QApplication::focusWidget());
        }
        for (QWidget *control : std::initializer_list<QWidget *>{review->mvMap, review->fcCard->stArticle,
                                                                 review->btReplay, review->btClose, review->tbReview})
            QVERIFY2(stops.count(control) == 1, qPrintable(control->objectName()));
        QCOMPARE(currentRow(review->tbReview), 1);
    }

    void reviewAfterTheEnd_data()
    {
        QTest::addColumn<int>("players");
        QTest::addColumn<QList<bool>>("plan"); // right or wrong, question by question
        QTest::addColumn<QStringList>("scores");
        QTest::addColumn<QString>("result"); // empty: no line for it
        QTest::newRow("one player") << 1 << QList<bool>{true, false, true, true}
                                    << QStringList{"Score : 75 % — 3 bonnes réponses sur 4"} << QString();
        QTest::newRow("first player wins")
            << 2 << QList<bool>{true, false, true, false}
            << QStringList{"Anne : 100 % — 2 bonnes réponses sur 2", "Bruno : 0 % — 0 bonne réponse sur 2"}
            << "Anne a gagné !";
        QTest::newRow("second player wins")
            << 2 << QList<bool>{false, true, true, true}
            << QStringList{"Anne : 50 % — 1 bonne réponse sur 2", "Bruno : 100 % — 2 bonnes réponses sur 2"}
            << "Bruno a gagné !";
        QTest::newRow("tie") << 2 << QList<bool>{true, false, false, true}
                             << QStringList{"Anne : 50 % — 1 bonne réponse sur 2",
                                            "Bruno : 50 % — 1 bonne réponse sur 2"}
                             << "Égalité : Anne et Bruno ont le même score.";
    }
    void reviewAfterTheEnd()
    {
        QFETCH(int, players);
        QFETCH(QList<bool>, plan);
        QFETCH(QStringList, scores);
        QFETCH(QString, result);
        Rig rig(luxembourgLines(int(plan.size())), {.paddingPhoto = false});
        QVERIFY(rig.exposed);
        TfTourelix &form = *rig.form;
        if (players == 2) {
            trigger(form, "mSettingsPlayers2");
            form.edName1->setText(QStringLiteral("Anne"));
            form.edName2->setText(QStringLiteral("Bruno"));
        }
        trigger(form, "mFileNew");
        form.aCastles = form.aCastles.first(plan.size());
        const auto shownReviews = [&form] {
            QList<TfReview *> shown;
            for (TfReview *review : form.findChildren<TfReview *>())
                if (review->isVisible())
                    shown.append(review);
            return shown;
        };
        bool reviewDuringBox = false;
        rig.recorder.whileOpen = [&](const Lcl::Box &) { reviewDuringBox = !shownReviews().isEmpty(); };
        for (const bool right : std::as_const(plan)) {
            form.btStart->click();
            QVERIFY(shownReviews().isEmpty()); // none while the quiz goes on
            answer(form, right);
            form.btStart->click();
        }
        QCOMPARE(rig.recorder.titles(), QStringList{QStringLiteral("Fin du quiz")});
        QCOMPARE(rig.recorder.boxes[0].text,
                 QStringLiteral("Tous les châteaux et forteresses ont été demandés. Quiz terminé."));
        QVERIFY(!reviewDuringBox);

        const QList<TfReview *> shown = shownReviews();
        QCOMPARE(shown.size(), 1);
        QPointer<TfReview> review = shown.constFirst();
        QCOMPARE(review->windowTitle(), QStringLiteral("Bilan du quiz"));
        QCOMPARE(review->windowModality(), Qt::NonModal);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(review->tbReview->model()->rowCount(), int(plan.size()));
        QCOMPARE(review->stScore1->text(), scores.value(0));
        QCOMPARE(review->stScore2->isHidden(), players == 1);
        if (players == 2)
            QCOMPARE(review->stScore2->text(), scores.value(1));
        QCOMPARE(review->stResult->isHidden(), result.isEmpty());
        QCOMPARE(review->stResult->text(), result);
        QCOMPARE(form.btStart->text(), QStringLiteral("Départ"));
        QVERIFY(!form.btStart->isEnabled());

        QTest::keyClick(review, Qt::Key_Escape);
        QTRY_VERIFY(review.isNull() || !review->isVisible());
        QVERIFY(shownReviews().isEmpty());
        QCOMPARE(rig.recorder.boxes.size(), 1);
        QCOMPARE(form.btStart->text(), QStringLiteral("Départ"));
        QVERIFY(!form.btStart->isEnabled());

        // Opened again from the menu, the ended quiz still says who won.
        review = openReview(form);
        QVERIFY(review);
        QCOMPARE(review->stResult->text(), result);
        review->close();
        // A new quiz has no result yet.
        trigger(form, "mFileNew");
        form.aCastles = form.aCastles.first(plan.size());
        form.btStart->click();
        answer(form, true);
        form.btStart->click();
        review = openReview(form);
        QVERIFY(review);
        QVERIFY(review->stResult->isHidden());
    }

    void rightAnswersText_data()
    {
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("counted");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << 3 << QStringLiteral("0 bonne réponse sur 3");
        QTest::newRow("one") << 1 << 1 << QStringLiteral("1 bonne réponse sur 1");
        QTest::newRow("several") << 12 << 40 << QStringLiteral("12 bonnes réponses sur 40");
    }
    void rightAnswersText()
    {
        QFETCH(int, right);
        QFETCH(int, counted);
        QFETCH(QString, text);
        QCOMPARE(::rightAnswersText(right, counted), text);
    }

    // The replay asks the missed castles, each once, then ends as any quiz does; the proposals come
    // from the whole list; the pending settings and the region caption stay as they were.
    void replayAsksTheMissedCastles_data()
    {
        QTest::addColumn<int>("players");
        QTest::addColumn<QList<bool>>("plan");  // right or wrong, question by question
        QTest::addColumn<QStringList>("turns"); // who answers each replayed question
        QTest::newRow("one player") << 1 << QList<bool>{false, true, false, false, true} << QStringList{"1", "1", "1"};
        QTest::newRow("two players, three missed")
            << 2 << QList<bool>{false, false, true, true, false, true} << QStringList{"1", "2", "1"};
        QTest::newRow("one missed") << 1 << QList<bool>{true, false} << QStringList{"1"};
    }
    void replayAsksTheMissedCastles()
    {
        QFETCH(int, players);
        QFETCH(QList<bool>, plan);
        QFETCH(QStringList, turns);
        Rig rig(luxembourgLines(40));
        TfTourelix &form = *rig.form;
        if (players == 2)
            trigger(form, "mSettingsPlayers2");
        Random::global().seed(17);
        QSet<QByteArray> missed;
        for (const bool right : std::as_const(plan)) {
            form.btStart->click();
            if (!right)
                missed.insert(form.aCastles[form.iCastle].Name);
            answer(form, right);
            form.btStart->click();
        }
        QCOMPARE(form.btStart->text(), QStringLiteral("Question")); // mid-quiz
        trigger(form, "mSettingsRegionBNL");                        // pending only
        const QString caption = form.stQuiz->text();
        const QByteArray region = form.sRegion;
        const TCastles list = form.aCastles;

        QPointer<TfReview> review = openReview(form);
        QVERIFY(review);
        QVERIFY(review->stReplay->isHidden());
        review->btReplay->click();
        QTRY_VERIFY(review.isNull());

        QSet<QByteArray> asked, offered;
        QStringList answeredBy;
        for (int question = 1; question <= int(missed.size()); ++question) {
            if (question > 1)
                form.btStart->click(); // "Question"
            QCOMPARE(form.btStart->text(), QStringLiteral("Réponse"));
            QCOMPARE(form.stSlide->text(), positionCaption(question, int(missed.size())));
            const QByteArray name = form.aCastles[form.iCastle].Name;
            QVERIFY2(!asked.contains(name), name.constData());
            asked.insert(name);
            for (const QRadioButton *button : form.rbAnswers)
                if (!button->isHidden() && Lcl::caption(button) != NoCorrectCaption)
                    offered.insert(Lcl::caption(button).mid(1));
            answeredBy.append(Lcl::color(form.edName1) == Lcl::clAqua || players == 1 ? QStringLiteral("1")
                                                                                      : QStringLiteral("2"));
            answer(form, true);
            form.btStart->click();
        }
        QCOMPARE(asked, missed);
        QCOMPARE(answeredBy, turns);
        QCOMPARE(rig.recorder.titles(), QStringList{QStringLiteral("Fin du quiz")});
        QCOMPARE(form.btStart->text(), QStringLiteral("Départ"));
        QVERIFY(!form.btStart->isEnabled());
        QCOMPARE(form.edScore1->text(), QStringLiteral("100 %"));
        // Proposals were drawn from the whole list, not from the missed castles alone.
        QVERIFY(!(offered - missed).isEmpty());
        QVERIFY(form.aCastles == list);
        QCOMPARE(form.stQuiz->text(), caption);
        QCOMPARE(form.sRegion, region);
        QVERIFY(find<QAction>(form, "mSettingsRegionBNL")->isChecked());
        // The end of the replay opens its own review, not modal, with nothing left to replay.
        QVERIFY(!QApplication::activeModalWidget());
        QList<TfReview *> shown;
        for (TfReview *open : form.findChildren<TfReview *>())
            if (open->isVisible())
                shown.append(open);
        QCOMPARE(shown.size(), 1);
        review = shown.constFirst();
        QCOMPARE(review->tbReview->model()->rowCount(), int(missed.size()));
        QVERIFY(!review->btReplay->isEnabled());
        QCOMPARE(review->stReplay->text(), QStringLiteral("Aucune erreur à rejouer."));
        // The menu's review takes its place rather than opening a second one.
        QPointer<TfReview> before = review;
        review = openReview(form);
        QVERIFY(review);
        QTRY_VERIFY(before.isNull() || !before->isVisible());
        QCOMPARE(review->tbReview->model()->rowCount(), int(missed.size()));
    }

    // The first replayed photo is missing: the replay goes on with the next click, as a quiz does
    // after a question whose photo failed, instead of starting a whole quiz afresh.
    void replayPastAMissingPhoto()
    {
        Rig rig(luxembourgLines(40));
        TfTourelix &form = *rig.form;
        Random::global().seed(23);
        QSet<QByteArray> missed;
        for (int question = 0; question < 2; ++question) {
            form.btStart->click();
            missed.insert(form.aCastles[form.iCastle].Name);
            answer(form, false);
            form.btStart->click();
        }
        QPointer<TfReview> review = openReview(form);
        QVERIFY(review);
        rig.hidePhotos(true);
        review->btReplay->click();
        rig.hidePhotos(false);
        QCOMPARE(rig.recorder.boxes.size(), 1);
        QCOMPARE(rig.recorder.boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(form.btStart->text(), QStringLiteral("Question"));
        const QByteArray failed = form.aCastles[form.iCastle].Name;
        QVERIFY(missed.contains(failed));

        form.btStart->click();
        QCOMPARE(form.btStart->text(), QStringLiteral("Réponse"));
        QCOMPARE(form.stSlide->text(), positionCaption(2, 2));
        QCOMPARE(missed - QSet<QByteArray>{failed}, QSet<QByteArray>{form.aCastles[form.iCastle].Name});
        answer(form, true);
        form.btStart->click();
        QCOMPARE(rig.recorder.titles().last(), QStringLiteral("Fin du quiz"));
    }

    // Neither Benelux nor France I castles in the catalogue: both lists are alike, unfilled entries alone.
    static QList<QByteArray> noBeneluxNorFranceI() { return numberedLines("LUX", 'A', "Burg", 3); }

    // One question of the region of `item`, answered wrong; over a list of unfilled entries, the draw must offer
    // their empty name, so that "Aucune réponse correcte" is wrong.
    static void missOneIn(TfTourelix &form, const QString &item)
    {
        trigger(form, item);
        trigger(form, "mFileNew");
        Random::global().seed(17);
        form.btStart->click();
        answer(form, false);
        form.btStart->click();
    }

    // The mistakes of a quiz over another region cannot be asked over this one, even when both lists are alike.
    void noReplayOverAnotherRegion_data()
    {
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<QString>("played"); // the region's menu item
        QTest::addColumn<QString>("other");
        QTest::newRow("Luxembourg, then the whole list")
            << luxembourgLines(40) << QStringLiteral("mSettingsRegionLU") << QStringLiteral("mSettingsRegionAll");
        QTest::newRow("France I, then Benelux alike")
            << noBeneluxNorFranceI() << QStringLiteral("mSettingsRegionF1") << QStringLiteral("mSettingsRegionBNL");
    }
    void noReplayOverAnotherRegion()
    {
        QFETCH(QList<QByteArray>, lines);
        QFETCH(QString, played);
        QFETCH(QString, other);
        Rig rig(lines);
        TfTourelix &form = *rig.form;
        missOneIn(form, played);
        trigger(form, other);
        trigger(form, "mFileNew");
        TfReview *review = openReview(form);
        QVERIFY(review);
        QCOMPARE(review->tbReview->model()->rowCount(), 1); // the last quiz is still there to review
        QVERIFY(!review->btReplay->isEnabled());
        QVERIFY(!review->stReplay->isHidden());
        QVERIFY(review->stReplay->text().contains(u"autre région"));
        review->close();

        trigger(form, played);
        trigger(form, "mFileNew");
        review = openReview(form);
        QVERIFY(review);
        QVERIFY(review->btReplay->isEnabled());
    }

    // The review's map is the region of the quiz recorded, its mistakes replayed or not, whatever region
    // "Nouveau quiz" has taken since and whatever the lists hold.
    void reviewMapIsTheRegionPlayed_data()
    {
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<QString>("played"); // the region's menu item
        QTest::addColumn<bool>("replayed");  // the mistake asked again, and answered right
        QTest::addColumn<QString>("then");   // chosen next, with "Nouveau quiz", before the review; empty for none
        QTest::addColumn<RegionId>("region");
        const QString franceI = QStringLiteral("mSettingsRegionF1"), benelux = QStringLiteral("mSettingsRegionBNL");
        const QList<QByteArray> threeCountries =
            luxembourgLines(3) + numberedLines("BEL", 'A', "Burcht", 3) + numberedLines("FRA", '1', "Château", 3);
        QTest::newRow("France I, alike Benelux")
            << noBeneluxNorFranceI() << franceI << false << QString() << RegionId::France1;
        QTest::newRow("France I alike Benelux, then Benelux")
            << noBeneluxNorFranceI() << franceI << false << benelux << RegionId::France1;
        QTest::newRow("France I alike Benelux, replayed")
            << noBeneluxNorFranceI() << franceI << true << QString() << RegionId::France1;
        QTest::newRow("Benelux, then France I") << threeCountries << benelux << false << franceI << RegionId::Benelux;
    }
    void reviewMapIsTheRegionPlayed()
    {
        QFETCH(QList<QByteArray>, lines);
        QFETCH(QString, played);
        QFETCH(bool, replayed);
        QFETCH(QString, then);
        QFETCH(RegionId, region);
        Rig rig(lines);
        TfTourelix &form = *rig.form;
        missOneIn(form, played);
        if (replayed) {
            const QString caption = form.stQuiz->text();
            QPointer<TfReview> review = openReview(form);
            QVERIFY(review);
            QCOMPARE(review->mvMap->region(), region);
            review->btReplay->click();
            QTRY_VERIFY(review.isNull());
            answer(form, true);
            form.btStart->click();
            QCOMPARE(rig.recorder.titles(), QStringList{QStringLiteral("Fin du quiz")});
            QCOMPARE(form.stQuiz->text(), caption);
        }
        if (!then.isEmpty()) {
            trigger(form, then);
            trigger(form, "mFileNew");
        }
        const TfReview *review = openReview(form);
        QVERIFY(review);
        QCOMPARE(review->tbReview->model()->rowCount(), 1);
        QCOMPARE(review->mvMap->region(), region);
    }
};

QTEST_MAIN(TestReview)
#include "tst_review.moc"
