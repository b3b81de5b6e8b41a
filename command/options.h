#pragma once

#include <QStringList>

class Console;
class QCommandLineParser;

// Parses a subcommand's command line (`arguments` start with "tourelix-photos <name>") with a French
// -h, --help of its own, and --json (with the hidden --window) that Reporting reads. Returns -1 when the subcommand
// goes on, or its exit code when it ends here: the help was asked for and shown, or the command line is wrong, which is
// said with the help.
int parseSubcommand(QCommandLineParser &parser, const QStringList &arguments, Console &console);
// The same for a subcommand that takes at most one folder: `folder` is it, "." when none is named.
int parseFolderSubcommand(QCommandLineParser &parser, const QStringList &arguments, Console &console, QString &folder);
