/*
 * Runs the main window: it creates the pages and the video window, switches between them, and
 * turns clicks, keys and program messages into actions. HandleMessage takes window messages first
 * and gives the rest to HandleProgramMessage; what neither finishes goes on to the paint manager
 * and then to the default window. ShowPage, OpenClass and ShowClassDetail share m_currentPage,
 * which the download views and the desktop link also ask about through callbacks. LogOut and
 * QuitProgram both stop and save the downloads, but only LogOut empties the pages for another
 * account.
 */
#include "mainwnd/main_dlg.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "catalog/class_detail_panel.h"
#include "catalog/class_list_panel.h"
#include "dialogs/about_dialog.h"
#include "dialogs/other_login_panel.h"
#include "dialogs/user_menu.h"
#include "dialogs/version_dialog.h"
#include "download/download_engine.h"
#include "download/download_notices.h"
#include "download/download_panel.h"
#include "download/download_requests.h"
#include "download/download_views.h"
#include "feedback/feedback_panel.h"
#include "flow/program_flow.h"
#include "history/history_panel.h"
#include "mainwnd/child_windows.h"
#include "settings/config_panel.h"
#include "store/user_data.h"
#include "ui/skin/controls.h"
#include "window/typed_message.h"

namespace {

// Where the pages sit in the main window's client area.
constexpr POINT kContentOrigin{100, 38};
// The user menu opens this far below the top of its button.
constexpr int kUserMenuDrop = 32;

}  // namespace

CMainDlg::CMainDlg() : SkinnedDialog("main.xml", "Qelo网校", "MainDlg") {}

LRESULT CMainDlg::OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  const LRESULT result = SkinnedDialog::OnCreate(uMsg, wParam, lParam, bHandled);
  // The controls are looked up once. Any of them may be missing from the skin, or be of another
  // type where a cast is made, so each use tests the pointer first.
  m_maxButton = m_PaintManager.FindControl("maxbtn");
  m_restoreButton = m_PaintManager.FindControl("restorebtn");
  ShowSizeButtons(false);
  m_menuButton = m_PaintManager.FindControl("menubtn");
  m_classesButton = dynamic_cast<COptionUI*>(m_PaintManager.FindControl("kechengbtn"));
  m_downloadsButton = dynamic_cast<COptionUI*>(m_PaintManager.FindControl("bendikechengbtn"));
  m_historyButton = dynamic_cast<COptionUI*>(m_PaintManager.FindControl("kanguobtn"));
  m_userLabel = m_PaintManager.FindControl("userlabel");
  m_logo = m_PaintManager.FindControl("logo");
  m_playingLogo = m_PaintManager.FindControl("logo1");
  m_playingTitle = m_PaintManager.FindControl("playingtitle");
  CreatePanels();
  return result;
}

void CMainDlg::CreatePanels() {
  const HWND self = GetHWND();
  // CreateChild gives nullptr when no window was made, so a page pointer may be null for the life
  // of the dialog.
  m_classListPanel = CreateChild(new ClassPanel0, self, kContentOrigin);
  m_classDetailPanel = CreateChild(new ClassPanel1, self, kContentOrigin);
  m_downloadPanel = CreateChild(new CDownloadPanel, self, kContentOrigin);
  m_historyPanel = CreateChild(new CHistoryPanel, self, kContentOrigin);
  m_playback.Create(self);  // over the pages
  // The connections come last because they use what was made above: the download views take the
  // page pointers as they are now, and the desktop link asks the playback host for its control
  // bar.
  ConnectDownloads();
  ConnectDesktop();
}

void CMainDlg::ConnectDownloads() {
  LessonRowViews classRows;
  // Without a class page both functions stay empty.
  if (ClassPanel1* classPage = m_classDetailPanel) {
    classRows.refresh = std::bind_front(&ClassPanel1::RefreshLessonRow, classPage);
    classRows.showProgress = std::bind_front(&ClassPanel1::ShowLessonProgress, classPage);
  }
  DownloadEndings endings;
  endings.finished = [this](const Json::Value& lesson) { m_desktop.DownloadFinished(lesson); };
  endings.failed = [this](const Json::Value& lesson, const std::string& reason) {
    m_desktop.DownloadFailed(lesson, reason);
  };
  // The page test is a function, so it gives the page shown at the time of asking and not the one
  // at connection.
  ConnectDownloadViews(
      DownloadEngine::Instance(), m_downloadPanel, std::move(classRows), [this] { return m_currentPage == kDownloads; },
      std::move(endings));
}

void CMainDlg::ConnectDesktop() {
  DesktopHost host;
  host.mainWnd = GetHWND();
  host.playback = &m_playback;
  host.session = &AppSession::Instance();
  host.downloadsInView = [this] {
    const HWND self = GetHWND();
    // Being the current page is not enough: the video may lie over it, or the window may be hidden
    // or minimised. In those cases a finished download is still announced.
    return m_currentPage == kDownloads && !m_playback.Shown() && ::IsWindowVisible(self) && !::IsIconic(self);
  };
  host.showDownloads = [this] { ShowPage(kDownloads); };
  m_desktop.Connect(std::move(host));
}

LRESULT CMainDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  BOOL handled = TRUE;
  LRESULT result = 0;
  switch (uMsg) {
    case WM_CREATE: result = OnCreate(uMsg, wParam, lParam, handled); break;
    case WM_NCCALCSIZE: result = OnNcCalcSize(uMsg, wParam, lParam, handled); break;
    case WM_NCPAINT: result = OnNcPaint(uMsg, wParam, lParam, handled); break;
    case WM_NCACTIVATE: result = OnNcActivate(uMsg, wParam, lParam, handled); break;
    case WM_NCHITTEST: result = OnNcHitTest(uMsg, wParam, lParam, handled); break;
    // The caption does not maximise on a double click.
    case WM_NCLBUTTONDBLCLK: return 0;
    // The player's keys act on the lesson while the video page is shown; the
    // page shortcuts and the other keys (Tab, Space on a button) on the window.
    case WM_KEYDOWN:
    case WM_CHAR:
      // The key counts as the player's only while the video page is shown; otherwise it goes on to
      // the shortcuts and the paint manager like any other key.
      if (const PlayerKey key = PlayerKeyOf(uMsg, wParam); key != PlayerKey::kNone && m_playback.Shown()) {
        m_playback.HandleKey(key);
        return 0;
      }
      if (uMsg == WM_KEYDOWN && (PressPageShortcut(wParam, lParam) || MoveBetweenColumnAndPage(wParam, lParam)))
        return 0;
      handled = FALSE;
      break;
    // Closed by the window system (Alt+F4, the taskbar): the program ends
    // as through the close button, so nothing is left running unseen.
    case WM_CLOSE: QuitProgram(); return 0;
    default: result = HandleProgramMessage(uMsg, wParam, lParam, handled); break;
  }
  // `handled` starts as TRUE, so a handler that leaves it alone ends the message here. One that
  // sets it to FALSE has its own result replaced by that of the paint manager or the default
  // window.
  if (handled) return result;
  if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, result)) return result;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

LRESULT CMainDlg::HandleProgramMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  switch (uMsg) {
    case WM_INIT_USER_DATA: InitUserData(); return 0;
    case WM_SIZE:
      // The buttons follow the size message, so they are right whichever way the window was
      // maximised or restored. The message then goes on, as the paint manager needs the new size
      // too.
      ShowSizeButtons(wParam == SIZE_MAXIMIZED);
      handled = FALSE;
      return 0;
    case WM_OPEN_CLASS:
      if (const char* classId = PayloadOf<WM_OPEN_CLASS>(wParam)) OpenClass(classId);
      handled = FALSE;
      return 0;
    case WM_SHOW_CLASS_DETAIL: ShowClassDetail(); return 0;
    case WM_SHOW_CLASS_LIST:
      ShowPage(kClassList);
      handled = FALSE;
      return 0;
    case WM_PLAYING_TITLE:
      ShowPlayingTitle(PayloadOf<WM_PLAYING_TITLE>(wParam));
      handled = FALSE;
      return 0;
    case WM_SHOW_ABOUT: {
      CGuanyuPanel about;
      about.ShowModalOver(GetHWND());
      return 0;
    }
    case WM_SHOW_VERSION: {
      CBanbenPanel version;
      version.ShowModalOver(GetHWND());
      return 0;
    }
    // The close button on the video page and the desktop's Stop request both arrive here.
    case WM_STOP_PLAYBACK: m_playback.Hide(); return 0;
    case WM_PLAY_LESSON:
      if (const Json::Value* lesson = PayloadOf<WM_PLAY_LESSON>(wParam)) m_playback.Play(*lesson);
      handled = FALSE;
      return 0;
    case WM_FULLSCREEN_ENTER: m_playback.EnterFullScreen(); return 0;
    case WM_FULLSCREEN_EXIT: m_playback.LeaveFullScreen(); return 0;
    case WM_FULLSCREEN_TOGGLE: m_playback.HandleKey(PlayerKey::kToggleFullScreen); return 0;
    case WM_LOGOUT: LogOut(); return 0;
    case WM_CONFIRM_DOWNLOAD: {
      CQuerenxiazaiPanel notice;
      notice.ShowModalOver(GetHWND());
      return 0;
    }
    case WM_DOWNLOAD_LESSON:
      if (const Json::Value* lesson = PayloadOf<WM_DOWNLOAD_LESSON>(wParam)) {
        RequestSingleDownload(*lesson, LParamOf<WM_DOWNLOAD_LESSON>(lParam), GetHWND());
      }
      return 0;
    case WM_DOWNLOAD_CHECKED:
      if (const Json::Value* lessons = PayloadOf<WM_DOWNLOAD_CHECKED>(wParam)) {
        StartDownloadRequest(*lessons, LParamOf<WM_DOWNLOAD_CHECKED>(lParam), GetHWND());
      }
      return 0;
    case WM_DOWNLOAD_LIMIT_CHANGED: DownloadEngine::Instance().BalanceTasks(); return 0;
    case WM_PAUSE_DOWNLOADS:
      if (const Json::Value* lessons = PayloadOf<WM_PAUSE_DOWNLOADS>(wParam)) PauseDownloads(*lessons);
      return 0;
    case WM_LOGGED_IN_ELSEWHERE: {
      COtherLoginPanel notice;
      // The notice stands over the video window when there is one, as the video may cover the main
      // window. The logout follows once the notice has returned.
      const HWND video = m_playback.VideoWindow();
      notice.ShowModalOver(video ? video : GetHWND());
      LogOut();
      return 0;
    }
    default: handled = FALSE; return 0;
  }
}

void CMainDlg::Notify(TNotifyUI& msg) {
  // Only clicks count, and the sender's name in the skin selects the action, so a button renamed
  // there loses its action here.
  if (msg.sType != DUI_MSGTYPE_CLICK || msg.pSender == nullptr) return;
  const std::string& name = msg.pSender->GetName();
  if (name == "closebtn") {
    // On the video page the button closes the page; on the pages, the program.
    if (m_playback.Shown()) {
      // Sent as a message, so this takes the same path as a stop requested from elsewhere.
      SendMessage(WM_STOP_PLAYBACK);
    } else {
      QuitProgram();
    }
  } else if (name == "restorebtn") {
    SendMessage(WM_SYSCOMMAND, SC_RESTORE);
  } else if (name == "minbtn") {
    SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
  } else if (name == "menubtn") {
    OpenUserMenu();
  } else if (name == "userquitbtn") {
    SendMessage(WM_LOGOUT);
  } else if (name == "kechengbtn") {
    ShowPage(kClassList);
  } else if (name == "bendikechengbtn") {
    ShowPage(kDownloads);
  } else if (name == "kanguobtn") {
    ShowPage(kHistory);
  } else if (name == "shezhi") {
    ConfigPanel settings;
    settings.ShowModalOver(GetHWND());
  } else if (name == "fankui") {
    CFeedbackPanel feedback;
    feedback.ShowModalOver(GetHWND());
  }
}

bool CMainDlg::PressPageShortcut(WPARAM key, LPARAM modifiers) {
  // Ctrl+1 to Ctrl+5: the buttons of the page column, top to bottom.
  static constexpr const char* kPageButtons[] = {"kechengbtn", "bendikechengbtn", "kanguobtn", "shezhi", "fankui"};
  // Ctrl must be down alone; with Shift or Alt the key is not a shortcut. The range test also
  // guards the index: '3' - '1' is 2, the third button.
  if ((modifiers & (MK_CONTROL | MK_SHIFT | MK_ALT)) != MK_CONTROL || key < '1' || key > '5') return false;
  CControlUI* button = m_PaintManager.FindControl(kPageButtons[key - '1']);
  // On false the key is not used up and goes on to the paint manager.
  return button && button->Activate();
}

bool CMainDlg::MoveBetweenColumnAndPage(WPARAM key, LPARAM modifiers) {
  if (key != VK_F1 + 5 || (modifiers & (MK_CONTROL | MK_SHIFT | MK_ALT)) != 0) return false;  // F6
  WindowImplBase* shown = nullptr;
  // The casts give the four panel types one element type, which the braced list needs. Pages that
  // were not made are passed over.
  for (WindowImplBase* page :
       {static_cast<WindowImplBase*>(m_classListPanel), static_cast<WindowImplBase*>(m_classDetailPanel),
        static_cast<WindowImplBase*>(m_downloadPanel), static_cast<WindowImplBase*>(m_historyPanel)}) {
    if (page != nullptr && ::IsWindowVisible(page->GetHWND())) shown = page;
  }
  if (shown == nullptr) return false;
  // Each page is a window with a paint manager and a focus of its own. When the main window has
  // the keyboard focus, the key was pressed in the column.
  if (::GetFocus() == GetHWND()) {
    // From the column to the page's first stop.
    m_PaintManager.SetFocus(nullptr);
    // Cleared first, so that MoveFocus begins at the first stop and not after the control that
    // last had the focus.
    shown->PaintManager().SetFocus(nullptr);
    shown->PaintManager().MoveFocus(true);
    return true;
  }
  // From the page to the column's button of the page shown.
  shown->PaintManager().SetFocus(nullptr);
  // The class detail has no button of its own: OpenClass and ShowClassDetail leave the selection
  // alone, so from there the focus goes to the button selected last.
  for (COptionUI* button : {m_classesButton, m_downloadsButton, m_historyButton}) {
    if (button != nullptr && button->IsSelected() && button->IsVisible()) {
      m_PaintManager.SetFocus(button, true);
      return true;
    }
  }
  // No selected button can be seen, so the focus goes to the first stop of the main window.
  m_PaintManager.SetFocus(nullptr);
  m_PaintManager.MoveFocus(true);
  return true;
}

void CMainDlg::InitUserData() {
  AppSession& session = AppSession::Instance();
  ::InitUserData(session);
  if (m_userLabel) m_userLabel->SetText("欢迎您," + session.userName);
  ShowPlayingTitle("");
  // "zaixian" is the mode LogInOnline reports. In any other mode the class button is disabled and
  // the downloads page opens first, in place of the class list.
  const bool online = session.loginMode == "zaixian";
  if (m_classesButton) m_classesButton->SetEnabled(online);
  m_playback.ResetSession();
  // The download list is built when its page is shown.
  ShowPage(online ? kClassList : kDownloads);
}

// Switches to one of the three pages that have a button. The page is shown and m_currentPage set
// before its list is filled, so callbacks that ask for the current page during the filling already
// get the new one. kClassDetail is not in the table and would change nothing here; it is reached
// through OpenClass and ShowClassDetail.
void CMainDlg::ShowPage(Page page) {
  struct PageEntry {
    Page page;
    ChildPanel* panel;
    COptionUI* button;
  };
  const PageEntry pages[] = {{kClassList, m_classListPanel, m_classesButton},
                             {kDownloads, m_downloadPanel, m_downloadsButton},
                             {kHistory, m_historyPanel, m_historyButton}};
  for (const PageEntry& entry : pages) {
    if (entry.page != page) continue;
    // The video window lies over the pages and would otherwise cover the one being opened.
    m_playback.Hide();
    m_currentPage = page;
    HideContentPanels();
    ShowChild(entry.panel, true);
    if (entry.button) entry.button->Selected(true);
  }
  if (page == kClassList && m_classListPanel) m_classListPanel->BuildClassList();
  if (page == kDownloads && m_downloadPanel) m_downloadPanel->ShowDownloadList(0);
  // A file removed by hand shows on its rows, in the pages that show downloads.
  if (page == kDownloads) DownloadEngine::Instance().CheckFinishedFiles();
  if (page == kHistory && m_historyPanel) m_historyPanel->BuildHistoryList();
}

void CMainDlg::OpenClass(const std::string& classId) {
  // An empty id leaves the page shown now in place; the test comes before anything is hidden.
  if (m_classDetailPanel == nullptr || classId.empty()) return;
  m_playback.Hide();
  m_currentPage = kClassDetail;
  HideContentPanels();  // the class page asks to be shown once it has something to show
  m_classDetailPanel->OpenClass(classId);
  DownloadEngine::Instance().CheckFinishedFiles();
}

void CMainDlg::ShowClassDetail() {
  // Set again here because this answers a message, and another page may have been opened since
  // OpenClass.
  m_currentPage = kClassDetail;
  HideContentPanels();
  ShowChild(m_classDetailPanel, true);
}

void CMainDlg::HideContentPanels() {
  for (ChildPanel* panel :
       std::initializer_list<ChildPanel*>{m_classListPanel, m_classDetailPanel, m_downloadPanel, m_historyPanel})
    ShowChild(panel, false);
}

void CMainDlg::ShowPlayingTitle(const char* title) {
  // A null title and an empty one both mean that nothing is playing: the ordinary logo returns and
  // the title is hidden. InitUserData passes "" for this.
  const bool playing = title != nullptr && title[0] != '\0';
  if (m_logo) m_logo->SetVisible(!playing);
  if (m_playingLogo) m_playingLogo->SetVisible(playing);
  if (m_playingTitle) {
    m_playingTitle->SetVisible(playing);
    if (playing) m_playingTitle->SetText(title);
  }
}

void CMainDlg::OpenUserMenu() {
  if (m_menuButton == nullptr) return;
  auto* menu = new CUserMenu(GetHWND());  // deletes itself when it closes
  // In the main window's client area: a button whose top is at 4 opens its menu at 36.
  const POINT at{m_menuButton->GetX(), m_menuButton->GetY() + kUserMenuDrop};
  if (menu->Popup(GetHWND(), "usermenu", at) == nullptr) return;
  menu->ShowWindow(true, true);
}

// Shows one of the two buttons and hides the other, so they can share a place in the caption.
void CMainDlg::ShowSizeButtons(bool maximised) {
  if (m_maxButton) m_maxButton->SetVisible(!maximised);
  if (m_restoreButton) m_restoreButton->SetVisible(maximised);
}

// Ends the session in a fixed order. Whatever belongs to the user leaving is stopped, saved or
// emptied before ::LogOut, and only the last removal of tasks comes after it. Clearing the pages
// keeps one account's lessons from showing in the next one's windows.
void CMainDlg::LogOut() {
  DownloadEngine& downloads = DownloadEngine::Instance();
  downloads.StopAndSaveDownloads();
  // Announcements may still be on the desktop after the logout; from here on their actions do
  // nothing.
  m_desktop.ForgetUser();
  if (m_classDetailPanel) m_classDetailPanel->Clear();
  if (m_downloadPanel) m_downloadPanel->Clear();
  m_playback.Hide();  // saves where the lesson was left while the user's folder is known
  ::LogOut();
  // After the session ended: a download request still running can enter no
  // lesson any more, so none is left queued for the next account.
  downloads.AbandonTasks();
}

// Reached from the close button and from WM_CLOSE, possibly again while the end is under way, so
// m_quitting lets only the first call through. The position is saved first, and the window
// disappears before the downloads are stopped, so the user does not watch it wait. EndProgram is
// not called here but handed to the download engine along with the request to stop and save.
void CMainDlg::QuitProgram() {
  if (m_quitting) return;
  m_quitting = true;
  m_playback.SavePositionNow();
  ::ShowWindow(GetHWND(), SW_HIDE);
  m_desktop.LetGo();
  // The unfinished downloads continue from their files at the next start.
  DownloadEngine::Instance().StopAndSaveDownloads(EndProgram);
}
