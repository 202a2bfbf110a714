// The main window in this process, with the real login window and the
// program flow between them: caption dragging and buttons, the caption
// title, the first page after each kind of login, the system's close, and
// what logout leaves for the next account.
#include "mainwnd/main_dlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

#include "flow/login_session.h"
#include "flow/program_flow.h"
#include "login/login.h"
#include "store/app_session.h"
#include "store/documents.h"
#include "tests/support/click_control.h"
#include "tests/support/modal_closer.h"
#include "tests/support/program_sandbox.h"
#include "ui/runtime/message_queue.h"
#include "ui/skin/controls.h"
#include "window/typed_message.h"

namespace {

// The visible state of the first window of a class.
bool IsClassVisible(const std::string& className) {
  for (HWND hWnd : GetAllWindows()) {
    const CWindowWnd* window = WindowFromHandle(hWnd);
    if (window && className == window->WindowClassName()) return IsWindowVisible(hWnd) != FALSE;
  }
  ADD_FAILURE() << "no window " << className;
  return false;
}

// The first window of a class, or null.
HWND WindowOfClass(const std::string& className) {
  for (HWND hWnd : GetAllWindows()) {
    const CWindowWnd* window = WindowFromHandle(hWnd);
    if (window && className == window->WindowClassName()) return hWnd;
  }
  return nullptr;
}

class MainWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CPaintManagerUI::SetResourcePath(ORVIK_SKIN_DIR);
    login_ = new CLogin;
    main_ = new CMainDlg;
    LeaveStartWindow(nullptr, {[] {
                                 login_->CreateDialogWindow(nullptr);
                                 return static_cast<CWindowWnd*>(login_);
                               },
                               [] {
                                 main_->Create(nullptr, "Qelo网校", WS_OVERLAPPEDWINDOW | WS_VISIBLE, WS_EX_WINDOWEDGE);
                                 main_->ShowWindow(false);
                                 return static_cast<CWindowWnd*>(main_);
                               }});
  }
  static void TearDownTestSuite() {
    // Taken down quietly: destroying the main window would end the message
    // loops of the tests that follow (its panels post the quit message).
    delete main_;
    delete login_;
  }

  void SetUp() override {
    // Settings of this test's start only: the data root follows its sandbox.
    AppSession& session = AppSession::Instance();
    {
      std::lock_guard lock(session.configLock);
      session.configDoc = Json::Value();
    }
    ::ShowWindow(*main_, SW_SHOWNORMAL);
    main_->PaintManager().UpdateLayout();
  }

  static CControlUI* Control(const char* name) { return main_->PaintManager().FindControl(name); }
  static void Click(const char* name) { ClickControl(*main_, name); }
  static LRESULT HitTest(POINT client) {
    ClientToScreen(*main_, &client);
    return main_->SendMessage(WM_NCHITTEST, 0, MakeLParam(client.x, client.y));
  }
  static void LogInOffline(const char* mode) {
    LoginOutcome outcome;
    outcome.loggedIn = true;
    outcome.userName = "zhangsan";
    outcome.userId = "10231";
    outcome.loginMode = mode;
    CommitLogin(outcome);
  }
  // Logs in online through the login window's controls, from the login
  // window as a logout leaves it.
  static void LogInOnline(const std::string& name, const std::string& password) {
    ::LogOut();
    login_->PaintManager().FindControl("accountedit")->SetText(name);
    login_->PaintManager().FindControl("pwdedit")->SetText(password);
    ClickControl(*login_, "denglu");
    ASSERT_TRUE(PumpUntil([] { return IsWindowVisible(*main_) && !IsWindowVisible(*login_); }));
  }

  ProgramSandbox sandbox_;
  static CLogin* login_;
  static CMainDlg* main_;
};

CLogin* MainWindowTest::login_ = nullptr;
CMainDlg* MainWindowTest::main_ = nullptr;

TEST_F(MainWindowTest, CaptionDragsTheWindowExceptOverItsButtons) {
  const RECT close = Control("closebtn")->GetPos();
  const RECT label = Control("userlabel")->GetPos();
  EXPECT_EQ(HitTest({400, 10}), HTCAPTION);
  EXPECT_EQ(HitTest({label.left + 4, label.top + 4}), HTCAPTION);
  EXPECT_EQ(HitTest({close.left + 4, close.top + 4}), HTCLIENT);
  EXPECT_EQ(HitTest({400, 100}), HTCLIENT);
}

TEST_F(MainWindowTest, CaptionDoubleClickKeysAndMaximiseDoNothing) {
  POINT caption{400, 10};
  ClientToScreen(*main_, &caption);
  main_->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, MakeLParam(caption.x, caption.y));
  main_->SendMessage(WM_KEYDOWN, VK_RETURN);
  ASSERT_TRUE(Control("maxbtn")->IsVisible());
  Click("maxbtn");
  UiRuntime::ProcessPendingMessages();
  EXPECT_FALSE(IsZoomed(*main_));
  EXPECT_TRUE(IsWindowVisible(*main_));
}

TEST_F(MainWindowTest, MinimiseAndRestoreButtonsActOnTheWindow) {
  EXPECT_FALSE(Control("restorebtn")->IsVisible());
  Click("minbtn");
  EXPECT_TRUE(IsIconic(*main_));
  ::ShowWindow(*main_, SW_RESTORE);  // from the taskbar

  // Maximised by the window system: the restore button takes the maximise
  // button's place and gives the window its size back.
  main_->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
  ASSERT_TRUE(PumpUntil([] { return IsZoomed(*main_) != FALSE; }));
  ASSERT_TRUE(PumpUntil([] { return Control("restorebtn")->IsVisible(); }));
  EXPECT_FALSE(Control("maxbtn")->IsVisible());
  Click("restorebtn");
  ASSERT_TRUE(PumpUntil([] { return !IsZoomed(*main_) && Control("maxbtn")->IsVisible(); }));
  EXPECT_FALSE(Control("restorebtn")->IsVisible());
}

TEST_F(MainWindowTest, CaptionShowsThePlayingTitleOrTheLogo) {
  const char* title = "第1讲 建设工程经济";
  SendTyped<WM_PLAYING_TITLE>(*main_, title);
  EXPECT_FALSE(Control("logo")->IsVisible());
  EXPECT_TRUE(Control("logo1")->IsVisible());
  EXPECT_TRUE(Control("playingtitle")->IsVisible());
  EXPECT_EQ(Control("playingtitle")->GetText(), title);
  SendTyped<WM_PLAYING_TITLE>(*main_, "");
  EXPECT_TRUE(Control("logo")->IsVisible());
  EXPECT_FALSE(Control("logo1")->IsVisible());
  EXPECT_FALSE(Control("playingtitle")->IsVisible());
}

TEST_F(MainWindowTest, FirstPageFollowsTheKindOfLogin) {
  const struct {
    const char* mode;
    CMainDlg::Page page;
    bool classesEnabled;
    const char* shownPanel;
    const char* hiddenPanel;
  } cases[] = {{"zaixian", CMainDlg::kClassList, true, "class0", "downloadpanel"},
               {"lixian", CMainDlg::kDownloads, false, "downloadpanel", "class0"}};
  for (const auto& c : cases) {
    LogInOffline(c.mode);
    EXPECT_EQ(main_->CurrentPage(), c.page) << c.mode;
    EXPECT_EQ(Control("kechengbtn")->IsEnabled(), c.classesEnabled) << c.mode;
    EXPECT_TRUE(IsClassVisible(c.shownPanel)) << c.mode;
    EXPECT_FALSE(IsClassVisible(c.hiddenPanel)) << c.mode;
    EXPECT_FALSE(IsClassVisible("media")) << c.mode;
    EXPECT_EQ(Control("userlabel")->GetText(), "欢迎您,zhangsan");
    EXPECT_EQ(AppSession::Instance().userFolder, sandbox_.UserFolder("10231"));
  }
}

TEST_F(MainWindowTest, PageButtonsSwitchPages) {
  LogInOffline("zaixian");
  const struct {
    const char* button;
    CMainDlg::Page page;
    const char* panel;
  } cases[] = {{"kanguobtn", CMainDlg::kHistory, "history"},
               {"bendikechengbtn", CMainDlg::kDownloads, "downloadpanel"},
               {"kechengbtn", CMainDlg::kClassList, "class0"}};
  for (const auto& c : cases) {
    Click(c.button);
    EXPECT_EQ(main_->CurrentPage(), c.page) << c.button;
    for (const char* panel : {"class0", "class1", "downloadpanel", "history"}) {
      EXPECT_EQ(IsClassVisible(panel), panel == std::string(c.panel)) << c.button << " " << panel;
    }
  }
}

TEST_F(MainWindowTest, CtrlAndADigitPressThePageButtonsAlsoFromInsideAPage) {
  LogInOffline("zaixian");
  const struct {
    WPARAM key;
    LPARAM modifiers;
    const char* panel;  // shown after the key
  } cases[] = {{'3', MK_CONTROL, "history"}, {'2', MK_CONTROL, "downloadpanel"},     {'1', MK_CONTROL, "class0"},
               {'2', 0, "class0"},           {'2', MK_CONTROL | MK_SHIFT, "class0"}, {'6', MK_CONTROL, "class0"},
               {'3', MK_CONTROL, "history"}};
  for (const auto& c : cases) {
    // Once to the page shown, which passes it on, once to the frame itself.
    for (const bool toPage : {true, false}) {
      if (toPage) {
        for (const char* panel : {"class0", "class1", "downloadpanel", "history"}) {
          if (IsClassVisible(panel)) ::SendMessage(WindowOfClass(panel), WM_KEYDOWN, c.key, c.modifiers);
        }
      } else {
        main_->SendMessage(WM_KEYDOWN, c.key, c.modifiers);
      }
      for (const char* panel : {"class0", "class1", "downloadpanel", "history"}) {
        EXPECT_EQ(IsClassVisible(panel), panel == std::string(c.panel)) << char(c.key) << " " << panel;
      }
    }
  }
  // Ctrl+4 opens the settings, Ctrl+5 the feedback form, as their buttons do.
  for (const auto& [key, dialog] : {std::pair<WPARAM, const char*>{'4', "config"}, {'5', "feedback"}}) {
    const ModalCloser closer(dialog);
    main_->SendMessage(WM_KEYDOWN, key, MK_CONTROL);
    EXPECT_EQ(closer.Closed(), 1) << dialog;
  }
}

using MainWindowDeathTest = MainWindowTest;

TEST_F(MainWindowDeathTest, TheSystemsCloseAndARequestFromOutsideEndTheProgramWithCodeZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the UI runtime runs threads
  LogInOffline("zaixian");
  const struct {
    const char* what;
    std::function<void()> close;
  } cases[] = {
      {"system's close", [] { main_->SendMessage(WM_SYSCOMMAND, SC_CLOSE); }},  // Alt+F4, the taskbar
      {"request from outside", [] { EndProgramOnRequest(); }},                  // SIGTERM, SIGINT
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          c.close();
          // The window goes at once; the program's loop ends with code 0 once
          // the unfinished downloads are saved, and main ends the process.
          const bool hidden = !IsWindowVisible(*main_);
          std::exit(hidden && PumpUntil(QuitRequested) && UiRuntime::RunMessageLoop() == 0 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "")
        << c.what;
  }
}

// Logout, then another account: everything shown, stored, sent or delivered
// afterwards is the second account's.
TEST_F(MainWindowTest, AfterLogoutTheNextAccountSeesAndSendsOnlyItsOwn) {
  AppSession& session = AppSession::Instance();
  struct Account {
    const char* name;
    const char* password;
    const char* id;
  };
  const Account first{"张 三&x=1", "p@ss w%rd+&=#?/中", "1"};
  const Account second{"plain", "secret", "2"};
  for (const Account& account : {first, second}) {
    std::filesystem::create_directories(sandbox_.UserFolder(account.id));
    Json::Value history;
    history["who"] = account.name;
    ASSERT_TRUE(StoreDocument(history, sandbox_.UserFolder(account.id) + "history"));
  }

  LogInOnline(first.name, first.password);
  EXPECT_EQ(Control("userlabel")->GetText(), std::string("欢迎您,") + first.name);
  EXPECT_EQ(session.historyDoc["who"], first.name);
  const SessionTicket firstSession = CurrentSessionTicket();
  const Json::Value firstLog = sandbox_.service().service().log().Entries();
  const std::string firstCookie = firstLog[firstLog.size() - 1]["cookies"].asString();
  ASSERT_FALSE(firstCookie.empty());

  Click("userquitbtn");
  EXPECT_TRUE(IsWindowVisible(*login_));
  EXPECT_FALSE(IsWindowVisible(*main_));
  EXPECT_TRUE(session.downloads.FinishedTree().isNull());
  EXPECT_TRUE(session.downloads.UnfinishedTree().isNull());
  EXPECT_TRUE(session.downloads.FinishedRecords().empty());
  EXPECT_TRUE(session.downloads.UnfinishedRecords().empty());
  EXPECT_TRUE(session.historyDoc.isNull());
  // A worker of the first account that reports after the logout.
  bool lateResultShown = false;
  PostToUi(SessionGuard(firstSession), [&] { lateResultShown = true; });

  sandbox_.service().service().log().Clear();
  LogInOnline(second.name, second.password);
  EXPECT_FALSE(lateResultShown);
  EXPECT_EQ(Control("userlabel")->GetText(), std::string("欢迎您,") + second.name);
  EXPECT_EQ(session.userFolder, sandbox_.UserFolder(second.id));
  EXPECT_EQ(session.historyDoc["who"], second.name);
  EXPECT_EQ(session.userDoc["list"]["userId"].asInt(), 2);
  EXPECT_EQ(session.classesDoc["list"].size(), 1u);  // the second account's one group

  // The second login went out without the first account's cookie, and
  // nothing after it carried that cookie.
  const Json::Value log = sandbox_.service().service().log().Entries();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0]["path"], "/account/login");
  EXPECT_EQ(log[0]["cookies"], "");
  for (const Json::Value& entry : log) EXPECT_NE(entry["cookies"].asString(), firstCookie) << entry["path"].asString();
}

}  // namespace
