#pragma once

#include <QStringList>

class Console;

// The subcommands of tourelix-photos: each reads its command line (`arguments` start with
// "tourelix-photos <name>"), runs its tool on the terminal and returns the exit code.
int runCheck(const QStringList &arguments, Console &console);
int runFetch(const QStringList &arguments, Console &console);
int runImport(const QStringList &arguments, Console &console);
int runList(const QStringList &arguments, Console &console);
