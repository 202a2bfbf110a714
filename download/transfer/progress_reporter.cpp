#include "download/transfer/progress_reporter.h"

#include "ui/runtime/ui_thread.h"
#include "ui/runtime/window.h"
#include "window/messages.h"

namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(100);

}  // namespace

ProgressReporter::ProgressReporter(TransferHandle handle, HWND window, std::shared_ptr<const std::atomic<bool>> live)
    : handle_(handle), window_(window), live_(std::move(live)) {}

void ProgressReporter::Progress(std::int64_t total, std::int64_t received) {
  const auto now = std::chrono::steady_clock::now();
  if (now - lastProgress_ < kProgressInterval) return;
  lastProgress_ = now;
  Post(kTransferProgress, {total, received, handle_});
}

void ProgressReporter::StartedOver() { Post(kTransferStartedOver, {0, 0, handle_}); }

void ProgressReporter::End(WPARAM outcome, std::int64_t total, std::int64_t received, TransferFailure failure) {
  Post(kTransferProgress, {total, received, handle_});
  Post(outcome, {total, received, handle_, failure});
}

void ProgressReporter::Post(WPARAM type, const TransferReport& report) {
  const UiGuard guard = UiGuard::ForWindow(window_).And(UiGuard([live = live_] { return live->load(); }));
  PostToUi(guard, [window = window_, type, report]() mutable {
    SendMessage(window, WM_DOWNLOAD_PROGRESS, type, reinterpret_cast<LPARAM>(&report));
  });
}
