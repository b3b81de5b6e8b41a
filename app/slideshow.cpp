// The slideshow: the "Diaporama" command, the timer's ticks, pause and stop.
#include "tourelix.h"

#include "catalogue/photopath.h"
#include "catalogue/readcastles.h"
#include "hints.h"
#include "imageview.h"
#include "lcl/error.h"
#include "lcl/files.h"
#include "lcl/widgets/announce.h"
#include "lcl/widgets/dialogs.h"
#include "quiz/quizlogic.h"
#include "slideshow/slides.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

void TfTourelix::mFileSlideshowClick()
{
    // The lists hold nothing but empty entries.
    if (refuseForCatalogue(QStringLiteral("Diaporama impossible"), QStringLiteral("diaporama")))
        return;
    mFileNew->trigger();
    showHint(*this, Hint::None);
    iTotal = static_cast<qint32>(aCastles.size());
    iQuestions1 = 0;
    stSlide->setText(QStringLiteral("Diaporama"));
    edSlide->clear();
    for (QRadioButton *button : rbAnswers)
        button->hide();
    cobAnswers->hide();
    edSlide->show();
    btStart->setText(QStringLiteral("Stop"));
    btStart->setEnabled(true);
    btStart->setFocus();
    btPause->setText(QStringLiteral("Pause"));
    btPause->show();
    tiRQ->start();
    prepareNextSlide();
}

void TfTourelix::tiVQTimer()
{
    ++iQuestions1;
    if (iQuestions1 <= iTotal) {
        showSlide(iQuestions1);
        // Decode the following photo between ticks, well after this slide is painted, so that the
        // next tick only swaps pictures.
        QTimer::singleShot(tiRQ->interval() / 2, this, [this] { Lcl::runGuarded([this] { prepareNextSlide(); }); });
        return;
    }
    tiRQ->stop();
    Lcl::MessageDlg(QStringLiteral("Fin du diaporama"),
                    QStringLiteral("Tous les châteaux et forteresses ont été montrés. Diaporama terminé."));
    btStart->setEnabled(false);
    btPause->hide();
    showHint(*this, Hint::AfterSlideshow);
}

void TfTourelix::showSlide(qint32 number)
{
    const TCastle castle = aCastles.value(number - 1);
    stSlide->setText(positionCaption(number, iTotal));
    edSlide->setText(QString::fromUtf8(slideText(castle, m_region)));
    emit castleShown(castle.Name);
    const QString path = photoPath(castle.Name);
    const bool found = Lcl::fileExists(path);
    if (!found)
        Lcl::MessageDlgLater(this, QStringLiteral("Datei error"),
                             QStringLiteral("Foto nicht gefunden für ") +
                                 Lcl::shownName(QString::fromUtf8(castle.Name)));
    // The show goes on whatever happens to one photo. A missing one has had its box; a broken one
    // is named over the picture until the next slide, even one whose photo is missing. The box's
    // text is fixed, so why a nameless entry fails is told over the picture.
    imCastle->setNotice({});
    try {
        const qreal ratio = imCastle->devicePixelRatioF();
        imCastle->setPhoto(m_nextSlide.take(path, imCastle->size(), ratio), path, ratio);
    } catch (const Error &e) {
        if (isUnfilledEntry(aCastles, number - 1))
            imCastle->setNotice(unfilledEntryReason(m_region));
        else if (found)
            imCastle->setNotice(e.message());
    }
    // A slide shows its castle's name: it may be said.
    Lcl::announce(this, QStringLiteral("%1 : %2").arg(stSlide->text(), edSlide->text()));
}

void TfTourelix::prepareNextSlide()
{
    if (tiRQ->isActive() && iQuestions1 >= 0 && iQuestions1 < iTotal && iQuestions1 < aCastles.size())
        m_nextSlide.prepare(photoPath(aCastles[iQuestions1].Name), imCastle->size(), imCastle->devicePixelRatioF());
}

void TfTourelix::btPauseClick()
{
    // The keys click this button wherever the focus is: its new caption alone would go unsaid.
    if (btPause->text() == u"Pause") {
        tiRQ->stop();
        btPause->setText(QStringLiteral("Reprise"));
        Lcl::announce(this, QStringLiteral("Diaporama en pause"));
    } else {
        btPause->setText(QStringLiteral("Pause"));
        tiRQ->start();
        Lcl::announce(this, QStringLiteral("Reprise du diaporama"));
    }
}

void TfTourelix::stopSlideshow()
{
    tiRQ->stop();
    Lcl::announce(this, QStringLiteral("Diaporama arrêté"));
    Lcl::MessageDlg(QStringLiteral("Fin du diaporama"),
                    QStringLiteral("Le diaporama a été terminé par l'utilisatueur"));
    btStart->setEnabled(false);
    btPause->hide();
    showHint(*this, Hint::AfterSlideshow);
}
