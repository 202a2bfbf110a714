/*
 * Covers a page with a child window while the page waits for an answer. BeginBusyMark creates the
 * window with its panel hidden and starts a timer; the timer's message brings up the busy text,
 * Fail swaps in the failure view, and End hides the window and posts its close. Callers hold just
 * the handle, which MarkOf turns back into the object for each later call.
 */
#include "window/busy_mark.h"

#include <algorithm>
#include <utility>

#include "ui/base/window_impl_base.h"

namespace {

constexpr UINT_PTR kDelayTimer = 1;
// The panel of each view; the failure's is the skin's own size.
constexpr SIZE kBusyPanel{160, 44};
constexpr SIZE kFailurePanel{400, 130};

class CBusyMark : public WindowImplBase {
 public:
  CBusyMark(BusyCover cover, std::function<void()> onShow)
      : WindowImplBase("busy.xml"), m_cover(cover), m_onShow(std::move(onShow)) {}

  HWND Begin(HWND page) {
    if (Create(page, "busymark", WS_CHILD | WS_CLIPSIBLINGS, 0) == nullptr) return nullptr;
    SetPanelVisible(false);
    // A page cover is on screen from the start, still without its panel; a panel mark stays hidden
    // until ShowView.
    if (m_cover == BusyCover::kPage) {
      RECT client{};
      ::GetClientRect(page, &client);
      ::MoveWindow(GetHWND(), 0, 0, client.right, client.bottom);
      ShowOnTop();
    }
    ::SetTimer(GetHWND(), kDelayTimer, kBusyMarkDelayMs);
    return GetHWND();
  }

  void End() {
    // The window outlives End until the posted WM_CLOSE is handled, so a second End in that gap
    // must do nothing.
    if (m_ended) return;
    m_ended = true;
    ::KillTimer(GetHWND(), kDelayTimer);
    ShowWindow(false);
    // Posted: the mark may be ending from inside its own click ("重试").
    ::PostMessage(GetHWND(), WM_CLOSE);
  }

  void Fail(const std::string& text, std::function<void()> retry) {
    // A failure arriving after End must not bring the hidden mark back. The timer goes too, or its
    // later tick would put the busy text over the failure.
    if (m_ended) return;
    ::KillTimer(GetHWND(), kDelayTimer);
    m_retry = std::move(retry);
    if (CControlUI* label = m_PaintManager.FindControl("failtext")) label->SetText(text);
    ShowView(true);
  }

  void Notify(TNotifyUI& msg) override {
    if (msg.sType != DUI_MSGTYPE_CLICK || msg.pSender == nullptr || msg.pSender->GetName() != "chongshi") return;
    // Moved to a local because the mark may be deleted once its window goes, while the callback
    // still has to run.
    const std::function<void()> retry = std::move(m_retry);
    End();
    if (retry) retry();
  }

 protected:
  const char* GetWindowClassName() const override { return "busymark"; }

  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    // A window timer repeats until it is killed, so it is stopped at its first tick and onShow
    // runs once.
    if (uMsg == WM_TIMER && wParam == kDelayTimer) {
      ::KillTimer(GetHWND(), kDelayTimer);
      ShowView(false);
      if (m_onShow) m_onShow();
      return 0;
    }
    return HandleWithoutHitTest(uMsg, wParam, lParam);
  }

  void OnFinalMessage(HWND) override { delete this; }

 private:
  void SetPanelVisible(bool visible) {
    if (CControlUI* panel = m_PaintManager.FindControl("panel")) panel->SetVisible(visible);
  }

  // Shows the busy text or the failure in a panel of its size, centred over
  // the page (within it, however small the page is).
  void ShowView(bool failure) {
    const SIZE size = failure ? kFailurePanel : kBusyPanel;
    if (CControlUI* busy = m_PaintManager.FindControl("busytext")) busy->SetVisible(!failure);
    if (CControlUI* message = m_PaintManager.FindControl("failure")) message->SetVisible(failure);
    if (CControlUI* panel = m_PaintManager.FindControl("panel")) panel->SetFixedWidth(size.cx);
    if (CControlUI* row = m_PaintManager.FindControl("panelrow")) row->SetFixedHeight(size.cy);
    SetPanelVisible(true);
    // A page cover already has its size. A panel mark is resized to the view but capped by the
    // page: the 400x130 failure over a 300x200 page gets 300x130.
    if (m_cover == BusyCover::kPanel) {
      RECT page{};
      ::GetClientRect(::GetParent(GetHWND()), &page);
      ::MoveWindow(GetHWND(), 0, 0, std::min<int>(size.cx, page.right), std::min<int>(size.cy, page.bottom));
      CenterWindow();
    }
    ShowOnTop();
  }

  void ShowOnTop() {
    ::SetWindowPos(GetHWND(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(true, false);
  }

  const BusyCover m_cover;
  const std::function<void()> m_onShow;
  std::function<void()> m_retry;
  bool m_ended = false;
};

// Gives null when the handle belongs to a window of another class, which makes the calls below do
// nothing.
CBusyMark* MarkOf(HWND mark) { return mark ? dynamic_cast<CBusyMark*>(WindowFromHandle(mark)) : nullptr; }

}  // namespace

HWND BeginBusyMark(HWND page, BusyCover cover, std::function<void()> onShow) {
  if (!::IsWindow(page)) return nullptr;
  // Deletes itself with its window, also when the window goes while it is made.
  auto* mark = new CBusyMark(cover, std::move(onShow));
  return mark->Begin(page);
}

void EndBusyMark(HWND mark) {
  if (CBusyMark* busy = MarkOf(mark)) busy->End();
}

void ShowBusyFailure(HWND mark, const std::string& text, std::function<void()> retry) {
  if (CBusyMark* busy = MarkOf(mark)) busy->Fail(text, std::move(retry));
}
