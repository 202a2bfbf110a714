#pragma once
// CControlUI: the base of every skinned control. Controls are windowless: the
// paint manager of their window lays them out, paints them and routes input.
// Controls live and change on the UI thread only; a worker hands its result
// over with PostToUi (ui/runtime/ui_thread.h).

#include <string>

#include "ui/runtime/win_types.h"
#include "ui/skin/shared_string.h"

class CPaintManagerUI;
class CControlUI;
struct PaintContext;  // internal to the skin library

// Input events the paint manager hands to a control.
enum UiEventType {
  UIEVENT_MOUSEMOVE = 1,
  UIEVENT_MOUSELEAVE,
  UIEVENT_MOUSEENTER,
  UIEVENT_BUTTONDOWN,
  UIEVENT_BUTTONUP,
  UIEVENT_DBLCLICK,
  UIEVENT_SCROLLWHEEL,
  UIEVENT_SETFOCUS,
  UIEVENT_KILLFOCUS,
  UIEVENT_KEYDOWN,
};

struct TEventUI {
  int Type = 0;
  CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;
  POINT ptMouse;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// FindControl flags and visitor.
constexpr UINT UIFIND_ALL = 0x0000;
constexpr UINT UIFIND_VISIBLE = 0x0001;
constexpr UINT UIFIND_ENABLED = 0x0002;
constexpr UINT UIFIND_HITTEST = 0x0004;
constexpr UINT UIFIND_TOP_FIRST = 0x0008;
constexpr UINT UIFIND_ME_FIRST = 0x8000;
using FindControlProc = CControlUI* (*)(CControlUI* control, void* data);

// Button state bits.
constexpr UINT UISTATE_FOCUSED = 0x01;
constexpr UINT UISTATE_SELECTED = 0x02;
constexpr UINT UISTATE_DISABLED = 0x04;
constexpr UINT UISTATE_HOT = 0x08;
constexpr UINT UISTATE_PUSHED = 0x10;
constexpr UINT UISTATE_CAPTURED = 0x40;

class CControlUI {
 public:
  CControlUI();
  virtual ~CControlUI();
  CControlUI(const CControlUI&) = delete;
  CControlUI& operator=(const CControlUI&) = delete;

  // Identity.
  const std::string& GetName() const { return m_sName; }
  void SetName(const std::string& name);
  virtual const char* GetClass() const;  // "ControlUI", "ButtonUI", ...
  CControlUI* GetParent() const { return m_pParent; }
  CPaintManagerUI* GetManager() const { return m_pManager; }

  // Text and data.
  virtual std::string GetText() const { return m_sText; }
  virtual void SetText(const std::string& text);
  const std::string& GetToolTip() const { return m_sToolTip; }
  void SetToolTip(const std::string& text) { m_sToolTip = text; }
  const std::string& GetUserData() const { return m_sUserData; }
  void SetUserData(const std::string& data) { m_sUserData = data; }
  UINT_PTR GetTag() const { return m_pTag; }
  // What a screen reader calls the control and what kind it says it is
  // (ui/skin/accessible.h); attributes "accessiblename", "accessiblerole".
  const std::string& GetAccessibleName() const { return m_sAccessibleName; }
  void SetAccessibleName(const std::string& name);
  const std::string& GetAccessibleRole() const { return m_sAccessibleRole; }
  void SetAccessibleRole(const std::string& role) { m_sAccessibleRole = role; }
  void SetTag(UINT_PTR tag) { m_pTag = tag; }

  // Look.
  DWORD GetBkColor() const { return m_dwBkColor; }
  void SetBkColor(DWORD argb);
  DWORD GetBorderColor() const { return m_dwBorderColor; }
  void SetBorderColor(DWORD argb);
  int GetBorderSize() const { return m_nBorderSize; }
  void SetBorderSize(int size);
  const std::string& GetBkImage() const { return m_sBkImage; }
  void SetBkImage(const std::string& image);

  // Geometry. The position is the rectangle that layout gave the control,
  // in client coordinates of its window.
  const RECT& GetPos() const { return m_rcItem; }
  virtual void SetPos(RECT rc, bool needInvalidate = true);
  int GetWidth() const { return m_rcItem.Width(); }
  int GetHeight() const { return m_rcItem.Height(); }
  int GetX() const { return m_rcItem.left; }
  int GetY() const { return m_rcItem.top; }
  RECT GetPadding() const { return m_rcPadding; }
  void SetPadding(RECT padding);
  SIZE GetFixedXY() const { return m_cXY; }  // offset of a floating control in its parent
  void SetFixedXY(SIZE xy);
  int GetFixedWidth() const { return m_cxyFixed.cx; }
  void SetFixedWidth(int cx);  // negative values are ignored
  int GetFixedHeight() const { return m_cxyFixed.cy; }
  void SetFixedHeight(int cy);
  int GetMinWidth() const { return m_cxyMin.cx; }
  void SetMinWidth(int cx);
  int GetMinHeight() const { return m_cxyMin.cy; }
  void SetMinHeight(int cy);
  int GetMaxWidth() const { return m_cxyMax.cx; }
  void SetMaxWidth(int cx);
  int GetMaxHeight() const { return m_cxyMax.cy; }
  void SetMaxHeight(int cy);
  bool IsFloat() const { return m_bFloat; }
  void SetFloat(bool isFloat = true);
  // The size this control asks of its container; 0 = takes what is left.
  virtual SIZE EstimateSize(SIZE available);

  // State.
  virtual bool IsVisible() const { return m_bVisible && m_bInternVisible; }
  virtual void SetVisible(bool visible = true);
  // Set by containers when they are hidden or shown.
  virtual void SetInternVisible(bool visible = true);
  virtual bool IsEnabled() const { return m_bEnabled; }
  virtual void SetEnabled(bool enabled = true);
  bool IsMouseEnabled() const { return m_bMouseEnabled; }
  void SetMouseEnabled(bool enabled = true) { m_bMouseEnabled = enabled; }
  bool IsFocused() const { return m_bFocused; }
  virtual void SetFocus();
  // Whether Tab stops here: by default the kinds a user acts on do; the
  // skin's "tabstop" says otherwise.
  bool IsTabStop() const { return m_tabStop < 0 ? IsTabStopByKind() : m_tabStop != 0; }
  void SetTabStop(bool stop) { m_tabStop = stop ? 1 : 0; }
  // True when the control, every parent and the window are visible.
  bool IsReallyVisible() const;

  // Attributes from the skin or from code (e.g. "font", "pos", "width").
  // Unknown names are reported once and ignored.
  virtual void SetAttribute(const char* name, const char* value);
  void SetAttributeList(const char* list);  // name="value" name2="value2"

  // Framework hooks.
  virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true);
  virtual CControlUI* FindControl(FindControlProc proc, void* data, UINT flags);
  virtual bool Activate();  // user activation (click); false when not possible
  virtual void DoEvent(TEventUI& event);
  virtual void DoPaint(PaintContext& ctx, const RECT& paint);
  void Invalidate();
  void NeedUpdate();        // relayout this control's rectangle
  void NeedParentUpdate();  // relayout the parent (size changed)

 protected:
  virtual void PaintBkColor(PaintContext& ctx);
  virtual void PaintBkImage(PaintContext& ctx);
  virtual void PaintStatusImage(PaintContext& ctx) {}
  virtual void PaintText(PaintContext& ctx) {}
  virtual void PaintBorder(PaintContext& ctx);
  virtual bool IsTabStopByKind() const { return false; }
  // Draws an image descriptor into the control's rectangle; false when missing.
  bool DrawImage(PaintContext& ctx, const std::string& image, const RECT* dest = nullptr);

  CPaintManagerUI* m_pManager = nullptr;
  CControlUI* m_pParent = nullptr;
  SharedString m_sName;
  std::string m_sText;
  SharedString m_sToolTip;
  SharedString m_sAccessibleName;
  SharedString m_sAccessibleRole;
  std::string m_sUserData;
  SharedString m_sBkImage;
  UINT_PTR m_pTag = 0;
  RECT m_rcItem;
  RECT m_rcPadding;
  SIZE m_cXY;
  SIZE m_cxyFixed;
  SIZE m_cxyMin;
  SIZE m_cxyMax{9999, 9999};
  DWORD m_dwBkColor = 0;
  DWORD m_dwBorderColor = 0;
  int m_nBorderSize = 0;
  bool m_bVisible = true;
  bool m_bInternVisible = true;
  bool m_bEnabled = true;
  bool m_bMouseEnabled = true;
  bool m_bFocused = false;
  bool m_bFloat = false;
  bool m_bUpdateNeeded = true;
  signed char m_tabStop = -1;  // -1: as IsTabStopByKind says
};
