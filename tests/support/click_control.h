#pragma once
// Test helper: presses and releases the left button over a named control of a
// window, through the window procedure, as a user's click arrives.

#include <gtest/gtest.h>

#include <string>

#include "ui/runtime/window.h"
#include "ui/skin/paint_manager.h"

inline void ClickControl(HWND hWnd, const std::string& name) {
  CPaintManagerUI* manager = CPaintManagerUI::FromWindow(hWnd);
  ASSERT_NE(manager, nullptr);
  manager->UpdateLayout();
  CControlUI* control = manager->FindControl(name);
  ASSERT_NE(control, nullptr) << name;
  const RECT& rc = control->GetPos();
  const LPARAM at = MakeLParam((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  ::SendMessage(hWnd, WM_MOUSEMOVE, 0, at);
  ::SendMessage(hWnd, WM_LBUTTONDOWN, 0, at);
  ::SendMessage(hWnd, WM_LBUTTONUP, 0, at);
}
