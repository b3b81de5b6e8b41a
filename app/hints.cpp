#include "hints.h"

#include "tourelix.h"

#include <QLineEdit>

void showHint(TfTourelix &form, Hint hint)
{
    // One sentence over the two feedback fields: it is too long for one.
    const bool start = hint == Hint::HowToStart;
    form.edAnswer->setPlaceholderText(start ? QStringLiteral("Cliquez sur « Départ »") : QString());
    form.edAnswer2->setPlaceholderText(start ? QStringLiteral("ou appuyez sur Entrée") : QString());
    form.edSlide->setPlaceholderText(hint == Hint::HowToGoOn ? QStringLiteral("Autre quiz : Fichier › Nouveau quiz")
                                                             : QString());
}
