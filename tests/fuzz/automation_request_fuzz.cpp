// One automation request line against a sample window, as the channel
// carries it out: parsed, answered, and its input delivered. An answer is
// either one non-empty error, without input, or no error at all.

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string_view>

#include <QByteArray>
#include <QJsonObject>

#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/qt_leaks.h"
#include "tests/store/temp_folder.h"
#include "ui/automation/requests.h"
#include "ui/base/window_impl_base.h"
#include "ui/runtime/ui_runtime.h"
#include "ui/runtime/win_messages.h"

namespace {

// The automation fixture's sample dialog, which stays open whatever the
// requests do to it.
class SampleWindow : public WindowImplBase {
 public:
  void Notify(TNotifyUI&) override {}

 protected:
  const char* GetWindowClassName() const override { return "sampledlg"; }
  std::string GetSkinFolder() override { return ORVIK_FIXTURES "automation/"; }
  std::string GetSkinFile() override { return "sample.xml"; }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_CLOSE) return 0;
    return WindowImplBase::HandleMessage(msg, wParam, lParam);
  }
};

std::unique_ptr<TempFolder> g_folder;  // the working directory: screenshots land here
// Made once and kept for the life of the process.
UiRuntime* g_runtime = nullptr;
SampleWindow* g_window = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  unsetenv("ORVIK_AUTOMATION");  // no channel: the requests come from here
  g_folder = std::make_unique<TempFolder>();
  std::atexit([] { g_folder.reset(); });
  FUZZ_CHECK(chdir(g_folder->path().c_str()) == 0);
  g_runtime = new UiRuntime(*argc, *argv);
  g_window = new SampleWindow;
  FUZZ_CHECK(g_window->Create(nullptr, "示例", WS_OVERLAPPEDWINDOW, 0) != nullptr);
  g_window->ShowWindow();
  UiRuntime::ProcessPendingMessages();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  // A screenshot may only name a file in the working directory.
  if (line.find("screenshot") != std::string_view::npos && line.find('/') != std::string_view::npos) return 0;
  const AutomationReply reply = HandleAutomationRequest(QByteArray(line.data(), static_cast<qsizetype>(line.size())));
  if (reply.answer.contains("error")) {
    FUZZ_CHECK(reply.answer.size() == 1);
    FUZZ_CHECK(!reply.answer["error"].toString().isEmpty());
    FUZZ_CHECK(!reply.input);
  } else {
    FUZZ_CHECK(!reply.answer.isEmpty());
  }
  if (reply.input) reply.input();
  UiRuntime::ProcessPendingMessages();
  return 0;
}
