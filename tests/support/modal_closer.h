#pragma once
// Test helper: answers the modal windows of one window class from inside
// their own loops (a modal window runs a loop of its own, so the test's wait
// cannot), by clicking a button of each as soon as it shows, and counts them,
// until the helper goes.

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/click_control.h"
#include "ui/runtime/ui_thread.h"
#include "ui/runtime/window.h"

class ModalCloser {
 public:
  // `read` names a control whose text is kept from each window before it closes.
  explicit ModalCloser(std::string className, std::string button = "guanbi", std::string read = {})
      : state_(std::make_shared<State>()) {
    state_->className = std::move(className);
    state_->button = std::move(button);
    state_->read = std::move(read);
    Watch(state_);
  }
  ~ModalCloser() { state_->stopped = true; }
  ModalCloser(const ModalCloser&) = delete;
  ModalCloser& operator=(const ModalCloser&) = delete;

  // How many it closed so far (UI thread).
  int Closed() const { return state_->closed; }
  // The texts of the `read` control, one for each closed window that has it (UI thread).
  const std::vector<std::string>& Texts() const { return state_->texts; }

 private:
  struct State {
    std::string className;
    std::string button;
    std::string read;
    std::vector<std::string> texts;
    int closed = 0;
    bool stopped = false;
  };
  static void Watch(std::shared_ptr<State> state) {
    PostToUi(UiGuard::Always(), [state] {
      if (state->stopped) return;
      for (HWND window : GetAllWindows()) {
        const CWindowWnd* owner = WindowFromHandle(window);
        if (owner == nullptr || state->className != owner->WindowClassName() || !IsWindowVisible(window)) continue;
        ++state->closed;
        CControlUI* read =
            state->read.empty() ? nullptr : CPaintManagerUI::FromWindow(window)->FindControl(state->read);
        if (read != nullptr) state->texts.push_back(read->GetText());
        ClickControl(window, state->button);
      }
      StartWorkerThread([state] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Watch(state);
      });
    });
  }

  std::shared_ptr<State> state_;
};
