#pragma once
// The settings window, opened modally over the main window ("shezhi"):
//   ConfigPanel settings;
//   settings.ShowModalOver(mainWnd);
// "xiazairenwushu" opens the task-count popup (CTaskNumPanel), whose choice
// comes back as WM_TASKCOUNT_CHOSEN and sets the download limit at once; the
// field shows the count in force when the window opens.
// The default clarity ("option00".."option02": "2", "1", "0", which the skin
// shows best first as 超清 "option01", 标清 "option02", 流畅 "option00") and
// auto-play ("option10", "option11": "1", "0") and the desktop notice of
// finished downloads ("option20", "option21": "1", "0") change the settings in memory,
// where the player reads them; "guanbi" writes the settings to "config.txt"
// and closes.
// "genggaimulu" moves the data root (settings/data_folder_change.h) and then
// closes the window's owner, which ends the program. UI thread only.

#include <string>

#include "window/skinned_dialog.h"

class ConfigPanel : public SkinnedDialog {
 public:
  ConfigPanel();
  void Notify(TNotifyUI& msg) override;

  // Shows `count` in "xiazairenwushu" and stores it as the download count; a
  // count the window does not offer is stored as "1". The download limit
  // follows the stored count, and the owner is told (WM_DOWNLOAD_LIMIT_CHANGED)
  // so that a higher count starts waiting downloads at once.
  void OnTaskCountChosen(int count);

 protected:
  const char* GetWindowClassName() const override { return "config"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

 private:
  // The data root, clarity, auto-play and download count as the settings hold them.
  void ShowStoredSettings();
  void ShowTaskCount(const std::string& count);
  void OnOptionSelected(const std::string& option);
  void OpenTaskCountPopup();

  // Set while ShowStoredSettings selects options, whose notifications then
  // change nothing.
  bool m_showingStored = false;
};
