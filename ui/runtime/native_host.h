#pragma once
// Internal to the UI layer (never included by program code): the bridge
// between window handles and the Qt widgets that carry them.

#include "ui/runtime/win_types.h"

class QWidget;
class QPainter;

// The widget that shows a window's client area, or nullptr when it is gone.
QWidget* NativeWidgetOf(HWND hWnd);
// The handle of the window whose client widget is `widget` (or contains it).
HWND HandleOfNativeWidget(const QWidget* widget);

// WM_PAINT carries a pointer to this in wParam: paint the dirty rectangle
// (client coordinates) with the painter. Nothing is painted otherwise.
struct PaintRequest {
  QPainter* painter = nullptr;
  RECT dirty;
};
