#pragma once

// What a photo tool returns, as the command's exit code.
namespace ExitCode {
inline constexpr int Success = 0;
inline constexpr int Failure = 1; // the work could not be done, or found problems
inline constexpr int Usage = 2;   // the command line is wrong
// Stopped by Ctrl+C or SIGTERM, as shells report it.
inline constexpr int Interrupted = 130;
} // namespace ExitCode
