#include "options.h"

#include "command.h"
#include "console.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

QString helpFor(const QCommandLineParser &parser, const QString &command)
{
    // Qt names the program by its own argv[0]; the usage line must name the subcommand too.
    QString text = parser.helpText().trimmed();
    const QStringList programArguments = QCoreApplication::arguments();
    const QString program = programArguments.isEmpty() ? QString() : programArguments.constFirst();
    const qsizetype lineEnd = text.indexOf(u'\n');
    const qsizetype at = program.isEmpty() ? -1 : text.first(lineEnd < 0 ? text.size() : lineEnd).indexOf(program);
    if (at >= 0)
        text.replace(at, program.size(), command);
    return text;
}

} // namespace

int parseSubcommand(QCommandLineParser &parser, const QStringList &arguments, Console &console)
{
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Affiche cette aide."));
    parser.addOption(help);
    const QString command = arguments.value(0);
    if (!parser.parse(arguments)) {
        console.error(command + QStringLiteral(" : ") + parser.errorText() + QStringLiteral("\n\n") +
                      helpFor(parser, command));
        return ExitCode::Usage;
    }
    if (parser.isSet(help)) {
        console.line(helpFor(parser, command));
        return ExitCode::Success;
    }
    return -1;
}
