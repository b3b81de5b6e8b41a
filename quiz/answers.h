#pragma once

#include "catalogue/castle.h"

#include <array>

class QComboBox;
class QRadioButton;

// The controls a question's proposals are shown in: six answer buttons (the sixth for "none of
// them") or a drop-down list.
struct AnswerControls
{
    std::array<QRadioButton *, 6> buttons{};
    QComboBox *list = nullptr;
};

// " Réponse <number>", an answer button's caption while it shows no proposal.
QByteArray answerButtonCaption(int number);
// Writes an answer button's caption and fits the button to it.
void setAnswerCaption(QRadioButton *button, QByteArrayView caption);

// Builds the proposals from the shared generator and shows them; Answer receives the expected answer.
void ShowAnswers(const AnswerControls &controls, qint32 N, const QByteArray &Correct, bool NoAnswer,
                 const TCastles &Castles, QByteArray &Answer);
// The text of the proposal the player chose, or empty.
void GetAnswer(const AnswerControls &controls, QByteArray &Chosen, qint32 N);
