#pragma once
// The player's keys, in the video window and in full screen: Space play or
// pause; Left and Right 10 s back and forward; Up and Down the volume by
// 10; F (or a double click on the picture) full screen on and off; Esc out
// of full screen; Page Up and Page Down the previous and next lesson; "["
// and "]" one rate step down and up.

#include "ui/runtime/win_types.h"

enum class PlayerKey {
  kNone,
  kTogglePause,
  kBack,
  kForward,
  kVolumeUp,
  kVolumeDown,
  kToggleFullScreen,
  kLeaveFullScreen,
  kPreviousLesson,
  kNextLesson,
  kSlower,
  kFaster,
};

// The action of a WM_KEYDOWN (a virtual key) or a WM_CHAR (a character):
// the letter and the brackets come as characters, the others as keys, so a
// key is never taken twice. kNone for every other message and key.
PlayerKey PlayerKeyOf(UINT message, WPARAM code);

// Seconds a Left or Right moves, and the volume step of Up and Down.
inline constexpr int kSeekStepMs = 10'000;
inline constexpr int kVolumeStep = 10;
