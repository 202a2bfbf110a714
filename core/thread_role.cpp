/*
 * Holds one process-wide UI thread id and a per-thread count of open work scopes. The two checks
 * compare these with the calling thread and end in Refuse on a mismatch. With NDEBUG defined the
 * checks have empty bodies, while marking and counting go on.
 */
#include "core/thread_role.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/log.h"

#if defined(__has_include)
#if __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define ORVIK_HAS_SANITIZER_STACK 1
#endif
#endif

#if !defined(ORVIK_HAS_SANITIZER_STACK)
#include <execinfo.h>
#include <unistd.h>
#endif

namespace {

std::atomic<std::thread::id> g_uiThread{};
// Per thread, so a scope opened on a worker does not count for the UI thread. Leaving an inner
// scope takes it from 2 to 1, which is still inside work.
thread_local int t_uiWorkDepth = 0;

void PrintStack() {
#if defined(ORVIK_HAS_SANITIZER_STACK)
  __sanitizer_print_stack_trace();
#else
  void* frames[64];
  // Writes straight to the descriptor without calling malloc.
  backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
#endif
}

[[noreturn]] void Refuse(const std::string& text) {
  Log(LogLevel::kError, "threads", text);
  std::fprintf(stderr, "orvik-player: %s\n", text.c_str());
  PrintStack();
  std::abort();
}

}  // namespace

void MarkUiThread() { g_uiThread.store(std::this_thread::get_id()); }

UiWorkScope::UiWorkScope() { ++t_uiWorkDepth; }

UiWorkScope::~UiWorkScope() { --t_uiWorkDepth; }

void UnmarkUiThread() { g_uiThread.store(std::thread::id()); }

bool OnUiThread() { return g_uiThread.load() == std::this_thread::get_id(); }

void RefuseOnUiThread([[maybe_unused]] const char* routine) {
#if !defined(NDEBUG)
  if (!OnUiThread() || t_uiWorkDepth == 0) return;
  Refuse(std::string(routine) + " ran on the UI thread: it waits, and the window would freeze");
#endif
}

void RefuseOffUiThread([[maybe_unused]] const char* routine) {
#if !defined(NDEBUG)
  // A default id equals no running thread's, so it stands for "no UI thread".
  if (g_uiThread.load() == std::thread::id() || OnUiThread()) return;
  Refuse(std::string(routine) +
         " was called off the UI thread: a worker hands its step over with PostToUi or CallOnUi and a guard");
#endif
}
