/*
 * Builds the JSON the automation channel answers with, for a window, a whole control tree or a
 * single control. The three entry points share the helpers for rectangles, text and passwords, so
 * an edit's content is masked the same way in a tree and in a single answer. DescribeTree calls
 * itself for the items of a container and reports a control's own visibility, while
 * DescribeControl also takes the parents and the window into account.
 */
#include "ui/automation/describe.h"

#include <QJsonArray>
#include <QString>

#include "ui/runtime/window.h"
#include "ui/skin/button.h"
#include "ui/skin/container.h"
#include "ui/skin/edit.h"
#include "ui/skin/list.h"
#include "ui/skin/progress.h"

namespace {

void AddRect(QJsonObject& object, const RECT& rc) {
  object["x"] = rc.left;
  object["y"] = rc.top;
  object["width"] = rc.Width();
  object["height"] = rc.Height();
}

bool IsPasswordEdit(const CControlUI& control) {
  const auto* edit = dynamic_cast<const CEditUI*>(&control);
  return edit != nullptr && edit->IsPasswordMode();
}

// The control's text as the channel reports it: a password never leaves the
// program, only one "*" per character of it, so a test can still see how
// much was typed.
void AddText(QJsonObject& object, const CControlUI& control) {
  const QString text = QString::fromStdString(control.GetText());
  if (!IsPasswordEdit(control)) {
    object["text"] = text;
    return;
  }
  // Counted in code points, not UTF-16 units: a letter followed by an emoji has size 3 as a
  // QString but gives two stars.
  object["text"] = QString(static_cast<qsizetype>(text.toUcs4().size()), QLatin1Char('*'));
  object["password"] = true;
}

// Walks from the control up through its parents, so one hidden container is enough for false; the
// window itself is asked last.
bool IsShown(HWND window, const CControlUI& control) {
  for (const CControlUI* c = &control; c != nullptr; c = c->GetParent()) {
    if (!c->IsVisible()) return false;
  }
  return IsWindowVisible(window) != FALSE;
}

}  // namespace

QJsonObject DescribeWindow(HWND window) {
  QJsonObject object;
  const CWindowWnd* owner = WindowFromHandle(window);
  // A handle without a CWindowWnd behind it gets an empty class name.
  object["class"] = QString::fromUtf8(owner != nullptr ? owner->WindowClassName() : "");
  object["title"] = QString::fromStdString(GetWindowText(window));
  object["visible"] = IsWindowVisible(window) != FALSE;
  object["enabled"] = IsWindowEnabled(window) != FALSE;
  RECT rc;
  GetWindowRect(window, &rc);
  AddRect(object, rc);
  return object;
}

QJsonObject DescribeTree(const CControlUI& control) {
  QJsonObject object;
  object["class"] = QString::fromUtf8(control.GetClass());
  object["name"] = QString::fromStdString(control.GetName());
  AddRect(object, control.GetPos());
  object["visible"] = control.IsVisible();
  object["enabled"] = control.IsEnabled();
  AddText(object, control);
  QJsonArray children;
  // A control that is no container skips this and still reports an empty "children" array.
  if (const auto* container = dynamic_cast<const CContainerUI*>(&control)) {
    for (int i = 0; i < container->GetCount(); ++i) {
      children.append(DescribeTree(*container->GetItemAt(i)));
    }
  }
  // A list that makes its rows has children only for the rows it made: it
  // tells how many rows it has and which row each child shows.
  if (const auto* list = dynamic_cast<const CListUI*>(&control); list != nullptr && list->GetRowSource()) {
    object["rows"] = list->GetRowSource()->RowCount();
    // The i-th entry was made from the i-th item above, so the same index finds the list item;
    // skipping an item there would mislabel rows.
    for (int i = 0; i < children.size(); ++i) {
      // toObject() gives a copy, so the changed child has to be stored back into the array.
      QJsonObject child = children[i].toObject();
      child["row"] = list->RowIndexOf(list->GetItemAt(i));
      children[i] = child;
    }
  }
  object["children"] = children;
  return object;
}

QJsonObject DescribeControl(HWND window, const CControlUI& control) {
  QJsonObject object;
  object["class"] = QString::fromUtf8(control.GetClass());
  object["name"] = QString::fromStdString(control.GetName());
  AddText(object, control);
  object["visible"] = IsShown(window, control);
  object["enabled"] = control.IsEnabled();
  object["focused"] = control.IsFocused();
  const auto* option = dynamic_cast<const COptionUI*>(&control);
  // Controls of other types answer false here and 0 for "value", so the keys are present for any
  // control.
  object["selected"] = option != nullptr && option->IsSelected();
  const auto* progress = dynamic_cast<const CProgressUI*>(&control);
  object["value"] = progress != nullptr ? progress->GetValue() : 0;
  object["userdata"] = QString::fromStdString(control.GetUserData());
  AddRect(object, control.GetPos());
  return object;
}
