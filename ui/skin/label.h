#pragma once
// Text controls: CLabelUI (one line) and CTextUI (wrapped text). UI thread
// only.

#include "ui/skin/control.h"

// Text alignment bits (attributes align / valign / endellipsis / wordbreak).
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_END_ELLIPSIS = 0x8000;

class CLabelUI : public CControlUI {
 public:
  CLabelUI();
  const char* GetClass() const override;

  void SetTextStyle(UINT style);
  UINT GetTextStyle() const { return m_uTextStyle; }
  void SetTextColor(DWORD argb);
  DWORD GetTextColor() const { return m_dwTextColor; }
  void SetDisabledTextColor(DWORD argb);
  DWORD GetDisabledTextColor() const { return m_dwDisabledTextColor; }
  // Index into the window's font table; -1 = the window's default font.
  void SetFont(int index);
  int GetFont() const { return m_iFont; }
  RECT GetTextPadding() const { return m_rcTextPadding; }
  void SetTextPadding(RECT padding);

  void SetAttribute(const char* name, const char* value) override;

 protected:
  void PaintText(PaintContext& ctx) override;
  // Draws `text` in the control's rectangle minus text padding.
  void DrawText(PaintContext& ctx, const std::string& text, DWORD argb);

  DWORD m_dwTextColor = 0;
  DWORD m_dwDisabledTextColor = 0;
  int m_iFont = -1;
  UINT m_uTextStyle = DT_VCENTER | DT_SINGLELINE;
  RECT m_rcTextPadding;
};

class CTextUI : public CLabelUI {
 public:
  CTextUI();
  const char* GetClass() const override;
};
