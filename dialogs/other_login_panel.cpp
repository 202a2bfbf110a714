/*
 * Builds the dialog from otherlogin.xml and leaves its clicks to CloseOnGuanbi.
 */
#include "dialogs/other_login_panel.h"

#include "window/close_buttons.h"

COtherLoginPanel::COtherLoginPanel() : SkinnedDialog("otherlogin.xml", "otherlogin", "OtherLoginPanel") {}

void COtherLoginPanel::Notify(TNotifyUI& msg) { CloseOnGuanbi(*this, msg); }
