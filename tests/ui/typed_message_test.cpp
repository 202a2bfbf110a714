// The program's messages with their payloads' types (window/typed_message.h):
// what a receiver reads is what was sent, and a post carries a copy of its
// own that outlives the sender's value.
#include "window/typed_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <json/value.h>

#include "ui/runtime/ui_runtime.h"

namespace {

// Keeps what the lesson, title and download messages bring it.
class Receiver : public CWindowWnd {
 public:
  std::vector<Json::Value> lessons;  // WM_PLAY_LESSON
  std::vector<std::string> titles;   // WM_PLAYING_TITLE
  std::vector<HWND> owners;          // WM_DOWNLOAD_LESSON

 protected:
  const char* GetWindowClassName() const override { return "receiver"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_PLAY_LESSON) {
      lessons.push_back(*PayloadOf<WM_PLAY_LESSON>(wParam));
      return 1;
    }
    if (uMsg == WM_PLAYING_TITLE) {
      titles.emplace_back(PayloadOf<WM_PLAYING_TITLE>(wParam));
      return 1;
    }
    if (uMsg == WM_DOWNLOAD_LESSON) {
      lessons.push_back(*PayloadOf<WM_DOWNLOAD_LESSON>(wParam));
      owners.push_back(LParamOf<WM_DOWNLOAD_LESSON>(lParam));
      return 1;
    }
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  }
};

Json::Value Lesson(const char* courseid) {
  Json::Value lesson(Json::objectValue);
  lesson["courseid"] = courseid;
  return lesson;
}

class TypedMessageTest : public ::testing::Test {
 protected:
  void SetUp() override { receiver_.Create(nullptr, "receiver", WS_OVERLAPPEDWINDOW, 0, 0, 0, 100, 100); }
  void TearDown() override {
    if (IsWindow(receiver_.GetHWND())) DestroyWindow(receiver_.GetHWND());
  }

  Receiver receiver_;
};

TEST_F(TypedMessageTest, TheReceiverReadsWhatWasSent) {
  EXPECT_EQ(SendTyped<WM_PLAY_LESSON>(receiver_, Lesson("904")), 1);
  EXPECT_EQ(SendTyped<WM_PLAYING_TITLE>(receiver_, "第一讲"), 1);
  const HWND owner = receiver_.GetHWND();
  EXPECT_EQ(SendTyped<WM_DOWNLOAD_LESSON>(receiver_, Lesson("905"), owner), 1);
  EXPECT_EQ(receiver_.lessons, (std::vector<Json::Value>{Lesson("904"), Lesson("905")}));
  EXPECT_EQ(receiver_.titles, std::vector<std::string>{"第一讲"});
  EXPECT_EQ(receiver_.owners, std::vector<HWND>{owner});
}

TEST_F(TypedMessageTest, APostCarriesACopyThatOutlivesTheSendersValue) {
  {
    std::string title(100, 'x');  // beyond a short string's inline buffer
    Json::Value lesson = Lesson("904");
    ASSERT_TRUE(PostTyped<WM_PLAYING_TITLE>(receiver_, title));
    ASSERT_TRUE(PostTyped<WM_PLAY_LESSON>(receiver_, lesson));
    title.assign(100, 'y');
    lesson["courseid"] = "other";
  }                                       // both gone before the messages arrive
  EXPECT_TRUE(receiver_.titles.empty());  // posted, not sent
  UiRuntime::ProcessPendingMessages();
  EXPECT_EQ(receiver_.titles, std::vector<std::string>{std::string(100, 'x')});
  EXPECT_EQ(receiver_.lessons, std::vector<Json::Value>{Lesson("904")});
}

}  // namespace
