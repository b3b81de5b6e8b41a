#include "accessibility.h"

#include "tourelix.h"

#include "picture/imageview.h"

#include <QLineEdit>

void nameControlsForAccessibility(TfTourelix &form)
{
    form.edName1->setAccessibleName(QStringLiteral("Nom du joueur 1"));
    form.edScore1->setAccessibleName(QStringLiteral("Score du joueur 1"));
    form.edName2->setAccessibleName(QStringLiteral("Nom du joueur 2"));
    form.edScore2->setAccessibleName(QStringLiteral("Score du joueur 2"));
    form.edAnswer->setAccessibleName(QStringLiteral("Verdict"));
    form.edAnswer2->setAccessibleName(QStringLiteral("Réponse attendue"));
    form.edSlide->setAccessibleName(QStringLiteral("Légende de la photo"));
    form.imCastle->setAccessibleName(QStringLiteral("Photo du château"));
    // Fixed text: the castle's name is the question, so the picture never tells it.
    form.imCastle->setAccessibleDescription(
        QStringLiteral("Le château à reconnaître parmi les réponses proposées, ou celui du diaporama"));
}
