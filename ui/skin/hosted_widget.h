#pragma once
// Internal to the skin library: a native Qt widget that a control hosts over
// its rectangle (the text boxes), so input methods, selection and the
// clipboard work as usual. UI thread only.

#include "ui/runtime/win_types.h"

class QObject;
class QWidget;
class CControlUI;

// Reports the widget's keyboard focus as the control's: on focus in the
// control takes the window's focus and "setfocus" goes out, on focus out
// "killfocus". Returns the filter, a child of the widget; deleting it ends
// the reports, and it serves as the context of the widget's connections.
QObject* ReportFocusAsControl(QWidget& widget, CControlUI& control);

// Places the widget over `box` (client coordinates) while the control and
// every parent are visible, showing only the part inside the parents'
// rectangles (a scrolled list); hides it otherwise.
void PlaceOverControl(QWidget& widget, const CControlUI& control, const RECT& box);
