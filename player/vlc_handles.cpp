#include "player/vlc_handles.h"

#include <cstdlib>

namespace {

VlcInstance MakeInstance() {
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
