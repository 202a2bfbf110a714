#pragma once
// Containers: a control that holds and lays out other controls. UI thread
// only.

#include <string>
#include <vector>

#include "ui/skin/control.h"

class CContainerUI : public CControlUI {
 public:
  CContainerUI();
  ~CContainerUI() override;

  const char* GetClass() const override;

  // Children. A container owns its children: removed ones are destroyed
  // (after the current input event, so a handler may remove its own sender).
  CControlUI* GetItemAt(int index) const;
  int GetItemIndex(CControlUI* control) const;
  bool SetItemIndex(CControlUI* control, int index);
  int GetCount() const { return static_cast<int>(m_items.size()); }
  bool Add(CControlUI* control);
  bool AddAt(CControlUI* control, int index);
  bool Remove(CControlUI* control);
  bool RemoveAt(int index);
  void RemoveAll();
  // First control named `name` below this one (depth first), or nullptr.
  CControlUI* FindSubControl(const std::string& name) const;

  RECT GetInset() const { return m_rcInset; }
  void SetInset(RECT inset);
  int GetChildPadding() const { return m_iChildPadding; }
  void SetChildPadding(int padding);
  bool IsMouseChildEnabled() const { return m_bMouseChildEnabled; }
  void SetMouseChildEnabled(bool enabled = true) { m_bMouseChildEnabled = enabled; }

  // Vertical scrolling (attribute vscrollbar="true").
  void EnableScrollBar(bool enableVertical = true);
  bool HasVerticalScrollBar() const { return m_bVScroll; }
  int GetScrollPos() const { return m_iScrollPos; }
  int GetScrollRange() const { return m_iScrollRange; }
  void SetScrollPos(int pos);
  void LineUp();
  void LineDown();

  void SetPos(RECT rc, bool needInvalidate = true) override;
  void SetAttribute(const char* name, const char* value) override;
  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  void SetVisible(bool visible = true) override;
  void SetInternVisible(bool visible = true) override;
  CControlUI* FindControl(FindControlProc proc, void* data, UINT flags) override;
  void DoEvent(TEventUI& event) override;
  void DoPaint(PaintContext& ctx, const RECT& paint) override;

 protected:
  // Places a floating child by its fixed XY and size relative to this container.
  void SetFloatPos(CControlUI* child);
  // The content rectangle: position minus inset and scroll bar.
  RECT ContentRect() const;
  void UpdateScrollRange(int contentHeight, int viewHeight);
  RECT ScrollBarRect() const;
  RECT ScrollThumbRect() const;
  // Lays out the visible children one after another, top to bottom or left
  // to right, with stretching children sharing what fixed ones leave.
  void LayOutLine(bool vertical);
  // A removed child: forgotten by the window at once, destroyed later.
  void ReleaseItem(CControlUI* control);

  std::vector<CControlUI*> m_items;
  RECT m_rcInset;
  int m_iChildPadding = 0;
  bool m_bMouseChildEnabled = true;
  bool m_bVScroll = false;
  int m_iScrollPos = 0;
  int m_iScrollRange = 0;
  int m_iDragOffset = -1;  // scroll thumb drag: mouse offset into the thumb
};

class CVerticalLayoutUI : public CContainerUI {
 public:
  const char* GetClass() const override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
};

class CHorizontalLayoutUI : public CContainerUI {
 public:
  const char* GetClass() const override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
};
