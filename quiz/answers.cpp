// Showing the proposals in the answer controls and reading back the player's choice.
#include "answers.h"

#include "lcl/widgets/controls.h"
#include "proposals.h"
#include "random.h"

#include <QComboBox>
#include <QRadioButton>

namespace {
constexpr int AnswerMinWidth = 108;
constexpr int AnswerHeight = 27;
} // namespace

QByteArray answerButtonCaption(int number)
{
    return " Réponse " + QByteArray::number(number);
}

void setAnswerCaption(QRadioButton *button, QByteArrayView caption)
{
    // Answer buttons grow with their caption, never below the size of " Réponse 1".
    Lcl::setCaption(button, caption);
    // The caption's leading space is for the eye: a screen reader would say it.
    button->setAccessibleName(QString::fromUtf8(caption).trimmed());
    button->resize(qMax(AnswerMinWidth, button->sizeHint().width()), AnswerHeight);
}

void ShowAnswers(const AnswerControls &controls, qint32 N, const QByteArray &Correct, bool NoAnswer,
                 const TCastles &Castles, QByteArray &Answer)
{
    const Proposals proposals = buildProposals(N, Correct, NoAnswer, Castles, Random::global());
    Answer = proposals.answer;

    if (N == 5) {
        for (int i = 0; i < 5; ++i) {
            QRadioButton *button = controls.buttons[i];
            // A list too short to fill every button leaves some hidden, but only for this question:
            // the number of proposals varies from one question to the next.
            const bool used = i < proposals.texts.size();
            if (used)
                setAnswerCaption(button, " " + proposals.texts[i]);
            button->setVisible(used);
            Lcl::setChecked(button, false);
        }
        if (NoAnswer) {
            setAnswerCaption(controls.buttons[5], NoCorrectCaption);
            Lcl::setChecked(controls.buttons[5], false);
        }
    } else {
        controls.list->clear();
        if (NoAnswer)
            Lcl::appendLines(controls.list, NoCorrectItem);
        for (const QByteArray &text : proposals.texts)
            Lcl::appendLines(controls.list, text);
        Lcl::setItemIndex(controls.list, 0);
    }
}

void GetAnswer(const AnswerControls &controls, QByteArray &Chosen, qint32 N)
{
    Chosen.clear();
    if (N == 5) {
        const int last = controls.buttons[5]->isHidden() ? 4 : 5;
        for (int i = 0; i <= last; ++i)
            if (controls.buttons[i]->isChecked())
                Chosen = Lcl::caption(controls.buttons[i]).mid(1);
    } else {
        Chosen = stripDashes(Lcl::comboText(controls.list));
    }
}
