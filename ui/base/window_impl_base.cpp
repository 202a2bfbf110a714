/*
 * Routes the messages of a skinned window and builds its skin on creation. A message is offered
 * first to the handler for its kind, then to HandleCustomMessage, then to the paint manager and
 * last to CWindowWnd; the first one that claims it ends the route. Handlers decline by setting
 * their BOOL flag to FALSE, as several of the defaults here do. The frame messages are answered so
 * that the skin covers the whole window, with a caption area found by hit testing.
 */
#include "ui/base/window_impl_base.h"

#include <cstdio>
#include <cstring>

bool WindowImplBase::RouteLifeAndFrameMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // Starts as TRUE, so a handler that leaves the flag alone has claimed the message and its result
  // is final.
  BOOL handled = TRUE;
  switch (uMsg) {
    case WM_CREATE: result = OnCreate(uMsg, wParam, lParam, handled); break;
    case WM_CLOSE: result = OnClose(uMsg, wParam, lParam, handled); break;
    case WM_DESTROY: result = OnDestroy(uMsg, wParam, lParam, handled); break;
    case WM_NCACTIVATE: result = OnNcActivate(uMsg, wParam, lParam, handled); break;
    case WM_NCCALCSIZE: result = OnNcCalcSize(uMsg, wParam, lParam, handled); break;
    case WM_NCPAINT: result = OnNcPaint(uMsg, wParam, lParam, handled); break;
    default: handled = FALSE; break;
  }
  return handled != FALSE;
}

LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (RouteLifeAndFrameMessage(uMsg, wParam, lParam, result)) return result;
  BOOL handled = TRUE;
  switch (uMsg) {
    case WM_NCHITTEST: result = OnNcHitTest(uMsg, wParam, lParam, handled); break;
    case WM_KILLFOCUS: result = OnKillFocus(uMsg, wParam, lParam, handled); break;
    case WM_SETFOCUS: result = OnSetFocus(uMsg, wParam, lParam, handled); break;
    case WM_KEYDOWN: result = OnKeyDown(uMsg, wParam, lParam, handled); break;
    case WM_SYSCOMMAND: result = OnSysCommand(uMsg, wParam, lParam, handled); break;
    default: handled = FALSE; break;
  }
  if (handled) return result;
  // The flag is FALSE at this point and must be raised again, or a HandleCustomMessage that just
  // returns a result would count as having declined.
  handled = TRUE;
  result = HandleCustomMessage(uMsg, wParam, lParam, handled);
  if (handled) return result;
  if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, result)) return result;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

// The shorter route: hit test, focus, key and system command messages skip their handlers here,
// and HandleCustomMessage is not asked either.
LRESULT WindowImplBase::HandleWithoutHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (RouteLifeAndFrameMessage(uMsg, wParam, lParam, result)) return result;
  if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, result)) return result;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
  // The manager is tied to the window before the builder gets it and before a root is attached.
  m_PaintManager.Init(GetHWND());
  CDialogBuilder builder;
  // Nothing is inserted between folder and file, so a separator has to come from one of the two
  // strings.
  const std::string skin = GetSkinFolder() + GetSkinFile();
  CControlUI* root = builder.Create(skin, nullptr, this, &m_PaintManager);
  // A skin that fails to load does not stop the creation: the reason goes to stderr, and
  // InitWindow still runs, then without a root.
  if (root == nullptr) {
    std::fprintf(stderr, "skin \"%s\" could not be loaded: %s\n", skin.c_str(), builder.GetLastError().c_str());
  } else {
    m_PaintManager.AttachDialog(root);
  }
  m_PaintManager.AddNotifier(this);
  InitWindow();
  return 0;
}

LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  // Declined, so the close travels on to the later stages of the route.
  bHandled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnNcActivate(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
  if (::IsIconic(GetHWND())) {
    bHandled = FALSE;
    return 0;
  }
  // Deactivation (wParam 0) needs TRUE, as FALSE would refuse it. Answering here also keeps the
  // default handling from drawing a standard caption; a minimized window is left to it.
  return wParam == 0 ? TRUE : FALSE;
}

// Answering 0 with the proposed rectangle unchanged leaves no room for a frame: the client area
// fills the window.
LRESULT WindowImplBase::OnNcCalcSize(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

// Claimed without drawing, so no standard frame is painted over the skin.
LRESULT WindowImplBase::OnNcPaint(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

LRESULT WindowImplBase::OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL&) {
  // The message carries screen coordinates, while the caption and the controls are compared in
  // client ones.
  POINT pt{GetXLParam(lParam), GetYLParam(lParam)};
  ::ScreenToClient(GetHWND(), &pt);
  RECT client;
  ::GetClientRect(GetHWND(), &client);
  const RECT& caption = m_PaintManager.GetCaptionRect();
  // The caption's left and right are insets from the client edges, its top and bottom are plain
  // coordinates. With a client width of 800, left 10 and right 120, x from 10 to 679 is inside.
  const bool inCaption = pt.x >= client.left + caption.left && pt.x < client.right - caption.right &&
                         pt.y >= caption.top && pt.y < caption.bottom;
  if (!inCaption) return HTCLIENT;
  CControlUI* control = m_PaintManager.FindControl(pt);
  if (control == nullptr) return HTCLIENT;
  for (const char* interactive : {"ButtonUI", "OptionUI", "CheckBoxUI", "TextUI", "EditUI", "SliderUI"}) {
    // Compares the exact class name, so a control reporting another name, even one derived from
    // these, counts as caption and drags the window.
    if (std::strcmp(control->GetClass(), interactive) == 0) return HTCLIENT;
  }
  return HTCAPTION;
}

LRESULT WindowImplBase::OnKillFocus(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnSetFocus(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnKeyDown(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  // Declined, so that the key can reach HandleCustomMessage and the paint manager.
  bHandled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnSysCommand(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;
  return 0;
}
