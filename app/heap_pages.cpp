#include "app/heap_pages.h"

#include <unistd.h>

#include <cstdlib>

void StartWithHugePageHeap(char** argv) {
  constexpr const char* kTunables = "GLIBC_TUNABLES";
  if (std::getenv(kTunables) != nullptr) return;
  if (::setenv(kTunables, "glibc.malloc.hugetlb=1", 1) != 0) return;
  ::execv("/proc/self/exe", argv);
  ::unsetenv(kTunables);  // not started again: the children see the start as it was
}
