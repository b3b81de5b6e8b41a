#pragma once

#include <QStringList>
#include <QUrl>

class Console;
class QCommandLineParser;

// The help of `parser`, its usage line French and naming `command` (Qt's names argv[0] and speaks
// French only when its translations are installed).
QString frenchHelpText(const QCommandLineParser &parser, const QString &command);

// Parses a subcommand's command line (`arguments` start with "tourelix-photos <name>") with a French
// -h, --help of its own. Returns -1 when the subcommand goes on, or its exit code when it ends here:
// the help was asked for and shown, or the command line is wrong, which is said with the help.
int parseSubcommand(QCommandLineParser &parser, const QStringList &arguments, Console &console);

// The address of a web service given on a command line: http or https with a host. Invalid when refused.
QUrl serviceAddress(const QString &text);

// "« text » n'est pas une adresse http ou https.": why serviceAddress() refused `text`.
QString serviceAddressError(const QString &text);
