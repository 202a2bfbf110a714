#pragma once
// Child panels: pages and strips of the main window, created once with it,
// shown and hidden, never re-created. Destroying a panel (which happens when
// the main window goes) posts the quit message and so ends the program.
// UI thread only.

#include <string>

#include "ui/base/window_impl_base.h"

class ChildPanel : public WindowImplBase {
 public:
  explicit ChildPanel(std::string skinFile) : WindowImplBase(std::move(skinFile)) {}

  // Creates the panel inside `mainWnd`, named after its window class, moves it
  // to (x, y) of the main window's client area keeping the skin's size, and
  // hides it.
  HWND CreatePanel(HWND mainWnd, int x, int y);

 protected:
  // WM_CREATE (standard skin creation), WM_DESTROY, WM_CLOSE and the frame
  // messages; then the paint manager, then the default procedure. Keys the
  // paint manager leaves go to the main window. Panels with
  // messages of their own handle them first and call this for the rest.
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  void OnFinalMessage(HWND hWnd) override;
};
