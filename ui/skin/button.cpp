/*
 * Runs the clickable controls: mouse events set and clear bits in m_uButtonState, and painting
 * picks the image and text colour from those bits. A press captures the button, and a release
 * inside it calls the virtual Activate, which raises the click; options and check boxes then
 * change their selection through Selected. An option with a group name is registered under it with
 * the paint manager, which is how selecting one finds the others to deselect. The name and the
 * registration must therefore change together.
 */
#include "ui/skin/button.h"

#include <string_view>
#include <vector>

#include "ui/skin/accessible.h"
#include "ui/skin/attributes.h"
#include "ui/skin/paint_manager.h"

// --- CButtonUI ---

CButtonUI::CButtonUI() { m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER; }

const char* CButtonUI::GetClass() const { return "ButtonUI"; }

void CButtonUI::SetNormalImage(const std::string& image) {
  m_sNormalImage = image;
  Invalidate();
}

void CButtonUI::SetHotImage(const std::string& image) {
  m_sHotImage = image;
  Invalidate();
}

void CButtonUI::SetPushedImage(const std::string& image) {
  m_sPushedImage = image;
  Invalidate();
}

void CButtonUI::SetFocusedImage(const std::string& image) {
  m_sFocusedImage = image;
  Invalidate();
}

void CButtonUI::SetDisabledImage(const std::string& image) {
  m_sDisabledImage = image;
  Invalidate();
}

void CButtonUI::SetHotTextColor(DWORD argb) {
  m_dwHotTextColor = argb;
  Invalidate();
}

void CButtonUI::SetPushedTextColor(DWORD argb) {
  m_dwPushedTextColor = argb;
  Invalidate();
}

bool CButtonUI::Activate() {
  // A false from the base stops the click. The derived classes test this method's result in turn
  // and leave the selection alone.
  if (!CLabelUI::Activate()) return false;
  if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_CLICK);
  return true;
}

void CButtonUI::SetEnabled(bool enabled) {
  CLabelUI::SetEnabled(enabled);
  // Disabling replaces the whole state, so a press under way loses its capture and the later
  // release raises no click. Enabling clears just the disabled bit.
  m_uButtonState = enabled ? (m_uButtonState & ~UISTATE_DISABLED) : UISTATE_DISABLED;
}

void CButtonUI::SetAttribute(const char* name, const char* value) {
  const std::string_view n = name;
  DWORD argb = 0;
  if (n == "normalimage") {
    SetNormalImage(value);
  } else if (n == "hotimage") {
    SetHotImage(value);
  } else if (n == "pushedimage") {
    SetPushedImage(value);
  } else if (n == "focusedimage") {
    SetFocusedImage(value);
  } else if (n == "disabledimage") {
    SetDisabledImage(value);
  } else if (n == "hottextcolor") {
    if (skin::ParseColor(value, argb)) SetHotTextColor(argb);
  } else if (n == "pushedtextcolor") {
    if (skin::ParseColor(value, argb)) SetPushedTextColor(argb);
  } else if (n == "default") {
    SetDefault(skin::ParseBool(value));
  } else if (n == "cancel") {
    SetCancel(skin::ParseBool(value));
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

void CButtonUI::DoEvent(TEventUI& event) {
  const POINT pt = event.ptMouse;
  const UINT before = m_uButtonState;
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
      // Captured marks the press until the release, while pushed follows the pointer: dragging out
      // of the button clears pushed, and dragging back sets it again.
      if (IsEnabled() && m_rcItem.Contains(pt.x, pt.y)) m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
      break;
    case UIEVENT_MOUSEMOVE:
      if (m_uButtonState & UISTATE_CAPTURED) {
        m_uButtonState =
            m_rcItem.Contains(pt.x, pt.y) ? (m_uButtonState | UISTATE_PUSHED) : (m_uButtonState & ~UISTATE_PUSHED);
      }
      break;
    case UIEVENT_BUTTONUP:
      if (m_uButtonState & UISTATE_CAPTURED) {
        // Both bits go even when the release is outside the button, which is how a user backs out
        // of a press without a click.
        m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
        Invalidate();
        // Activation may remove this control; it stays allocated until the
        // event is over, but nothing else is done with it here.
        if (m_rcItem.Contains(pt.x, pt.y)) Activate();
        return;
      }
      break;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) m_uButtonState |= UISTATE_HOT;
      break;
    case UIEVENT_MOUSELEAVE: m_uButtonState &= ~UISTATE_HOT; break;
    default: CLabelUI::DoEvent(event); return;
  }
  if (m_uButtonState != before) Invalidate();
}

void CButtonUI::PaintStatusImage(PaintContext& ctx) {
  // Disabled wins over pushed, pushed over hot and hot over focused. The pointer stays null for a
  // button in none of these states, which goes straight to the normal image.
  const SharedString* image = nullptr;
  if (!IsEnabled()) {
    image = &m_sDisabledImage;
  } else if (m_uButtonState & UISTATE_PUSHED) {
    image = &m_sPushedImage;
  } else if (m_uButtonState & UISTATE_HOT) {
    image = &m_sHotImage;
  } else if (IsFocused()) {
    image = &m_sFocusedImage;
  }
  // A state without an image of its own shows the normal image.
  if (image && DrawImage(ctx, *image)) return;
  DrawImage(ctx, m_sNormalImage);
}

DWORD CButtonUI::StateTextColor() const {
  if (!IsEnabled()) return m_dwDisabledTextColor;
  // A colour of 0 means none was set, and the next test gets its chance: a pushed button under the
  // pointer with just a hot colour shows its text in the hot colour.
  if ((m_uButtonState & UISTATE_PUSHED) && m_dwPushedTextColor) return m_dwPushedTextColor;
  if ((m_uButtonState & UISTATE_HOT) && m_dwHotTextColor) return m_dwHotTextColor;
  return m_dwTextColor;
}

void CButtonUI::PaintText(PaintContext& ctx) { DrawText(ctx, m_sText, StateTextColor()); }

// --- COptionUI ---

COptionUI::~COptionUI() {
  // The manager's group lists hold plain pointers, so the option must leave its group before its
  // memory goes.
  if (m_pManager && !m_sGroupName.empty()) m_pManager->RemoveOptionGroup(m_sGroupName, this);
}

const char* COptionUI::GetClass() const { return "OptionUI"; }

void COptionUI::SetGroup(const std::string& group) {
  if (group == m_sGroupName) return;
  // The option leaves under the old name, so this must come before the name is overwritten.
  if (m_pManager && !m_sGroupName.empty()) m_pManager->RemoveOptionGroup(m_sGroupName, this);
  m_sGroupName = group;
  if (m_pManager && !m_sGroupName.empty()) m_pManager->AddOptionGroup(m_sGroupName, this);
}

void COptionUI::Selected(bool selected) {
  // This test also ends the recursion below. If A is selected and B becomes so, B calls
  // A.Selected(false), which deselects no one further; A sends its "selectchanged" before B sends
  // its own.
  if (selected == m_bSelected) return;
  m_bSelected = selected;
  Invalidate();
  AnnounceStateChange(this);
  // An option without a manager still changes its flag, but it can reach no group and sends no
  // notification.
  if (m_pManager == nullptr) return;
  if (selected && !m_sGroupName.empty()) {
    // A copy: handlers of the notifications may change the group.
    if (const auto* group = m_pManager->GetOptionGroup(m_sGroupName)) {
      const std::vector<COptionUI*> others = *group;
      for (COptionUI* other : others) {
        if (other != this) other->Selected(false);
      }
    }
  }
  // The manager is tested again because handlers run by the other options' notifications may have
  // detached this one.
  if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_SELECTCHANGED);
}

void COptionUI::SetSelectedImage(const std::string& image) {
  m_sSelectedImage = image;
  Invalidate();
}

void COptionUI::SetSelectedHotImage(const std::string& image) {
  m_sSelectedHotImage = image;
  Invalidate();
}

void COptionUI::SetSelectedTextColor(DWORD argb) {
  m_dwSelectedTextColor = argb;
  Invalidate();
}

void COptionUI::SetForeImage(const std::string& image) {
  m_sForeImage = image;
  Invalidate();
}

bool COptionUI::Activate() {
  // The click is sent first, while m_bSelected still has its old value; "selectchanged" follows
  // from Selected.
  if (!CButtonUI::Activate()) return false;
  // In a group a click selects (a selected option stays selected); alone it toggles.
  Selected(m_sGroupName.empty() ? !m_bSelected : true);
  return true;
}

void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  // This runs before the base call, while m_pManager still names the manager that holds the
  // registration.
  if (m_pManager && m_pManager != manager && !m_sGroupName.empty()) {
    m_pManager->RemoveOptionGroup(m_sGroupName, this);
  }
  CButtonUI::SetManager(manager, parent, init);
  if (init && manager && !m_sGroupName.empty()) manager->AddOptionGroup(m_sGroupName, this);
}

void COptionUI::SetAttribute(const char* name, const char* value) {
  const std::string_view n = name;
  DWORD argb = 0;
  if (n == "group") {
    SetGroup(value);
  } else if (n == "selected") {
    Selected(skin::ParseBool(value));
  } else if (n == "selectedimage") {
    SetSelectedImage(value);
  } else if (n == "selectedhotimage") {
    SetSelectedHotImage(value);
  } else if (n == "selectedtextcolor") {
    if (skin::ParseColor(value, argb)) SetSelectedTextColor(argb);
  } else if (n == "foreimage") {
    SetForeImage(value);
  } else {
    CButtonUI::SetAttribute(name, value);
  }
}

void COptionUI::PaintStatusImage(PaintContext& ctx) {
  // The selected hot image is tried first while the pointer is over the option, then the selected
  // image. If neither draws, the button's own choice of image is used. The fore image goes on top
  // in each state.
  const bool drawn = m_bSelected && (((m_uButtonState & UISTATE_HOT) && DrawImage(ctx, m_sSelectedHotImage)) ||
                                     DrawImage(ctx, m_sSelectedImage));
  if (!drawn) CButtonUI::PaintStatusImage(ctx);
  DrawImage(ctx, m_sForeImage);
}

void COptionUI::PaintText(PaintContext& ctx) {
  // The selected colour beats the hot and pushed colours, but a disabled option keeps the disabled
  // one.
  const bool selectedColor = m_bSelected && m_dwSelectedTextColor != 0 && IsEnabled();
  DrawText(ctx, m_sText, selectedColor ? m_dwSelectedTextColor : StateTextColor());
}

// --- CCheckBoxUI ---

const char* CCheckBoxUI::GetClass() const { return "CheckBoxUI"; }

bool CCheckBoxUI::Activate() {
  // The call skips COptionUI::Activate on purpose: that would already change the selection, and
  // the toggle below would undo it. An unchecked box would go to checked and straight back.
  if (!CButtonUI::Activate()) return false;
  Selected(!m_bSelected);
  return true;
}
