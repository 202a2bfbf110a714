// The control bar driving the video window on its own, under a parent that
// does nothing but record what reaches it: the bar follows the player, plays
// the clarity chosen in its popup, acts on its keys but the full-screen ones
// (the parent's) and asks its parent to download the lesson playing.
#include "player/control_bar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <json/value.h>

#include "net/service_requests.h"
#include "player/media_window.h"
#include "store/app_session.h"
#include "tests/download/transfer/transfer_fixture.h"
#include "tests/support/click_control.h"
#include "tests/support/program_sandbox.h"
#include "ui/runtime/message_box.h"
#include "ui/skin/controls.h"
#include "window/typed_message.h"

namespace {

// Stands in for the main window: keeps the keys and download requests it is
// sent and does nothing with them.
class ParentStandIn : public CWindowWnd {
 public:
  struct Key {
    UINT message;
    WPARAM code;
  };
  std::vector<Key> keys;
  std::vector<Json::Value> downloads;  // WM_DOWNLOAD_LESSON
  std::vector<HWND> downloadOwners;

 protected:
  const char* GetWindowClassName() const override { return "parentstandin"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_KEYDOWN || uMsg == WM_CHAR) {
      keys.push_back({uMsg, wParam});
      return 0;
    }
    if (uMsg == WM_DOWNLOAD_LESSON) {
      downloads.push_back(*PayloadOf<WM_DOWNLOAD_LESSON>(wParam));
      downloadOwners.push_back(LParamOf<WM_DOWNLOAD_LESSON>(lParam));
      return 0;
    }
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  }
};

// The first window of a class, or nullptr.
HWND WindowOfClass(const std::string& className) {
  for (HWND hWnd : GetAllWindows()) {
    const CWindowWnd* window = WindowFromHandle(hWnd);
    if (window && className == window->WindowClassName()) return hWnd;
  }
  return nullptr;
}

// The panels are made once: destroying one would end the message loops of
// the tests that follow.
class ControlBarTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("ORVIK_QUIET_AUDIO", "1", 1);
    CPaintManagerUI::SetResourcePath(ORVIK_SKIN_DIR);
    parent_ = new ParentStandIn;
    parent_->Create(nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 0, 1030, 650);
    video_ = new CMediaDlg;
    video_->CreatePanel(*parent_, 0, 38);
    bar_ = new CPlayerBar;
    bar_->CreatePanel(*parent_, 0, 595);
    bar_->SetVideoWindow(video_);
    video_->ShowWindow(true, false);
    bar_->ShowWindow(true, false);
  }
  void SetUp() override {
    SetMessageBoxHook([](const std::string&, const std::string&) {});
    AppSession::Instance().SetUserFolder(sandbox_.WorkFile(""));
    Json::Value answer;
    ASSERT_TRUE(SendServiceRequest(LoginRequest("plain", "secret"), answer));  // the purchase check's account
    parent_->keys.clear();
    parent_->downloads.clear();
    parent_->downloadOwners.clear();
  }
  void TearDown() override {
    video_->StopPlayback();
    AwaitPlayerReleases();  // none is left to run while the process exits
    SetMessageBoxHook({});
  }

  // A lesson of class 21, which "plain" bought, as the watch history keeps
  // it (no file); clarity N streams "lesson-N.mp4".
  Json::Value Lesson() const {
    Json::Value record(Json::objectValue);
    record["classid"] = "21";
    record["chapterid"] = "3";
    record["courseid"] = "904";
    record["coursename"] = "第一讲";
    for (const char* clarity : {"0", "1", "2"}) {
      record[std::string("url") + clarity] = media_.Url(std::string("lesson-") + clarity + ".mp4");
    }
    return record;
  }
  // Starts the lesson as the main window does, and waits until the bar shows it playing.
  void PlayLesson() {
    bar_->ResetBar(true);
    const Json::Value record = Lesson();
    video_->PlayRequest(&record, "1");
    bar_->AfterPlayRequest();
    ASSERT_TRUE(PumpUntil([] { return Shown("stopbtn") && Control("stopbtn")->IsEnabled(); }));
  }
  static CControlUI* Control(const char* name) { return bar_->PaintManager().FindControl(name); }
  static bool Shown(const char* name) { return Control(name) && Control(name)->IsVisible(); }

  ProgramSandbox sandbox_;
  MediaServer media_{{{"lesson-0.mp4", ReadBytes(ORVIK_MEDIA_DIR "lesson1-0.mp4")},
                      {"lesson-1.mp4", ReadBytes(ORVIK_MEDIA_DIR "lesson1-1.mp4")},
                      {"lesson-2.mp4", ReadBytes(ORVIK_MEDIA_DIR "lesson1-2.mp4")}}};
  static ParentStandIn* parent_;
  static CMediaDlg* video_;
  static CPlayerBar* bar_;
};
ParentStandIn* ControlBarTest::parent_ = nullptr;
CMediaDlg* ControlBarTest::video_ = nullptr;
CPlayerBar* ControlBarTest::bar_ = nullptr;

TEST_F(ControlBarTest, AClarityChosenInThePopupPlaysTheLessonInIt) {
  ASSERT_NO_FATAL_FAILURE(PlayLesson());
  EXPECT_EQ(media_.RequestsFor("lesson-2.mp4"), 0);
  ClickControl(*bar_, "claritybtn");
  HWND popup = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (popup = WindowOfClass("playversion")) != nullptr; }));
  ClickControl(popup, "btn3");  // 流畅: clarity "2"
  EXPECT_TRUE(PumpUntil([&] { return media_.RequestsFor("lesson-2.mp4") > 0; }));
  EXPECT_TRUE(PumpUntil([] { return Shown("stopbtn") && Control("stopbtn")->IsEnabled(); }));
  EXPECT_EQ(video_->CurrentLesson()["courseid"], "904");
}

TEST_F(ControlBarTest, KeysOverTheBarActThereButFullScreenIsTheParents) {
  ASSERT_NO_FATAL_FAILURE(PlayLesson());
  const auto* volume = dynamic_cast<const CSliderUI*>(Control("volumeslider"));
  ASSERT_NE(volume, nullptr);
  const int before = volume->GetValue();

  bar_->SendMessage(WM_KEYDOWN, VK_SPACE);
  EXPECT_TRUE(Shown("playbtn"));  // paused
  bar_->SendMessage(WM_KEYDOWN, VK_DOWN);
  EXPECT_EQ(volume->GetValue(), before - kVolumeStep);
  EXPECT_TRUE(parent_->keys.empty());

  const ParentStandIn::Key fullScreenKeys[] = {{WM_CHAR, 'f'}, {WM_KEYDOWN, VK_ESCAPE}};
  for (const ParentStandIn::Key& key : fullScreenKeys) bar_->SendMessage(key.message, key.code);
  ASSERT_EQ(parent_->keys.size(), std::size(fullScreenKeys));
  for (size_t i = 0; i < std::size(fullScreenKeys); ++i) {
    EXPECT_EQ(parent_->keys[i].message, fullScreenKeys[i].message) << i;
    EXPECT_EQ(parent_->keys[i].code, fullScreenKeys[i].code) << i;
  }
}

TEST_F(ControlBarTest, TheDownloadButtonAsksForTheLessonPlayingWithAFileInTheUsersFolder) {
  ASSERT_NO_FATAL_FAILURE(PlayLesson());
  ClickControl(*bar_, "downloadbtn");
  ASSERT_EQ(parent_->downloads.size(), 1u);
  EXPECT_EQ(parent_->downloads[0]["courseid"], "904");
  EXPECT_EQ(parent_->downloads[0]["saveas"], AppSession::Instance().userFolder + "904");
  EXPECT_EQ(parent_->downloadOwners[0], bar_->GetHWND());  // the notices open over the bar
}

}  // namespace
