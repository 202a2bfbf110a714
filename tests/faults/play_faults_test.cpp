// What the video window asks of the school while a lesson streams, against
// every fault: the purchase check (isbuy), whose failure of any kind is a
// refusal that stops the lesson, logs out and says so, and the study log
// (addlog), where a report that gets no answer of the school changes
// nothing and the log goes on. And the stream's address: the window hands
// libVLC only http and https addresses of the lesson record.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/service_requests.h"
#include "player/media_window.h"
#include "player/purchase_check.h"
#include "store/app_session.h"
#include "tests/download/transfer/transfer_fixture.h"
#include "tests/faults/fault_cases.h"
#include "tests/support/program_sandbox.h"
#include "ui/runtime/message_box.h"
#include "window/messages.h"

namespace {

// Stands in for the main window: counts what the video window asks of it.
class MainStandIn : public CWindowWnd {
 public:
  int logouts = 0;    // WM_LOGOUT
  int elsewhere = 0;  // WM_LOGGED_IN_ELSEWHERE

 protected:
  const char* GetWindowClassName() const override { return "mainstandin"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_LOGOUT) ++logouts;
    if (uMsg == WM_LOGGED_IN_ELSEWHERE) ++elsewhere;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  }
};

class PlayFaults : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("ORVIK_QUIET_AUDIO", "1", 1);
    setenv("ORVIK_STUDY_LOG_TICK_MS", "1", 1);  // a report about every second
    CPaintManagerUI::SetResourcePath(ORVIK_SKIN_DIR);
    main_ = new MainStandIn;
    main_->Create(nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 0, 1030, 650);
    video_ = new CMediaDlg;
    video_->CreatePanel(*main_, 0, 38);
  }
  void SetUp() override {
    ShortenWaits();
    main_->logouts = main_->elsewhere = 0;
    SetMessageBoxHook([this](const std::string& text, const std::string&) { boxes_.push_back(text); });
    AppSession::Instance().SetUserFolder(sandbox_.WorkFile(""));
    Json::Value answer;
    ASSERT_TRUE(SendServiceRequest(LoginRequest("plain", "secret"), answer));
  }
  void TearDown() override {
    video_->StopPlayback();
    AwaitPlayerReleases();  // none is left to run while the process exits
    SetMessageBoxHook({});
  }

  SchoolService& school() { return sandbox_.service().service(); }
  // A lesson of class 21, which "plain" bought, streaming `url` in every clarity.
  static Json::Value Lesson(const Json::Value& url) {
    Json::Value record(Json::objectValue);
    record["classid"] = "21";
    record["chapterid"] = "3";
    record["courseid"] = "904";
    record["coursename"] = "第一讲";
    for (const char* key : {"url0", "url1", "url2"}) record[key] = url;
    return record;
  }
  void Play(const Json::Value& record) { video_->PlayRequest(&record, "1"); }
  int Requests(const std::string& path) {
    int count = 0;
    for (const Json::Value& entry : school().log().Entries()) count += entry["path"].asString() == path;
    return count;
  }

  ProgramSandbox sandbox_;
  MediaServer media_{{{"lesson.mp4", ReadBytes(ORVIK_MEDIA_DIR "lesson1-1.mp4")}}};
  std::vector<std::string> boxes_;
  static MainStandIn* main_;
  static CMediaDlg* video_;
};
MainStandIn* PlayFaults::main_ = nullptr;
CMediaDlg* PlayFaults::video_ = nullptr;

TEST_F(PlayFaults, ABadPurchaseCheckIsARefusal) {
  for (const FaultCase& fault : kFaultCases) {
    InjectFault(school().faults(), fault, "/study/study/isbuy");
    boxes_.clear();
    const int logouts = main_->logouts;
    const UiTicker ticker;
    Play(Lesson(media_.Url("lesson.mp4")));
    EXPECT_TRUE(video_->HasPlayer()) << fault.name;  // it plays while the check runs
    ASSERT_TRUE(PumpUntil([&] { return main_->logouts == logouts + 1; })) << fault.name;
    EXPECT_TRUE(!IsHang(fault) || ticker.ticks() > 1) << fault.name;  // the UI thread turned while held
    EXPECT_FALSE(video_->HasPlayer()) << fault.name;
    EXPECT_EQ(boxes_, std::vector<std::string>{kNoRightToWatchText}) << fault.name;
  }
}

TEST_F(PlayFaults, AStudyLogReportWithoutAnAnswerOfTheSchoolChangesNothing) {
  Play(Lesson(media_.Url("lesson.mp4")));
  // A report goes out only after the answer to the one before was handled,
  // and a refusal would end the log: each report that arrives shows that the
  // one before it changed nothing. The faults apply to one report each; a
  // new fault would release a held request, so the next one waits until the
  // held report was given up.
  const auto reports = [this] { return Requests("/study/addlog"); };
  for (const FaultCase& fault : kFaultCases) {
    const int sent = reports();
    InjectFault(school().faults(), fault, "/study/addlog", 1);
    const UiTicker ticker;
    ASSERT_TRUE(ServeBusyUntil([&] { return reports() == sent + 1; })) << fault.name;
    if (IsHang(fault)) {
      ASSERT_TRUE(ServeBusyUntil([&] { return reports() == sent + 2; }));
      EXPECT_GT(ticker.ticks(), 1);
    }
  }
  const int sent = reports();
  ASSERT_TRUE(ServeBusyUntil([&] { return reports() == sent + 1; }));
  EXPECT_EQ(main_->elsewhere, 0);
  EXPECT_EQ(main_->logouts, 0);
  EXPECT_TRUE(video_->HasPlayer());
  const Json::Value& verdict = AppSession::Instance().studyLogDoc;
  EXPECT_TRUE(verdict.isNull() || IsServiceSuccess(verdict)) << verdict.toStyledString();
}

TEST_F(PlayFaults, OnlyAWebAddressOfTheRecordIsStreamed) {
  Json::Value array(Json::arrayValue);
  array.append(media_.Url("lesson.mp4"));
  const Json::Value urls[] = {"file:///etc/passwd",
                              "FILE:///etc/passwd",
                              "ftp://127.0.0.1/lesson.mp4",
                              "javascript:alert(1)",
                              "/media/lesson.mp4",
                              "",
                              42,
                              array,
                              Json::Value()};
  for (const Json::Value& url : urls) {
    Play(Lesson(url));
    EXPECT_FALSE(video_->HasPlayer()) << url.toStyledString();
  }
  Play(Lesson(media_.Url("lesson.mp4")));
  EXPECT_TRUE(video_->HasPlayer());
}

// What a stream that answers badly plays: nothing, but for the faults that
// leave media alone and the padded video, which plays. A redirect to another
// http address (a school's media host) is followed and plays; one to a video
// on this machine is not.
TEST_F(PlayFaults, ABadStreamPlaysNothingAndOnlyAWebRedirectIsFollowed) {
  const auto served = [this] { return media_.RequestsFor("lesson.mp4"); };
  const auto playsFor = [](std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    ServeBusyUntil([&] { return video_->Engine().Length() > 0 || std::chrono::steady_clock::now() > end; });
    return video_->Engine().Length() > 0;
  };
  for (const FaultCase& fault : kFaultCases) {
    InjectFault(media_.faults(), fault, "/media/");
    const std::string name = fault.name;
    const bool plays = name == "cut JSON" || name.starts_with("wrong types") || name == "50 MB body";
    const int asked = served();
    Play(Lesson(media_.Url("lesson.mp4")));
    ASSERT_TRUE(PumpUntil([&] { return served() > asked; })) << name;
    EXPECT_EQ(playsFor(std::chrono::seconds(plays ? 30 : 1)), plays) << name;
    video_->StopPlayback();  // also while the school holds the stream
  }
  MediaServer host({{"lesson.mp4", ReadBytes(ORVIK_MEDIA_DIR "lesson1-1.mp4")}});
  FaultPlan moved;
  moved.redirect = host.Url("lesson.mp4");
  media_.faults().Set(moved);
  Play(Lesson(media_.Url("lesson.mp4")));
  EXPECT_TRUE(playsFor(std::chrono::seconds(30)));
  EXPECT_GT(host.RequestsFor("lesson.mp4"), 0);
  video_->StopPlayback();

  FaultPlan local;
  local.redirect = std::string("file://") + ORVIK_MEDIA_DIR + "long-1.mp4";
  media_.faults().Set(local);
  const int asked = served();
  Play(Lesson(media_.Url("lesson.mp4")));
  ASSERT_TRUE(PumpUntil([&] { return served() > asked; }));
  EXPECT_FALSE(playsFor(std::chrono::seconds(2)));
}

}  // namespace
