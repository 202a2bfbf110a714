#pragma once
// The main window: created hidden by the start window and shown by the
// program flow after a login. It hosts the pages (one shown at a time) as
// child windows and playback over them (mainwnd/playback_host.h), opens the
// dialogs, initialises the user's data after each login (WM_INIT_USER_DATA),
// logs out, ends the program, and routes the program's own messages
// (window/messages.h). UI thread only.

#include <string>

#include "mainwnd/desktop_link.h"
#include "mainwnd/playback_host.h"
#include "window/skinned_dialog.h"

class COptionUI;
class ChildPanel;
class ClassPanel0;
class ClassPanel1;
class CHistoryPanel;
class CDownloadPanel;

class CMainDlg : public SkinnedDialog {
 public:
  // The pages of the content area.
  enum Page { kNoPage = -1, kClassList = 0, kClassDetail = 1, kDownloads = 2, kHistory = 3 };

  CMainDlg();
  void Notify(TNotifyUI& msg) override;

  // The user's data (folder, setting defaults, documents), then the view:
  // welcome text, caption, the class list page online or the downloaded
  // courses offline.
  void InitUserData();
  // Shows the class list or the history page (each rebuilt from the
  // session), or the downloaded courses.
  void ShowPage(Page page);
  Page CurrentPage() const { return m_currentPage; }

 protected:
  const char* GetWindowClassName() const override { return "Qelo网校"; }
  // Frame messages, the caption hit test, swallowed caption double clicks,
  // the player's keys and the page shortcuts, the system's close, the program's messages; then the paint manager
  // and the default procedure.
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

 private:
  // The program's messages; `handled` is cleared for those the paint manager
  // and the default procedure may see as well.
  LRESULT HandleProgramMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& handled);
  void CreatePanels();
  // The download engine shows its changes in the pages (download/download_views.h).
  void ConnectDownloads();
  // The desktop's screen saver, player controls and notifications follow playback and the downloads.
  void ConnectDesktop();
  void HideContentPanels();
  // Opens a class: the pages go, the class page comes once its answer is in.
  void OpenClass(const std::string& classId);
  void ShowClassDetail();
  void ShowPlayingTitle(const char* title);
  // Shows "restorebtn" while the window is maximised, "maxbtn" otherwise.
  void ShowSizeButtons(bool maximised);
  void OpenUserMenu();
  // Ctrl+1 to Ctrl+5 press the page buttons as a click does; false for other keys.
  bool PressPageShortcut(WPARAM key, LPARAM modifiers);
  // F6 moves the focus from the page column to the page shown and back;
  // false for other keys.
  bool MoveBetweenColumnAndPage(WPARAM key, LPARAM modifiers);
  void LogOut();
  // Ends the program: the close button with no lesson open, the system's
  // close, and SIGTERM or SIGINT (flow's EndProgramOnRequest sends WM_CLOSE).
  // The window goes at once; the program ends once the unfinished downloads
  // are saved.
  void QuitProgram();

  CControlUI* m_maxButton = nullptr;
  CControlUI* m_restoreButton = nullptr;
  CControlUI* m_menuButton = nullptr;
  COptionUI* m_classesButton = nullptr;
  COptionUI* m_downloadsButton = nullptr;
  COptionUI* m_historyButton = nullptr;
  CControlUI* m_userLabel = nullptr;
  CControlUI* m_logo = nullptr;
  CControlUI* m_playingLogo = nullptr;
  CControlUI* m_playingTitle = nullptr;

  // Child windows; each deletes itself when its window is gone.
  ClassPanel0* m_classListPanel = nullptr;
  ClassPanel1* m_classDetailPanel = nullptr;
  CDownloadPanel* m_downloadPanel = nullptr;
  CHistoryPanel* m_historyPanel = nullptr;
  PlaybackHost m_playback;
  DesktopLink m_desktop;
  Page m_currentPage = kNoPage;
  bool m_quitting = false;
};
