#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class QTableWidget;
class QuizRecord;

// "Bilan du quiz": one row per question of the recorded quiz, each player's score, who won a quiz of
// two players once it is over, and the offer to replay the mistakes. It copies what it shows, so the quiz may go on
// once it is closed.
class TfReview : public QDialog
{
    Q_OBJECT

public:
    // `names`: the players' names as their fields show them; `noReplay`: why the mistakes cannot be
    // replayed, or empty when they can.
    TfReview(const QuizRecord &record, const QStringList &names, const QString &noReplay, QWidget *parent = nullptr);

    QTableWidget *tbReview;
    QLabel *stScore1, *stScore2, *stResult, *stReplay;
    QPushButton *btReplay, *btClose;

signals:
    // "Rejouer les erreurs" was clicked; the dialog has closed.
    void replayRequested();

private:
    void fillRows(const QuizRecord &record, const QStringList &names);
};

// "<n> bonnes réponses sur <m>", in the singular for none or one.
QString rightAnswersText(int right, int counted);
