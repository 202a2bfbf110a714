#include "window/popup_menu.h"

HWND PopupMenu::Popup(HWND owner, const char* windowName, POINT ownerClientPoint) {
  HWND hWnd = Create(owner, windowName, WS_OVERLAPPEDWINDOW | WS_VISIBLE, WS_EX_WINDOWEDGE);
  if (hWnd == nullptr) return nullptr;
  ::ClientToScreen(owner, &ownerClientPoint);
  ::SetWindowPos(hWnd, nullptr, ownerClientPoint.x, ownerClientPoint.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  return hWnd;
}

LRESULT PopupMenu::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_KILLFOCUS) {
    BOOL handled = TRUE;
    return OnKillFocus(uMsg, wParam, lParam, handled);
  }
  LRESULT result = 0;
  if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, result)) return result;
  // A menu has no cancel button: Esc closes it as losing the focus does.
  if (uMsg == WM_KEYDOWN && wParam == VK_ESCAPE) {
    Close(1);
    return 0;
  }
  // Up and Down move along the entries, around; Home and End go to the first and the last.
  if (uMsg == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_HOME || wParam == VK_END)) {
    if (wParam == VK_HOME || wParam == VK_END) m_PaintManager.SetFocus(nullptr);
    m_PaintManager.MoveFocus(wParam == VK_DOWN || wParam == VK_HOME);
    return 0;
  }
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

LRESULT PopupMenu::OnKillFocus(UINT, WPARAM, LPARAM, BOOL&) {
  Close(1);
  return 0;
}

void PopupMenu::OnFinalMessage(HWND) { delete this; }
