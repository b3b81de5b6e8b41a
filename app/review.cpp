// "Bilan du quiz" and "Rejouer les erreurs".
#include "tourelix.h"

#include "castlecard.h"
#include "lcl/widgets/dialogs.h"
#include "reviewdialog.h"

#include <QDir>

#include <utility>

#include <QLineEdit>
#include <QPushButton>

void TfTourelix::mFileReviewClick()
{
    if (!m_record.hasAnswers()) {
        Lcl::MessageDlg(QStringLiteral("Bilan du quiz"),
                        QStringLiteral("Aucune question n'a encore reçu de réponse : le bilan se remplit au fil du "
                                       "quiz, une ligne par question."));
        return;
    }
    openReview()->open();
}

TfReview *TfTourelix::openReview()
{
    // One review at a time: the one open may show a quiz since gone on.
    closeReview();
    // Typed by the players: it must not reorder the score line or widen the dialog past the screen.
    const auto name = [](const QLineEdit *field, int player) {
        return field->text().isEmpty() ? QStringLiteral("Joueur %1").arg(player)
                                       : Lcl::shownName(field->text(), Lcl::MaxShownPlayerLength);
    };
    // The cards as the folder holds them now; what cannot be read of them is named in one line, as the map
    // window names it.
    QStringList problems;
    const CastleCards cards = readFolderCards(QDir::currentPath(), problems);
    auto *review =
        new TfReview(m_record, {name(edName1, 1), name(edName2, 2)}, whyNoReplay(), recordRegion(), cards, this);
    showProblemLine(review->stProblems, problems);
    review->setAttribute(Qt::WA_DeleteOnClose);
    connect(review, &TfReview::replayRequested, this, [this] { Lcl::runGuarded([this] { btReplayClick(); }); });
    m_review = review;
    return review;
}

RegionId TfTourelix::recordRegion() const
{
    // The record keeps its list, not its key: the region is the one whose list it is.
    for (const auto &[id, list] :
         {std::pair{RegionId::Luxembourg, &aCastlesLU}, std::pair{RegionId::Benelux, &aCastlesBNL},
          std::pair{RegionId::France1, &aCastlesF1}, std::pair{RegionId::France2, &aCastlesF2}})
        if (*list == m_record.castles())
            return id;
    return RegionId::All;
}

void TfTourelix::closeReview()
{
    if (m_review)
        m_review->close();
}

void TfTourelix::showReviewOfEndedQuiz()
{
    if (!m_record.hasAnswers())
        return;
    // Not modal: the window stays in use, and the players may move the review aside to compare.
    TfReview *review = openReview();
    review->show();
    review->raise();
    review->activateWindow();
}

QString TfTourelix::whyNoReplay() const
{
    if (m_record.missed().isEmpty())
        return QStringLiteral("Aucune erreur à rejouer.");
    if (m_record.castles() != aCastles)
        return QStringLiteral("Ces erreurs viennent d'un quiz sur une autre région : choisissez-la à nouveau puis "
                              "« Nouveau quiz » pour les rejouer.");
    return {};
}

void TfTourelix::btReplayClick()
{
    if (!whyNoReplay().isEmpty())
        return;
    // A quiz as "Départ" starts one, on the same list, where every castle but the missed ones counts
    // as asked already: the usual draw, uniform among the unasked, then asks exactly those. With two
    // players an odd number of them is kept whole, so none is left out.
    const QList<bool> asked = m_record.askedBesidesMissed();
    const auto missed = static_cast<qint32>(m_record.missed().size());
    resetQuizWindow();
    aAsked = asked;
    iTotal = missed;
    resetScores();
    m_drawRange = static_cast<qint32>(aAsked.size());
    // Already under way: should the first photo fail, the next click asks another missed castle.
    btStart->setText(QStringLiteral("Question"));
    putQuestion(false);
}
