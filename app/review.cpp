// "Bilan du quiz" and "Rejouer les erreurs".
#include "tourelix.h"

#include "castlecard.h"
#include "lcl/error.h"
#include "lcl/widgets/dialogs.h"
#include "reviewdialog.h"

#include <QDir>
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
    // The cards as the folder holds them now; what cannot be read of them is named in one line, as the map
    // window names it.
    QStringList problems;
    const CastleCards cards = readFolderCards(QDir::currentPath(), problems);
    auto *review =
        new TfReview(m_record, {shownPlayerName(1), shownPlayerName(2)}, whyNoReplay(), m_record.region(), cards, this);
    showProblemLine(review->stProblems, problems);
    review->setAttribute(Qt::WA_DeleteOnClose);
    connect(review, &TfReview::replayRequested, this, [this] { Lcl::runGuarded([this] { btReplayClick(); }); });
    m_review = review;
    return review;
}

QString TfTourelix::shownPlayerName(int player) const
{
    const QString typed = (player == 1 ? edName1 : edName2)->text();
    return typed.isEmpty() ? QStringLiteral("Joueur %1").arg(player) : Lcl::shownName(typed, Lcl::MaxShownPlayerLength);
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
    if (m_record.region() != m_region)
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
