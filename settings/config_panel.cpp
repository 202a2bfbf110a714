/*
 * Shows the stored settings in the skin's controls and writes the user's changes back. On creation
 * the texts are copied from configDoc into the controls; after that, Notify sends option changes
 * to SetSessionSetting and clicks to the popup, the folder change or the save. The popup's answer
 * arrives as a window message in HandleMessage. Changes stay in memory until "guanbi" or a
 * confirmed folder change writes them out.
 */
#include "settings/config_panel.h"

#include <mutex>
#include <string>

#include "settings/data_folder_change.h"
#include "settings/session_settings.h"
#include "settings/task_num_panel.h"
#include "store/app_session.h"
#include "ui/skin/controls.h"
#include "window/typed_message.h"

namespace {

// The task-count popup opens this far below the top of its field.
constexpr int kTaskCountDrop = 22;

struct OptionSetting {
  const char* option;
  Setting key;
  const char* text;
};
// Each group's last option stands for any other stored text.
constexpr OptionSetting kOptions[] = {
    {"option00", Setting::DefaultClarity, "2"}, {"option01", Setting::DefaultClarity, "1"},
    {"option02", Setting::DefaultClarity, "0"}, {"option10", Setting::AutoPlay, "1"},
    {"option11", Setting::AutoPlay, "0"},       {"option20", Setting::DownloadNotice, "1"},
    {"option21", Setting::DownloadNotice, "0"},
};

// The option that shows `stored` for `key`.
const char* OptionFor(Setting key, const std::string& stored) {
  const char* last = nullptr;
  for (const OptionSetting& entry : kOptions) {
    if (entry.key != key) continue;
    if (stored == entry.text) return entry.option;
    // With DefaultClarity stored as "7" no text matches, so last ends as "option02", the final row
    // of that key.
    last = entry.option;
  }
  return last;
}

}  // namespace

ConfigPanel::ConfigPanel() : SkinnedDialog("configure.xml", "configui", "ConfigPanel") {}

LRESULT ConfigPanel::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_TASKCOUNT_CHOSEN) {
    // A message without a payload changes nothing, yet still counts as handled.
    if (const int* count = PayloadOf<WM_TASKCOUNT_CHOSEN>(wParam)) OnTaskCountChosen(*count);
    return 0;
  }
  return SkinnedDialog::HandleMessage(uMsg, wParam, lParam);
}

LRESULT ConfigPanel::OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  const LRESULT result = SkinnedDialog::OnCreate(uMsg, wParam, lParam, bHandled);
  ShowStoredSettings();
  return result;
}

void ConfigPanel::ShowStoredSettings() {
  std::string root, clarity, autoPlay, notice, taskCount;
  {
    // The texts are copied so that configLock is free again before any control changes;
    // SetSessionSetting locks the same mutex, which is not recursive.
    AppSession& session = AppSession::Instance();
    std::lock_guard lock(session.configLock);
    root = SettingText(session.configDoc, Setting::DataRoot);
    clarity = SettingText(session.configDoc, Setting::DefaultClarity);
    autoPlay = SettingText(session.configDoc, Setting::AutoPlay);
    notice = SettingText(session.configDoc, Setting::DownloadNotice);
    taskCount = SettingText(session.configDoc, Setting::DownloadTasks);
  }
  if (CControlUI* folder = m_PaintManager.FindControl("mulu")) folder->SetText(root);
  ShowTaskCount(taskCount);
  // Without the flag, selecting a fallback option could store its text: a clarity of "7" would
  // become "0" just by opening the window.
  m_showingStored = true;
  for (const char* name : {OptionFor(Setting::DefaultClarity, clarity), OptionFor(Setting::AutoPlay, autoPlay),
                           OptionFor(Setting::DownloadNotice, notice)}) {
    if (auto* option = dynamic_cast<COptionUI*>(m_PaintManager.FindControl(name))) option->Selected(true);
  }
  m_showingStored = false;
}

void ConfigPanel::Notify(TNotifyUI& msg) {
  if (msg.pSender == nullptr) return;
  const std::string& name = msg.pSender->GetName();
  if (msg.sType == DUI_MSGTYPE_SELECTCHANGED) {
    const auto* option = dynamic_cast<const COptionUI*>(msg.pSender);
    // Only the option that is now selected counts, so one that lost its selection stores nothing.
    if (option != nullptr && option->IsSelected() && !m_showingStored) OnOptionSelected(name);
    return;
  }
  if (msg.sType != DUI_MSGTYPE_CLICK) return;
  if (name == "guanbi") {
    SaveSessionSettings();
    Close(1);
  } else if (name == "xiazairenwushu") {
    OpenTaskCountPopup();
  } else if (name == "genggaimulu") {
    // The parent is the window that ChangeDataFolder asks to close. A cancelled or refused change
    // returns false and leaves this window open.
    if (ChangeDataFolder(GetHWND(), ::GetParent(GetHWND()))) Close(1);
  }
}

void ConfigPanel::OnOptionSelected(const std::string& option) {
  for (const OptionSetting& entry : kOptions) {
    if (option == entry.option) SetSessionSetting(entry.key, entry.text);
  }
}

void ConfigPanel::OpenTaskCountPopup() {
  const CControlUI* field = m_PaintManager.FindControl("xiazairenwushu");
  if (field == nullptr) return;
  auto* popup = new CTaskNumPanel(GetHWND());  // deletes itself when it closes
  // A field at x 100, y 50 puts the popup at 100, 72. Without a window there is nothing to show.
  if (popup->Popup(GetHWND(), "MenuWnd", {field->GetX(), field->GetY() + kTaskCountDrop}) == nullptr) return;
  popup->ShowWindow(true, true);
}

void ConfigPanel::ShowTaskCount(const std::string& count) {
  // The two trailing spaces are for display only; the stored text is built separately.
  if (CControlUI* field = m_PaintManager.FindControl("xiazairenwushu")) field->SetText(count + "  ");
}

void ConfigPanel::OnTaskCountChosen(int count) {
  const std::string text = std::to_string(count);
  ShowTaskCount(text);
  // A count of 4 is stored as "4" and sets the limit to 4; a count of 3 is not offered, so "1" and
  // 1 are used.
  const bool offered = IsDownloadTaskChoice(text);
  SetSessionSetting(Setting::DownloadTasks, offered ? text : "1");
  AppSession::Instance().downloads.SetTaskLimit(offered ? count : 1);
  // A higher count starts waiting downloads at once, a lower one holds some back.
  ::SendMessage(::GetParent(GetHWND()), WM_DOWNLOAD_LIMIT_CHANGED);
}
