#include "player/vlc_handles.h"

#include <malloc.h>

#include <cstdlib>

namespace {

// Each thread that allocates would otherwise get a malloc arena of its own,
// up to eight per core. libVLC's threads come and go with every player and
// leave what they freed at the top of their arenas, where malloc_trim does
// not reach; in the one main arena it does. Set before libVLC starts any
// thread, the bound holds for all threads made later.
constexpr int kMallocArenas = 1;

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
