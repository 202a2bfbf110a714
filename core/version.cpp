#include "core/version.h"

// ORVIK_VERSION is given to this file alone (core/CMakeLists.txt), so a new
// version compiles one file.
const char* ProgramVersion() { return ORVIK_VERSION; }
