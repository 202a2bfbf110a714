#pragma once
// Text encodings at the program's edges. Text inside the program is in the
// program's code page (the locale's, UTF-8 on current desktops); the school's
// service speaks UTF-8; the download engine takes UTF-16. Characters the
// target cannot hold become the replacement character.

#include <string>

std::string Utf8ToAnsi(const std::string& utf8);
std::string AnsiToUtf8(const std::string& ansi);
std::u16string AnsiToWide(const std::string& ansi);

// The program's code page (an iconv name, e.g. "UTF-8" or "GBK"). It comes
// from the locale; tests set it.
const std::string& ProgramCodePage();
void SetProgramCodePage(const std::string& codePage);
