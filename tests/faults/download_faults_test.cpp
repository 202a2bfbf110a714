// Downloads against every fault: the school's download permission (downlog),
// asked on a worker for the checked lessons, whose failure of any kind is a
// refusal that creates no task, and for one lesson, whose notice then says
// no answer came; and the transfer component copying a lesson
// video (CreateTransfer, StartTransfer) from a media service that answers
// badly.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "download/download_engine.h"
#include "download/download_requests.h"
#include "download/transfer/transfer.h"
#include "net/service_requests.h"
#include "store/app_session.h"
#include "store/download_store.h"
#include "tests/download/transfer/transfer_fixture.h"
#include "tests/faults/fault_cases.h"
#include "tests/support/busy_mark.h"
#include "tests/support/counting_main_window.h"
#include "tests/support/modal_closer.h"
#include "tests/support/program_sandbox.h"
#include "window/messages.h"

namespace {

class DownloadPermissionFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    ShortenWaits();
    CPaintManagerUI::SetResourcePath(ORVIK_SKIN_DIR);
    main_.Create(nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 0, 400, 300);
    AppSession& session = AppSession::Instance();
    session.SetUserFolder(sandbox_.WorkFile(""));
    session.downloads.SetTaskLimit(1);
    DownloadEngine::Instance().AbandonTasks();
    session.EmptyUserDocuments();
    Json::Value answer;
    ASSERT_TRUE(SendServiceRequest(LoginRequest("plain", "secret"), answer));
  }
  void TearDown() override {
    DownloadEngine::Instance().AbandonTasks();
    ::DestroyWindow(main_);
  }
  Json::Value Lesson(const std::string& courseid) {
    Json::Value record(Json::objectValue);
    record["classid"] = "21";
    record["chapterid"] = "3";
    record["courseid"] = courseid;
    record["downtf"] = "1";
    for (const char* url : {"url0", "url1", "url2"}) record[url] = sandbox_.service().base() + "/media/clip.bin";
    record["saveas"] = sandbox_.WorkFile(courseid);
    record["currentsize"] = record["totalsize"] = "0";
    return record;
  }

  ProgramSandbox sandbox_;
  CountingMainWindow main_{WM_CONFIRM_DOWNLOAD};  // counts the download confirmations
};

TEST_F(DownloadPermissionFaults, ABadAnswerIsARefusalThatCreatesNoTask) {
  Json::Value records(Json::arrayValue);
  records.append(Lesson("904"));
  records.append(Lesson("905"));
  for (const FaultCase& fault : kFaultCases) {
    InjectFault(sandbox_.service().service().faults(), fault, "/study/downlog");
    const ModalCloser refusals("downloadfail0");
    const UiTicker ticker;
    ASSERT_TRUE(StartDownloadRequest(records, main_, main_)) << fault.name;
    EXPECT_TRUE(AppSession::Instance().downloadRequestBusy) << fault.name;  // asked on a worker
    ASSERT_TRUE(PumpUntil([&] { return refusals.Closed() == 1 && !AppSession::Instance().downloadRequestBusy; }))
        << fault.name;
    EXPECT_TRUE(!IsHang(fault) || ticker.ticks() > 1) << fault.name;  // the UI thread turned while held
    EXPECT_EQ(AppSession::Instance().downloads.LessonDownloadState("904", "3", "21"), 0) << fault.name;
    EXPECT_EQ(AppSession::Instance().downloads.UnfinishedRecords().size(), 0u) << fault.name;
    EXPECT_FALSE(std::filesystem::exists(sandbox_.WorkFile("904"))) << fault.name;
    UiRuntime::ProcessPendingMessages();
    EXPECT_EQ(main_.count, 0) << fault.name;
  }
}

TEST_F(DownloadPermissionFaults, OneLessonWithoutAnAnswerGetsTheNoticeThatSaysSo) {
  for (const FaultCase& fault : kFaultCases) {
    InjectFault(sandbox_.service().service().faults(), fault, "/study/downlog");
    const ModalCloser notices("downloadfail0", "guanbi", "headline");
    const UiTicker ticker;
    RequestSingleDownload(Lesson("904"), main_, main_);
    ASSERT_TRUE(PumpUntil([&] { return notices.Closed() == 1; })) << fault.name;
    EXPECT_EQ(notices.Texts(), std::vector<std::string>{"下载请求未完成"}) << fault.name;
    EXPECT_TRUE(!IsHang(fault) || ticker.ticks() > 1) << fault.name;  // the UI thread turned while held
    EXPECT_EQ(ShownBusyMark(main_), nullptr) << fault.name;
    EXPECT_EQ(AppSession::Instance().downloads.LessonDownloadState("904", "3", "21"), 0) << fault.name;
  }
}

// What the transfer component made of each fault, and the bytes it left.
TEST(TransferFaults, EachFaultEndsTheTransferOrDeliversTheBytesServed) {
  ShortenWaits();
  const std::string lesson = SampleBytes(200000, 7);
  MediaServer media({{"lesson.mp4", lesson}});
  TempFolder folder;
  const struct {
    int outcome;
    std::string bytes;  // of a finished file
  } expected[] = {
      {kTransferFailed, ""},
      {kTransferFailed, ""},
      {kTransferFailed, ""},
      {kTransferFailed, ""},  // no bytes are no video
      {kTransferFailed, ""},
      {kTransferFinished, lesson},
      {kTransferFailed, ""},  // bytes of no video
      {kTransferFinished, lesson},
      {kTransferFinished, lesson},
      {kTransferFinished, lesson + std::string(52428800 - lesson.size(), ' ')},
      {kTransferFailed, ""},
  };
  static_assert(std::size(expected) == std::size(kFaultCases));
  for (size_t i = 0; i < std::size(kFaultCases); ++i) {
    const FaultCase& fault = kFaultCases[i];
    InjectFault(media.faults(), fault, "/media/");
    const std::string path = folder.File(std::to_string(i) + ".mp4");
    ReportLog reports;
    const UiTicker ticker;
    TransferHandle handle = CreateTransfer(media.Url("lesson.mp4"), path, reports.Sink());
    ASSERT_NE(handle, 0u);
    StartTransfer(handle);  // returns at once: the transfer has threads of its own
    EXPECT_TRUE(reports.Outcomes().empty()) << fault.name;
    ASSERT_TRUE(ServeUntil([&reports] { return !reports.Outcomes().empty(); }, std::chrono::seconds(90))) << fault.name;
    EXPECT_TRUE(!IsHang(fault) || ticker.ticks() > 1) << fault.name;  // the UI thread turned while held
    DestroyTransfer(&handle);
    EXPECT_EQ(reports.Outcomes(), std::vector<int>{expected[i].outcome}) << fault.name;
    if (expected[i].outcome == kTransferFinished) {
      EXPECT_TRUE(ReadBytes(path) == expected[i].bytes) << fault.name << ": " << ReadBytes(path).size() << " bytes";
    }
    media.faults().Set({});
  }
}

// Answers that are not the lesson, or cannot be told from a cut one: the
// transfer fails with its reason and keeps nothing as the lesson; the right
// file after them completes.
TEST(TransferFaults, AnAnswerThatIsNoLessonOrMayBeCutNeverCompletes) {
  ShortenWaits();
  const std::string lesson = SampleBytes(200000, 7);
  MediaServer media({{"lesson.mp4", lesson}});
  TempFolder folder;
  const struct {
    const char* name;
    FaultPlan fault;
    TransferFailure failure;
  } cases[] = {
      {"the school's JSON error as the video",
       {.path = "/media/", .body = R"({"s": 10002, "msg": "未登录"})"},
       TransferFailure::kNotVideo},
      {"a login page as the video",
       {.path = "/media/", .body = "<!DOCTYPE html><html><body>请登录</body></html>"},
       TransferFailure::kNotVideo},
      {"the video said to be JSON",
       {.path = "/media/", .contentType = "application/json; charset=utf-8"},
       TransferFailure::kNotVideo},
      {"half the video without a length",
       {.path = "/media/", .dropHalf = true, .noLength = true},
       TransferFailure::kUnconfirmedLength},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.File("lesson.mp4");
    media.faults().Set(c.fault);
    ReportLog reports;
    EXPECT_EQ(RunTransfer(media.Url("lesson.mp4"), path, reports), kTransferFailed);
    EXPECT_EQ(reports.Failure(), c.failure);
    EXPECT_EQ(reports.Outcomes().size(), 1u);

    media.faults().Set({});
    ReportLog again;
    EXPECT_EQ(RunTransfer(media.Url("lesson.mp4"), path, again), kTransferFinished);
    EXPECT_TRUE(ReadBytes(path) == lesson);
    std::filesystem::remove(path);
  }
}

}  // namespace
