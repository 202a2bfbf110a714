#include "player/vlc_handles.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/log.h"

namespace {

// An error libVLC logs as the module named `module` (as libVLC names it,
// "main" for its core) with the text `format`.
struct VlcError {
  const char* module;
  const char* format;
};

bool Matches(const VlcError& error, const char* module, const char* format) {
  return module != nullptr && std::strcmp(error.module, module) == 0 && std::strcmp(error.format, format) == 0;
}

// Errors of libVLC's own probing on every play of a stream, whatever the
// stream: libvlc_media_new_callbacks makes an "imem://" media, and two
// inputs answer to that name. The one for elementary streams from memory,
// which wants callbacks of another kind, declines first as a demux and then
// as an access with this error; the stream input that reads the media
// follows. A callback media leaves no way to name the input it wants.
constexpr VlcError kProbing[] = {{"imem", "Invalid get/release function pointers"}};

// What libVLC logs of a video output the engine refused, in this order: the
// memory display, the output and the decoder that asked for it.
constexpr VlcError kRefusedOutput[] = {{"vmem", "video format setup failure (no pictures)"},
                                       {"main", "video output creation failed"},
                                       {"main", "failed to create video output"}};

// Refused video outputs whose last error libVLC has not logged yet.
std::atomic<int> refusedOutputs{0};

// Whether an error of libVLC is the expected outcome of the probing above or
// of a refused output, rather than a failure.
bool Expected(const char* module, const char* format) {
  for (const VlcError& error : kProbing) {
    if (Matches(error, module, format)) return true;
  }
  int pending = refusedOutputs.load();
  if (pending == 0) return false;
  if (Matches(kRefusedOutput[0], module, format) || Matches(kRefusedOutput[1], module, format)) return true;
  if (!Matches(kRefusedOutput[2], module, format)) return false;
  while (pending > 0 && !refusedOutputs.compare_exchange_weak(pending, pending - 1)) {
  }
  return true;
}

// libVLC's log goes to the program's log, each line after the module that
// wrote it, at the level VlcLineLevel gives. Any of libVLC's threads.
void LogVlcLine(void*, int level, const libvlc_log_t* context, const char* format, va_list args) {
  const char* module = nullptr;
  const char* file = nullptr;
  unsigned line = 0;
  libvlc_log_get_context(context, &module, &file, &line);
  const LogLevel ours = VlcLineLevel(level, module, format);  // counts an expected error even when not written
  if (!LogEnabled(ours)) return;
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  Log(ours, "libvlc", std::string(module != nullptr ? module : "?") + ": " + text);
}

VlcInstance MakeInstance() {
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

LogLevel VlcLineLevel(int vlcLevel, const char* module, const char* format) {
  if (vlcLevel >= LIBVLC_ERROR) return Expected(module, format) ? LogLevel::kDebug : LogLevel::kError;
  if (vlcLevel == LIBVLC_WARNING) return LogLevel::kWarning;
  if (vlcLevel == LIBVLC_NOTICE) return LogLevel::kInfo;
  return LogLevel::kDebug;
}

void NoteVideoOutputAnswer(bool refused) {
  if (refused) {
    ++refusedOutputs;
  } else {
    refusedOutputs = 0;
  }
}
