#pragma once
// Owners of libVLC objects, and the one libVLC instance of the process.

#include <vlc/vlc.h>

#include <memory>

#include "core/log.h"

struct VlcInstanceRelease {
  void operator()(libvlc_instance_t* instance) const { libvlc_release(instance); }
};
struct VlcMediaRelease {
  void operator()(libvlc_media_t* media) const { libvlc_media_release(media); }
};
struct VlcMediaPlayerRelease {
  void operator()(libvlc_media_player_t* player) const { libvlc_media_player_release(player); }
};

using VlcInstance = std::unique_ptr<libvlc_instance_t, VlcInstanceRelease>;
using VlcMedia = std::unique_ptr<libvlc_media_t, VlcMediaRelease>;
using VlcMediaPlayer = std::unique_ptr<libvlc_media_player_t, VlcMediaPlayerRelease>;

// Any thread. The process's libVLC instance, made on first use with the
// library's defaults and kept until the process ends; null when libVLC
// cannot start (no plugins). With ORVIK_QUIET_AUDIO set to anything in the
// environment, sound goes nowhere: for machines without a sound device.
// Its log goes to the program's at the same levels (errors and warnings;
// notices and debug lines with ORVIK_LOG=debug).
libvlc_instance_t* SharedVlcInstance();

// Any thread: the engine's answer to a video output libVLC is making. A
// refused output fails in libVLC with errors of its own, which go to the
// debug log as the consequence of the refusal; an accepted one ends any
// such expectation, so that a video output that fails otherwise is an error.
void NoteVideoOutputAnswer(bool refused);

// Any thread: the program log's level of a line libVLC logs at `vlcLevel`
// (LIBVLC_ERROR ...) as `module` with the text `format`: errors, warnings,
// notices as info and debug lines keep their level, but for the errors
// that its probing and a refused video output are expected to bring, which
// are debug lines. Counts such an expected error, so ask once per line.
LogLevel VlcLineLevel(int vlcLevel, const char* module, const char* format);
