// A program that crashes on purpose, with the crash report installed.
// usage: crash_victim MODE [USERFOLDER]
// MODE: segv, thread-segv, fpe, abort, throw, overflow.
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/crash_report.h"
#include "store/app_session.h"

// External and out of line, so they appear by name in the backtrace.
volatile int g_zero = 0;
volatile bool g_deeper = true;

[[gnu::noinline]] void CrashBySegv() {
  volatile int* address = reinterpret_cast<int*>(0x10);
  *address = 1;
}

[[gnu::noinline, gnu::no_sanitize("undefined")]] int CrashByDivision() { return 100 / g_zero; }

[[gnu::noinline]] int CrashByOverflow(int depth) {
  volatile char frame[256];
  frame[0] = static_cast<char>(depth);
  return (g_deeper ? CrashByOverflow(depth + 1) : 0) + frame[0];
}

[[gnu::noinline]] void CrashByException() { throw std::runtime_error("lesson list is broken"); }

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  InstallCrashReport();
  if (argc > 2) AppSession::Instance().SetUserFolder(argv[2]);
  const std::string mode = argv[1];
  if (mode == "segv") CrashBySegv();
  if (mode == "thread-segv") std::thread(CrashBySegv).join();
  if (mode == "fpe") return CrashByDivision();
  if (mode == "abort") std::abort();
  if (mode == "throw") CrashByException();
  if (mode == "overflow") return CrashByOverflow(0);
  return 2;
}
