#pragma once
// Where the client's skins and their images lie: beside the executable in
// the build tree, in ../share/orvik-player/ beside an installed executable.

#include <string>

// The first of `executableFolder` and `executableFolder`/../share/orvik-player/
// that holds "main.xml", ending with "/"; `executableFolder` itself when
// neither does (the windows then report the skins they cannot load). Any thread.
std::string FindResourceFolder(const std::string& executableFolder);
