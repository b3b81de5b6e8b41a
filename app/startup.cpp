// Start-up and "Nouveau quiz": the state every command starts from.
#include "tourelix.h"

#include "catalogue/readcastles.h"
#include "hints.h"
#include "imageview.h"
#include "lcl/error.h"
#include "lcl/widgets/controls.h"
#include "lcl/widgets/dialogs.h"
#include "quiz/random.h"

#include <QAction>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

void TfTourelix::FormCreate()
{
    try {
        ReadCastles(aCastlesLU, aCastlesBNL, aCastlesF1, aCastlesF2, aCastlesAll);
    } catch (const Error &e) {
        m_catalogueError = e.message();
        throw;
    }
    iPlayers = 1;
    sNewRegion = region(RegionId::Luxembourg).key;
    iNewAnswers = 5;
    bNewNoAnswer = true;
    // The millisecond tick count of the monotonic clock, as the system's tick counter gives it.
    Random::global().seed(static_cast<quint32>(QDeadlineTimer::current().deadline()));
    mFileNew->trigger();
}

bool TfTourelix::refuseForCatalogue(const QString &title, const QString &what)
{
    if (m_catalogueError.isEmpty())
        return false;
    Lcl::MessageDlg(title, QStringLiteral("Le catalogue n'a pas pu être lu, aucun %1 n'est possible.\n\n").arg(what) +
                               m_catalogueError);
    return true;
}

void TfTourelix::mFileNewClick()
{
    tiRQ->stop();
    sRegion = sNewRegion;
    iAnswers = iNewAnswers;
    bNoAnswer = bNewNoAnswer;

    // A key that names no region leaves the region and its list as they were.
    QString quizCaption = QStringLiteral("QUIZ: Châteaux");
    if (const std::optional<RegionId> id = findRegion(sRegion)) {
        m_region = *id;
        quizCaption += QString::fromUtf8(region(m_region).quizSuffix);
        aCastles = regionList(m_region);
    }
    stQuiz->setText(quizCaption);
    resetQuizWindow();
}

void TfTourelix::resetQuizWindow()
{
    tiRQ->stop();
    if (iAnswers == 5) {
        for (int i = 0; i <= 5; ++i) {
            if (i < 5 || bNoAnswer) {
                rbAnswers[i]->setVisible(true);
                Lcl::setChecked(rbAnswers[i], false);
                setAnswerCaption(rbAnswers[i], answerButtonCaption(i + 1));
            }
        }
        cobAnswers->hide();
    } else {
        for (QRadioButton *button : rbAnswers)
            button->hide();
        cobAnswers->show();
        cobAnswers->clear();
    }

    edScore1->clear();
    edScore2->clear();
    edAnswer->clear();
    edAnswer2->clear();
    stSlide->setText(QStringLiteral("Quiz"));
    edSlide->clear();
    imCastle->clear();

    btStart->setText(QStringLiteral("Départ"));
    btStart->setEnabled(true);
    btPause->setText(QStringLiteral("Pause"));
    btPause->hide();

    const bool canStart = m_catalogueError.isEmpty() && !aCastles.isEmpty();
    showHint(*this, canStart ? Hint::HowToStart : Hint::None);
}
