#pragma once

#include "catalogue/regions.h"
#include "photos/cards.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class CastleCardView;
class MapView;
class QLabel;
class QPushButton;
class QTableView;
class QuizRecord;
class ReviewModel;

// "Bilan du quiz": one row per question of the recorded quiz, each player's score, who won a quiz of
// two players once it is over, and the offer to replay the mistakes. Beside the table, the map of the quiz's
// region with each castle asked that has a place, its right and wrong answers told apart (a wrong answer naming a
// castle marked too, with a line to the right one; with two players, each mark labelled with the player), and the card
// of the castle of the row chosen. It copies what it shows, so the quiz may go on once it is closed.
class TfReview : public QDialog
{
    Q_OBJECT

public:
    // `names`: the players' names as their fields show them; `noReplay`: why the mistakes cannot be
    // replayed, or empty when they can; `region`: the map's; `cards`: what is known of the castles.
    TfReview(const QuizRecord &record, const QStringList &names, const QString &noReplay,
             RegionId region = RegionId::All, const CastleCards &cards = {}, QWidget *parent = nullptr);

    // The table and the map are two views of one model, with one selection: the current row is the question
    // chosen.
    ReviewModel *questions() const { return m_model; }
    QTableView *tbReview;
    QLabel *stScore1, *stScore2, *stResult, *stReplay;
    // What could not be read of the cards, in one line; hidden when all could (see showProblemLine).
    QLabel *stProblems;
    QPushButton *btReplay, *btClose;
    MapView *mvMap;
    QPushButton *btShowAll;
    CastleCardView *fcCard;

signals:
    // "Rejouer les erreurs" was clicked; the dialog has closed.
    void replayRequested();

private:
    void createWidgets(RegionId region);
    void createTable();
    void createLayout();
    void connectSignals();
    void showScores(const QuizRecord &record, const QStringList &names);
    void showResult(const QuizRecord &record, const QStringList &names);
    void showCurrent();

    ReviewModel *m_model;
};

// "<n> bonnes réponses sur <m>", in the singular for none or one.
QString rightAnswersText(int right, int counted);
