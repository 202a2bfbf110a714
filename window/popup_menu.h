#pragma once
// Popup menus: small skinned windows that open next to a button of their
// owner, close as soon as they lose the focus or Esc is pressed and delete
// themselves. Up, Down, Home and End move the focus along their entries.
// UI thread only.

#include <string>

#include "ui/base/window_impl_base.h"

class PopupMenu : public WindowImplBase {
 public:
  explicit PopupMenu(std::string skinFile) : WindowImplBase(std::move(skinFile)) {}

  // Creates the popup over `owner` and moves it to `ownerClientPoint` (the
  // owner's client coordinates). The object deletes itself when it closes.
  HWND Popup(HWND owner, const char* windowName, POINT ownerClientPoint);

 protected:
  // WM_KILLFOCUS closes; the rest goes to the paint manager, then Esc
  // closes, then the standard handling.
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnKillFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  void OnFinalMessage(HWND hWnd) override;
};
