/*
 * Turns a single keyboard message into a player action and keeps no state between calls.
 */
#include "player/player_keys.h"

#include "ui/runtime/win_messages.h"

PlayerKey PlayerKeyOf(UINT message, WPARAM code) {
  // The message is judged before the code because the numbers overlap: 0x25 is VK_LEFT here, but
  // the character '%' in a WM_CHAR, which must not seek.
  if (message == WM_KEYDOWN) {
    switch (code) {
      case VK_SPACE: return PlayerKey::kTogglePause;
      case VK_LEFT: return PlayerKey::kBack;
      case VK_RIGHT: return PlayerKey::kForward;
      case VK_UP: return PlayerKey::kVolumeUp;
      case VK_DOWN: return PlayerKey::kVolumeDown;
      case VK_ESCAPE: return PlayerKey::kLeaveFullScreen;
      case VK_PRIOR: return PlayerKey::kPreviousLesson;
      case VK_NEXT: return PlayerKey::kNextLesson;
      default: return PlayerKey::kNone;
    }
  }
  if (message == WM_CHAR) {
    switch (code) {
      case 'f':
      case 'F': return PlayerKey::kToggleFullScreen;
      case '[': return PlayerKey::kSlower;
      case ']': return PlayerKey::kFaster;
      default: return PlayerKey::kNone;
    }
  }
  return PlayerKey::kNone;
}
