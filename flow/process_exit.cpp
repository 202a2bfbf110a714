/*
 * Flushes the C output streams, then ends the process without running exit handlers.
 */
#include "flow/process_exit.h"

#include <unistd.h>

#include <cstdio>

void EndProcessNow(int code) {
  std::fflush(nullptr);
  _exit(code);
}
