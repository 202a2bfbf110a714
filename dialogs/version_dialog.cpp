#include "dialogs/version_dialog.h"

#include "window/close_buttons.h"

CBanbenPanel::CBanbenPanel() : SkinnedDialog("banben.xml", "banben", "BanbenPanel") {}

void CBanbenPanel::Notify(TNotifyUI& msg) { CloseOnGuanbi(*this, msg); }
