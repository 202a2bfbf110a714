// Showing, placing, enabling, focusing and querying windows by handle.
#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include "ui/runtime/host_widget.h"
#include "ui/runtime/native_host.h"
#include "ui/runtime/window.h"
#include "ui/runtime/window_registry.h"

namespace {

// Top-level windows of the offscreen platform have no stacking order (it
// warns on every raise); child windows always have one.
bool CanRestack(const QWidget* widget) {
  return !widget->isWindow() || QGuiApplication::platformName() != QLatin1String("offscreen");
}

void Raise(QWidget* widget) {
  if (CanRestack(widget)) widget->raise();
}

// A child window returns at once, so showing or focusing one neither raises it above its siblings
// nor activates the window around it. Only top-level windows come to the front here.
void Activate(QWidget* widget) {
  if (!widget->isWindow()) return;
  Raise(widget);
  widget->activateWindow();
}

// Qt reads this attribute while it shows the window, so it is set just around show(). Putting the
// earlier value back lets a later plain show() activate again, and keeps the attribute on a widget
// that already carried it.
void ShowWithoutActivating(QWidget* widget) {
  const bool wasSet = widget->testAttribute(Qt::WA_ShowWithoutActivating);
  widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
  widget->show();
  widget->setAttribute(Qt::WA_ShowWithoutActivating, wasSet);
}

void SetStaysOnTop(QWidget* widget, bool onTop) {
  // Even setting the flag to the value it already has would hide the window, so an unchanged state
  // leaves early.
  if (widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
  // Has to be read before the flag changes, because afterwards the window is hidden and
  // isVisible() would be false whatever it was before.
  const bool visible = widget->isVisible();
  widget->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);  // hides the window
  if (visible) ShowWithoutActivating(widget);
}

void Restack(QWidget* widget, HWND insertAfter) {
  // HWND_NOTOPMOST clears the stay-on-top hint but still raises the window. The raise comes last
  // because the flag change hides and reshows it. A child window has no such hint and is only
  // raised among its siblings.
  if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
    if (widget->isWindow()) SetStaysOnTop(widget, insertAfter == HWND_TOPMOST);
    Raise(widget);
  } else if (insertAfter == HWND_BOTTOM) {
    if (CanRestack(widget)) widget->lower();
  } else if (insertAfter == HWND_TOP) {
    Raise(widget);
  } else if (QWidget* above = NativeWidgetOf(insertAfter)) {
    // Stacking beneath another widget works in Qt only between siblings, that is, widgets with the
    // same parent.
    widget->stackUnder(above);
  }
}

}  // namespace

BOOL ShowWindow(HWND hWnd, int cmdShow) {
  QWidget* widget = NativeWidgetOf(hWnd);
  if (!widget) return FALSE;
  // The result is the visibility before the call, not success: FALSE can mean a window that was
  // hidden as well as a handle without a widget.
  const BOOL wasVisible = widget->isVisible();
  switch (cmdShow) {
    case SW_HIDE: widget->hide(); break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA: ShowWithoutActivating(widget); break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED: widget->showMinimized(); break;
    case SW_SHOWMAXIMIZED:
      widget->showMaximized();
      Activate(widget);
      break;
    case SW_RESTORE:
      widget->showNormal();
      Activate(widget);
      break;
    default:  // SW_SHOW, SW_SHOWNORMAL
      // SW_SHOWNORMAL brings a minimised or maximised window back to its normal size, while
      // SW_SHOW keeps the state it has. Commands not listed above also land here and act like
      // SW_SHOW.
      if (cmdShow == SW_SHOWNORMAL && (widget->isMinimized() || widget->isMaximized()))
        widget->showNormal();
      else
        widget->show();
      Activate(widget);
      break;
  }
  return wasVisible;
}

// With show false, takeFocus has no effect. Showing with focus also restores a minimised or
// maximised window; showing without focus leaves that state alone.
void CWindowWnd::ShowWindow(bool show, bool takeFocus) {
  ::ShowWindow(m_hWnd, !show ? SW_HIDE : takeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE);
}

BOOL SetWindowPos(HWND hWnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  QWidget* widget = NativeWidgetOf(hWnd);
  if (!widget) return FALSE;
  if (!(flags & SWP_NOMOVE)) widget->move(x, y);
  // Negative sizes become 0, so a caller's subtraction that goes below zero gives an empty window.
  if (!(flags & SWP_NOSIZE)) widget->resize(std::max(cx, 0), std::max(cy, 0));
  // Restacking can hide and reshow the window when the stay-on-top hint changes, so it runs before
  // the hide and show flags, which then decide the final visibility. SWP_HIDEWINDOW wins when both
  // are given.
  if (!(flags & SWP_NOZORDER)) Restack(widget, insertAfter);
  const bool activate = !(flags & SWP_NOACTIVATE);
  if (flags & SWP_HIDEWINDOW) {
    widget->hide();
  } else if (flags & SWP_SHOWWINDOW) {
    if (activate)
      widget->show();
    else
      ShowWithoutActivating(widget);
  }
  // Visibility is tested after the flags above took effect, so a window that was just hidden is
  // not activated. Without SWP_NOACTIVATE, a visible top-level window is also raised here, even by
  // a plain move.
  if (activate && widget->isVisible()) Activate(widget);
  return TRUE;
}

// Changes the geometry only: stacking, visibility and activation stay as they are. The repaint
// argument is ignored, since Qt schedules the painting itself.
BOOL MoveWindow(HWND hWnd, int x, int y, int cx, int cy, BOOL) {
  QWidget* widget = NativeWidgetOf(hWnd);
  if (!widget) return FALSE;
  widget->setGeometry(x, y, std::max(cx, 0), std::max(cy, 0));
  return TRUE;
}

void CWindowWnd::CenterWindow() {
  QWidget* widget = NativeWidgetOf(m_hWnd);
  if (!widget) return;
  // Splits the spare space evenly: a widget 400 wide in an area starting at x 100 and 1000 wide
  // goes to 100 + (1000 - 400) / 2 = 400.
  const auto centredIn = [widget](const QRect& area) {
    return QPoint(area.x() + (area.width() - widget->width()) / 2, area.y() + (area.height() - widget->height()) / 2);
  };
  if (!widget->isWindow()) {  // a child window centres in its parent's client area
    widget->move(centredIn(widget->parentWidget()->rect()));
    return;
  }
  const HWND parent = ::GetParent(m_hWnd);
  RECT rc;
  // A missing, hidden or minimised parent gives no useful rectangle, so the window is then centred
  // on the primary screen instead.
  const bool onParent = IsWindowVisible(parent) && !IsIconic(parent) && GetWindowRect(parent, &rc);
  const QRect parentRect(rc.left, rc.top, rc.Width(), rc.Height());
  QScreen* screen = onParent ? QGuiApplication::screenAt(parentRect.center()) : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect();
  QPoint pos = centredIn(onParent ? parentRect : available);
  if (!available.isEmpty()) {  // keep it on the screen, its top-left corner first
    // QRect::right() is the last pixel inside, hence the + 1. On a screen from 0 to 1919, a window
    // 400 wide at 1700 moves back to 1920 - 400 = 1520. One 2000 wide would get -80, and the outer
    // max lifts it to 0.
    pos.setX(std::max(std::min(pos.x(), available.right() + 1 - widget->width()), available.left()));
    pos.setY(std::max(std::min(pos.y(), available.bottom() + 1 - widget->height()), available.top()));
  }
  widget->move(pos);
}

// A negative size keeps that dimension, so ResizeClient(300) changes the width alone. Zero counts
// as a real size.
void CWindowWnd::ResizeClient(int cx, int cy) {
  QWidget* widget = NativeWidgetOf(m_hWnd);
  if (!widget) return;
  widget->resize(cx < 0 ? widget->width() : cx, cy < 0 ? widget->height() : cy);
}

BOOL IsWindowVisible(HWND hWnd) {
  const QWidget* widget = NativeWidgetOf(hWnd);
  return widget && widget->isVisible();
}

BOOL IsWindowEnabled(HWND hWnd) {
  const QWidget* widget = NativeWidgetOf(hWnd);
  // This attribute marks a widget that was disabled itself. isEnabled() would also be false for a
  // child whose parent is disabled.
  return widget && !widget->testAttribute(Qt::WA_ForceDisabled);
}

BOOL IsIconic(HWND hWnd) {
  const QWidget* widget = NativeWidgetOf(hWnd);
  return widget && widget->isMinimized();
}

BOOL IsZoomed(HWND hWnd) {
  const QWidget* widget = NativeWidgetOf(hWnd);
  return widget && widget->isMaximized();
}

BOOL EnableWindow(HWND hWnd, BOOL enable) {
  QWidget* widget = NativeWidgetOf(hWnd);
  if (!widget) return FALSE;
  // Returned as the result: TRUE means the window was disabled before, not that the call
  // succeeded.
  const BOOL wasDisabled = widget->testAttribute(Qt::WA_ForceDisabled);
  widget->setEnabled(enable != FALSE);
  return wasDisabled;
}

HWND GetFocus() {
  if (const QWidget* focus = QApplication::focusWidget()) {
    // The focused widget may belong to no runtime window; the active window is then the next best
    // answer.
    if (const HWND hWnd = HandleOfNativeWidget(focus)) return hWnd;
  }
  return HandleOfNativeWidget(QApplication::activeWindow());
}

HWND SetFocus(HWND hWnd) {
  QWidget* widget = NativeWidgetOf(hWnd);
  if (!widget) return nullptr;
  // Taken before activation, which can already move the focus.
  const HWND previous = GetFocus();
  Activate(widget);
  widget->setFocus(Qt::OtherFocusReason);
  return previous;
}

HWND GetParent(HWND hWnd) {
  const WindowRecord* record = WindowRegistry::Find(hWnd);
  // The record keeps the parent's handle even after that window is gone, so the handle is checked
  // before it is given out.
  return record && IsWindow(record->parent) ? record->parent : nullptr;
}

BOOL GetWindowRect(HWND hWnd, RECT* rect) {
  const QWidget* widget = NativeWidgetOf(hWnd);
  if (!widget || !rect) return FALSE;
  // Maps the widget's own origin, so a native frame is not included. Right and bottom are
  // exclusive: a 300 by 200 window at (100, 50) gives 400 and 250.
  const QPoint topLeft = widget->mapToGlobal(QPoint(0, 0));
  *rect = RECT{topLeft.x(), topLeft.y(), topLeft.x() + widget->width(), topLeft.y() + widget->height()};
  return TRUE;
}

BOOL GetClientRect(HWND hWnd, RECT* rect) {
  const QWidget* widget = NativeWidgetOf(hWnd);
  if (!widget || !rect) return FALSE;
  *rect = RECT{0, 0, widget->width(), widget->height()};
  return TRUE;
}

BOOL ClientToScreen(HWND hWnd, POINT* pt) {
  const QWidget* widget = NativeWidgetOf(hWnd);
  if (!widget || !pt) return FALSE;
  const QPoint global = widget->mapToGlobal(QPoint(pt->x, pt->y));
  *pt = POINT{global.x(), global.y()};
  return TRUE;
}

BOOL ScreenToClient(HWND hWnd, POINT* pt) {
  const QWidget* widget = NativeWidgetOf(hWnd);
  if (!widget || !pt) return FALSE;
  const QPoint local = widget->mapFromGlobal(QPoint(pt->x, pt->y));
  *pt = POINT{local.x(), local.y()};
  return TRUE;
}

BOOL SetWindowText(HWND hWnd, const char* text) {
  QWidget* widget = NativeWidgetOf(hWnd);
  if (!widget) return FALSE;
  widget->setWindowTitle(QString::fromUtf8(text ? text : ""));
  return TRUE;
}

std::string GetWindowText(HWND hWnd) {
  const QWidget* widget = NativeWidgetOf(hWnd);
  return widget ? widget->windowTitle().toStdString() : std::string();
}

// Only schedules a repaint: Qt merges pending updates and paints from the event loop. UpdateWindow
// paints before it returns. The erase argument is ignored.
BOOL InvalidateRect(HWND hWnd, const RECT* rect, BOOL) {
  QWidget* widget = NativeWidgetOf(hWnd);
  if (!widget) return FALSE;
  if (rect)
    widget->update(rect->left, rect->top, rect->Width(), rect->Height());
  else
    widget->update();
  return TRUE;
}

BOOL UpdateWindow(HWND hWnd) {
  QWidget* widget = NativeWidgetOf(hWnd);
  if (!widget) return FALSE;
  widget->repaint();
  return TRUE;
}

int GetSystemMetrics(int index) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 0;
  switch (index) {
    // The full size of the primary screen, including space taken by task bars, which CenterWindow
    // leaves out. An unsupported index gives 0, as does having no screen.
    case SM_CXSCREEN: return screen->geometry().width();
    case SM_CYSCREEN: return screen->geometry().height();
    default: return 0;
  }
}
