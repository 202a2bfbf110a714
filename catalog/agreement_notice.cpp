/*
 * Builds the notice from its skin file and routes its clicks, the close button first.
 */
#include "catalog/agreement_notice.h"

#include "net/browser.h"
#include "net/service_requests.h"
#include "window/close_buttons.h"

CBaoguoxieyi::CBaoguoxieyi() : SkinnedDialog("baoguoxieyi.xml", "baoguoxieyi", "Baoguoxieyi") {}

void CBaoguoxieyi::Notify(TNotifyUI& msg) {
  if (CloseOnGuanbi(*this, msg)) return;
  // A message may carry no sender, so that is ruled out before GetName.
  if (msg.sType == DUI_MSGTYPE_CLICK && msg.pSender != nullptr && msg.pSender->GetName() == "xieyi") {
    OpenInBrowser(AgreementPageUrl());
  }
}
