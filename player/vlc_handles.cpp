#include "player/vlc_handles.h"

#include <malloc.h>

#include <cstdlib>

namespace {

// Each thread that allocates would otherwise get a malloc arena of its own,
// up to eight per core, and an arena keeps what was freed at its top out of
// malloc_trim's reach; libVLC's threads come and go with every player. Set
// before libVLC starts any, the bound holds for all threads made later.
constexpr int kMallocArenas = 2;

VlcInstance MakeInstance() {
  mallopt(M_ARENA_MAX, kMallocArenas);
  const char* quiet = std::getenv("ORVIK_QUIET_AUDIO");
  if (quiet != nullptr && *quiet != '\0') {
    const char* const args[] = {"--aout=adummy"};
    return VlcInstance(libvlc_new(1, args));
  }
  return VlcInstance(libvlc_new(0, nullptr));
}

}  // namespace

libvlc_instance_t* SharedVlcInstance() {
  // Never released: the program ends without static destructors, and
  // making a second instance later would load every plugin again.
  static libvlc_instance_t* const instance = MakeInstance().release();
  return instance;
}
