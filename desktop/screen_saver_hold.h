#pragma once
// Keeps the screen on while a lesson plays. The video comes to the program
// as pictures, so libVLC's own hold (for windows it draws itself) never
// applies: the program asks the desktop itself. On a session bus that is
// org.freedesktop.ScreenSaver's Inhibit, which GNOME, KDE, XFCE and most
// desktops answer, else the desktop portal's Inhibit with the idle flag;
// without either, the X screen saver's idle clock is reset on a timer while
// a lesson plays (as `xdg-screensaver reset` does it); where none of these
// exists, the log says once that nothing holds the screen on. The hold
// belongs to the program's bus connection, so a killed client leaves none
// behind. UI thread only.

#include <memory>

// The ways of holding the screen saver off, in the order they are tried.
enum class HoldWay { kScreenSaver, kPortal, kXReset, kNothing };

// The way tried first: the screen saver service on a session bus; without a
// bus the X reset where there is an X display (and xdg-screensaver);
// otherwise nothing.
HoldWay FirstHoldWay(bool sessionBus, bool xDisplay);
// The way tried after `refused` did not answer or refused.
HoldWay NextHoldWay(HoldWay refused, bool xDisplay);

class ScreenSaverHold {
 public:
  ScreenSaverHold();
  ~ScreenSaverHold();
  ScreenSaverHold(const ScreenSaverHold&) = delete;
  ScreenSaverHold& operator=(const ScreenSaverHold&) = delete;

  // Whether a lesson plays now; called as often as the player's state is
  // looked at. Playing takes the hold at once, unless it is held already;
  // anything else lets go once nothing played for a short moment, so a
  // lesson switch, a clarity change or a seek keeps the one hold.
  void SetPlaying(bool playing);
  // The program ends: lets go at once and waits (briefly) until the desktop
  // has the release, also of a hold still being asked for.
  void LetGoNow();

 private:
  struct State;
  std::unique_ptr<State> state_;
};
