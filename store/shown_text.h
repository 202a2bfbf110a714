#pragma once
// The school's names (classes, chapters, lessons, teachers) as the windows
// show them: without control characters, which a label would draw as boxes
// or a terminal as commands (ESC[31m), and without the bidirectional
// controls that reorder what follows (U+202E shows "gpj.exe" as "exe.jpg").
// Line breaks and tabs become a blank. What is stored keeps the school's
// text; only what is shown passes here. Any thread.

#include <string>
#include <string_view>

std::string ShownText(std::string_view schoolText);
