/*
 * Gives skinned controls their stored properties, default painting and default reaction to events.
 * Setters that change only the look ask for a repaint through Invalidate, while those that change
 * size or placement go through NeedParentUpdate, because the parent's layout decides the
 * rectangle. Layout answers by calling SetPos, which stores the rectangle that painting, hit
 * testing and invalidation then use. Skin attributes arrive as text in SetAttribute and end in the
 * same setters. Without a manager the values are still stored and the calls to the window are
 * skipped.
 */
#include "ui/skin/control.h"

#include <string_view>

#include "ui/runtime/window.h"
#include "ui/skin/accessible.h"
#include "ui/skin/attributes.h"
#include "ui/skin/paint_context.h"
#include "ui/skin/paint_manager.h"
#include "ui/skin/render.h"

CControlUI::CControlUI() = default;
CControlUI::~CControlUI() { ForgetAccessible(this); }

const char* CControlUI::GetClass() const { return "ControlUI"; }

void CControlUI::SetName(const std::string& name) {
  if (name == m_sName) return;
  // The old name is moved out first because NameChanged needs both: by then the control already
  // carries the new name, and `old` is what remains of the previous one.
  const std::string old = std::move(m_sName);
  m_sName = name;
  if (m_pManager) m_pManager->NameChanged(this, old);
}

void CControlUI::SetText(const std::string& text) {
  if (text == m_sText) return;
  m_sText = text;
  Invalidate();
  AnnounceNameChange(this);
}

void CControlUI::SetAccessibleName(const std::string& name) {
  if (name == m_sAccessibleName) return;
  m_sAccessibleName = name;
  AnnounceNameChange(this);
}

void CControlUI::SetBkColor(DWORD argb) {
  if (argb == m_dwBkColor) return;
  m_dwBkColor = argb;
  Invalidate();
}

void CControlUI::SetBorderColor(DWORD argb) {
  if (argb == m_dwBorderColor) return;
  m_dwBorderColor = argb;
  Invalidate();
}

void CControlUI::SetBorderSize(int size) {
  if (size == m_nBorderSize) return;
  m_nBorderSize = size;
  Invalidate();
}

void CControlUI::SetBkImage(const std::string& image) {
  if (image == m_sBkImage) return;
  m_sBkImage = image;
  Invalidate();
}

void CControlUI::SetPos(RECT rc, bool needInvalidate) {
  // A move dirties two areas, the old rectangle and the new one, so the first Invalidate has to
  // run before m_rcItem is overwritten. An unchanged rectangle repaints nothing but still clears
  // the pending layout flag.
  const bool moved = !(rc == m_rcItem);
  if (needInvalidate && moved) Invalidate();
  m_rcItem = rc;
  m_bUpdateNeeded = false;
  if (needInvalidate && moved) Invalidate();
}

void CControlUI::SetPadding(RECT padding) {
  m_rcPadding = padding;
  NeedParentUpdate();
}

void CControlUI::SetFixedXY(SIZE xy) {
  m_cXY = xy;
  NeedParentUpdate();
}

void CControlUI::SetFixedWidth(int cx) {
  // Zero is accepted and hands the width back to the container; a negative value keeps the old
  // width, which the "pos" attribute relies on.
  if (cx < 0) return;
  m_cxyFixed.cx = cx;
  NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int cy) {
  if (cy < 0) return;
  m_cxyFixed.cy = cy;
  NeedParentUpdate();
}

void CControlUI::SetMinWidth(int cx) {
  if (cx < 0) return;
  m_cxyMin.cx = cx;
  NeedParentUpdate();
}

void CControlUI::SetMinHeight(int cy) {
  if (cy < 0) return;
  m_cxyMin.cy = cy;
  NeedParentUpdate();
}

void CControlUI::SetMaxWidth(int cx) {
  if (cx < 0) return;
  m_cxyMax.cx = cx;
  NeedParentUpdate();
}

void CControlUI::SetMaxHeight(int cy) {
  if (cy < 0) return;
  m_cxyMax.cy = cy;
  NeedParentUpdate();
}

void CControlUI::SetFloat(bool isFloat) {
  if (isFloat == m_bFloat) return;
  m_bFloat = isFloat;
  NeedParentUpdate();
}

// The answer is the fixed size whatever space is offered; minimum and maximum are not applied
// here.
SIZE CControlUI::EstimateSize(SIZE available) { return m_cxyFixed; }

void CControlUI::SetVisible(bool visible) {
  // Compares the control's own flag, not IsVisible, so the flag can change while a container hides
  // the control and takes effect once m_bInternVisible is true again. Siblings may have to move,
  // hence a layout and not just a repaint.
  if (visible == m_bVisible) return;
  m_bVisible = visible;
  NeedParentUpdate();
}

void CControlUI::SetInternVisible(bool visible) { m_bInternVisible = visible; }

void CControlUI::SetEnabled(bool enabled) {
  if (enabled == m_bEnabled) return;
  m_bEnabled = enabled;
  Invalidate();
  AnnounceStateChange(this);
}

void CControlUI::SetFocus() {
  if (m_pManager) m_pManager->SetFocus(this);
}

bool CControlUI::IsReallyVisible() const {
  // One hidden ancestor is enough for false. Without a manager or a window handle the flags alone
  // decide, so a control that is in no window yet can still give true.
  for (const CControlUI* c = this; c; c = c->m_pParent) {
    if (!c->IsVisible()) return false;
  }
  const HWND hWnd = m_pManager ? m_pManager->GetPaintWindow() : nullptr;
  return hWnd == nullptr || IsWindowVisible(hWnd);
}

void CControlUI::SetAttribute(const char* name, const char* value) {
  // A derived class such as CEditUI tests its own names first and passes the rest down, so a name
  // that matches nothing here is reported as unknown.
  const std::string_view n = name;
  if (n == "name") {
    SetName(value);
  } else if (n == "text") {
    SetText(value);
  } else if (n == "tooltip") {
    SetToolTip(value);
  } else if (n == "accessiblename") {
    SetAccessibleName(value);
  } else if (n == "accessiblerole") {
    SetAccessibleRole(value);
  } else if (n == "pos") {
    // Moves, and sizes only by what is positive: "680,18,0,0" just moves.
    const RECT rc = skin::ParseRect(value);
    // For "680,18,0,0" the width comes out as 0 - 680 = -680 and the height as 0 - 18 = -18, and
    // both setters drop negatives. "10,20,110,50" gives the offset 10,20 and a size of 100 by 30.
    SetFixedXY({rc.left, rc.top});
    SetFixedWidth(rc.right - rc.left);
    SetFixedHeight(rc.bottom - rc.top);
  } else if (n == "float") {
    SetFloat(skin::ParseBool(value));
  } else if (n == "width") {
    SetFixedWidth(skin::ParseInt(value));
  } else if (n == "height") {
    SetFixedHeight(skin::ParseInt(value));
  } else if (n == "minwidth") {
    SetMinWidth(skin::ParseInt(value));
  } else if (n == "minheight") {
    SetMinHeight(skin::ParseInt(value));
  } else if (n == "maxwidth") {
    SetMaxWidth(skin::ParseInt(value));
  } else if (n == "maxheight") {
    SetMaxHeight(skin::ParseInt(value));
  } else if (n == "padding") {
    SetPadding(skin::ParseRect(value));
  } else if (n == "bkcolor" || n == "bkcolor1") {
    DWORD argb = 0;
    // A colour that does not parse leaves the current one in place.
    if (skin::ParseColor(value, argb)) SetBkColor(argb);
  } else if (n == "bkcolor2" || n == "bkcolor3") {
    // Gradients are not drawn: the first colour fills the control.
  } else if (n == "bordercolor") {
    DWORD argb = 0;
    if (skin::ParseColor(value, argb)) SetBorderColor(argb);
  } else if (n == "bordersize") {
    SetBorderSize(skin::ParseInt(value));
  } else if (n == "bkimage") {
    SetBkImage(value);
  } else if (n == "visible") {
    SetVisible(skin::ParseBool(value));
  } else if (n == "enabled") {
    SetEnabled(skin::ParseBool(value));
  } else if (n == "tabstop") {
    SetTabStop(skin::ParseBool(value));
  } else if (n == "mouse") {
    SetMouseEnabled(skin::ParseBool(value));
  } else if (n == "userdata") {
    SetUserData(value);
  } else if (n == "tag") {
    SetTag(static_cast<UINT_PTR>(skin::ParseInt(value)));
  } else {
    CPaintManagerUI::ReportUnknown("unknown attribute " + std::string(name) + " of " + GetClass());
  }
}

void CControlUI::SetAttributeList(const char* list) {
  // Goes through the virtual SetAttribute, so a list may also hold attributes that only the
  // derived class knows.
  for (const auto& [name, value] : skin::ParseAttributeList(list)) {
    SetAttribute(name.c_str(), value.c_str());
  }
}

void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  m_pManager = manager;
  m_pParent = parent;
}

CControlUI* CControlUI::FindControl(FindControlProc proc, void* data, UINT flags) {
  // The filters run before proc sees the control. With UIFIND_HITTEST `data` must point to a POINT
  // in the same client coordinates as m_rcItem, and proc gets that same pointer. A null result
  // means no match and lets a walk go on, which is why the visitor in ForEachControl returns null.
  if ((flags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
  if ((flags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
  if (flags & UIFIND_HITTEST) {
    const POINT* pt = static_cast<const POINT*>(data);
    if (!m_bMouseEnabled || !m_rcItem.Contains(pt->x, pt->y)) return nullptr;
  }
  return proc(this, data);
}

bool CControlUI::Activate() { return IsVisible() && IsEnabled(); }

void CControlUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_SETFOCUS:
      // SetFocus only asks the manager; the flag changes when this event is delivered.
      m_bFocused = true;
      Invalidate();
      break;
    case UIEVENT_KILLFOCUS:
      m_bFocused = false;
      Invalidate();
      break;
    // The event climbs parent by parent until an override of DoEvent keeps it; at the root it ends
    // without effect.
    case UIEVENT_SCROLLWHEEL:
      // Whoever scrolls above us takes the wheel.
      if (m_pParent) m_pParent->DoEvent(event);
      break;
    default: break;
  }
}

void CControlUI::DoPaint(PaintContext& ctx, const RECT& paint) {
  // Layers go from back to front, with the border last so that images and text cannot cover it.
  if (!skin::Intersects(paint, m_rcItem)) return;
  PaintBkColor(ctx);
  PaintBkImage(ctx);
  PaintStatusImage(ctx);
  PaintText(ctx);
  PaintBorder(ctx);
}

void CControlUI::Invalidate() {
  // An empty rectangle covers no pixels, as before the first layout, so there is nothing to
  // repaint.
  if (m_pManager && !m_rcItem.IsEmpty()) m_pManager->Invalidate(m_rcItem);
}

void CControlUI::NeedUpdate() {
  m_bUpdateNeeded = true;
  if (m_pManager) m_pManager->NeedUpdate();
}

void CControlUI::NeedParentUpdate() {
  // A root control has no parent to lay it out, so it marks itself.
  if (m_pParent) {
    m_pParent->NeedUpdate();
  } else {
    NeedUpdate();
  }
}

void CControlUI::PaintBkColor(PaintContext& ctx) { skin::FillRect(ctx.painter, m_rcItem, m_dwBkColor); }

void CControlUI::PaintBkImage(PaintContext& ctx) { DrawImage(ctx, m_sBkImage); }

void CControlUI::PaintBorder(PaintContext& ctx) {
  skin::DrawBorder(ctx.painter, m_rcItem, m_nBorderSize, m_dwBorderColor);
}

bool CControlUI::DrawImage(PaintContext& ctx, const std::string& image, const RECT* dest) {
  return skin::DrawImage(ctx.painter, dest ? *dest : m_rcItem, image);
}
