#include "subcommands.h"

#include "interrupt.h"
#include "jsonconsole.h"
#include "options.h"
#include "photos/check.h"
#include "photos/console.h"
#include "photos/exitcode.h"

#include <QCommandLineParser>

int runCheck(const QStringList &arguments, Console &console)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Lit le dossier comme le quiz le lira (castles.txt et pics/) et dit ce qui n'ira pas, avec la "
                       "correction.\nCode de sortie 0 quand le dossier se joue sans boîte d'erreur, 1 sinon."));
    parser.addPositionalArgument(QStringLiteral("DOSSIER"),
                                 QStringLiteral("le dossier du quiz, qui tient castles.txt et pics/ (par défaut, le "
                                                "dossier courant)"),
                                 QStringLiteral("[DOSSIER]"));
    const QCommandLineOption quiet({QStringLiteral("q"), QStringLiteral("quiet")},
                                   QStringLiteral("N'écrit que les problèmes."));
    parser.addOption(quiet);
    const QCommandLineOption detail(QStringLiteral("detail"),
                                    QStringLiteral("Nomme un à un les châteaux sans photo (sinon comptés, et les dix "
                                                   "premiers nommés)."));
    parser.addOption(detail);
    QString folder;
    if (const int code = parseFolderSubcommand(parser, arguments, console, folder); code >= 0)
        return code;
    Reporting reporting(parser, arguments, console);
    const InterruptWatcher watcher; // Ctrl+C stops between two photos
    return reporting.end(checkFolder(folder, parser.isSet(quiet), reporting.console(), parser.isSet(detail)));
}
