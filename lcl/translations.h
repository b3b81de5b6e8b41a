#pragma once

class QCommandLineParser;
class QCoreApplication;
class QString;

namespace Lcl {

// Makes Qt's own words (context menus, standard buttons, command-line help) French, from the
// translations installed with Qt; false when none are there, and Qt then speaks English.
bool installFrenchTranslations(QCoreApplication &app);

// The help of `parser`, its usage line French and naming `command` (Qt's names argv[0] and speaks
// French only when its translations are installed).
QString frenchHelpText(const QCommandLineParser &parser, const QString &command);

} // namespace Lcl
