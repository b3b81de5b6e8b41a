// Showing the proposals in the answer controls and reading back the player's choice.
#include "app/tourelix.h"
#include "lcl/controls.h"
#include "proposals.h"
#include "random.h"

#include <QComboBox>
#include <QRadioButton>

void ShowAnswers(TfTourelix &form, qint32 N, const QByteArray &Correct, bool NoAnswer, const TCastles &Castles,
                 QByteArray &Answer)
{
    const Proposals proposals = buildProposals(N, Correct, NoAnswer, Castles, Random::global());
    Answer = proposals.answer;

    if (N == 5) {
        for (int i = 0; i < 5; ++i) {
            QRadioButton *button = form.rbAnswers[i];
            // A list too short to fill every button leaves some hidden, but only for this question:
            // the number of proposals varies from one question to the next.
            const bool used = i < proposals.texts.size();
            if (used)
                setAnswerCaption(button, " " + proposals.texts[i]);
            button->setVisible(used);
            Lcl::setChecked(button, false);
        }
        if (NoAnswer) {
            setAnswerCaption(form.rbAnswer6, NoCorrectCaption);
            Lcl::setChecked(form.rbAnswer6, false);
        }
    } else {
        form.cobAnswers->clear();
        if (NoAnswer)
            Lcl::appendLines(form.cobAnswers, NoCorrectItem);
        for (const QByteArray &text : proposals.texts)
            Lcl::appendLines(form.cobAnswers, text);
        Lcl::setItemIndex(form.cobAnswers, 0);
    }
}

void GetAnswer(const TfTourelix &form, QByteArray &Chosen, qint32 N)
{
    Chosen.clear();
    if (N == 5) {
        const int last = form.rbAnswer6->isHidden() ? 4 : 5;
        for (int i = 0; i <= last; ++i)
            if (form.rbAnswers[i]->isChecked())
                Chosen = Lcl::caption(form.rbAnswers[i]).mid(1);
    } else {
        Chosen = stripDashes(Lcl::comboText(form.cobAnswers));
    }
}
