#pragma once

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

// Exit codes shared by every subcommand.
namespace ExitCode {
inline constexpr int Success = 0;
inline constexpr int Failure = 1; // the work could not be done, or found problems
inline constexpr int Usage = 2;   // the command line is wrong
// Stopped by Ctrl+C or SIGTERM, as shells report it.
inline constexpr int Interrupted = 130;
} // namespace ExitCode

// Runs "tourelix-photos [--help | --version | <subcommand> ...]"; `arguments` holds the program name first.
int runPhotosCommand(const QStringList &arguments, Console &console);
