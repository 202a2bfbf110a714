// The program's message box: a modal Qt message box with one OK button.
#include "ui/runtime/message_box.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>

#include <mutex>

#include "ui/runtime/message_queue.h"
#include "ui/runtime/native_host.h"
#include "ui/runtime/ui_thread.h"
#include "ui/runtime/win_messages.h"

namespace {

using Hook = std::function<void(const std::string&, const std::string&)>;

std::mutex g_hookMutex;
Hook g_hook;

// UI thread. Returns once the box is dismissed or the quit message arrives.
void ShowBox(HWND owner, const std::string& text, const std::string& caption) {
  Hook hook;
  {
    std::lock_guard lock(g_hookMutex);
    hook = g_hook;
  }
  if (hook) return hook(text, caption);

  QWidget* ownerWidget = NativeWidgetOf(owner);
  const QString title = caption.empty() ? QCoreApplication::applicationName() : QString::fromStdString(caption);
  // Parented to the owner's window, the box opens centred over it.
  QMessageBox box(QMessageBox::NoIcon, title, QString::fromStdString(text), QMessageBox::Ok,
                  ownerWidget ? ownerWidget->window() : nullptr);
  box.setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  QObject::connect(&box, &QDialog::finished, &loop, [&loop] { loop.exit(); });
  box.show();
  RunUiLoop(loop);
}

}  // namespace

int MessageBox(HWND owner, const std::string& text, const std::string& caption) {
  CallOnUi(UiGuard::Always(), [&] { ShowBox(owner, text, caption); });
  return IDOK;
}

void PostMessageBox(const std::string& text, const std::string& caption) {
  PostToUi(UiGuard::Always(), [text, caption] { ShowBox(nullptr, text, caption); });
}

void SetMessageBoxHook(Hook hook) {
  std::lock_guard lock(g_hookMutex);
  g_hook = std::move(hook);
}
