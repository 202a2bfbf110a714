/*
 * Ties a native widget to the skin control it lies over. An event filter turns the widget's focus
 * changes, mouse presses and Tab keys into calls on the control's paint manager, and all events
 * but Tab still reach the widget. Placement walks up the control's parents to find whether, and
 * how much of, the widget may show.
 */
#include "ui/skin/hosted_widget.h"

#include <QEvent>
#include <QKeyEvent>
#include <QRegion>
#include <QWidget>

#include "ui/skin/control.h"
#include "ui/skin/paint_manager.h"
#include "ui/skin/render.h"

namespace {

// Holds a plain reference to the control, so it must be deleted before the control is.
class FocusReporter : public QObject {
 public:
  FocusReporter(QWidget& widget, CControlUI& control) : QObject(&widget), m_control(control) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    CPaintManagerUI* manager = m_control.GetManager();
    if (manager == nullptr) return false;
    switch (event->type()) {
      case QEvent::FocusIn:
        // Tab gave the control the window's focus before the widget's.
        if (manager->GetFocus() != &m_control) manager->SetFocus(&m_control);
        manager->SendNotify(&m_control, DUI_MSGTYPE_SETFOCUS);
        break;
      case QEvent::FocusOut: manager->SendNotify(&m_control, DUI_MSGTYPE_KILLFOCUS); break;
      case QEvent::MouseButtonPress:
        if (manager->IsFocusFromKeyboard()) manager->SetFocus(&m_control);  // the mouse took over: no ring
        break;
      case QEvent::KeyPress: {
        // Tab leaves the text box for the window's next control, also Tab
        // with Ctrl (a box of several lines may take plain Tab as text).
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab) break;
        const bool back = key == Qt::Key_Backtab || static_cast<QKeyEvent*>(event)->modifiers() & Qt::ShiftModifier;
        manager->MoveFocus(!back);
        // Stops the event here, so the widget neither inserts a tab nor moves Qt's own focus as
        // well.
        return true;
      }
      default: break;
    }
    return false;
  }

 private:
  CControlUI& m_control;
};

}  // namespace

QObject* ReportFocusAsControl(QWidget& widget, CControlUI& control) {
  auto* reporter = new FocusReporter(widget, control);
  widget.installEventFilter(reporter);
  return reporter;
}

void PlaceOverControl(QWidget& widget, const CControlUI& control, const RECT& box) {
  RECT shown = box;
  bool visible = true;
  for (const CControlUI* c = &control; c; c = c->GetParent()) {
    visible = visible && c->IsVisible();
    if (c != &control) shown = skin::Intersection(shown, c->GetPos());
  }
  visible = visible && !shown.IsEmpty();
  if (visible) {
    widget.setGeometry(skin::ToQRect(box));
    if (shown == box) {
      widget.clearMask();
    } else {
      // A mask is in the widget's own coordinates: with a box at top 50 and a parent starting at
      // 70, the visible part starts at 20.
      widget.setMask(QRegion(skin::ToQRect(shown).translated(-box.left, -box.top)));
    }
  }
  widget.setVisible(visible);
}
