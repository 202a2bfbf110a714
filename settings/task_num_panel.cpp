#include "settings/task_num_panel.h"

#include <iterator>
#include <string>

#include "store/settings_keys.h"
#include "ui/skin/control.h"
#include "window/messages.h"

void CTaskNumPanel::Notify(TNotifyUI& msg) {
  if (msg.sType != DUI_MSGTYPE_CLICK || msg.pSender == nullptr) return;
  for (size_t i = 0; i < std::size(kDownloadTaskChoices); ++i) {
    if (msg.pSender->GetName() != "btn" + std::to_string(i + 1)) continue;
    int count = kDownloadTaskChoices[i];
    ::SendMessage(m_settingsWnd, WM_TASKCOUNT_CHOSEN, reinterpret_cast<WPARAM>(&count));
    Close(1);
    return;
  }
}
