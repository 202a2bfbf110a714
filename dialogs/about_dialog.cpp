#include "dialogs/about_dialog.h"

#include "net/browser.h"
#include "net/service_hosts.h"
#include "ui/skin/control.h"

CGuanyuPanel::CGuanyuPanel() : SkinnedDialog("guanyu.xml", "guanyu", "GuanyuPanel") {}

void CGuanyuPanel::Notify(TNotifyUI& msg) {
  if (msg.sType != DUI_MSGTYPE_CLICK || msg.pSender == nullptr) return;
  const std::string& name = msg.pSender->GetName();
  if (name == "guanbi") Close(1);
  if (name == "women") OpenInBrowser(HomePage());  // the dialog stays open
}
