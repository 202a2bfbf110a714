#pragma once
// The control bar's two popup menus: the playback rate ("btn1" to "btn7":
// 2.0 down to 0.8) and the clarity ("btn1" to "btn4": clarities "0", "1",
// "2", and "-1" for the settings' default; the skin lists them best first,
// 超清 "btn2", 标清 "btn1", 流畅 "btn3", 默认 "btn4"). A choice is sent to the bar
// (WM_PLAYER_RATE with a float, WM_PLAYER_CLARITY with a clarity text) and
// the popup closes; so does a click elsewhere. UI thread only.

#include "window/popup_menu.h"

// The rates of "btn1" to "btn7", as single-precision numbers.
inline constexpr float kPlayRates[] = {2.0f, 1.8f, 1.6f, 1.4f, 1.2f, 1.0f, 0.8f};
// The clarity texts of "btn1" to "btn4".
inline constexpr const char* kClarityChoices[] = {"0", "1", "2", "-1"};

class CPlayRateWnd : public PopupMenu {
 public:
  explicit CPlayRateWnd(HWND bar) : PopupMenu("playrate.xml"), m_bar(bar) {}
  void Notify(TNotifyUI& msg) override;

 protected:
  const char* GetWindowClassName() const override { return "playrate"; }

 private:
  HWND m_bar;
};

class CPlayVersionWnd : public PopupMenu {
 public:
  explicit CPlayVersionWnd(HWND bar) : PopupMenu("playversion.xml"), m_bar(bar) {}
  void Notify(TNotifyUI& msg) override;

 protected:
  const char* GetWindowClassName() const override { return "playversion"; }

 private:
  HWND m_bar;
};
