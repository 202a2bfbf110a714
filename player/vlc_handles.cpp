#include "player/vlc_handles.h"

#include <malloc.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "core/log.h"

namespace {

// Each thread that allocates would otherwise get a malloc arena of its own,
// up to eight per core. libVLC's threads come and go with every player and
// leave what they freed at the top of their arenas, where malloc_trim does
// not reach; in the one main arena it does. Set before libVLC starts any
// thread, the bound holds for all threads made later.
constexpr int kMallocArenas = 1;

// libVLC's log goes to the program's log: its errors as warnings (most are
// the probing of modules that then find another way), the rest only with
// ORVIK_LOG=debug. Any of libVLC's threads.
void LogVlcLine(void*, int level, const libvlc_log_t*, const char* format, va_list args) {
  const LogLevel ours = level >= LIBVLC_ERROR ? LogLevel::kWarning : LogLevel::kDebug;
  if (!LogEnabled(ours)) return;
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  Log(ours, "libvlc", text);
}

VlcInstance MakeInstance() {
  mallopt(M_ARENA_MAX, kMallocArenas);
  const char* quiet = std::getenv("ORVIK_QUIET_AUDIO");
  const bool quietAudio = quiet != nullptr && *quiet != '\0';
  const char* const args[] = {"--aout=adummy"};
  VlcInstance instance(libvlc_new(quietAudio ? 1 : 0, quietAudio ? args : nullptr));
  if (instance != nullptr) libvlc_log_set(instance.get(), &LogVlcLine, nullptr);
  return instance;
}

}  // namespace

libvlc_instance_t* SharedVlcInstance() {
  // Never released: the program ends without static destructors, and
  // making a second instance later would load every plugin again.
  static libvlc_instance_t* const instance = MakeInstance().release();
  return instance;
}
