#pragma once
// For the fuzz targets that run Qt: fontconfig keeps its caches for the life
// of the process, which the leak check must not count against the program.
// Included by the target's one source file, since it defines the hook.

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
