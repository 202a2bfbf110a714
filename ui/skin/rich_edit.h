#pragma once
// CRichEditUI: a text box of several lines. It hosts a real native plain-text
// edit over its rectangle, which wraps the text at its width and shows a
// vertical scroll bar when the text is taller, so input methods, selection
// and the clipboard work as usual. Return starts a new line. UI thread only.

#include <memory>
#include <string>

#include "ui/skin/label.h"

class CRichEditUI : public CLabelUI {
 public:
  CRichEditUI();
  ~CRichEditUI() override;
  const char* GetClass() const override;

  // UTF-8, lines separated by "\n".
  std::string GetText() const override;
  // Keeps at most GetMaxChar() characters (UTF-16 units, as typing counts them).
  void SetText(const std::string& text) override;
  // Typing and pasting stop at this many characters; a longer text is cut.
  void SetMaxChar(int max);
  int GetMaxChar() const { return m_iMaxChar; }
  void SetReadOnly(bool readOnly);
  bool IsReadOnly() const { return m_bReadOnly; }
  // The text box's own background (0: transparent, the skin shows through).
  void SetNativeBkColor(DWORD argb);

  void SetPos(RECT rc, bool needInvalidate = true) override;
  void SetVisible(bool visible = true) override;
  void SetInternVisible(bool visible = true) override;
  void SetEnabled(bool enabled = true) override;
  void SetFocus() override;
  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  void SetAttribute(const char* name, const char* value) override;

 protected:
  void PaintText(PaintContext& ctx) override {}

 private:
  struct Native;
  // The native text box exists while the control belongs to a window.
  void CreateNative();
  void DestroyNative();
  // Places, shows or hides and styles the native text box.
  void UpdateNative();
  // Removes what typing or pasting put beyond the maximum, before the cursor.
  void DropExcess();

  std::unique_ptr<Native> m_native;
  bool m_bReadOnly = false;
  int m_iMaxChar = 32767;  // as a native line edit's default
  DWORD m_dwEditBkColor = 0;
};
