// The paint manager's keyboard side: Tab and Shift+Tab through a window's
// controls and on through its child windows, the list keys, Enter, Space and
// Esc with default and cancel buttons, and the focus ring.
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "ui/runtime/native_host.h"
#include "ui/runtime/window.h"
#include "ui/skin/button.h"
#include "ui/skin/container.h"
#include "ui/skin/control_walk.h"
#include "ui/skin/hosted_text.h"
#include "ui/skin/list.h"
#include "ui/skin/paint_manager.h"
#include "ui/skin/render.h"

namespace {

// The focus ring: the accent of the skins' palette ("accent"), a band of 2
// pixels around the control, 1 pixel away from it.
constexpr DWORD kFocusRingColor = 0xFFFF6200;
constexpr int kFocusRingGap = 1;
constexpr int kFocusRingWidth = 2;

// The control the focus ring goes around when `focus` has the focus: a text
// box lying in a field its parent draws (a background of its own) rings the
// whole field.
const CControlUI* RingedControl(const CControlUI* focus) {
  const CControlUI* parent = focus->GetParent();
  const bool inField = dynamic_cast<const CHostedTextUI*>(focus) != nullptr && parent != nullptr &&
                       (!parent->GetBkImage().empty() || parent->GetBkColor() != 0);
  return inField ? parent : focus;
}

// The windows Tab goes through one after the other: the top-level window of
// `hWnd` and its visible child windows (the main window's pages and strips),
// each before its children, in the order they were made.
std::vector<CPaintManagerUI*> TabCycle(HWND hWnd) {
  const auto isChild = [](HWND h) {
    const QWidget* widget = NativeWidgetOf(h);
    return widget && !widget->isWindow() && GetParent(h) != nullptr;
  };
  HWND top = hWnd;
  while (isChild(top)) top = GetParent(top);
  const std::vector<HWND> windows = GetAllWindows();
  std::vector<CPaintManagerUI*> cycle;
  const auto visit = [&](const auto& self, HWND h) -> void {
    if (!IsWindowVisible(h)) return;
    if (CPaintManagerUI* manager = CPaintManagerUI::FromWindow(h)) cycle.push_back(manager);
    for (HWND child : windows) {
      if (isChild(child) && GetParent(child) == h) self(self, child);
    }
  };
  visit(visit, top);
  return cycle;
}

}  // namespace

bool CPaintManagerUI::CanTakeTabFocus(const CControlUI* control) const {
  if (!control->IsTabStop() || !control->IsEnabled()) return false;
  // Only what shows and takes clicks: not inside a hidden or disabled
  // parent, nor scrolled out of a list's view.
  RECT shown = control->GetPos();
  for (const CControlUI* c = control; c; c = c->GetParent()) {
    if (!c->IsVisible()) return false;
    if (c == control) continue;
    if (!c->IsEnabled()) return false;
    const auto* box = dynamic_cast<const CContainerUI*>(c);
    if (box && !box->IsMouseChildEnabled()) return false;
    shown = skin::Intersection(shown, c->GetPos());
  }
  return !shown.IsEmpty();
}

bool CPaintManagerUI::MoveFocus(bool forward) {
  if (m_pRoot == nullptr) return false;
  UpdateLayout();
  // The tab stops in the skin's order, and where the focus stands among them.
  std::vector<CControlUI*> stops;
  std::ptrdiff_t after = -1;  // stops before the focus (or the focus itself)
  ForEachControl(m_pRoot, [&](CControlUI* c) {
    const bool stop = CanTakeTabFocus(c);
    if (stop) stops.push_back(c);
    if (c == m_pFocus) after = static_cast<std::ptrdiff_t>(stops.size()) - (stop ? 1 : 0);
  });
  const auto count = static_cast<std::ptrdiff_t>(stops.size());
  std::ptrdiff_t next = forward ? 0 : count - 1;  // without a focus: the first or the last
  if (after >= 0) {
    const bool onStop = after < count && stops[after] == m_pFocus;
    next = forward ? after + (onStop ? 1 : 0) : after - 1;
  }
  // Past the first or the last: the next window of the cycle, else around.
  if ((after >= 0 || count == 0) && (next < 0 || next >= count) && PassFocusOn(forward)) return true;
  if (count == 0) return false;
  FocusByKeyboard(stops[(next + count) % count]);
  return true;
}

bool CPaintManagerUI::PassFocusOn(bool forward) {
  static bool passing = false;  // a window without stops passes on no further
  if (passing || m_hWndPaint == nullptr) return false;
  const std::vector<CPaintManagerUI*> cycle = TabCycle(m_hWndPaint);
  const auto at = std::find(cycle.begin(), cycle.end(), this);
  if (at == cycle.end()) return false;
  const std::size_t n = cycle.size();
  const std::size_t self = static_cast<std::size_t>(at - cycle.begin());
  passing = true;
  bool passed = false;
  for (std::size_t step = 1; step < n && !passed; ++step) {
    CPaintManagerUI* other = cycle[(self + (forward ? step : n - step)) % n];
    other->SetFocus(nullptr);
    passed = other->MoveFocus(forward);
  }
  passing = false;
  // The window that passed the focus shows it no more.
  if (passed) SetFocus(nullptr);
  return passed;
}

void CPaintManagerUI::FocusByKeyboard(CControlUI* control) {
  const std::weak_ptr<Lifetime> alive = Alive();
  control->SetFocus();  // a text box also takes the native focus
  if (!alive.expired() && m_pFocus == control) SetFocus(control, true);
}

bool CPaintManagerUI::MoveFocusInList(WPARAM key) {
  CListUI* list = nullptr;
  for (CControlUI* c = m_pFocus; c && list == nullptr; c = c->GetParent())
    list = dynamic_cast<CListUI*>(c->GetParent());
  const int row = list ? list->RowOf(m_pFocus) : -1;
  if (row < 0) return false;
  const int count = list->RowCount();
  const bool down = key == VK_DOWN || key == VK_HOME;
  const int first = key == VK_HOME ? 0 : key == VK_END ? count - 1 : down ? row + 1 : row - 1;
  // Kept: scrolling may take the focused control for another row.
  const std::string name = m_pFocus->GetName();
  for (int i = first; i >= 0 && i < count; i += down ? 1 : -1) {
    CControlUI* rowControl = list->ScrollRowIntoView(i);
    if (rowControl == nullptr) continue;
    CControlUI* next = name.empty() ? nullptr : FindSubControlByName(rowControl, name);
    if (next == nullptr || !CanTakeTabFocus(next)) {
      next = rowControl->FindControl(
          [](CControlUI* c, void* self) -> CControlUI* {
            return static_cast<const CPaintManagerUI*>(self)->CanTakeTabFocus(c) ? c : nullptr;
          },
          this, UIFIND_VISIBLE | UIFIND_ME_FIRST);
    }
    if (next) {
      FocusByKeyboard(next);
      return true;
    }
  }
  return true;  // at the first or last row: the focus stays
}

bool CPaintManagerUI::HandleKey(WPARAM key, LPARAM modifiers) {
  if (modifiers & MK_ALT) return false;
  if (key == VK_TAB) return MoveFocus((modifiers & MK_SHIFT) == 0);
  if (modifiers & MK_CONTROL) return false;
  // A focused button takes Enter and Space itself, as a click.
  auto* focused = dynamic_cast<CButtonUI*>(m_pFocus);
  if (focused && !focused->IsEnabled()) focused = nullptr;
  switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END: return MoveFocusInList(key);
    case VK_SPACE: return focused && focused->Activate();
    case VK_RETURN:
      if (focused) return focused->Activate();
      if (CButtonUI* button = FindMarkedButton(false)) return button->Activate();
      return false;
    case VK_ESCAPE:
      if (CButtonUI* button = FindMarkedButton(true)) return button->Activate();
      return false;
    default: return false;
  }
}

CButtonUI* CPaintManagerUI::FindMarkedButton(bool cancel) const {
  if (m_pRoot == nullptr) return nullptr;
  return static_cast<CButtonUI*>(m_pRoot->FindControl(
      [](CControlUI* control, void* data) -> CControlUI* {
        const auto* button = dynamic_cast<const CButtonUI*>(control);
        if (button == nullptr || !button->IsEnabled()) return nullptr;
        const bool marked = *static_cast<const bool*>(data) ? button->IsCancel() : button->IsDefault();
        return marked ? control : nullptr;
      },
      &cancel, UIFIND_VISIBLE | UIFIND_ME_FIRST));
}

RECT CPaintManagerUI::FocusRingRect(const CControlUI* control) {
  constexpr int out = kFocusRingGap + kFocusRingWidth;
  const RECT& rc = RingedControl(control)->GetPos();
  return {rc.left - out, rc.top - out, rc.right + out, rc.bottom + out};
}

void CPaintManagerUI::InvalidateFocusRing(const CControlUI* control) {
  if (control && !control->GetPos().IsEmpty()) Invalidate(FocusRingRect(control));
}

// Drawn over everything else, in device-independent pixels with filled
// rectangles, so it stays sharp on screens with more device pixels. A
// scrolling list cuts it where it cuts the control.
void CPaintManagerUI::PaintFocusRing(QPainter& painter) {
  if (!IsFocusFromKeyboard() || m_pFocus->GetPos().IsEmpty()) return;
  for (const CControlUI* c = m_pFocus; c; c = c->GetParent()) {
    if (!c->IsVisible()) return;
  }
  painter.save();
  for (const CControlUI* c = RingedControl(m_pFocus)->GetParent(); c; c = c->GetParent()) {
    const auto* box = dynamic_cast<const CContainerUI*>(c);
    if (box && box->HasVerticalScrollBar()) painter.setClipRect(skin::ToQRect(c->GetPos()), Qt::IntersectClip);
  }
  painter.setRenderHint(QPainter::Antialiasing, false);
  skin::DrawBorder(painter, FocusRingRect(m_pFocus), kFocusRingWidth, kFocusRingColor);
  painter.restore();
}
