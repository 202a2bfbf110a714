/*
 * Turns a click in either popup into an entry of its choice table, sends that entry to the bar's
 * window and closes the popup; other notifications leave it open.
 */
#include "player/choice_popups.h"

#include <iterator>
#include <string>

#include "ui/skin/control.h"
#include "window/typed_message.h"

namespace {

// The index of "btn1" … "btnN" that was clicked, or -1.
int ClickedButton(const TNotifyUI& msg, int count) {
  if (msg.sType != DUI_MSGTYPE_CLICK || msg.pSender == nullptr) return -1;
  for (int i = 0; i < count; ++i) {
    // Names count from 1 and the tables from 0: "btn3" returns 2, which picks rate 1.6 or clarity
    // "2".
    if (msg.pSender->GetName() == "btn" + std::to_string(i + 1)) return i;
  }
  return -1;
}

}  // namespace

void CPlayRateWnd::Notify(TNotifyUI& msg) {
  const int chosen = ClickedButton(msg, static_cast<int>(std::size(kPlayRates)));
  if (chosen < 0) return;
  SendTyped<WM_PLAYER_RATE>(m_bar, kPlayRates[chosen]);
  Close(1);
}

void CPlayVersionWnd::Notify(TNotifyUI& msg) {
  const int chosen = ClickedButton(msg, static_cast<int>(std::size(kClarityChoices)));
  if (chosen < 0) return;
  SendTyped<WM_PLAYER_CLARITY>(m_bar, kClarityChoices[chosen]);
  Close(1);
}
