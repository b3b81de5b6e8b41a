// The start button: each click does the step its caption names.
#include "tourelix.h"

#include "catalogue/photopath.h"
#include "catalogue/readcastles.h"
#include "hints.h"
#include "imageview.h"
#include "lcl/error.h"
#include "lcl/widgets/announce.h"
#include "lcl/widgets/controls.h"
#include "lcl/widgets/dialogs.h"
#include "quiz/proposals.h"
#include "quiz/quizlogic.h"
#include "quiz/random.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

// The caption is the state of the quiz: putQuestion and judgeAnswer set the next one, and a
// caption not listed here makes the click do nothing. A caption changed elsewhere must be changed
// here too.
void TfTourelix::btStartClick()
{
    const QString caption = btStart->text();
    if (caption == u"Départ")
        putQuestion(true);
    else if (caption == u"Question")
        putQuestion(false);
    else if (caption == u"Réponse")
        judgeAnswer();
    else if (caption == u"Stop")
        stopSlideshow();
}

// A list of one castle is refused for two players because putQuestion rounds their total down to
// an even number, which would leave 0 questions.
bool TfTourelix::canStartQuiz()
{
    if (refuseForCatalogue(QStringLiteral("Quiz impossible"), QStringLiteral("quiz")))
        return false;
    QString why;
    if (aCastles.isEmpty())
        why = QStringLiteral("La liste de cette région est vide : aucun quiz n'est possible.");
    else if (iPlayers == 2 && aCastles.size() < 2)
        why =
            QStringLiteral("La liste de cette région n'a qu'un château : il en faut au moins deux pour deux joueurs.");
    if (why.isEmpty())
        return true;
    Lcl::MessageDlg(QStringLiteral("Quiz impossible"), why);
    return false;
}

// Draws a castle, counts it for the player whose turn it is, then shows its photo and the
// proposals. `start` first sets up a new quiz; btReplayClick does that setup itself and passes
// false.
void TfTourelix::putQuestion(bool start)
{
    if (start) {
        if (!canStartQuiz())
            return;
        aAsked = TBooleans(aCastles.size(), false);
        iTotal = static_cast<qint32>(aCastles.size());
        resetScores();
        // Both players get as many questions: 7 castles give a total of 6, three each.
        if (iPlayers == 2 && iTotal % 2 != 0)
            --iTotal;
        // Here the draw covers the rounded total; a replay sets the range to the whole list
        // instead, as the missed castles may stand anywhere in it.
        m_drawRange = iTotal;
    }

    const qint32 castle = drawUnasked(aAsked, m_drawRange, Random::global());
    if (castle < 0) { // only after failed photo loads: nothing left to ask
        endQuiz();
        return;
    }
    // The turn is kept in the colour of edName1, nowhere else: aqua means player 1. resetScores
    // sets it and judgeAnswer swaps it.
    const bool firstPlayersTurn = iPlayers == 1 || Lcl::color(edName1) == Lcl::clAqua;
    if (firstPlayersTurn)
        ++iQuestions1;
    else
        ++iQuestions2;
    iCastle = castle;
    // Marked and counted before the photo loads, so that a castle whose photo fails is not drawn
    // again. Its question still counts towards iTotal.
    aAsked[iCastle] = true;
    m_record.ask(firstPlayersTurn ? 1 : 2, iCastle);

    // An error leaves the method before the caption changes, so the button keeps its step and the
    // turn stays with the same player. Only an unfilled entry gets a reason added; other errors go
    // on unchanged.
    try {
        imCastle->loadFromFile(photoPath(aCastles[iCastle].Name));
    } catch (const Error &e) {
        if (!isUnfilledEntry(aCastles, iCastle))
            throw;
        throw Error(e.message() + QStringLiteral(". ") + unfilledEntryReason(m_region));
    }
    stSlide->setText(positionCaption(iQuestions1 + iQuestions2, iTotal));
    ShowAnswers(answerControls(), iAnswers, aCastles[iCastle].Name, bNoAnswer, aCastles, sAnswer);
    m_record.show(imCastle->picture().image, sAnswer, imCastle->devicePixelRatioF());
    edAnswer->clear();
    edAnswer2->clear();
    btStart->setText(QStringLiteral("Réponse"));
    Lcl::announce(this, questionAnnouncement());
}

// Counters, score fields and turn as a quiz starts: player 1 begins.
void TfTourelix::resetScores()
{
    iQuestions1 = iQuestions2 = iCorrect1 = iCorrect2 = 0;
    edScore1->clear();
    if (iPlayers == 2)
        edScore2->clear();
    Lcl::setColor(edName1, Lcl::clAqua);
    Lcl::setColor(edName2, Lcl::clDefault);
    m_record.start(m_region, aCastles, iPlayers);
    closeReview(); // it shows the quiz just forgotten
    showHint(*this, Hint::None);
}

// Judges the choice, updates the score and hands over the turn. The turn is read once, before the
// colours are swapped, because the announcement at the end still speaks of the player who has just
// answered.
void TfTourelix::judgeAnswer()
{
    QByteArray chosen;
    GetAnswer(answerControls(), chosen, iAnswers);
    const bool firstPlayersTurn = Lcl::color(edName1) == Lcl::clAqua;
    m_record.judge(chosen, chosen == sAnswer);
    emit castleShown(aCastles[iCastle].Name);
    if (chosen == sAnswer) {
        ++(firstPlayersTurn ? iCorrect1 : iCorrect2);
        edAnswer->setText(QStringLiteral("Cette réponse est correcte!"));
        Lcl::setFontColor(edAnswer, Lcl::clLime);
    } else {
        edAnswer->setText(QStringLiteral("Cette réponse est fausse!"));
        Lcl::setFontColor(edAnswer, Lcl::clRed);
        edAnswer2->setText(QStringLiteral("Correct: ") + QString::fromUtf8(sAnswer));
    }

    edScore1->setText(scoreText(iCorrect1, iQuestions1));
    if (iPlayers == 2) {
        // Player 2's field stays blank until that player has had a question, rather than showing a
        // score out of 0.
        if (iQuestions2 != 0)
            edScore2->setText(scoreText(iCorrect2, iQuestions2));
        Lcl::setColor(edName1, firstPlayersTurn ? Lcl::clDefault : Lcl::clAqua);
        Lcl::setColor(edName2, firstPlayersTurn ? Lcl::clAqua : Lcl::clDefault);
    }

    // With a total of 6, the sixth answer gives 6 < 6, which is false, and the quiz ends.
    const bool goesOn = iQuestions1 + iQuestions2 < iTotal;
    if (goesOn)
        btStart->setText(QStringLiteral("Question"));
    // Last, after the caption's change, so that it is what the screen reader says last.
    Lcl::announce(this, verdictAnnouncement(firstPlayersTurn, goesOn));
    if (!goesOn)
        endQuiz();
}

// With five answers the proposals are the radio buttons not hidden; otherwise they are the entries
// of the list, less the "no correct answer" one: 10 entries with bNoAnswer are announced as 9.
// isHidden, unlike isVisible, does not depend on the window being shown. stSlide must already hold
// the new counter.
QString TfTourelix::questionAnnouncement() const
{
    // The counter and the proposals, the sixth choice by its name: the castle itself is the question.
    const auto proposals = iAnswers == 5 ? std::count_if(rbAnswers.begin(), rbAnswers.begin() + 5,
                                                         [](const QRadioButton *button) { return !button->isHidden(); })
                                         : cobAnswers->count() - (bNoAnswer ? 1 : 0);
    QString text = QStringLiteral("%1, choisissez parmi %2 réponses").arg(stSlide->text()).arg(proposals);
    if (bNoAnswer)
        text += QStringLiteral(" ou « %1 »").arg(QString::fromUtf8(NoCorrectAnswer));
    return text;
}

// Reads the verdict and the score back from their fields, so judgeAnswer must fill these first. A
// blank name is said as "Joueur 1" or "Joueur 2".
QString TfTourelix::verdictAnnouncement(bool firstPlayer, bool goesOn) const
{
    QString text = edAnswer->text();
    if (!edAnswer2->text().isEmpty())
        text += u' ' + edAnswer2->text() + u'.';
    const QString score = (firstPlayer ? edScore1 : edScore2)->text();
    if (iPlayers != 2)
        return text + QStringLiteral(" Score : %1.").arg(score);
    const auto name = [](const QLineEdit *field, int player) {
        return field->text().trimmed().isEmpty() ? QStringLiteral("Joueur %1").arg(player) : field->text().trimmed();
    };
    text += QStringLiteral(" Score de %1 : %2.").arg(firstPlayer ? name(edName1, 1) : name(edName2, 2), score);
    if (goesOn)
        text += QStringLiteral(" À %1 de jouer.").arg(firstPlayer ? name(edName2, 2) : name(edName1, 1));
    return text;
}

// Reached after the last answer, or from putQuestion when nothing is left to draw. The record is
// finished before the review opens, because the review names a winner only for a finished quiz.
void TfTourelix::endQuiz()
{
    Lcl::MessageDlg(QStringLiteral("Fin du quiz"),
                    QStringLiteral("Tous les châteaux et forteresses ont été demandés. Quiz terminé."));
    btStart->setText(QStringLiteral("Départ"));
    btStart->setEnabled(false);
    showHint(*this, Hint::HowToGoOn);
    m_record.finish();
    showReviewOfEndedQuiz();
}
