/*
 * Turns skin attributes into text settings and draws the control's text with them. The setters
 * store a value and invalidate the control, so the change shows at the next paint. Attributes not
 * known here go on to CControlUI. PaintText picks the colour by enabled state, and DrawText
 * replaces an unset one.
 */
#include "ui/skin/label.h"

#include <string_view>

#include "ui/skin/attributes.h"
#include "ui/skin/paint_context.h"
#include "ui/skin/render.h"

namespace {

constexpr DWORD kDefaultTextColor = 0xFF000000;
constexpr DWORD kDefaultDisabledTextColor = 0xFFA7A6AA;

}  // namespace

CLabelUI::CLabelUI() = default;

const char* CLabelUI::GetClass() const { return "LabelUI"; }

void CLabelUI::SetTextStyle(UINT style) {
  m_uTextStyle = style;
  Invalidate();
}

void CLabelUI::SetTextColor(DWORD argb) {
  m_dwTextColor = argb;
  Invalidate();
}

void CLabelUI::SetDisabledTextColor(DWORD argb) {
  m_dwDisabledTextColor = argb;
  Invalidate();
}

void CLabelUI::SetFont(int index) {
  m_iFont = index;
  Invalidate();
}

void CLabelUI::SetTextPadding(RECT padding) {
  m_rcTextPadding = padding;
  Invalidate();
}

void CLabelUI::SetAttribute(const char* name, const char* value) {
  const std::string_view n = name;
  const std::string_view v = value;
  DWORD argb = 0;
  if (n == "textcolor") {
    // A value that does not parse leaves the present colour alone.
    if (skin::ParseColor(v, argb)) SetTextColor(argb);
  } else if (n == "disabledtextcolor") {
    if (skin::ParseColor(v, argb)) SetDisabledTextColor(argb);
  } else if (n == "font") {
    SetFont(skin::ParseInt(v));
  } else if (n == "align") {
    // Both bits go first, so "left", or a value not known here, ends as DT_LEFT, which is 0.
    UINT style = m_uTextStyle & ~(DT_CENTER | DT_RIGHT);
    if (v == "center") style |= DT_CENTER;
    if (v == "right") style |= DT_RIGHT;
    SetTextStyle(style);
  } else if (n == "valign") {
    UINT style = m_uTextStyle & ~(DT_VCENTER | DT_BOTTOM);
    if (v == "vcenter" || v == "center") style |= DT_VCENTER;
    if (v == "bottom") style |= DT_BOTTOM;
    SetTextStyle(style);
  } else if (n == "textpadding") {
    SetTextPadding(skin::ParseRect(v));
  } else if (n == "endellipsis") {
    SetTextStyle(skin::ParseBool(v) ? (m_uTextStyle | DT_END_ELLIPSIS) : (m_uTextStyle & ~DT_END_ELLIPSIS));
  } else if (n == "wordbreak" || n == "multiline") {
    // Exactly one of the two bits is set afterwards: the default style 0x24 becomes 0x14 for true
    // and stays 0x24 for false.
    const UINT lines = DT_WORDBREAK | DT_SINGLELINE;
    SetTextStyle((m_uTextStyle & ~lines) | (skin::ParseBool(v) ? DT_WORDBREAK : DT_SINGLELINE));
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

void CLabelUI::PaintText(PaintContext& ctx) {
  DrawText(ctx, m_sText, IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor);
}

void CLabelUI::DrawText(PaintContext& ctx, const std::string& text, DWORD argb) {
  if (text.empty()) return;
  // 0 counts as unset. A disabled label with only "textcolor" given therefore gets the default
  // grey, not its own colour.
  if (argb == 0) argb = IsEnabled() ? kDefaultTextColor : kDefaultDisabledTextColor;
  skin::DrawText(ctx.painter, skin::Deflate(m_rcItem, m_rcTextPadding), text, argb, skin::FontFor(ctx.manager, m_iFont),
                 m_uTextStyle);
}

// Replaces the label's style as a whole, so wrapped text starts at the top instead of being
// centred vertically.
CTextUI::CTextUI() { m_uTextStyle = DT_WORDBREAK; }

const char* CTextUI::GetClass() const { return "TextUI"; }
