#pragma once
// The program's version, as the build names it: the project version of the
// top CMakeLists.txt, the one place that holds the number. Any thread, and
// signal handlers too (it returns a constant text).

const char* ProgramVersion();
