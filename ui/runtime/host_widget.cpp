// Qt events of a window's widget, translated into window messages.
#include "ui/runtime/host_widget.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QWheelEvent>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include "ui/runtime/native_host.h"
#include "ui/runtime/window_registry.h"

namespace {

// The virtual key of a Qt key, or 0 when the window code has no name for it.
WPARAM VirtualKeyOf(int key) {
  // Qt's letter codes run in sequence, so the offset carries over: Key_C is two past Key_A and
  // gives 'C'. Digits and F1 to F12 work the same way, F5 being VK_F1 + 4.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return VK_F1 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    // With 0, the key handlers send no WM_KEYDOWN or WM_KEYUP, though a press that produces text
    // still sends WM_CHAR.
    default: return 0;
  }
}

// The modifier flags of a WM_KEYDOWN. Backtab is Tab with Shift, whatever
// the window system reports with it.
LPARAM ModifierParam(const QKeyEvent& e) {
  const Qt::KeyboardModifiers held = e.modifiers();
  LPARAM flags = 0;
  if (held.testFlag(Qt::ShiftModifier) || e.key() == Qt::Key_Backtab) flags |= MK_SHIFT;
  if (held.testFlag(Qt::ControlModifier)) flags |= MK_CONTROL;
  if (held.testFlag(Qt::AltModifier)) flags |= MK_ALT;
  return flags;
}

LPARAM PointParam(const QPointF& p) {
  const QPoint pt = p.toPoint();
  return MakeLParam(pt.x(), pt.y());
}

}  // namespace

HostWidget::HostWidget(HWND handle, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), handle_(handle) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  // Qt then no longer clears the background before a paint, so paintEvent must cover the whole
  // dirty rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, Qt reports moves only while a button is held, and WM_MOUSEMOVE would not
  // arrive on hover.
  setMouseTracking(true);
}

void HostWidget::StartTimer(UINT_PTR id, UINT elapseMs) {
  // Stopping first keeps at most one Qt timer per window id, which StopTimer relies on when it
  // ends its search at the first match.
  StopTimer(id);
  const int qtId = startTimer(static_cast<int>(elapseMs));
  // startTimer returns 0 when it could not start a timer, so no entry is recorded then.
  if (qtId != 0) timers_[qtId] = id;
}

bool HostWidget::StopTimer(UINT_PTR id) {
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->second != id) continue;
    killTimer(it->first);
    timers_.erase(it);
    return true;
  }
  return false;
}

void HostWidget::StopAllTimers() {
  for (const auto& [qtId, id] : timers_) killTimer(qtId);
  timers_.clear();
}

LRESULT HostWidget::Send(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return DeliverMessage(handle_, uMsg, wParam, lParam);
}

// Asks the window procedure itself, in screen coordinates, so the skin decides at each press what
// counts as caption.
bool HostWidget::IsCaptionAt(const QPoint& globalPos) {
  return Send(WM_NCHITTEST, 0, MakeLParam(globalPos.x(), globalPos.y())) == HTCAPTION;
}

void HostWidget::SendSize() {
  // Minimised is tested first because a window can carry both states: one minimised while
  // maximised reports SIZE_MINIMIZED.
  const WPARAM kind = isMinimized() ? SIZE_MINIMIZED : isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
  Send(WM_SIZE, kind, MakeLParam(width(), height()));
}

bool HostWidget::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::KeyPress: {
      // Tab belongs to the window, not to Qt's focus chain.
      auto* key = static_cast<QKeyEvent*>(e);
      if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        keyPressEvent(key);
        return true;
      }
      break;
    }
    case QEvent::WindowActivate:
      // Qt passes activation events on to child widgets, so without this check a hosted child
      // would also report focus and activation.
      if (isWindow()) {
        Send(WM_SETFOCUS);
        Send(WM_NCACTIVATE, TRUE);
      }
      break;
    case QEvent::WindowDeactivate:
      if (isWindow()) {
        Send(WM_KILLFOCUS);
        Send(WM_NCACTIVATE, FALSE);
      }
      break;
    default: break;
  }
  return QWidget::event(e);
}

void HostWidget::paintEvent(QPaintEvent* e) {
  QPainter painter(this);
  const QRect r = e->rect();
  painter.fillRect(r, Qt::black);
  // QRect::right() is the last pixel inside, while RECT ends one past it: left 10 and width 20
  // give right() 29 and a RECT right of 30. The request lives on this stack frame, so its pointer
  // must not be kept after the message.
  PaintRequest request{&painter, RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1}};
  Send(WM_PAINT, reinterpret_cast<WPARAM>(&request));
}

void HostWidget::resizeEvent(QResizeEvent*) { SendSize(); }

void HostWidget::changeEvent(QEvent* e) {
  if (e->type() == QEvent::WindowStateChange) {
    const auto oldState = static_cast<QWindowStateChangeEvent*>(e)->oldState();
    // Minimising keeps the size, and so may maximising: tell the window anyway.
    if (isMinimized() != oldState.testFlag(Qt::WindowMinimized) ||
        isMaximized() != oldState.testFlag(Qt::WindowMaximized)) {
      // A state change that also alters the size reaches resizeEvent too, so WM_SIZE may arrive
      // twice for one change.
      SendSize();
    }
  }
  QWidget::changeEvent(e);
}

void HostWidget::closeEvent(QCloseEvent* e) {
  // A close from the window system becomes a posted WM_CLOSE: the window decides.
  e->ignore();
  PostMessage(handle_, WM_CLOSE);
}

void HostWidget::timerEvent(QTimerEvent* e) {
  const auto it = timers_.find(e->timerId());
  // Timers missing from the map were not started through StartTimer and are left to the base
  // class.
  if (it == timers_.end()) return QWidget::timerEvent(e);
  // The iterator is not touched after the message, so the handler may stop or restart this very
  // timer.
  Send(WM_TIMER, it->second);
}

void HostWidget::mousePressEvent(QMouseEvent* e) {
  const QPoint global = e->globalPosition().toPoint();
  if (e->button() == Qt::LeftButton) {
    if (IsCaptionAt(global)) {
      QWidget* top = window();
      QWindow* native = top->windowHandle();
      // The window system is asked to do the move first; the drag by hand starts only without a
      // native window or when the request is refused.
      if (!native || !native->startSystemMove()) {
        dragging_ = true;
        // Keeps the grabbed point under the pointer: a press at (500,300) on a window at (400,250)
        // stores (100,50), and a move to (510,305) then places the window at (410,255).
        dragOffset_ = global - top->pos();
      }
      Send(WM_NCLBUTTONDOWN, HTCAPTION, MakeLParam(global.x(), global.y()));
    } else {
      Send(WM_LBUTTONDOWN, 0, PointParam(e->position()));
    }
  } else if (e->button() == Qt::RightButton) {
    Send(WM_RBUTTONDOWN, 0, PointParam(e->position()));
  }
}

void HostWidget::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    if (dragging_) {
      dragging_ = false;  // the press went to the caption, not to the client
      return;
    }
    Send(WM_LBUTTONUP, 0, PointParam(e->position()));
  } else if (e->button() == Qt::RightButton) {
    Send(WM_RBUTTONUP, 0, PointParam(e->position()));
  }
}

void HostWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  // Qt delivers the second press of a double click as this event instead of a press, so other
  // buttons are handed on or their WM_RBUTTONDOWN would be lost.
  if (e->button() != Qt::LeftButton) return mousePressEvent(e);
  const QPoint global = e->globalPosition().toPoint();
  if (IsCaptionAt(global)) {
    Send(WM_NCLBUTTONDBLCLK, HTCAPTION, MakeLParam(global.x(), global.y()));
  } else {
    Send(WM_LBUTTONDBLCLK, 0, PointParam(e->position()));
  }
}

void HostWidget::mouseMoveEvent(QMouseEvent* e) {
  if (dragging_) {
    if (e->buttons() & Qt::LeftButton) {
      window()->move(e->globalPosition().toPoint() - dragOffset_);
      return;
    }
    // The button is already up although no release was seen, so the drag ends and this move is
    // reported normally.
    dragging_ = false;
  }
  Send(WM_MOUSEMOVE, 0, PointParam(e->position()));
}

void HostWidget::leaveEvent(QEvent*) { Send(WM_MOUSELEAVE); }

void HostWidget::wheelEvent(QWheelEvent* e) {
  const int delta = e->angleDelta().y();
  if (delta == 0) return;
  const QPoint global = e->globalPosition().toPoint();
  // The delta sits in the high word as 16 bits: -120 becomes 0xFF88, and the unsigned cast keeps
  // its sign from spreading into higher bits. The position is global here, unlike in the other
  // client mouse messages.
  Send(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<std::uint16_t>(delta)) << 16, MakeLParam(global.x(), global.y()));
}

void HostWidget::keyPressEvent(QKeyEvent* e) {
  if (const WPARAM vk = VirtualKeyOf(e->key())) Send(WM_KEYDOWN, vk, ModifierParam(*e));
  // UCS-4 yields one WM_CHAR per code point, so a character outside the basic plane is not split
  // into two surrogates.
  for (const uint ch : e->text().toUcs4()) Send(WM_CHAR, ch);
}

void HostWidget::keyReleaseEvent(QKeyEvent* e) {
  if (e->isAutoRepeat()) return;  // a held key repeats WM_KEYDOWN only
  if (const WPARAM vk = VirtualKeyOf(e->key())) Send(WM_KEYUP, vk);
}

QWidget* NativeWidgetOf(HWND hWnd) {
  const WindowRecord* record = WindowRegistry::Find(hWnd);
  return record ? record->widget.data() : nullptr;
}

HWND HandleOfNativeWidget(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    // The nearest host decides: if its handle is no longer a window the result is null, and outer
    // hosts are not tried.
    if (const auto* host = dynamic_cast<const HostWidget*>(w))
      return IsWindow(host->Handle()) ? host->Handle() : nullptr;
    // Tested after the host check, so a top-level host is still found. Parent links cross window
    // borders, so without the stop a box's widgets would resolve to its owner.
    if (w->isWindow()) break;  // a foreign window, e.g. a message box
  }
  return nullptr;
}
