/*
 * Picks numbers out of text by name, from the command line and from /proc, with a default when the
 * name is missing.
 */
#include "bench/bench_support.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

int IntOption(int argc, char** argv, const char* name, int fallback) {
  // Stops one short of the end, so a name without a value gives `fallback`.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return std::atoi(argv[i + 1]);
  }
  return fallback;
}

long ProcessMemoryBytes(pid_t pid, const char* field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  // The colon keeps a field from matching a longer name.
  const std::string prefix = std::string(field) + ":";
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size()) * 1024;  // given in kB
  }
  return 0;
}
