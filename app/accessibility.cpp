#include "accessibility.h"

#include "tourelix.h"

#include "imageview.h"

#include <QLineEdit>

namespace {

// A screen reader reads an empty field by its name alone, as if the name were its text: it is told it is empty.
void nameField(QLineEdit *field, const QString &name)
{
    const auto rename = [field, name] {
        field->setAccessibleName(field->text().isEmpty() ? QStringLiteral("%1 : vide").arg(name) : name);
    };
    rename();
    QObject::connect(field, &QLineEdit::textChanged, field, rename);
}

} // namespace

void nameControlsForAccessibility(TfTourelix &form)
{
    nameField(form.edName1, QStringLiteral("Nom du joueur 1"));
    nameField(form.edScore1, QStringLiteral("Score du joueur 1"));
    nameField(form.edName2, QStringLiteral("Nom du joueur 2"));
    nameField(form.edScore2, QStringLiteral("Score du joueur 2"));
    nameField(form.edAnswer, QStringLiteral("Verdict"));
    nameField(form.edAnswer2, QStringLiteral("Réponse attendue"));
    nameField(form.edSlide, QStringLiteral("Légende de la photo"));
    form.imCastle->setAccessibleName(QStringLiteral("Photo du château"));
    // Fixed text: the castle's name is the question, so the picture never tells it.
    form.imCastle->setAccessibleDescription(
        QStringLiteral("Le château à reconnaître parmi les réponses proposées, ou celui du diaporama"));
}
