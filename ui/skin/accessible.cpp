/*
 * Presents skinned windows, whose controls are drawn and not widgets, to screen readers as a tree
 * of Qt accessibility interfaces. Once the factory is installed, Qt gets a SkinWindowAccessible
 * for a window's widget; it walks the control tree and hands out a ControlAccessible per readable
 * control, made on first request and cached in one shared map. The announce functions turn control
 * changes into Qt events. The interfaces hold plain control pointers, so ForgetAccessible has to
 * run before a control is destroyed.
 */
#include "ui/skin/accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/runtime/native_host.h"
#include "ui/skin/button.h"
#include "ui/skin/container.h"
#include "ui/skin/hosted_text.h"
#include "ui/skin/list.h"
#include "ui/skin/paint_manager.h"
#include "ui/skin/progress.h"

namespace {

// The interfaces made so far, by control; Qt owns them.
std::unordered_map<const CControlUI*, QAccessibleInterface*>& Made() {
  // Allocated once and not freed, so the map can still be used by controls that are destroyed
  // while the program's static objects go away.
  static auto* made = new std::unordered_map<const CControlUI*, QAccessibleInterface*>;
  return *made;
}

bool IsClass(const CControlUI* control, const char* name) { return std::strcmp(control->GetClass(), name) == 0; }

// Goes by the parent's exact class name, so only direct children of a list are rows.
bool IsRow(const CControlUI* control) {
  return control->GetParent() != nullptr && IsClass(control->GetParent(), "ListUI");
}

// An explicit role comes first, then being a list row, then the class. A button placed directly in
// a list is therefore a list item unless its skin names another role.
QAccessible::Role RoleOf(const CControlUI* control) {
  static const struct {
    std::string_view name;
    QAccessible::Role role;
  } kNamed[] = {{"pagetab", QAccessible::PageTab},   {"treeitem", QAccessible::TreeItem},
                {"listitem", QAccessible::ListItem}, {"button", QAccessible::PushButton},
                {"text", QAccessible::StaticText},   {"graphic", QAccessible::Graphic},
                {"menuitem", QAccessible::MenuItem}};
  for (const auto& named : kNamed) {
    // A role name missing from the table falls through to the rules below, though IsReadable still
    // counts the control as readable for having one.
    if (control->GetAccessibleRole() == named.name) return named.role;
  }
  if (IsRow(control)) return QAccessible::ListItem;
  if (IsClass(control, "ButtonUI")) return QAccessible::PushButton;
  if (IsClass(control, "CheckBoxUI")) return QAccessible::CheckBox;
  if (IsClass(control, "OptionUI")) {
    const auto* option = static_cast<const COptionUI*>(control);
    // Options that share a group are presented as radio buttons; one without a group stands alone
    // and toggles like a check box.
    return option->GetGroup().empty() ? QAccessible::CheckBox : QAccessible::RadioButton;
  }
  if (IsClass(control, "LabelUI") || IsClass(control, "TextUI")) return QAccessible::StaticText;
  if (IsClass(control, "ProgressUI")) return QAccessible::ProgressBar;
  if (IsClass(control, "SliderUI")) return QAccessible::Slider;
  if (IsClass(control, "ListUI")) return QAccessible::List;
  if (IsClass(control, "PictureUI") || IsClass(control, "VideoFrameUI")) return QAccessible::Graphic;
  // Also the answer for controls nothing is known about; IsReadable relies on this to look through
  // plain layout containers.
  return QAccessible::Grouping;
}

// Decides both whether a control is reported as focusable and whether it offers an action. It
// follows the role, so a label given the role "button" can be pressed by a reader.
bool IsInteractive(const CControlUI* control) {
  switch (RoleOf(control)) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PageTab:
    case QAccessible::Slider:
    case QAccessible::ListItem:
    case QAccessible::TreeItem:
    case QAccessible::MenuItem: return true;
    default: return false;
  }
}

// Whether a reader sees the control itself (rather than only what it holds).
bool IsReadable(const CControlUI* control) {
  // A name or role set on the control makes it readable whatever its class, even an empty label or
  // a layout container.
  if (!control->GetAccessibleName().empty() || !control->GetAccessibleRole().empty() || IsRow(control)) return true;
  if (IsClass(control, "LabelUI") || IsClass(control, "TextUI")) return !control->GetText().empty();
  // A picture without a tooltip has nothing to say and is skipped as decoration.
  if (IsClass(control, "PictureUI")) return !control->GetToolTip().empty();
  return RoleOf(control) != QAccessible::Grouping || dynamic_cast<const CHostedTextUI*>(control) != nullptr;
}

// The readable controls below `control` (not itself), visible, in skin order,
// looking through the ones a reader does not see.
void CollectReadable(const CControlUI* control, std::vector<CControlUI*>& out) {
  const auto* container = dynamic_cast<const CContainerUI*>(control);
  if (container == nullptr) return;
  for (int i = 0; i < container->GetCount(); ++i) {
    CControlUI* child = container->GetItemAt(i);
    // An invisible child takes everything below it out of the tree, since its own children are not
    // visited.
    if (!child->IsVisible()) continue;
    // The walk stops at a readable child, whose contents then become its own children. For a plain
    // panel holding a button and a label, the result lists the button and the label in the panel's
    // place.
    if (IsReadable(child)) {
      out.push_back(child);
    } else {
      CollectReadable(child, out);
    }
  }
}

// Built afresh on each call, so an index into it holds only until the controls or their visibility
// change. A null control, such as a window without a root, gives an empty list.
std::vector<CControlUI*> ReadableBelow(const CControlUI* control) {
  std::vector<CControlUI*> readable;
  if (control != nullptr) CollectReadable(control, readable);
  return readable;
}

// A row without a name of its own reads its texts as one sentence.
std::string RowSentence(const CControlUI* row) {
  std::string sentence;
  // Only static texts count, so a button's caption in the row is left out. Texts "Report" and "12
  // KB" give "Report，12 KB".
  for (const CControlUI* part : ReadableBelow(row)) {
    if (RoleOf(part) != QAccessible::StaticText || part->GetText().empty()) continue;
    if (!sentence.empty()) sentence += "，";
    sentence += part->GetText();
  }
  return sentence;
}

// The first non-empty one of accessible name, text and tooltip wins; only a row with none of them
// is named by its contents.
QString NameOf(const CControlUI* control) {
  for (const std::string& name : {control->GetAccessibleName(), control->GetText(), control->GetToolTip()}) {
    if (!name.empty()) return QString::fromStdString(name);
  }
  return IsRow(control) ? QString::fromStdString(RowSentence(control)) : QString();
}

QWidget* WidgetOf(const CControlUI* control) {
  return control->GetManager() != nullptr ? NativeWidgetOf(control->GetManager()->GetPaintWindow()) : nullptr;
}

// Declared early because ChildInterface needs it, while its definition needs ControlAccessible,
// which in turn calls ChildInterface.
QAccessibleInterface* InterfaceOf(CControlUI* control);

// A text box is its native widget to a reader, which Qt describes itself.
QAccessibleInterface* ChildInterface(CControlUI* control) {
  if (const auto* hosted = dynamic_cast<const CHostedTextUI*>(control)) {
    // Until the box has its native widget, it is described by a ControlAccessible like other
    // controls.
    if (QWidget* widget = hosted->NativeWidget()) return QAccessible::queryAccessibleInterface(widget);
  }
  return InterfaceOf(control);
}

// Control positions are relative to the paint window, so the corner is mapped to the screen and
// the size kept. Without a widget the rectangle is empty and contains no point.
QRect ScreenRect(const CControlUI* control) {
  QWidget* widget = WidgetOf(control);
  if (widget == nullptr) return {};
  const RECT& rc = control->GetPos();
  return {widget->mapToGlobal(QPoint(rc.left, rc.top)), QSize(rc.Width(), rc.Height())};
}

int IndexIn(const std::vector<CControlUI*>& controls, const QAccessibleInterface* child) {
  for (size_t i = 0; i < controls.size(); ++i) {
    // Comparing pointers works because a control yields the same interface each time, through the
    // map or through Qt's own cache for a native widget.
    if (ChildInterface(controls[i]) == child) return static_cast<int>(i);
  }
  return -1;
}

QAccessibleInterface* ChildAtPoint(const std::vector<CControlUI*>& controls, int x, int y) {
  for (CControlUI* control : controls) {
    // Where controls overlap, the first in skin order is returned. Only this level is searched; a
    // caller goes deeper by asking the returned interface again.
    if (ScreenRect(control).contains(x, y)) return ChildInterface(control);
  }
  return nullptr;
}

// One control.
class ControlAccessible : public QAccessibleInterface,
                          public QAccessibleActionInterface,
                          public QAccessibleValueInterface {
 public:
  // The control is borrowed, not owned. It must outlive this object, which ForgetAccessible
  // ensures by deleting the interface first.
  explicit ControlAccessible(CControlUI* control) : control_(control) {}

  // A control without a manager belongs to no window, so Qt is told not to use its interface.
  bool isValid() const override { return control_->GetManager() != nullptr; }
  // Controls are not QObjects, so Qt cannot find this interface by object. That is why InterfaceOf
  // registers it and the events below are built from the interface.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    QWidget* widget = WidgetOf(control_);
    // Asks the top-level widget, because a widget inside it may have no native window of its own.
    return widget != nullptr ? widget->window()->windowHandle() : nullptr;
  }

  QAccessibleInterface* parent() const override {
    // Skips the unreadable levels that CollectReadable looks through, so going up matches going
    // down. With no readable ancestor, the parent is the interface of the window's widget.
    for (CControlUI* up = control_->GetParent(); up != nullptr; up = up->GetParent()) {
      if (IsReadable(up)) return InterfaceOf(up);
    }
    QWidget* widget = WidgetOf(control_);
    return widget != nullptr ? QAccessible::queryAccessibleInterface(widget) : nullptr;
  }
  int childCount() const override { return static_cast<int>(ReadableBelow(control_).size()); }
  QAccessibleInterface* child(int index) const override {
    const std::vector<CControlUI*> children = ReadableBelow(control_);
    return index >= 0 && index < static_cast<int>(children.size()) ? ChildInterface(children[index]) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override { return IndexIn(ReadableBelow(control_), child); }
  QAccessibleInterface* childAt(int x, int y) const override { return ChildAtPoint(ReadableBelow(control_), x, y); }

  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name: return NameOf(control_);
      case QAccessible::Description: {
        const QString tip = QString::fromStdString(control_->GetToolTip());
        // When the tooltip already served as the name, it is left out here so that a reader does
        // not say it twice.
        return tip != NameOf(control_) ? tip : QString();
      }
      case QAccessible::Value: {
        const auto* progress = dynamic_cast<const CProgressUI*>(control_);
        return progress != nullptr ? QString::number(progress->GetValue()) : QString();
      }
      default: return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override { return ScreenRect(control_); }
  QAccessible::Role role() const override { return RoleOf(control_); }

  QAccessible::State state() const override {
    QAccessible::State state;
    state.invisible = !control_->IsReallyVisible();
    state.disabled = !control_->IsEnabled();
    state.focusable = IsInteractive(control_) && !state.disabled;
    state.focused = control_->GetManager() != nullptr && control_->GetManager()->GetFocus() == control_;
    if (const auto* option = dynamic_cast<const COptionUI*>(control_)) {
      // A page tab reports its state as selected, other options as checked. The chosen tab is thus
      // selectable and selected, but not checkable.
      const bool tab = RoleOf(control_) == QAccessible::PageTab;
      state.checkable = !tab;
      state.checked = !tab && option->IsSelected();
      state.selectable = tab;
      state.selected = tab && option->IsSelected();
    }
    return state;
  }

  // Qt gets an untyped pointer back, so each cast must pick the matching base class: the bases lie
  // at different addresses within the object. The value interface is offered only to controls that
  // really are a CProgressUI, which the unchecked cast in Progress() depends on.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ActionInterface && IsInteractive(control_))
      return static_cast<QAccessibleActionInterface*>(this);
    if (type == QAccessible::ValueInterface && dynamic_cast<CProgressUI*>(control_) != nullptr)
      return static_cast<QAccessibleValueInterface*>(this);
    return nullptr;
  }

  // Actions: what a click does.
  QStringList actionNames() const override {
    return {dynamic_cast<const COptionUI*>(control_) != nullptr ? toggleAction() : pressAction()};
  }
  void doAction(const QString& name) override {
    // Acts only on the one action name this control offers, toggle for options and press for the
    // rest; other names do nothing.
    if (actionNames().contains(name)) control_->Activate();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  // Value: the progress or slider position.
  QVariant currentValue() const override { return Progress()->GetValue(); }
  void setCurrentValue(const QVariant& value) override {
    // Only a slider can be moved by a reader; a progress bar ignores the request.
    if (IsClass(control_, "SliderUI")) Progress()->SetValue(value.toInt());
  }
  QVariant maximumValue() const override { return Progress()->GetMaxValue(); }
  QVariant minimumValue() const override { return Progress()->GetMinValue(); }
  QVariant minimumStepSize() const override { return 1; }

 private:
  CProgressUI* Progress() const { return static_cast<CProgressUI*>(control_); }

  CControlUI* control_;
};

// Returns the same interface for a control for as long as it is in the map. Registering gives Qt
// ownership and an id, and ForgetAccessible later uses that id to delete it.
QAccessibleInterface* InterfaceOf(CControlUI* control) {
  auto& made = Made();
  const auto found = made.find(control);
  if (found != made.end()) return found->second;
  auto* created = new ControlAccessible(control);
  QAccessible::registerAccessibleInterface(created);
  made.emplace(control, created);
  return created;
}

// The widget of a skinned window: its readable controls, then the widgets
// that are no control's (child windows), as its children.
class SkinWindowAccessible : public QAccessibleWidget {
 public:
  // The role is worked out once, when Qt first asks for this widget's interface, and stays the
  // same afterwards.
  explicit SkinWindowAccessible(QWidget* widget) : QAccessibleWidget(widget, RoleFor(widget)) {}

  // Count, child and index all go through Children(), so they agree on the order as long as the
  // window does not change between the calls.
  int childCount() const override { return static_cast<int>(Children().size()); }
  QAccessibleInterface* child(int index) const override {
    const std::vector<QAccessibleInterface*> children = Children();
    return index >= 0 && index < static_cast<int>(children.size()) ? children[index] : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const std::vector<QAccessibleInterface*> children = Children();
    for (size_t i = 0; i < children.size(); ++i) {
      if (children[i] == child) return static_cast<int>(i);
    }
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    for (QAccessibleInterface* child : Children()) {
      if (child->rect().contains(x, y)) return child;
    }
    return nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    CPaintManagerUI* manager = Manager();
    CControlUI* focus = manager != nullptr ? manager->GetFocus() : nullptr;
    // When no control holds the focus, it may be in a child widget, so Qt's own search answers.
    return focus != nullptr ? ChildInterface(focus) : QAccessibleWidget::focusChild();
  }

  // A main window's name is its window title. A dialog's is the title it
  // shows: its first text, when that lies in the title bar; its description
  // is the text after it, so a reader reads a notice's message when it opens.
  QString text(QAccessible::Text t) const override {
    if (role() != QAccessible::Dialog) return QAccessibleWidget::text(t);
    const std::vector<CControlUI*> texts = Texts();
    // With a first text at top 12, that text is the name and the second the description. With a
    // first text at top 80 there is no title: Qt supplies the name, and the first text becomes the
    // description.
    const bool titled = !texts.empty() && texts.front()->GetPos().top < kTitleBarHeight;
    if (t == QAccessible::Name && titled) return NameOf(texts.front());
    if (t == QAccessible::Description && texts.size() > (titled ? 1u : 0u)) return NameOf(texts[titled ? 1 : 0]);
    return QAccessibleWidget::text(t);
  }

 private:
  static constexpr int kTitleBarHeight = 48;

  static QAccessible::Role RoleFor(QWidget* widget) {
    if (!widget->isWindow()) return QAccessible::Pane;  // a page or bar inside a window
    const QWindow* window = widget->windowHandle();
    // A window tied to another as its transient parent counts as a dialog, which also switches on
    // the naming rules in text().
    return window != nullptr && window->transientParent() != nullptr ? QAccessible::Dialog : QAccessible::Window;
  }

  CPaintManagerUI* Manager() const { return CPaintManagerUI::FromWindow(HandleOfNativeWidget(widget())); }
  CControlUI* Root() const {
    CPaintManagerUI* manager = Manager();
    return manager != nullptr ? manager->GetRoot() : nullptr;
  }

  std::vector<CControlUI*> Texts() const {
    std::vector<CControlUI*> texts;
    for (CControlUI* control : ReadableBelow(Root())) {
      if (RoleOf(control) == QAccessible::StaticText && !control->GetText().empty()) texts.push_back(control);
    }
    return texts;
  }

  std::vector<QAccessibleInterface*> Children() const {
    std::vector<QAccessibleInterface*> children;
    for (CControlUI* control : ReadableBelow(Root())) children.push_back(ChildInterface(control));
    for (QWidget* other : widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      // isHidden() is true only for a widget hidden itself, so children still count while the
      // window around them is not yet shown.
      if (other->isWindow() || other->isHidden()) continue;
      QAccessibleInterface* face = QAccessible::queryAccessibleInterface(other);
      // A text box's native widget may already be listed through its control, and must not appear
      // twice.
      if (face != nullptr && std::find(children.begin(), children.end(), face) == children.end())
        children.push_back(face);
    }
    return children;
  }
};

QAccessibleInterface* SkinWindowFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget == nullptr) return nullptr;
  const HWND handle = HandleOfNativeWidget(widget);
  // Accepts a widget only when its handle leads back to that same widget. For others the null
  // result lets Qt go on to its standard interfaces.
  if (handle == nullptr || NativeWidgetOf(handle) != widget) return nullptr;
  return new SkinWindowAccessible(widget);
}

// Reaches only controls that already have an interface. One that was never asked for has no
// outdated state at a reader, so nothing is created for it.
void Announce(CControlUI* control, const std::function<void(QAccessibleInterface*)>& send) {
  if (!QAccessible::isActive()) return;
  const auto found = Made().find(control);
  if (found != Made().end()) send(found->second);
}

}  // namespace

// Call this before Qt is first asked about a window: Qt caches the interface it finds for a
// widget, and a later factory would not replace it.
void InstallSkinAccessibility() { QAccessible::installFactory(&SkinWindowFactory); }

void AnnounceFocus(CControlUI* control) {
  if (!QAccessible::isActive() || control == nullptr || control->GetManager() == nullptr) return;
  // Unlike the other announcements, this creates the interface when needed, because the focus can
  // land on a control no reader has visited. For a text box, the event names its native widget.
  QAccessibleEvent focus(ChildInterface(control), QAccessible::Focus);
  QAccessible::updateAccessibility(&focus);
}

void AnnounceStateChange(CControlUI* control) {
  Announce(control, [](QAccessibleInterface* face) {
    QAccessible::State changed;
    // These bits say which parts of the state may have changed, not their new values; the reader
    // fetches those through state().
    changed.checked = changed.selected = changed.disabled = true;
    QAccessibleStateChangeEvent event(face, changed);
    QAccessible::updateAccessibility(&event);
  });
}

void AnnounceValueChange(CControlUI* control) {
  Announce(control, [](QAccessibleInterface* face) {
    // Null for controls that are not a CProgressUI, which have no value to report.
    if (face->valueInterface() == nullptr) return;
    QAccessibleValueChangeEvent event(face, face->valueInterface()->currentValue());
    QAccessible::updateAccessibility(&event);
  });
}

void AnnounceNameChange(CControlUI* control) {
  Announce(control, [](QAccessibleInterface* face) {
    QAccessibleEvent event(face, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
  });
}

void ForgetAccessible(CControlUI* control) {
  auto& made = Made();
  if (made.empty()) return;
  const auto found = made.find(control);
  if (found == made.end()) return;
  QAccessibleInterface* face = found->second;
  // The entry goes first, so the map does not hold a pointer to a deleted interface. Qt owns the
  // object and deletes it by its id, after which face must not be used.
  made.erase(found);
  QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
}
