#include "ui/automation/synthetic_input.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "ui/runtime/native_host.h"
#include "ui/runtime/ui_runtime.h"

namespace {

struct NamedKey {
  const char* name;
  Qt::Key key;
  const char* text;
};

constexpr NamedKey kNamedKeys[] = {
    {"Return", Qt::Key_Return, "\r"},
    {"Enter", Qt::Key_Enter, "\r"},
    {"Escape", Qt::Key_Escape, "\x1b"},
    {"Tab", Qt::Key_Tab, "\t"},
    {"Backspace", Qt::Key_Backspace, "\b"},
    {"Delete", Qt::Key_Delete, "\x7f"},
    {"Space", Qt::Key_Space, " "},
    {"Up", Qt::Key_Up, ""},
    {"Down", Qt::Key_Down, ""},
    {"Left", Qt::Key_Left, ""},
    {"Right", Qt::Key_Right, ""},
    {"Home", Qt::Key_Home, ""},
    {"End", Qt::Key_End, ""},
    {"PageUp", Qt::Key_PageUp, ""},
    {"PageDown", Qt::Key_PageDown, ""},
    {"BracketLeft", Qt::Key_BracketLeft, "["},
    {"BracketRight", Qt::Key_BracketRight, "]"},
};

// Activation of a window is asynchronous on some platforms: a few rounds of
// event processing complete it.
constexpr int kActivationRounds = 10;

// A click activates the window under the mouse unless it is disabled (the
// owner of a modal window).
void ActivateForInput(QWidget* host) {
  QWidget* top = host->window();
  if (top->isActiveWindow() || !top->isEnabled()) return;
  top->activateWindow();
  for (int i = 0; i < kActivationRounds && !top->isActiveWindow(); ++i) {
    UiRuntime::ProcessPendingMessages();
  }
}

// What the window system does on a press: the nearest widget from the
// pressed one up to its window that takes focus by click gets it.
void GiveClickFocus(QWidget* pressed) {
  for (QWidget* w = pressed; w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget()) {
    if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
      w->setFocus(Qt::MouseFocusReason);
      return;
    }
  }
}

void SendMouse(QWidget* target, QEvent::Type type, QPointF local, QPointF global, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
  QMouseEvent event(type, local, global, button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &event);
}

QWidget* FocusTarget(QWidget* host) {
  QWidget* focused = QApplication::focusWidget();
  if (focused != nullptr && (focused == host || host->isAncestorOf(focused))) return focused;
  QWidget* remembered = host->focusWidget();
  return remembered != nullptr ? remembered : host;
}

// Key press and release; stops when the window goes away in between.
void SendKey(HWND window, int key, const QString& text) {
  for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
    QWidget* host = NativeWidgetOf(window);
    if (host == nullptr) return;
    QKeyEvent event(type, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(FocusTarget(host), &event);
  }
}

}  // namespace

std::optional<KeyStroke> KeyStrokeFromName(const QString& name) {
  for (const NamedKey& named : kNamedKeys) {
    if (name.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0) {
      return KeyStroke{named.key, QString::fromLatin1(named.text)};
    }
  }
  if (name.size() == 1 && name[0].unicode() < 0x80 && name[0].isLetterOrNumber()) {
    return KeyStroke{name[0].toUpper().unicode(), name};
  }
  if (name.size() >= 2 && name[0].toUpper() == QLatin1Char('F')) {
    bool ok = false;
    const int n = name.mid(1).toInt(&ok);
    if (ok && n >= 1 && n <= 12 && name.mid(1) == QString::number(n)) {
      return KeyStroke{Qt::Key_F1 + n - 1, QString()};
    }
  }
  return std::nullopt;
}

void ClickAt(HWND window, POINT point) {
  QWidget* host = NativeWidgetOf(window);
  if (host == nullptr) return;
  ActivateForInput(host);
  host = NativeWidgetOf(window);
  if (host == nullptr) return;
  const QPoint local(point.x, point.y);
  QWidget* child = host->childAt(local);
  QPointer<QWidget> target = child != nullptr ? child : host;
  const QPointF at = target->mapFrom(host, local);
  const QPointF global = host->mapToGlobal(QPointF(local));
  SendMouse(target, QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton);
  if (target.isNull()) return;
  GiveClickFocus(target);
  if (target.isNull()) return;
  SendMouse(target, QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton);
  if (target.isNull()) return;
  SendMouse(target, QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton);
}

void TypeText(HWND window, const QString& text) {
  for (char32_t c : text.toUcs4()) {
    // Printable ASCII keys carry their upper-case code, as a keyboard sends them.
    const int key = c >= 0x20 && c < 0x7F ? QChar(c).toUpper().unicode() : int(Qt::Key_unknown);
    SendKey(window, key, QString::fromUcs4(&c, 1));
  }
}

void PressKey(HWND window, const KeyStroke& stroke) { SendKey(window, stroke.key, stroke.text); }

void CloseFromWindowSystem(HWND window) {
  QWidget* host = NativeWidgetOf(window);
  if (host == nullptr) return;
  // Through the platform window, as a close from the window manager arrives:
  // the widget gets a spontaneous close event.
  if (QWindow* native = host->windowHandle()) native->close();
}
