#pragma once
// The settings window as the main window opens it: modal over a stand-in for
// the main window that records its WM_CLOSE, in a working directory of its
// own ("config.txt"), with settings the test gives.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>

#include <json/value.h>

#include "settings/config_panel.h"
#include "store/app_session.h"
#include "store/documents.h"
#include "store/settings_keys.h"
#include "tests/support/click_control.h"
#include "tests/support/counting_main_window.h"
#include "tests/support/program_sandbox.h"
#include "ui/runtime/ui_thread.h"
#include "ui/runtime/window.h"

// The first window of that class, or nullptr.
inline HWND WindowOfClass(const std::string& className) {
  for (HWND window : GetAllWindows()) {
    const CWindowWnd* owner = WindowFromHandle(window);
    if (owner != nullptr && className == owner->WindowClassName()) return window;
  }
  return nullptr;
}

// The named control of a window.
inline CControlUI* Control(HWND window, const char* name) {
  return CPaintManagerUI::FromWindow(window)->FindControl(name);
}

class SettingsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CPaintManagerUI::SetResourcePath(ORVIK_SKIN_DIR);
    main_ = new CountingMainWindow(WM_CLOSE);  // lives as long as the process: a window's end ends the loops
    main_->Create(nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 0, 1030, 650);
  }
  void SetUp() override {
    main_->count = 0;
    AppSession& session = AppSession::Instance();
    SetSettings({});
    session.downloads.SetTaskLimit(1);
  }
  // Replaces the session's settings with `members` and the data root of this test.
  void SetSettings(const Json::Value& members) {
    AppSession& session = AppSession::Instance();
    std::lock_guard lock(session.configLock);
    session.configDoc = Json::Value(Json::objectValue);
    session.configDoc[SettingName(Setting::DataRoot)] = DataRoot();
    for (const std::string& name : members.getMemberNames()) session.configDoc[name] = members[name];
  }
  static Json::Value Settings() {
    AppSession& session = AppSession::Instance();
    std::lock_guard lock(session.configLock);
    return session.configDoc;
  }
  static std::string Stored(Setting key) { return SettingText(Settings(), key); }
  std::string DataRoot() const { return WorkFile("data/"); }
  // A file or folder of the working directory.
  std::string WorkFile(const std::string& name) const { return sandbox_.WorkFile(name); }

  // Opens the settings window over the stand-in, runs `steps` inside it and
  // closes it without saving unless the steps closed it; its answer.
  static UINT RunSettings(const std::function<void(HWND settings)>& steps) {
    ConfigPanel panel;
    PostToUi(UiGuard::Always(), [&] {
      steps(panel.GetHWND());
      ::PostMessage(panel.GetHWND(), WM_CLOSE, 0);
    });
    return panel.ShowModalOver(main_->GetHWND());
  }

  static CountingMainWindow* main_;  // counts the requests to close, which end the program

 private:
  ProgramSandbox sandbox_;
};

inline CountingMainWindow* SettingsTest::main_ = nullptr;
