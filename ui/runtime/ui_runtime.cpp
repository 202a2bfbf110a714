// The process-wide UI runtime: the application object and the UI thread's queue.
#include "ui/runtime/ui_runtime.h"

#include <QApplication>
#include <QEventLoop>

#include "ui/runtime/message_queue.h"
#include "ui/runtime/stall_monitor.h"
#include "ui/runtime/termination_request.h"
#include "ui/runtime/window_registry.h"

struct UiRuntime::Impl {
  std::unique_ptr<QApplication> app;
};

UiRuntime::UiRuntime(int& argc, char** argv) : impl_(std::make_unique<Impl>()) {
  impl_->app = std::make_unique<QApplication>(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  StartMessageQueue();
  StartStallMonitor();
}

UiRuntime::~UiRuntime() {
  StopTerminationRequests();
  // Workers waiting for the UI thread go on first, so nothing below waits on them.
  ReleaseMessageQueue();
  StopStallMonitor();
  DestroyAllWindowsQuietly();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  StopMessageQueue();
  impl_->app.reset();
}

int UiRuntime::RunMessageLoop() {
  QEventLoop loop;
  return RunUiLoop(loop).value_or(0);
}

void UiRuntime::ProcessPendingMessages() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents();
}

bool UiRuntime::IsUiThread() { return IsMessageQueueThread(); }

const char* UiRuntime::ToolkitVersion() { return qVersion(); }
