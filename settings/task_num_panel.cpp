/*
 * Turns a click on one of the numbered buttons into a count sent to the settings window, then
 * closes.
 */
#include "settings/task_num_panel.h"

#include <iterator>
#include <string>

#include "store/settings_keys.h"
#include "ui/skin/control.h"
#include "window/typed_message.h"

void CTaskNumPanel::Notify(TNotifyUI& msg) {
  if (msg.sType != DUI_MSGTYPE_CLICK || msg.pSender == nullptr) return;
  for (size_t i = 0; i < std::size(kDownloadTaskChoices); ++i) {
    // Button names count from 1 and the array from 0: "btn3" matches at i = 2.
    if (msg.pSender->GetName() != "btn" + std::to_string(i + 1)) continue;
    SendTyped<WM_TASKCOUNT_CHOSEN>(m_settingsWnd, kDownloadTaskChoices[i]);
    Close(1);
    return;
  }
}
