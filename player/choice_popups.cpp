#include "player/choice_popups.h"

#include <iterator>
#include <string>

#include "ui/skin/control.h"
#include "window/messages.h"

namespace {

// The index of "btn1" … "btnN" that was clicked, or -1.
int ClickedButton(const TNotifyUI& msg, int count) {
  if (msg.sType != DUI_MSGTYPE_CLICK || msg.pSender == nullptr) return -1;
  for (int i = 0; i < count; ++i) {
    if (msg.pSender->GetName() == "btn" + std::to_string(i + 1)) return i;
  }
  return -1;
}

}  // namespace

void CPlayRateWnd::Notify(TNotifyUI& msg) {
  const int chosen = ClickedButton(msg, static_cast<int>(std::size(kPlayRates)));
  if (chosen < 0) return;
  float rate = kPlayRates[chosen];
  ::SendMessage(m_bar, WM_PLAYER_RATE, reinterpret_cast<WPARAM>(&rate));
  Close(1);
}

void CPlayVersionWnd::Notify(TNotifyUI& msg) {
  const int chosen = ClickedButton(msg, static_cast<int>(std::size(kClarityChoices)));
  if (chosen < 0) return;
  std::string clarity = kClarityChoices[chosen];
  ::SendMessage(m_bar, WM_PLAYER_CLARITY, reinterpret_cast<WPARAM>(&clarity));
  Close(1);
}
