#pragma once

#include "photos/exitcode.h"

#include <QStringList>

class Console;

// One subcommand of tourelix-photos: `arguments` starts with "tourelix-photos <name>" and goes on
// with the subcommand's own options and operands. Returns the exit code.
struct Subcommand
{
    const char *name;
    const char *summary; // one line for the command's help
    int (*run)(const QStringList &arguments, Console &console);
};

// Runs "tourelix-photos [--help | --version | <subcommand> ...]"; `arguments` holds the program name first.
int runPhotosCommand(const QStringList &arguments, Console &console);
