/*
 * Creates a panel window hidden at its place in the main window and routes its keys. A key press
 * is offered to the paint manager first and, if left over, sent to the parent, whose result is
 * returned.
 */
#include "window/child_panel.h"

HWND ChildPanel::CreatePanel(HWND mainWnd, int x, int y) {
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  HWND hWnd = Create(mainWnd, GetWindowClassName(), style, WS_EX_WINDOWEDGE);
  if (hWnd == nullptr) return nullptr;
  ::SetWindowPos(hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The style includes WS_VISIBLE, so the new panel has to be hidden explicitly.
  ShowWindow(false);
  return hWnd;
}

LRESULT ChildPanel::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_KEYDOWN) {
    LRESULT result = 0;
    if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, result)) return result;
    // A key the panel has no use for is the main window's (its shortcuts).
    return ::SendMessage(::GetParent(GetHWND()), uMsg, wParam, lParam);
  }
  return HandleWithoutHitTest(uMsg, wParam, lParam);
}

LRESULT ChildPanel::OnDestroy(UINT, WPARAM, LPARAM, BOOL&) {
  ::PostQuitMessage(0);
  return 0;
}

void ChildPanel::OnFinalMessage(HWND) { delete this; }
