#pragma once
// Test helper: the busy mark over a page (window/busy_mark.h) as the student
// sees it, read from the mark's window and controls.

#include <string>

#include "ui/runtime/window.h"
#include "ui/skin/paint_manager.h"

// The mark shown over `page`, or null when none shows.
inline HWND ShownBusyMark(HWND page) {
  for (HWND window : GetAllWindows()) {
    const CWindowWnd* owner = WindowFromHandle(window);
    if (owner != nullptr && std::string(owner->WindowClassName()) == "busymark" && ::GetParent(window) == page &&
        ::IsWindowVisible(window)) {
      return window;
    }
  }
  return nullptr;
}

// What the mark over `page` says: "正在加载…" while it waits, the failure's
// text once the request failed, "" when no panel shows.
inline std::string BusyMarkText(HWND page) {
  const HWND mark = ShownBusyMark(page);
  CPaintManagerUI* manager = mark ? CPaintManagerUI::FromWindow(mark) : nullptr;
  if (manager == nullptr || !manager->FindControl("panel")->IsVisible()) return "";
  return manager->FindControl(manager->FindControl("failure")->IsVisible() ? "failtext" : "busytext")->GetText();
}
