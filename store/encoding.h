#pragma once
// Text encodings at the program's edges. Text inside the program is UTF-8
// whatever the locale, as the skin layer takes and returns it; the school's
// service speaks UTF-8; the download engine takes UTF-16. These functions are
// the named edges where text enters or leaves: with UTF-8 inside, valid UTF-8
// passes through unchanged and a byte sequence that is not UTF-8 becomes the
// replacement character U+FFFD. Any thread.

#include <string>

// Text from a UTF-8 source (the service, a saved answer) in the program's code page.
std::string Utf8ToAnsi(const std::string& utf8);
// Text of the program for a UTF-8 target (requests to the service).
std::string AnsiToUtf8(const std::string& ansi);
// Text of the program as UTF-16 (paths and names for the download engine).
std::u16string AnsiToWide(const std::string& ansi);

// The program's code page as an iconv name: "UTF-8", never taken from the
// locale. Tests of the conversions set another one (e.g. "GBK") and restore it.
std::string ProgramCodePage();
void SetProgramCodePage(const std::string& codePage);
