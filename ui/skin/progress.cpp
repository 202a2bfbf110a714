/*
 * Turns an integer range and value into pixels: the bar clips its fore image to the filled share,
 * and the slider adds a thumb and maps mouse points back to values. Attributes and drags both
 * reach the value through SetValue, which clamps it to the range in force at that moment. Painting
 * then derives all geometry afresh from the range, the value and the control's rectangle, so no
 * positions are stored.
 */
#include "ui/skin/progress.h"

#include <QPainter>
#include <algorithm>
#include <string_view>

#include "ui/skin/accessible.h"
#include "ui/skin/attributes.h"
#include "ui/skin/paint_context.h"
#include "ui/skin/paint_manager.h"
#include "ui/skin/render.h"

namespace {

// a * b / c without overflow for the sizes and ranges controls use.
int MulDiv(int a, int b, int c) { return c == 0 ? 0 : static_cast<int>(static_cast<long long>(a) * b / c); }

}  // namespace

// --- CProgressUI ---

CProgressUI::CProgressUI() { m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER; }

const char* CProgressUI::GetClass() const { return "ProgressUI"; }

void CProgressUI::SetHorizontal(bool horizontal) {
  m_bHorizontal = horizontal;
  Invalidate();
}

// Leaves m_nValue as it is. Painting and GetThumbRect clamp a copy, so a value outside the new
// range still draws at the nearer end.
void CProgressUI::SetMinValue(int value) {
  m_nMin = value;
  Invalidate();
}

void CProgressUI::SetMaxValue(int value) {
  m_nMax = value;
  Invalidate();
}

// The minimum is applied last, so it wins if the two limits are crossed. An unchanged result
// returns early, so a drag within one value step neither repaints nor announces anything.
void CProgressUI::SetValue(int value) {
  if (value > m_nMax) value = m_nMax;
  if (value < m_nMin) value = m_nMin;
  if (value == m_nValue) return;
  m_nValue = value;
  Invalidate();
  AnnounceValueChange(this);
}

void CProgressUI::SetForeImage(const std::string& image) {
  m_sForeImage = image;
  Invalidate();
}

void CProgressUI::SetAttribute(const char* name, const char* value) {
  const std::string_view n = name;
  if (n == "hor") {
    SetHorizontal(skin::ParseBool(value));
  } else if (n == "min") {
    SetMinValue(skin::ParseInt(value));
  } else if (n == "max") {
    SetMaxValue(skin::ParseInt(value));
  } else if (n == "value") {
    // Attribute order matters: with the default maximum of 100, a value of 150 is stored as 100
    // even if a max of 200 follows.
    SetValue(skin::ParseInt(value));
  } else if (n == "foreimage") {
    SetForeImage(value);
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

// The fore image covers the control and shows only as far as the value:
// from the left when horizontal, from the bottom when vertical.
void CProgressUI::PaintStatusImage(PaintContext& ctx) {
  const int range = m_nMax - m_nMin;
  // Must come before std::clamp, which needs its bounds in order, and before the division by the
  // range.
  if (range <= 0 || m_sForeImage.empty()) return;
  const int done = std::clamp(m_nValue, m_nMin, m_nMax) - m_nMin;
  RECT shown = m_rcItem;
  if (m_bHorizontal) {
    // A width of 200, range 0..100 and value 25 show the left 50 pixels.
    shown.right = shown.left + MulDiv(m_rcItem.Width(), done, range);
  } else {
    shown.top = shown.bottom - MulDiv(m_rcItem.Height(), done, range);
  }
  if (shown.IsEmpty()) return;
  ctx.painter.save();
  // Clipping instead of narrowing the target reveals the image without squeezing it. Intersecting
  // keeps whatever clip the painter already has.
  ctx.painter.setClipRect(skin::ToQRect(shown), Qt::IntersectClip);
  DrawImage(ctx, m_sForeImage);
  ctx.painter.restore();
}

// --- CSliderUI ---

CSliderUI::CSliderUI() = default;

const char* CSliderUI::GetClass() const { return "SliderUI"; }

void CSliderUI::SetThumbSize(SIZE size) {
  m_szThumb = size;
  Invalidate();
}

RECT CSliderUI::GetThumbRect() const {
  const int range = m_nMax - m_nMin;
  const int done = range > 0 ? std::clamp(m_nValue, m_nMin, m_nMax) - m_nMin : 0;
  const int cx = m_szThumb.cx;
  const int cy = m_szThumb.cy;
  if (m_bHorizontal) {
    // The thumb travels the width less its own size, so it stays inside at both ends: width 110,
    // thumb 10 and value 50 of 0..100 put its left edge at 50.
    const int left = m_rcItem.left + MulDiv(m_rcItem.Width() - cx, done, range);
    const int top = m_rcItem.top + (m_rcItem.Height() - cy) / 2;
    return RECT{left, top, left + cx, top + cy};
  }
  const int top = m_rcItem.bottom - cy - MulDiv(m_rcItem.Height() - cy, done, range);
  const int left = m_rcItem.left + (m_rcItem.Width() - cx) / 2;
  return RECT{left, top, left + cx, top + cy};
}

void CSliderUI::SetThumbImage(const std::string& image) {
  m_sThumbImage = image;
  Invalidate();
}

void CSliderUI::SetThumbHotImage(const std::string& image) {
  m_sThumbHotImage = image;
  Invalidate();
}

void CSliderUI::SetThumbPushedImage(const std::string& image) {
  m_sThumbPushedImage = image;
  Invalidate();
}

void CSliderUI::SetEnabled(bool enabled) {
  CProgressUI::SetEnabled(enabled);
  // Dropping the captured bit ends a drag in progress: later moves are ignored and the release
  // sends no notification.
  if (!enabled) m_uButtonState = 0;
}

void CSliderUI::SetAttribute(const char* name, const char* value) {
  const std::string_view n = name;
  if (n == "thumbimage") {
    SetThumbImage(value);
  } else if (n == "thumbhotimage") {
    SetThumbHotImage(value);
  } else if (n == "thumbpushedimage") {
    SetThumbPushedImage(value);
  } else if (n == "thumbsize") {
    SetThumbSize(skin::ParseSize(value));
  } else {
    CProgressUI::SetAttribute(name, value);
  }
}

// Pressing moves the thumb to the point and captures the mouse; moves follow
// it; the release reports the final value.
void CSliderUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
      if (!IsEnabled()) return;
      m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
      SetValue(ValueAt(event.ptMouse));
      Invalidate();
      return;
    case UIEVENT_MOUSEMOVE:
      if (m_uButtonState & UISTATE_CAPTURED) SetValue(ValueAt(event.ptMouse));
      return;
    case UIEVENT_BUTTONUP:
      if (m_uButtonState & UISTATE_CAPTURED) {
        // State and value are settled before the notification, so its receiver reads the final
        // value. It is sent even when the value did not change.
        m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
        SetValue(ValueAt(event.ptMouse));
        Invalidate();
        if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_VALUECHANGED);
      }
      return;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) m_uButtonState |= UISTATE_HOT;
      Invalidate();
      return;
    case UIEVENT_MOUSELEAVE:
      // Only the hot bit goes; a drag continues while the pointer is outside.
      m_uButtonState &= ~UISTATE_HOT;
      Invalidate();
      return;
    default: CProgressUI::DoEvent(event);
  }
}

void CSliderUI::PaintStatusImage(PaintContext& ctx) {
  // The fill goes first so that the thumb lies on top of it.
  CProgressUI::PaintStatusImage(ctx);
  const SharedString* image = &m_sThumbImage;
  if ((m_uButtonState & UISTATE_PUSHED) && !m_sThumbPushedImage.empty()) {
    image = &m_sThumbPushedImage;
  } else if ((m_uButtonState & UISTATE_HOT) && !m_sThumbHotImage.empty()) {
    image = &m_sThumbHotImage;
  }
  const RECT thumb = GetThumbRect();
  DrawImage(ctx, *image, &thumb);
}

// The value whose thumb would be centred on `pt`, within min..max.
int CSliderUI::ValueAt(POINT pt) const {
  const int range = m_nMax - m_nMin;
  int offset = 0;
  int track = 0;
  if (m_bHorizontal) {
    offset = pt.x - m_rcItem.left - m_szThumb.cx / 2;
    track = m_rcItem.Width() - m_szThumb.cx;
  } else {
    // Measured upwards, because the minimum is at the bottom.
    offset = m_rcItem.bottom - pt.y - m_szThumb.cy / 2;
    track = m_rcItem.Height() - m_szThumb.cy;
  }
  if (track <= 0 || range <= 0) return m_nMin;
  // Adding half a step rounds to the nearest value: offset 50 on a track of 200 with range 3 gives
  // (300 + 200) / 400 = 1. Points beyond the track are caught by the clamp.
  const int value = m_nMin + static_cast<int>((static_cast<long long>(offset) * range * 2 + track) / (2 * track));
  return std::clamp(value, m_nMin, m_nMax);
}
