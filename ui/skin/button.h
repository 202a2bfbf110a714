#pragma once
// Clickable controls: CButtonUI, COptionUI (grouped or toggling), CCheckBoxUI.
// UI thread only, as every control.

#include <string>

#include "ui/skin/label.h"

class CButtonUI : public CLabelUI {
 public:
  CButtonUI();
  const char* GetClass() const override;

  void SetNormalImage(const std::string& image);
  const std::string& GetNormalImage() const { return m_sNormalImage; }
  void SetHotImage(const std::string& image);
  const std::string& GetHotImage() const { return m_sHotImage; }
  void SetPushedImage(const std::string& image);
  void SetFocusedImage(const std::string& image);
  void SetDisabledImage(const std::string& image);
  void SetHotTextColor(DWORD argb);
  void SetPushedTextColor(DWORD argb);
  UINT GetButtonState() const { return m_uButtonState; }
  // The window's default button is pressed by Enter when the keyboard focus
  // is on no button ("default"), its cancel button by Esc ("cancel").
  bool IsDefault() const { return m_bDefault; }
  void SetDefault(bool isDefault) { m_bDefault = isDefault; }
  bool IsCancel() const { return m_bCancel; }
  void SetCancel(bool isCancel) { m_bCancel = isCancel; }

  bool Activate() override;  // raises "click"
  void SetEnabled(bool enabled = true) override;
  void SetAttribute(const char* name, const char* value) override;
  void DoEvent(TEventUI& event) override;

 protected:
  void PaintStatusImage(PaintContext& ctx) override;
  void PaintText(PaintContext& ctx) override;
  bool IsTabStopByKind() const override { return IsMouseEnabled(); }
  // The text colour for the current state (hot, pushed, disabled).
  DWORD StateTextColor() const;

  UINT m_uButtonState = 0;
  DWORD m_dwHotTextColor = 0;
  DWORD m_dwPushedTextColor = 0;
  SharedString m_sNormalImage;
  SharedString m_sHotImage;
  SharedString m_sPushedImage;
  SharedString m_sFocusedImage;
  SharedString m_sDisabledImage;
  bool m_bDefault = false;
  bool m_bCancel = false;
};

// An option of a group (one selected per group in a window), or a toggle
// when it has no group. Every change of the selection, by click or by code,
// raises "selectchanged".
class COptionUI : public CButtonUI {
 public:
  ~COptionUI() override;
  const char* GetClass() const override;

  const std::string& GetGroup() const { return m_sGroupName; }
  void SetGroup(const std::string& group);
  bool IsSelected() const { return m_bSelected; }
  virtual void Selected(bool selected);
  void SetSelectedImage(const std::string& image);
  void SetSelectedHotImage(const std::string& image);
  void SetSelectedTextColor(DWORD argb);
  void SetForeImage(const std::string& image);

  bool Activate() override;
  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  void SetAttribute(const char* name, const char* value) override;

 protected:
  void PaintStatusImage(PaintContext& ctx) override;
  void PaintText(PaintContext& ctx) override;

  bool m_bSelected = false;
  SharedString m_sGroupName;
  DWORD m_dwSelectedTextColor = 0;
  SharedString m_sSelectedImage;
  SharedString m_sSelectedHotImage;
  SharedString m_sForeImage;
};

class CCheckBoxUI : public COptionUI {
 public:
  const char* GetClass() const override;
  void SetCheck(bool check) { Selected(check); }
  bool GetCheck() const { return IsSelected(); }
  bool Activate() override;  // toggles, with or without a group
};
