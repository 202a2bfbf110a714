#pragma once
// CEditUI: a one-line text box. It hosts a real native line edit over its
// rectangle, so input methods, selection and the clipboard work as usual.

#include <memory>
#include <string>

#include "ui/skin/label.h"

class CEditUI : public CLabelUI {
 public:
  CEditUI();
  ~CEditUI() override;
  const char* GetClass() const override;

  std::string GetText() const override;
  void SetText(const std::string& text) override;
  void SetPasswordMode(bool password);
  bool IsPasswordMode() const { return m_bPassword; }
  void SetMaxChar(int max);
  int GetMaxChar() const { return m_iMaxChar; }
  void SetReadOnly(bool readOnly);
  bool IsReadOnly() const { return m_bReadOnly; }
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
  // The native line edit exists while the control belongs to a window.
  void CreateNative();
  void DestroyNative();
  // Places, shows or hides and styles the native line edit.
  void UpdateNative();

  std::unique_ptr<Native> m_native;
  bool m_bPassword = false;
  bool m_bReadOnly = false;
  int m_iMaxChar = 255;
  DWORD m_dwEditBkColor = 0;
};
