#include "options.h"

#include "lcl/translations.h"
#include "photos/console.h"
#include "photos/exitcode.h"

#include <QCommandLineParser>

int parseSubcommand(QCommandLineParser &parser, const QStringList &arguments, Console &console)
{
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Affiche cette aide."));
    parser.addOption(help);
    parser.addOption(QCommandLineOption(QStringLiteral("json"),
                                        QStringLiteral("Écrit le compte rendu pour un programme : un objet JSON par "
                                                       "ligne (voir « man tourelix-photos »).")));
    // The report in the words of the window's buttons, for the window that runs the command.
    QCommandLineOption window(QStringLiteral("window"));
    window.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(window);
    const QString command = arguments.value(0);
    if (!parser.parse(arguments)) {
        console.error(command + QStringLiteral(" : ") + parser.errorText() + QStringLiteral("\n\n") +
                      Lcl::frenchHelpText(parser, command));
        return ExitCode::Usage;
    }
    if (parser.isSet(help)) {
        console.line(Lcl::frenchHelpText(parser, command));
        return ExitCode::Success;
    }
    return -1;
}

int parseFolderSubcommand(QCommandLineParser &parser, const QStringList &arguments, Console &console, QString &folder)
{
    if (const int code = parseSubcommand(parser, arguments, console); code >= 0)
        return code;
    const QStringList operands = parser.positionalArguments();
    if (operands.size() > 1) {
        console.error(QStringLiteral("%1 : un seul dossier à la fois.").arg(arguments.value(0)));
        return ExitCode::Usage;
    }
    folder = operands.value(0, QStringLiteral("."));
    return -1;
}
