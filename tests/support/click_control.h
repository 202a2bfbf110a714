#pragma once
// Test helper: presses and releases the left button over a control of a
// window, through the window procedure, as a user's click arrives.

#include <gtest/gtest.h>

#include <string>

#include "ui/runtime/window.h"
#include "ui/skin/paint_manager.h"

// Clicks the centre of `control`, which must be on screen in the window.
inline void ClickOn(HWND hWnd, CControlUI* control) {
  CPaintManagerUI* manager = CPaintManagerUI::FromWindow(hWnd);
  ASSERT_NE(manager, nullptr);
  ASSERT_NE(control, nullptr);
  manager->UpdateLayout();
  const RECT& rc = control->GetPos();
  const LPARAM at = MakeLParam((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  ::SendMessage(hWnd, WM_MOUSEMOVE, 0, at);
  ::SendMessage(hWnd, WM_LBUTTONDOWN, 0, at);
  ::SendMessage(hWnd, WM_LBUTTONUP, 0, at);
}

// Clicks the first control of the window with that name.
inline void ClickControl(HWND hWnd, const std::string& name) {
  CPaintManagerUI* manager = CPaintManagerUI::FromWindow(hWnd);
  ASSERT_NE(manager, nullptr);
  CControlUI* control = manager->FindControl(name);
  ASSERT_NE(control, nullptr) << name;
  ClickOn(hWnd, control);
}
