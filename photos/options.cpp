#include "options.h"

#include "command.h"
#include "console.h"

#include <QCommandLineParser>
#include <QCoreApplication>

QString frenchHelpText(const QCommandLineParser &parser, const QString &command)
{
    // Qt's usage line names the program by its own argv[0] and speaks French only when its
    // translations are installed: the line is ours, naming the subcommand, with Qt's syntax after it.
    QString text = parser.helpText().trimmed();
    const qsizetype lineEnd = text.indexOf(u'\n');
    const QString usage = lineEnd < 0 ? text : text.first(lineEnd);
    const QStringList programArguments = QCoreApplication::arguments();
    const QString program = programArguments.isEmpty() ? QString() : programArguments.constFirst();
    const qsizetype at = program.isEmpty() ? -1 : usage.indexOf(program);
    const QString syntax = at >= 0 ? usage.mid(at + program.size()) : QString();
    text.replace(0, usage.size(), QStringLiteral("Utilisation : ") + command + syntax);
    return text;
}

int parseSubcommand(QCommandLineParser &parser, const QStringList &arguments, Console &console)
{
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Affiche cette aide."));
    parser.addOption(help);
    const QString command = arguments.value(0);
    if (!parser.parse(arguments)) {
        console.error(command + QStringLiteral(" : ") + parser.errorText() + QStringLiteral("\n\n") +
                      frenchHelpText(parser, command));
        return ExitCode::Usage;
    }
    if (parser.isSet(help)) {
        console.line(frenchHelpText(parser, command));
        return ExitCode::Success;
    }
    return -1;
}

QUrl serviceAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty())
        return url;
    return {};
}

QString serviceAddressError(const QString &text)
{
    return QStringLiteral("« %1 » n'est pas une adresse http ou https.").arg(text);
}
