#pragma once

class QCoreApplication;

namespace Lcl {

// Makes Qt's own words (context menus, standard buttons, command-line help) French, from the
// translations installed with Qt; false when none are there, and Qt then speaks English.
bool installFrenchTranslations(QCoreApplication &app);

} // namespace Lcl
