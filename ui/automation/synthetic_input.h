#pragma once
// Internal to the automation channel: mouse and keyboard input delivered to a
// window's widgets as the window system would deliver it. Each call may run
// handlers that open modal windows; it returns when they are done.

#include <optional>

#include <QString>

#include "ui/runtime/win_types.h"

struct KeyStroke {
  int key = 0;  // Qt::Key
  QString text;
};

// Return, Enter, Escape, Tab, Backspace, Delete, Space, Up, Down, Left, Right,
// Home, End (any case), F1..F12, or one letter or digit; nothing for other names.
std::optional<KeyStroke> KeyStrokeFromName(const QString& name);

// A mouse move, a left press and a release at `point` (client coordinates)
// on whatever widget of the window is there; the window is activated first,
// like a real click does.
void ClickAt(HWND window, POINT point);
// Each character of `text` as a key press and release to the focused widget
// of the window (the window itself when nothing inside it has the focus).
void TypeText(HWND window, const QString& text);
void PressKey(HWND window, const KeyStroke& stroke);
// What the window system does when the user closes a top-level window (its
// close button in the frame, Alt+F4, the taskbar): a close event to the
// window's widget, which leaves the decision to the window.
void CloseFromWindowSystem(HWND window);
