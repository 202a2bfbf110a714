#pragma once
// What orvik-player answers before it opens a window: --help and --version,
// printed to standard output, and the line it ends with when there is no
// display to open one on.

#include <cstdio>
#include <optional>

// Answers --help (or -h) with the usage and --version with the versions of
// the program, Qt, libVLC and libcurl, both on `out`; returns the exit code
// then, nullopt when neither was asked for.
std::optional<int> AnswerInformationOptions(int argc, char** argv, std::FILE* out);

// Says that `argument` is no option of the program, then the usage, on
// `err`; returns the exit code for it.
int RefuseArgument(const char* argument, std::FILE* err);

// Whether a window can be opened: DISPLAY or WAYLAND_DISPLAY is set, or
// QT_QPA_PLATFORM names another platform (offscreen, for instance).
bool HasDisplay();
