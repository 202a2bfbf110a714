/*
 * Owns a list of child controls, lays them out, scrolls them vertically and passes painting and
 * searches on to them. Changes to the children or the spacing call NeedUpdate; SetPos then
 * measures the content, sets the scroll range and places each visible child, shifted by the scroll
 * position if it does not float. Painting, hit testing and the scroll bar all work from what that
 * layout left in m_rcItem, m_iScrollRange and m_iScrollPos, so these must agree with the
 * children's positions.
 */
#include "ui/skin/container.h"

#include <QPainter>
#include <algorithm>
#include <string_view>

#include "ui/skin/attributes.h"
#include "ui/skin/paint_context.h"
#include "ui/skin/paint_manager.h"
#include "ui/skin/render.h"

namespace {

constexpr int kScrollBarWidth = 8;
constexpr int kMinThumbHeight = 16;
constexpr int kLineHeight = 20;
constexpr int kLinesPerNotch = 3;
constexpr int kWheelDeltaPerNotch = 120;
constexpr DWORD kScrollThumbColor = 0x99C8C8C8;

// `name` must point to a std::string, as FindSubControl passes it.
CControlUI* MatchName(CControlUI* control, void* name) {
  return control->GetName() == *static_cast<const std::string*>(name) ? control : nullptr;
}

// Keeps `v` within [lo, hi]; the minimum wins over the maximum.
int ClampSize(int v, int lo, int hi) { return std::max(std::min(v, hi), lo); }

}  // namespace

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI() {
  // m_items holds owning pointers. A control erased from it must go to ReleaseItem, or nothing
  // here deletes it any more.
  for (CControlUI* item : m_items) delete item;
}

const char* CContainerUI::GetClass() const { return "ContainerUI"; }

CControlUI* CContainerUI::GetItemAt(int index) const {
  return index >= 0 && index < GetCount() ? m_items[index] : nullptr;
}

int CContainerUI::GetItemIndex(CControlUI* control) const {
  const auto it = std::find(m_items.begin(), m_items.end(), control);
  return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

bool CContainerUI::SetItemIndex(CControlUI* control, int index) {
  const int from = GetItemIndex(control);
  if (from < 0 || index < 0 || index >= GetCount()) return false;
  // `index` counts after the removal: moving item 0 of A, B, C to 2 gives B, C, A. The list is one
  // shorter at the insert, so the largest accepted index, GetCount() - 1, appends.
  m_items.erase(m_items.begin() + from);
  m_items.insert(m_items.begin() + index, control);
  NeedUpdate();
  return true;
}

bool CContainerUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CContainerUI::AddAt(CControlUI* control, int index) {
  // Ownership passes to the container only when true is returned; after false the control is still
  // the caller's.
  if (control == nullptr || index < 0 || index > GetCount()) return false;
  m_items.insert(m_items.begin() + index, control);
  if (m_pManager) {
    m_pManager->InitControls(control, this);
  } else {
    // Without a manager only the parent is set. The children get their manager when SetManager
    // later comes down the tree.
    control->SetManager(nullptr, this, false);
  }
  control->SetInternVisible(IsVisible());
  NeedUpdate();
  return true;
}

bool CContainerUI::Remove(CControlUI* control) {
  const int index = GetItemIndex(control);
  return index >= 0 && RemoveAt(index);
}

bool CContainerUI::RemoveAt(int index) {
  CControlUI* control = GetItemAt(index);
  if (control == nullptr) return false;
  m_items.erase(m_items.begin() + index);
  ReleaseItem(control);
  NeedUpdate();
  return true;
}

void CContainerUI::RemoveAll() {
  std::vector<CControlUI*> items;
  // The list is emptied before the first release, so code run meanwhile finds no child that is
  // already on its way out.
  items.swap(m_items);
  for (CControlUI* item : items) ReleaseItem(item);
  m_iScrollPos = 0;
  NeedUpdate();
}

void CContainerUI::ReleaseItem(CControlUI* control) {
  // With a manager the deletion is put off, so a control can be removed from a handler of its own
  // event while its code is still on the stack.
  if (m_pManager) {
    m_pManager->ReapObjects(control);
    m_pManager->AddDelayedCleanup(control);
  } else {
    delete control;
  }
}

CControlUI* CContainerUI::FindSubControl(const std::string& name) const {
  void* data = const_cast<std::string*>(&name);
  for (CControlUI* item : m_items) {
    if (CControlUI* found = item->FindControl(MatchName, data, UIFIND_ME_FIRST)) return found;
  }
  return nullptr;
}

void CContainerUI::SetInset(RECT inset) {
  m_rcInset = inset;
  NeedUpdate();
}

void CContainerUI::SetChildPadding(int padding) {
  m_iChildPadding = padding;
  NeedUpdate();
}

void CContainerUI::EnableScrollBar(bool enableVertical) {
  if (enableVertical == m_bVScroll) return;
  m_bVScroll = enableVertical;
  m_iScrollPos = 0;
  NeedUpdate();
}

void CContainerUI::SetScrollPos(int pos) {
  // The limit is the range of the last layout; a position set before the content has been measured
  // is cut to that.
  pos = std::clamp(pos, 0, m_iScrollRange);
  if (pos == m_iScrollPos) return;
  m_iScrollPos = pos;
  // The same rectangle is laid out again just to move the children by the new scroll position.
  SetPos(m_rcItem, false);
  Invalidate();
}

void CContainerUI::LineUp() { SetScrollPos(m_iScrollPos - kLineHeight); }

void CContainerUI::LineDown() { SetScrollPos(m_iScrollPos + kLineHeight); }

RECT CContainerUI::ContentRect() const {
  RECT rc = skin::Deflate(m_rcItem, m_rcInset);
  // The width depends on the scroll range, so a layout must call UpdateScrollRange before it asks
  // for this rectangle.
  if (m_iScrollRange > 0) rc.right -= kScrollBarWidth;
  return rc;
}

void CContainerUI::UpdateScrollRange(int contentHeight, int viewHeight) {
  m_iScrollRange = m_bVScroll ? std::max(0, contentHeight - viewHeight) : 0;
  // Content that shrank pulls the position back: with a view of 200, going from 500 to 300 cuts
  // the range from 300 to 100, and a position of 250 becomes 100.
  m_iScrollPos = std::clamp(m_iScrollPos, 0, m_iScrollRange);
}

RECT CContainerUI::ScrollBarRect() const {
  const RECT inner = skin::Deflate(m_rcItem, m_rcInset);
  return RECT{inner.right - kScrollBarWidth, inner.top, inner.right, inner.bottom};
}

RECT CContainerUI::ScrollThumbRect() const {
  RECT bar = ScrollBarRect();
  const int view = bar.Height();
  if (m_iScrollRange <= 0 || view <= 0) return bar;
  // The thumb is to the view as the view is to the content. A view of 200 with a range of 300
  // gives 200 * 200 / 500 = 80; at position 150 it starts (200 - 80) * 150 / 300 = 60 below the
  // top. The products are taken in 64 bits so that long content cannot overflow them.
  const int thumb = std::min(
      view, std::max(kMinThumbHeight, static_cast<int>(static_cast<long long>(view) * view / (view + m_iScrollRange))));
  bar.top += static_cast<int>(static_cast<long long>(view - thumb) * m_iScrollPos / m_iScrollRange);
  bar.bottom = bar.top + thumb;
  return bar;
}

void CContainerUI::SetFloatPos(CControlUI* child) {
  const SIZE xy = child->GetFixedXY();
  const SIZE size = child->EstimateSize({m_rcItem.Width(), m_rcItem.Height()});
  const int cx = ClampSize(size.cx, child->GetMinWidth(), child->GetMaxWidth());
  const int cy = ClampSize(size.cy, child->GetMinHeight(), child->GetMaxHeight());
  // Floats are placed from the control's own corner, without the inset or the scroll position, so
  // they stay put while the rest scrolls.
  const int left = m_rcItem.left + xy.cx;
  const int top = m_rcItem.top + xy.cy;
  child->SetPos({left, top, left + cx, top + cy}, false);
}

// Every child fills the content rectangle minus its padding, unless it has a
// fixed size; it then keeps the top-left corner.
void CContainerUI::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  const RECT inner = skin::Deflate(rc, m_rcInset);
  int needed = 0;
  for (CControlUI* item : m_items) {
    if (!item->IsVisible() || item->IsFloat()) continue;
    const RECT pad = item->GetPadding();
    const int cy = item->GetFixedHeight() > 0 ? item->GetFixedHeight() : item->GetMinHeight();
    // The children lie over one another and are not stacked, so the tallest one sets the content
    // height, not the sum. A child without a fixed height counts with its minimum.
    needed = std::max(needed, pad.top + ClampSize(cy, item->GetMinHeight(), item->GetMaxHeight()) + pad.bottom);
  }
  UpdateScrollRange(needed, inner.Height());
  const RECT content = ContentRect();
  for (CControlUI* item : m_items) {
    if (!item->IsVisible()) continue;
    if (item->IsFloat()) {
      SetFloatPos(item);
      continue;
    }
    RECT box = skin::Deflate(content, item->GetPadding());
    box.top -= m_iScrollPos;
    box.bottom -= m_iScrollPos;
    const SIZE size = item->EstimateSize({box.Width(), box.Height()});
    // An estimate of 0 or less means no size of its own, and the child takes the box. The limits
    // apply in both cases, so a child may end up larger than its box.
    const int cx = ClampSize(size.cx > 0 ? size.cx : box.Width(), item->GetMinWidth(), item->GetMaxWidth());
    const int cy = ClampSize(size.cy > 0 ? size.cy : box.Height(), item->GetMinHeight(), item->GetMaxHeight());
    item->SetPos({box.left, box.top, box.left + cx, box.top + cy}, false);
  }
}

void CContainerUI::SetAttribute(const char* name, const char* value) {
  const std::string_view n = name;
  if (n == "inset") {
    SetInset(skin::ParseRect(value));
  } else if (n == "childpadding") {
    SetChildPadding(skin::ParseInt(value));
  } else if (n == "vscrollbar") {
    EnableScrollBar(skin::ParseBool(value));
  } else if (n == "mousechild") {
    SetMouseChildEnabled(skin::ParseBool(value));
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  CControlUI::SetManager(manager, parent, init);
  for (CControlUI* item : m_items) item->SetManager(manager, this, init);
}

void CContainerUI::SetVisible(bool visible) {
  if (visible == m_bVisible) return;
  CControlUI::SetVisible(visible);
  for (CControlUI* item : m_items) item->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool visible) {
  CControlUI::SetInternVisible(visible);
  for (CControlUI* item : m_items) item->SetInternVisible(IsVisible());
}

CControlUI* CContainerUI::FindControl(FindControlProc proc, void* data, UINT flags) {
  // A hidden or disabled container ends the search for its whole subtree when the flags ask for
  // visible or enabled controls.
  if ((flags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
  if ((flags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
  // In a hit test `data` is the point itself; otherwise it belongs to `proc` and must not be read
  // here.
  const POINT* pt = (flags & UIFIND_HITTEST) ? static_cast<const POINT*>(data) : nullptr;
  if (pt && !m_rcItem.Contains(pt->x, pt->y)) return nullptr;
  // With the mouse disabled the container is not hit itself, but its children still can be.
  auto self = [&]() -> CControlUI* { return pt == nullptr || m_bMouseEnabled ? proc(this, data) : nullptr; };

  if (flags & UIFIND_ME_FIRST) {
    if (CControlUI* found = self()) return found;
  }
  // Over the scroll bar the children are passed over, even floating ones, so that the container
  // itself gets the press.
  const bool onScrollBar = pt && m_iScrollRange > 0 && ScrollBarRect().Contains(pt->x, pt->y);
  if ((pt == nullptr || m_bMouseChildEnabled) && !onScrollBar) {
    if (flags & UIFIND_TOP_FIRST) {
      // Floating children are painted over the others, later ones over
      // earlier ones; children outside the view take no hits.
      const RECT content = ContentRect();
      const bool inContent = pt == nullptr || content.Contains(pt->x, pt->y);
      for (const bool floating : {true, false}) {
        if (!floating && !inContent) break;
        for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
          if ((*it)->IsFloat() != floating) continue;
          if (CControlUI* found = (*it)->FindControl(proc, data, flags)) return found;
        }
      }
    } else {
      for (CControlUI* item : m_items) {
        if (CControlUI* found = item->FindControl(proc, data, flags)) return found;
      }
    }
  }
  // Without UIFIND_ME_FIRST the container is the last resort, after its children have declined.
  return (flags & UIFIND_ME_FIRST) ? nullptr : self();
}

void CContainerUI::DoEvent(TEventUI& event) {
  // This comes before the range test, so a drag also ends when the content has shrunk and there is
  // nothing left to scroll.
  if (event.Type == UIEVENT_BUTTONUP) m_iDragOffset = -1;
  if (m_iScrollRange <= 0) {
    CControlUI::DoEvent(event);
    return;
  }
  const POINT pt = event.ptMouse;
  switch (event.Type) {
    case UIEVENT_SCROLLWHEEL:
      // One notch of 120 moves 120 * 3 * 20 / 120 = 60 pixels. A positive delta scrolls towards
      // the top.
      SetScrollPos(m_iScrollPos - GetWheelDelta(event.wParam) * kLinesPerNotch * kLineHeight / kWheelDeltaPerNotch);
      return;
    case UIEVENT_BUTTONDOWN: {
      if (!ScrollBarRect().Contains(pt.x, pt.y)) break;
      const RECT thumb = ScrollThumbRect();
      const int page = ScrollBarRect().Height();
      if (thumb.Contains(pt.x, pt.y)) {
        // The grab point within the thumb is kept, so the thumb does not jump to the pointer on
        // the first move.
        m_iDragOffset = pt.y - thumb.top;
      } else {
        SetScrollPos(m_iScrollPos + (pt.y < thumb.top ? -page : page));
      }
      return;
    }
    case UIEVENT_MOUSEMOVE:
      if (m_iDragOffset >= 0) {
        const RECT bar = ScrollBarRect();
        const int track = bar.Height() - ScrollThumbRect().Height();
        const int top = pt.y - m_iDragOffset - bar.top;
        // The reverse of ScrollThumbRect: with a thumb of 80 in a bar of 200 the track is 120, and
        // a top of 60 at range 300 gives position 150. SetScrollPos clamps a pointer dragged past
        // either end. A thumb that fills the bar leaves no track to divide by.
        SetScrollPos(track > 0 ? static_cast<int>(static_cast<long long>(top) * m_iScrollRange / track) : 0);
        return;
      }
      break;
    default: break;
  }
  CControlUI::DoEvent(event);
}

void CContainerUI::DoPaint(PaintContext& ctx, const RECT& paint) {
  // From here the order is background first, then ordinary children, the scroll bar and the
  // floats, so later layers cover earlier ones.
  if (!skin::Intersects(paint, m_rcItem)) return;
  CControlUI::DoPaint(ctx, paint);
  QPainter& painter = ctx.painter;
  const RECT view = skin::Intersection(paint, ContentRect());
  bool hasFloats = false;
  if (!view.IsEmpty()) {
    painter.save();
    // The clip keeps children scrolled partly out of view from painting over the inset and the
    // scroll bar. The restore lifts it again for the layers that may go there.
    painter.setClipRect(skin::ToQRect(view), Qt::IntersectClip);
    for (CControlUI* item : m_items) {
      if (!item->IsVisible()) continue;
      if (item->IsFloat()) {
        hasFloats = true;
      } else if (skin::Intersects(view, item->GetPos())) {
        item->DoPaint(ctx, view);
      }
    }
    painter.restore();
  } else {
    // The loop that notes the floats did not run, yet a float may lie outside the content
    // rectangle and still need painting. Visibility is tested in the last loop.
    hasFloats = std::any_of(m_items.begin(), m_items.end(), [](CControlUI* c) { return c->IsFloat(); });
  }
  if (m_iScrollRange > 0) {
    const RECT thumb = ScrollThumbRect();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kScrollThumbColor));
    painter.drawRoundedRect(skin::ToQRect(skin::Deflate(thumb, {1, 1, 1, 1})), 3, 3);
    painter.restore();
  }
  if (!hasFloats) return;
  const RECT area = skin::Intersection(paint, m_rcItem);
  painter.save();
  painter.setClipRect(skin::ToQRect(area), Qt::IntersectClip);
  for (CControlUI* item : m_items) {
    if (item->IsVisible() && item->IsFloat() && skin::Intersects(area, item->GetPos())) {
      item->DoPaint(ctx, area);
    }
  }
  painter.restore();
}
