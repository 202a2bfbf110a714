#pragma once
// The program log: warnings and errors (everything with ORVIK_LOG=debug) in
// $XDG_STATE_HOME/orvik-player/orvik-player.log (~/.local/state/... when
// unset), at most 1 MB, the two files before it kept as .1 and .2 (a
// LogFile, log_file.h). Each line holds the time, the thread (UI or worker),
// the level and the part of the program. Never log a password, a cookie or
// a session id: a web address goes in as UrlForLog (net/web_address.h)
// makes it.
// Any thread.

#include <string>
#include <string_view>

enum class LogLevel { kDebug, kInfo, kWarning, kError };

// Whether a line of `level` is written (so a caller can skip making it).
bool LogEnabled(LogLevel level);
void Log(LogLevel level, std::string_view part, std::string_view text);

// The user's state folder: $XDG_STATE_HOME when it is an absolute path, else
// ~/.local/state; without a slash at its end. Nothing is made on disk.
std::string StateFolder();

// Where the log is written: the folder, and the file in it. Both are fixed
// by the environment when first asked for (or at the first line); nothing
// is made on disk by asking.
std::string LogFolder();
std::string LogFilePath();
