/*
 * Turns a fault case into a plan for the demo service, and lets a test wait for workers while it
 * serves the UI queue itself. A caller takes ThreadCount before it starts work and hands that
 * number to WaitForWorkers as the level to return to. The ticker counts through the same queue, so
 * its ticks show that messages were served meanwhile.
 */
#include "tests/faults/fault_cases.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "download/transfer/retry_pauses.h"
#include "net/http_client.h"
#include "store/documents.h"
#include "tests/support/program_sandbox.h"

void InjectFault(Faults& faults, const FaultCase& fault, const std::string& path, int times) {
  Json::Value members;
  // The members lack their braces: "status": 500 becomes {"status": 500}. A failed ASSERT leaves
  // only this function; the caller runs on.
  ASSERT_TRUE(ParseDocumentText(std::string("{") + fault.members + "}", members)) << fault.name;
  members["path"] = path;
  members["times"] = times;
  std::string error;
  const std::optional<FaultPlan> plan = FaultPlan::FromJson(members, error);
  ASSERT_TRUE(plan) << fault.name << ": " << error;
  faults.Set(*plan);
}

void ShortenWaits() {
  SetHttpWaitLimits({.connectSeconds = 15, .stallSeconds = kStallSeconds});
  SetFirstRetryPause(std::chrono::milliseconds(10));
}

namespace {

std::string FirstLine(const std::filesystem::path& file) {
  std::ifstream stream(file);
  std::string line;
  std::getline(stream, line);
  return line;
}

}  // namespace

int ThreadCount() {
  // Threads the libraries name themselves (Qt's pool) come and go on their own.
  const std::string program = FirstLine("/proc/self/comm");
  int count = 0;
  std::error_code failure;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", failure)) {
    // A thread that ended since it was listed yields an empty line and is not counted.
    count += FirstLine(task.path() / "comm") == program;
  }
  return count;
}

bool WaitForWorkers(int threads) {
  if (!PumpUntil([threads] { return ThreadCount() <= threads; })) return false;
  UiRuntime::ProcessPendingMessages();
  return true;
}

bool ServeBusyUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    UiRuntime::ProcessPendingMessages();
  }
  return true;
}

UiTicker::UiTicker() {
  Create(nullptr, "ticker", 0, 0);
  ::SetTimer(*this, 1, 10);
}

UiTicker::~UiTicker() {
  ::KillTimer(*this, 1);
  ::DestroyWindow(*this);
}

LRESULT UiTicker::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // At 10 ms a tick, a two-second stall has room for about 200; a blocked UI thread adds none.
  if (uMsg == WM_TIMER) ++ticks_;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}
