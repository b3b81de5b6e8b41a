#include "helptexts.h"

namespace HelpTexts {

namespace {
const QString LineBreak = QStringLiteral("\r\n");
}

QString helpTitle()
{
    return QStringLiteral("Aide \"Tourelix\"");
}

QString infoTitle()
{
    return QStringLiteral("Info \"Tourelix\"");
}

QString help()
{
    return QStringLiteral("Sélectionnez le nombre de joueurs, un pays/une région, le nombre de réponses qui seront "
                          "proposées ") +
           QStringLiteral("et si la proposition \"Aucune réponse correcte\" sera ou non utilisée. Notez que vos "
                          "sélections ne ") +
           QStringLiteral("seront actives que lorsque vous choisissez \"Nouveau quiz\" dans le menu \"Fichier\". "
                          "Appuyez sur ") +
           QStringLiteral("\"Démarrer\"/\"Question\" pour afficher une nouvelle photo, appuyez sur \"Réponse\" pour "
                          "sélectionner ") +
           QStringLiteral("votre réponse parmi les propositions affichées.");
}

QString about()
{
    return QStringLiteral("Quiz photos (plus diaporama), concernant les châteaux et forteresses de France, ") +
           QStringLiteral("du Grand-Duché de Luxembourg, de Belgique et des Pays-Bas.") + LineBreak + LineBreak +
           QStringLiteral("Version 1.0.1, par l'équipe Tourelix, décembre 2026.");
}

QString dataOrigin()
{
    return QStringLiteral("Origine des données et photos:") + LineBreak +
           QStringLiteral("À part pour le GD de Luxembourg, \"Tourelix\" prend en compte les châteaux/forteresses "
                          "listées ") +
           QStringLiteral("sur le site Web ") +
           QStringLiteral("https://fr.wikipedia.org/wiki/Liste_des_châteaux_français") +
           QStringLiteral(". La plupart des photos proviennent également de ce site.") + LineBreak + LineBreak;
}

} // namespace HelpTexts
