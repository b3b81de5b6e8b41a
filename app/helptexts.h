#pragma once

#include <QString>

// The texts of the "Aide" boxes.
namespace HelpTexts {
// Titles of the help box and of the two information boxes.
QString helpTitle();
QString infoTitle();
QString help();
QString about();
QString dataOrigin();
} // namespace HelpTexts
