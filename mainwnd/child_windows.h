#pragma once
// How the main window makes and shows its child windows: the pages, the
// video window, the control bar and its backdrop. UI thread only.

#include "ui/runtime/win_types.h"
#include "window/child_panel.h"

// Creates `panel` inside `mainWnd` at `origin` of its client area, hidden;
// it deletes itself with its window. nullptr when no window was made.
template <class Panel>
Panel* CreateChild(Panel* panel, HWND mainWnd, POINT origin) {
  if (panel->CreatePanel(mainWnd, origin.x, origin.y) == nullptr) return nullptr;
  return panel;
}

// Shows or hides a child window that may not have been made.
inline void ShowChild(ChildPanel* panel, bool show) {
  if (panel) panel->ShowWindow(show, false);
}
