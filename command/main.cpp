#include "command/command.h"
#include "command/terminalconsole.h"
#include "lcl/translations.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tourelix-photos"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOURELIX_VERSION));
    Lcl::installFrenchTranslations(app);
    QTextStream out(stdout);
    QTextStream err(stderr);
    TerminalConsole console(out, err, isatty(STDOUT_FILENO) == 1);
    return runPhotosCommand(QCoreApplication::arguments(), console);
}
