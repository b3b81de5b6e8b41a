#include "hints.h"

#include "tourelix.h"

#include <QLineEdit>

void showHint(TfTourelix &form, Hint hint)
{
    // One sentence, or two choices, over the two feedback fields: one is too short for them. The
    // slide's field keeps the last slide after a show, so its hint could not show there.
    form.shownHint = hint;
    QString first, second;
    if (form.optionsPending()) {
        // A new player takes "Départ" for the way to apply them.
        first = QStringLiteral("Options changées : Fichier ›");
        second = QStringLiteral("Nouveau quiz pour les appliquer");
    } else if (hint == Hint::HowToStart) {
        first = QStringLiteral("Cliquez sur « Départ »");
        second = QStringLiteral("ou appuyez sur Entrée");
    } else if (hint == Hint::AfterSlideshow) {
        first = QStringLiteral("Revoir : Fichier › Diaporama");
        second = QStringLiteral("Jouer : Fichier › Nouveau quiz");
    }
    form.edAnswer->setPlaceholderText(first);
    form.edAnswer2->setPlaceholderText(second);
    form.edSlide->setPlaceholderText(hint == Hint::HowToGoOn ? QStringLiteral("Autre quiz : Fichier › Nouveau quiz")
                                                             : QString());
}
