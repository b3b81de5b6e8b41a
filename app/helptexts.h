#pragma once

#include <QString>

// The texts of the "Aide" boxes.
namespace HelpTexts {
QString boxTitle(bool help);
QString help();
QString about();
QString dataOrigin();
} // namespace HelpTexts
