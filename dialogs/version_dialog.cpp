/*
 * Shows the program's version in a label, which OnCreate fills after the base class has handled
 * the creation, provided the skin has that label; clicks go to CloseOnGuanbi.
 */
#include "dialogs/version_dialog.h"

#include <string>

#include "core/version.h"
#include "window/close_buttons.h"

CBanbenPanel::CBanbenPanel() : SkinnedDialog("banben.xml", "banben", "BanbenPanel") {}

LRESULT CBanbenPanel::OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  const LRESULT result = SkinnedDialog::OnCreate(uMsg, wParam, lParam, bHandled);
  if (CControlUI* label = m_PaintManager.FindControl("banbenhao"))
    label->SetText(std::string("学习客户端 版本 ") + ProgramVersion());
  return result;
}

void CBanbenPanel::Notify(TNotifyUI& msg) { CloseOnGuanbi(*this, msg); }
