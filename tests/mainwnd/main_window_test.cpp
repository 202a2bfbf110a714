// The main window in this process: caption dragging and buttons, the caption
// title, the first page after each kind of login, and what logout leaves.
#include "mainwnd/main_dlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app_windows.h"
#include "login/login.h"
#include "mainwnd/login_session.h"
#include "window/messages.h"
#include "net/service_hosts.h"
#include "net/service_requests.h"
#include "store/app_session.h"
#include "tests/net/test_service.h"
#include "ui/runtime/ui_runtime.h"
#include "ui/skin/controls.h"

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

class MainWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CPaintManagerUI::SetResourcePath(ORVIK_SKIN_DIR);
    login_ = new CLogin;
    login_->CreateDialogWindow(nullptr);
    g_pLogin = login_;
    main_ = new CMainDlg;
    main_->Create(nullptr, "Qelo网校", WS_OVERLAPPEDWINDOW | WS_VISIBLE, WS_EX_WINDOWEDGE);
    g_pMainDlg = main_;
  }
  static void TearDownTestSuite() {
    // Taken down quietly: destroying the main window would end the message
    // loops of the tests that follow (its panels post the quit message).
    delete main_;
    delete login_;
    g_pMainDlg = nullptr;
    g_pLogin = nullptr;
  }

  void SetUp() override {
    savedFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(data_.path());  // the saved answers land here
    setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
    ::ShowWindow(*main_, SW_SHOWNORMAL);
    main_->PaintManager().UpdateLayout();
  }
  void TearDown() override {
    unsetenv("XDG_DATA_HOME");
    std::filesystem::current_path(savedFolder_);
  }

  static CControlUI* Control(const char* name) { return main_->PaintManager().FindControl(name); }
  static void Click(const char* name) {
    TNotifyUI msg;
    msg.sType = DUI_MSGTYPE_CLICK;
    msg.pSender = Control(name);
    ASSERT_NE(msg.pSender, nullptr) << name;
    main_->Notify(msg);
  }
  static LRESULT HitTest(POINT client) {
    ClientToScreen(*main_, &client);
    return main_->SendMessage(WM_NCHITTEST, 0, MakeLParam(client.x, client.y));
  }
  static void LogIn(const char* mode) {
    AppSession& session = AppSession::Instance();
    session.userName = "zhangsan";
    session.userId = "10231";
    session.loginMode = mode;
    main_->InitUserData();
  }

  TempFolder data_;
  std::filesystem::path savedFolder_;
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
  Click("maxbtn");
  EXPECT_FALSE(IsZoomed(*main_));
  EXPECT_TRUE(IsWindowVisible(*main_));
}

TEST_F(MainWindowTest, MinimiseAndRestoreButtonsActOnTheWindow) {
  Click("minbtn");
  EXPECT_TRUE(IsIconic(*main_));
  Click("restorebtn");
  EXPECT_FALSE(IsIconic(*main_));
}

TEST_F(MainWindowTest, CaptionShowsThePlayingTitleOrTheLogo) {
  const char* title = "第1讲 建设工程经济";
  main_->SendMessage(WM_PLAYING_TITLE, reinterpret_cast<WPARAM>(title));
  EXPECT_FALSE(Control("logo")->IsVisible());
  EXPECT_TRUE(Control("logo1")->IsVisible());
  EXPECT_TRUE(Control("playingtitle")->IsVisible());
  EXPECT_EQ(Control("playingtitle")->GetText(), title);
  main_->SendMessage(WM_PLAYING_TITLE, reinterpret_cast<WPARAM>(""));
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
    LogIn(c.mode);
    EXPECT_EQ(main_->CurrentPage(), c.page) << c.mode;
    EXPECT_EQ(Control("kechengbtn")->IsEnabled(), c.classesEnabled) << c.mode;
    EXPECT_TRUE(IsClassVisible(c.shownPanel)) << c.mode;
    EXPECT_FALSE(IsClassVisible(c.hiddenPanel)) << c.mode;
    EXPECT_FALSE(IsClassVisible("media")) << c.mode;
    EXPECT_EQ(Control("userlabel")->GetText(), "欢迎您,zhangsan");
    EXPECT_EQ(AppSession::Instance().userFolder, data_.File("playerQelouserfiles918/10231/"));
  }
  EXPECT_TRUE(g_mainShownOnce);
}

TEST_F(MainWindowTest, PageButtonsSwitchPages) {
  LogIn("zaixian");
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

TEST_F(MainWindowTest, LogoutShowsTheLoginAndLeavesNothingOfTheAccount) {
  TestService service;
  SetServiceHosts({service.base(), service.base(), service.base() + "/"});
  Json::Value answer;
  ASSERT_TRUE(SendServiceRequest(LoginRequest("plain", "secret"), answer));
  ASSERT_TRUE(IsServiceSuccess(answer));
  LogIn("zaixian");
  AppSession& session = AppSession::Instance();
  session.historyDoc["x"] = "y";
  session.downloadedArr.append("z");
  const SessionTicket ticket = CurrentSessionTicket();
  SendServiceRequest(ClassListRequest(), answer);
  ASSERT_TRUE(IsServiceSuccess(answer));  // the session cookie is in the store

  Click("userquitbtn");

  EXPECT_TRUE(IsWindowVisible(*login_));
  EXPECT_FALSE(IsWindowVisible(*main_));
  EXPECT_NE(CurrentSessionTicket(), ticket);
  for (const Json::Value* document : {&session.downloadedDoc, &session.downloadedArr, &session.downloadingDoc,
                                      &session.downloadingArr, &session.historyDoc}) {
    EXPECT_TRUE(document->isNull());
  }
  // The next request carries no cookie of the account that left.
  service.service().log().Clear();
  SendServiceRequest(ClassListRequest(), answer);
  EXPECT_FALSE(IsServiceSuccess(answer));
  const Json::Value log = service.service().log().Entries();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0]["cookies"].asString(), "");
}

}  // namespace
