#pragma once
// Native windows of the runtime: CWindowWnd and the free functions that act on
// window handles. Everything here runs on the UI thread unless it says otherwise.

#include <string>
#include <vector>

#include "ui/runtime/win_messages.h"

class CWindowWnd {
 public:
  CWindowWnd();
  virtual ~CWindowWnd();
  CWindowWnd(const CWindowWnd&) = delete;
  CWindowWnd& operator=(const CWindowWnd&) = delete;

  HWND GetHWND() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }

  // Creates the native window and sends WM_CREATE before returning. A window
  // with WS_CHILD is placed inside its parent's client area; any other window
  // is top-level (owned by the parent, when given: it stays above it).
  // CW_USEDEFAULT leaves position and size to the window (its skin).
  HWND Create(HWND hwndParent, const char* name, DWORD style, DWORD exStyle, int x = CW_USEDEFAULT,
              int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT);
  void ShowWindow(bool show = true, bool takeFocus = true);
  // Runs a modal loop until this window is destroyed or the quit message
  // arrives; the parent is disabled meanwhile. Returns the wParam of the
  // WM_CLOSE that ended the window (0 when the quit message ended the loop).
  UINT ShowModal();
  // Posts WM_CLOSE with wParam = ret.
  void Close(UINT ret = IDOK);
  // Centres on the parent window, or on the screen for a window without parent.
  void CenterWindow();
  void ResizeClient(int cx = -1, int cy = -1);
  void SetIcon(UINT) {}

  LRESULT SendMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
  LRESULT PostMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);

  // The runtime's entry into the window procedure; not for window code.
  LRESULT DispatchWindowMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) { return HandleMessage(uMsg, wParam, lParam); }
  void DispatchFinalMessage(HWND hWnd);

 protected:
  virtual const char* GetWindowClassName() const = 0;
  // The window procedure. The base class is the default procedure:
  // WM_CLOSE destroys the window, WM_SYSCOMMAND minimises, maximises,
  // restores or closes, WM_NCHITTEST answers HTCLIENT, the rest returns 0.
  virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
  // Called once the native window is gone; the object may delete itself here.
  virtual void OnFinalMessage(HWND hWnd) {}

 private:
  friend class WindowRegistry;
  HWND m_hWnd = nullptr;

 public:
  const char* WindowClassName() const { return GetWindowClassName(); }
};

// Free functions on handles. Unless noted, they do nothing (and return 0 or
// false) for a handle whose window is gone.
//
// Workers call none of them but IsWindow and PostQuitMessage: a worker hands
// its step to the UI thread with PostToUi or CallOnUi and a guard
// (ui_thread.h), and the step sends or posts what it needs there. Debug and
// test builds stop a worker that sends or posts a message
// (RefuseOffUiThread, core/thread_role.h).

// Calls the window procedure and returns its answer.
LRESULT SendMessage(HWND hWnd, UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
// Queues the message behind the UI thread's queued work; messages and steps
// are delivered in the order they were queued.
BOOL PostMessage(HWND hWnd, UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
// Any thread; ends every running modal loop, the outermost included.
void PostQuitMessage(int exitCode);

// WM_TIMER with wParam = id every `elapseMs`; setting an existing id restarts it.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR id, UINT elapseMs);
BOOL KillTimer(HWND hWnd, UINT_PTR id);

BOOL ShowWindow(HWND hWnd, int cmdShow);
BOOL SetWindowPos(HWND hWnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hWnd, int x, int y, int cx, int cy, BOOL repaint = TRUE);
BOOL DestroyWindow(HWND hWnd);
// Any thread.
BOOL IsWindow(HWND hWnd);
BOOL IsWindowVisible(HWND hWnd);
BOOL IsWindowEnabled(HWND hWnd);
BOOL IsIconic(HWND hWnd);
BOOL IsZoomed(HWND hWnd);
BOOL EnableWindow(HWND hWnd, BOOL enable);
HWND SetFocus(HWND hWnd);
HWND GetFocus();
HWND GetParent(HWND hWnd);
// Window rectangle in screen coordinates; client rectangle from (0, 0).
BOOL GetWindowRect(HWND hWnd, RECT* rect);
BOOL GetClientRect(HWND hWnd, RECT* rect);
BOOL ClientToScreen(HWND hWnd, POINT* pt);
BOOL ScreenToClient(HWND hWnd, POINT* pt);
BOOL SetWindowText(HWND hWnd, const char* text);
std::string GetWindowText(HWND hWnd);
BOOL InvalidateRect(HWND hWnd, const RECT* rect, BOOL erase = TRUE);
BOOL UpdateWindow(HWND hWnd);
int GetSystemMetrics(int index);
// The object behind a handle, or nullptr.
CWindowWnd* WindowFromHandle(HWND hWnd);
// Every live window, in creation order.
std::vector<HWND> GetAllWindows();
