/*
 * Shows the program's version and reacts to clicks by closing, opening the home page or opening
 * the log folder. The version is filled in once the base class has handled the creation.
 * OpenLogFolder leaves the disk work to a worker and comes back to the UI thread only to tell of a
 * failure.
 */
#include "dialogs/about_dialog.h"

#include <string>

#include "core/log.h"
#include "core/log_file.h"
#include "core/version.h"
#include "net/browser.h"
#include "net/service_hosts.h"
#include "ui/runtime/message_box.h"
#include "ui/runtime/ui_thread.h"
#include "ui/skin/control.h"

namespace {

constexpr const char* kNoLogFolderText = "无法打开日志文件夹，请手动打开：\n";

}  // namespace

CGuanyuPanel::CGuanyuPanel() : SkinnedDialog("guanyu.xml", "guanyu", "GuanyuPanel") {}

LRESULT CGuanyuPanel::OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  const LRESULT result = SkinnedDialog::OnCreate(uMsg, wParam, lParam, bHandled);
  if (CControlUI* label = m_PaintManager.FindControl("banbenhao"))
    label->SetText(std::string("版本 ") + ProgramVersion());
  return result;
}

void CGuanyuPanel::Notify(TNotifyUI& msg) {
  if (msg.sType != DUI_MSGTYPE_CLICK || msg.pSender == nullptr) return;
  const std::string& name = msg.pSender->GetName();
  if (name == "guanbi") Close(1);
  // The home page and the log's folder open beside the dialog, which stays.
  if (name == "women") OpenInBrowser(HomePage());
  if (name == "rizhi") OpenLogFolder();
}

void CGuanyuPanel::OpenLogFolder() {
  const HWND dialog = GetHWND();
  const std::string folder = LogFolder();
  // Captures copies, because it may run after OpenLogFolder has returned.
  const auto notice = [dialog, folder] { MessageBox(dialog, kNoLogFolderText + folder); };
  // Making the folder waits for the disk: a worker does it, and starts the opener.
  const bool started = StartWorkerThread([dialog, folder, notice] {
    // The file manager is not started when the folder could not be made.
    if (MakePrivateFolders(folder) && OpenFolder(folder)) return;
    Log(LogLevel::kWarning, "about", "cannot open the log folder " + folder + " (no folder or no xdg-open)");
    // The notice is tied to the dialog's window, which may be closed before the worker is done.
    PostToUi(UiGuard::ForWindow(dialog), notice);
  });
  // Without a worker nothing was tried; this is still the UI thread, so the notice shows directly.
  if (!started) notice();
}
