/*
 * Creates a hidden child window at a given place in the main window and passes its messages down a
 * chain: the panel's own handlers, then the paint manager, then CWindowWnd.
 */
#include "app/window/child_panel.h"

HWND ChildPanel::CreatePanel(HWND mainWnd, int x, int y) {
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  HWND hWnd = Create(mainWnd, GetWindowClassName(), style, WS_EX_WINDOWEDGE);
  if (hWnd == nullptr) return nullptr;
  ::SetWindowPos(hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The style includes WS_VISIBLE, so the panel has to be hidden explicitly until its page is
  // wanted.
  ShowWindow(false);
  return hWnd;
}

LRESULT ChildPanel::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Handlers get this by reference: one that sets it to FALSE lets the message go on down the
  // chain.
  BOOL handled = TRUE;
  switch (uMsg) {
    case WM_CREATE: result = OnCreate(uMsg, wParam, lParam, handled); break;
    case WM_DESTROY: result = OnDestroy(uMsg, wParam, lParam, handled); break;
    case WM_CLOSE: result = OnClose(uMsg, wParam, lParam, handled); break;
    case WM_NCCALCSIZE: result = OnNcCalcSize(uMsg, wParam, lParam, handled); break;
    case WM_NCPAINT: result = OnNcPaint(uMsg, wParam, lParam, handled); break;
    case WM_NCACTIVATE: result = OnNcActivate(uMsg, wParam, lParam, handled); break;
    default: handled = FALSE; break;
  }
  if (handled) return result;
  if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, result)) return result;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

// Destroying a panel also ends the thread's message loop.
LRESULT ChildPanel::OnDestroy(UINT, WPARAM, LPARAM, BOOL&) {
  ::PostQuitMessage(0);
  return 0;
}

// The panel deletes itself with its window, so it must come from `new` and not be used afterwards.
void ChildPanel::OnFinalMessage(HWND) { delete this; }
