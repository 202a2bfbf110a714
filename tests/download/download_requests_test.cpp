// How lessons become download tasks: the machine code, the school's answer,
// and the flows of one lesson and of the checked lessons with their notices.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <system_error>

#include "download/download_engine.h"
#include "download/download_notices.h"
#include "download/download_requests.h"
#include "flow/login_session.h"
#include "net/http_client.h"
#include "net/service_requests.h"
#include "store/app_session.h"
#include "store/download_store.h"
#include "tests/support/busy_mark.h"
#include "tests/support/click_control.h"
#include "tests/support/counting_main_window.h"
#include "tests/support/program_sandbox.h"
#include "ui/automation/window_lookup.h"
#include "ui/runtime/ui_thread.h"
#include "window/messages.h"

namespace {

// An adapter is passed over when it is a loopback or when its address is not six bytes long, and
// the first one left wins. In the last case the loopback and the 20-byte address are skipped,
// `ether` is taken, and the later six-byte address of nines is never reached. With no adapter
// left, the code is that of six 0x01 bytes.
TEST(MachineCode, TheFirstAdapterWithASixByteAddressThatIsNoLoopback) {
  using Bytes = std::vector<std::uint8_t>;
  const Bytes ether = {0x00, 0x1a, 0x2b, 0xcc, 0xdd, 0xef};
  const struct {
    std::vector<NetworkAdapter> adapters;
    const char* code;
  } cases[] = {
      {{}, "010101010101"},
      {{{true, Bytes(6, 0)}}, "010101010101"},
      {{{false, Bytes(20, 7)}, {false, {}}}, "010101010101"},
      {{{true, Bytes(6, 0)}, {false, Bytes(20, 7)}, {false, ether}, {false, Bytes(6, 9)}}, "001A2BCCDDEF"},
  };
  for (const auto& c : cases) EXPECT_EQ(MachineCodeText(MachineAddressOf(c.adapters)), c.code);
}

TEST(MachineCode, TwoUpperCaseDigitsPerByteInAddressOrder) {
  const struct {
    MachineAddress address;
    const char* code;
  } cases[] = {
      {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, "000000000000"}, {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, "FFFFFFFFFFFF"},
      {{0x0a, 0xb0, 0x1c, 0xd2, 0xe3, 0x4f}, "0AB01CD2E34F"},  // a leading zero kept, letters upper case
      {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06}, "010203040506"}, {{0x06, 0x05, 0x04, 0x03, 0x02, 0x01}, "060504030201"},
      {{0x80, 0x7f, 0x10, 0x09, 0xa0, 0x9a}, "807F1009A09A"},  // bytes above 127 are not signed
  };
  for (const auto& c : cases) EXPECT_EQ(MachineCodeText(c.address), c.code) << c.code;
}

// The address of an adapter as the kernel shows it in /sys/class/net
// ("02:fc:00:00:00:01"), as a machine code ("02FC00000001").
std::string SysAddressCode(const std::filesystem::path& adapter) {
  // If the file cannot be read, `text` stays empty and so does the code; the caller's length check
  // then leaves the adapter out.
  std::ifstream file(adapter / "address");
  std::string text, code;
  std::getline(file, text);
  for (const char c : text) {
    // The cast matters because `std::toupper` is undefined for a negative `char`.
    if (c != ':') code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return code;
}

TEST(MachineCode, ThisMachineIsNamedByTheAddressOfOneOfItsAdapters) {
  const std::string code = MachineCodeText(MachineAddressOf(SystemNetworkAdapters()));
  // A set, since the directory is listed in no promised order: the test can tell that the code
  // belongs to some adapter, not which one comes first.
  std::set<std::string> adapterCodes;  // of the adapters that are no loopback (type 772), with 6-byte addresses
  std::error_code error;
  // Given an error code, opening a missing directory yields an empty range instead of throwing, so
  // the set stays empty and the fallback code is expected below.
  for (const auto& adapter : std::filesystem::directory_iterator("/sys/class/net", error)) {
    std::ifstream type(adapter.path() / "type");
    // Stays 0 when the type cannot be read, which counts as no loopback.
    int kind = 0;
    type >> kind;
    const std::string adapterCode = SysAddressCode(adapter.path());
    // Twelve digits are six bytes; shorter and longer hardware addresses drop out here.
    if (kind != 772 && adapterCode.size() == 12) adapterCodes.insert(adapterCode);
  }
  if (adapterCodes.empty()) {
    EXPECT_EQ(code, "010101010101");
  } else {
    EXPECT_TRUE(adapterCodes.contains(code)) << code;
  }
}

TEST(DownloadNotices, EachLoadsItsSkinAndAnswers) {
  CPaintManagerUI::SetResourcePath(ORVIK_SKIN_DIR);
  const struct {
    // A factory rather than a dialog, so that a dialog exists only while its own case runs.
    std::function<std::unique_ptr<SkinnedDialog>()> make;
    const char* button;
    UINT answer;
  } cases[] = {
      {[] { return std::make_unique<CDays7>(); }, "guanbi", 1},
      {[] { return std::make_unique<CDownloadFail0>(); }, "queding", 1},
      {[] { return std::make_unique<CDownloadFail0>(CDownloadFail0::kNoAnswer); }, "guanbi", 1},
      {[] { return std::make_unique<CQuerenxiazaiPanel>(); }, "guanbi", 1},
      {[] { return std::make_unique<CDelDownloadPanel>(); }, "queding", 1},
      {[] { return std::make_unique<CDelDownloadPanel>(); }, "quxiao", 0},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<SkinnedDialog> dialog = c.make();
    // The click must be queued before the dialog is shown, because `ShowModalOver` returns only
    // once the dialog is answered. The window handle is read when the posted work runs, not when
    // it is posted. Capturing by reference is fine as `dialog` and `c` outlive the modal call.
    PostToUi(UiGuard::Always(), [&] { ClickControl(dialog->GetHWND(), c.button); });
    EXPECT_EQ(dialog->ShowModalOver(nullptr), c.answer) << c.button;
  }
}

// Closes every notice of window class `className` as soon as it opens, and
// counts them, until the test ends.
class NoticeCloser {
 public:
  explicit NoticeCloser(std::string className) : state_(std::make_shared<State>()) {
    state_->className = std::move(className);
    Watch(state_);
  }
  // Only raises the flag. A check that is already queued, or a worker still sleeping, holds its
  // own share of the state, so it can finish after this object is gone.
  ~NoticeCloser() { state_->stopped = true; }
  int Closed() const { return state_->closed; }
  // The "headline" of each notice closed, of those that have one.
  const std::vector<std::string>& Headlines() const { return state_->headlines; }

 private:
  // The fields need no lock: the posted check reads and writes them while the test pumps messages,
  // and the worker between two checks merely passes the pointer on.
  struct State {
    std::string className;
    int closed = 0;
    std::vector<std::string> headlines;
    bool stopped = false;
  };
  // One round of an endless poll: a check on the UI thread, a 20 ms pause on a worker, then the
  // next round. It advances only while the test pumps messages.
  static void Watch(std::shared_ptr<State> state) {
    PostToUi(UiGuard::Always(), [state] {
      // Ends the chain, since no further round is started from here.
      if (state->stopped) return;
      std::string error;
      if (HWND notice = FindWindowByAddress(state->className, error); notice != nullptr && IsWindow(notice)) {
        // Counted per round, not per window: a count of 1 relies on the click below closing the
        // notice before the next round looks.
        ++state->closed;
        // Read before the click, while the notice and its controls still exist.
        if (CControlUI* headline = CPaintManagerUI::FromWindow(notice)->FindControl("headline")) {
          state->headlines.push_back(headline->GetText());
        }
        ClickControl(notice, "guanbi");
      }
      // The pause is on a worker because sleeping on the UI thread would hold up the very messages
      // the notice needs.
      StartWorkerThread([state] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Watch(state);
      });
    });
  }
  std::shared_ptr<State> state_;
};

class DownloadRequestTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CPaintManagerUI::SetResourcePath(ORVIK_SKIN_DIR);
    // One window serves the whole suite, so `SetUp` has to zero its count before each test.
    main_ = new CountingMainWindow(WM_CONFIRM_DOWNLOAD);
    main_->Create(nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 0, 400, 300);
  }
  void SetUp() override {
    main_->count = 0;
    AppSession& session = AppSession::Instance();
    session.SetUserFolder(sandbox_.WorkFile(""));
    // With one task at a time, the first granted lesson runs and the others wait, which the
    // expected state digits below depend on.
    session.downloads.SetTaskLimit(1);
    // The transfers report to the stand-in, which keeps them running.
    DownloadEngine::Instance().AbandonTasks();
    session.EmptyUserDocuments();
  }
  void TearDown() override { DownloadEngine::Instance().AbandonTasks(); }

  void LogIn(const char* name, const char* password) {
    Json::Value answer;
    ASSERT_TRUE(SendServiceRequest(LoginRequest(name, password), answer));
    // Drops the login's own entry and those of an earlier account, so that the log holds just what
    // the test causes.
    sandbox_.service().service().log().Clear();
  }
  // `downtf` "0" marks a lesson that may not be downloaded. The course id also names the target
  // file, so lessons of one test do not share one.
  Json::Value Lesson(const std::string& classid, const std::string& courseid, const char* downtf = "1") {
    Json::Value record(Json::objectValue);
    record["classid"] = classid;
    record["chapterid"] = "3";
    record["courseid"] = courseid;
    record["downtf"] = downtf;
    // No server there: a started transfer keeps retrying, so the lesson stays running.
    for (const char* url : {"url0", "url1", "url2"}) record[url] = "http://127.0.0.1:1/clip.bin";
    record["saveas"] = sandbox_.WorkFile(courseid);
    record["currentsize"] = record["totalsize"] = "0";
    return record;
  }
  int PermissionRequests() {
    int count = 0;
    for (const Json::Value& entry : sandbox_.service().service().log().Entries()) {
      // The comparison adds 1 for a match and 0 otherwise.
      count += entry["path"].asString() == "/study/downlog";
    }
    return count;
  }
  // One digit per lesson, in the order given: 0 for no task, 2 for waiting, 3 for running. "322"
  // reads as the first lesson running and two queued behind it. The chapter "3" must match the one
  // `Lesson` writes.
  static std::string States(std::initializer_list<const char*> courseids, const char* classid) {
    std::string states;
    for (const char* id : courseids) {
      states += std::to_string(AppSession::Instance().downloads.LessonDownloadState(id, "3", classid));
    }
    return states;
  }
  static bool RequestDone() { return !AppSession::Instance().downloadRequestBusy; }

  ProgramSandbox sandbox_;
  static CountingMainWindow* main_;  // counts the download confirmations
};
CountingMainWindow* DownloadRequestTest::main_ = nullptr;

TEST_F(DownloadRequestTest, CheckedLessonsAskTheSchoolOnceAndQueueBehindTheFirst) {
  LogIn("plain", "secret");
  Json::Value records(Json::arrayValue);
  for (const char* id : {"904", "905", "906"}) records.append(Lesson("21", id));
  ASSERT_TRUE(StartDownloadRequest(records, *main_, *main_));
  // A second request while the first runs is refused.
  EXPECT_FALSE(StartDownloadRequest(records, *main_, *main_));
  ASSERT_TRUE(PumpUntil(RequestDone));
  // A separate wait, as the confirmation is a window message that may still be queued when the
  // busy flag clears.
  ASSERT_TRUE(PumpUntil([] { return main_->count == 1; }));
  EXPECT_EQ(PermissionRequests(), 1);
  EXPECT_EQ(States({"904", "905", "906"}, "21"), "322");

  // Asked again: nothing is new, the school is asked once more, no confirmation.
  ASSERT_TRUE(StartDownloadRequest(records, *main_, *main_));
  ASSERT_TRUE(PumpUntil(RequestDone));
  // Handles whatever is still queued, so that a wrongly posted confirmation would show in the
  // count below.
  UiRuntime::ProcessPendingMessages();
  EXPECT_EQ(PermissionRequests(), 2);
  EXPECT_EQ(main_->count, 1);
}

TEST_F(DownloadRequestTest, ALessonThatMayNotBeDownloadedGetsOneNoticeAndIsNotAsked) {
  LogIn("plain", "secret");
  // Must be watching before the request starts, so that the notice gets its answer while the test
  // pumps.
  NoticeCloser days("days7");
  Json::Value records(Json::arrayValue);
  records.append(Lesson("21", "903", "0"));
  records.append(Lesson("21", "907", "0"));
  records.append(Lesson("21", "904"));
  ASSERT_TRUE(StartDownloadRequest(records, *main_, *main_));
  ASSERT_TRUE(PumpUntil(RequestDone));
  // Two lessons are barred, yet they share a single notice.
  EXPECT_EQ(days.Closed(), 1);
  const Json::Value log = sandbox_.service().service().log().Entries();
  ASSERT_EQ(PermissionRequests(), 1);
  for (const Json::Value& entry : log) {
    if (entry["path"] == "/study/downlog") {
      // The barred lessons are left out of the question; the one still allowed is asked about
      // alone.
      EXPECT_EQ(entry["params"]["dcourseid"], "904");
    }
  }
  EXPECT_EQ(States({"903", "907", "904"}, "21"), "003");
}

TEST_F(DownloadRequestTest, ARefusalShowsOneNoticeAndCreatesNothing) {
  LogIn("张 三&x=1", "p@ss w%rd+&=#?/中");  // allowed on another machine only
  NoticeCloser refused("downloadfail0");
  Json::Value records(Json::arrayValue);
  records.append(Lesson("11", "901"));
  records.append(Lesson("11", "902"));
  ASSERT_TRUE(StartDownloadRequest(records, *main_, *main_));
  ASSERT_TRUE(PumpUntil(RequestDone));
  EXPECT_EQ(refused.Closed(), 1);
  EXPECT_EQ(PermissionRequests(), 1);
  EXPECT_EQ(States({"901", "902"}, "11"), "00");
  // A refusal must leave no record behind either, not just no running task.
  EXPECT_EQ(AppSession::Instance().downloads.UnfinishedRecords().size(), 0u);
  UiRuntime::ProcessPendingMessages();
  EXPECT_EQ(main_->count, 0);
}

TEST_F(DownloadRequestTest, TheDownloadPageStartsOnlyPausedTasksAfterAskingOnce) {
  LogIn("plain", "secret");
  // Puts the lessons in the store without asking the school or starting a transfer, which is the
  // paused state the page starts from.
  AppSession::Instance().downloads.AddDownloading(Lesson("21", "904"));
  AppSession::Instance().downloads.AddDownloading(Lesson("21", "905"));
  Json::Value records(Json::arrayValue);
  records.append(Lesson("21", "904"));
  records.append(Lesson("21", "905"));
  ASSERT_TRUE(StartCheckedRequest(records, *main_));
  ASSERT_TRUE(PumpUntil(RequestDone));
  // The limit of one task applies here too: 904 runs and 905 waits.
  EXPECT_EQ(States({"904", "905"}, "21"), "32");
  EXPECT_EQ(PermissionRequests(), 1);
  // Running and waiting tasks are not asked about again.
  ASSERT_TRUE(StartCheckedRequest(records, *main_));
  ASSERT_TRUE(PumpUntil(RequestDone));
  EXPECT_EQ(PermissionRequests(), 1);
  UiRuntime::ProcessPendingMessages();
  EXPECT_EQ(main_->count, 0);
}

TEST_F(DownloadRequestTest, OneLessonNotGrantedGetsANoticeSayingWhy) {
  const HttpWaitLimits limits = CurrentHttpWaitLimits();
  // Shortens the wait for a silent server to one second, so that the held case fails quickly; the
  // old limits are put back at the end.
  SetHttpWaitLimits({.connectSeconds = 15, .stallSeconds = 1});
  FaultPlan held;
  held.path = "/study/downlog";
  held.hang = true;
  const struct {
    const char* account;
    const char* password;
    FaultPlan fault;
    const char* headline;
  } cases[] = {
      {"张 三&x=1", "p@ss w%rd+&=#?/中", {}, "下载请求未通过"},  // allowed on another machine only
      {"plain", "secret", held, "下载请求未完成"},               // no byte within the wait
  };
  for (const auto& c : cases) {
    LogIn(c.account, c.password);
    // Replaces the plan of the previous case; the empty plan of the first case lets the school
    // answer normally.
    sandbox_.service().service().faults().Set(c.fault);
    NoticeCloser notices("downloadfail0");
    RequestSingleDownload(Lesson("21", "904"), *main_, *main_);
    // Only the held request is sure to last long enough for the mark to appear.
    if (c.fault.hang) {
      ASSERT_TRUE(PumpUntil([] { return BusyMarkText(*main_) == "正在加载…"; }));
    }
    ASSERT_TRUE(PumpUntil([&] { return notices.Closed() == 1; })) << c.headline;
    // The same dialog serves both cases, so its headline is what tells a refusal from a request
    // that got no answer.
    EXPECT_EQ(notices.Headlines(), std::vector<std::string>{c.headline});
    EXPECT_EQ(ShownBusyMark(*main_), nullptr) << c.headline;
    EXPECT_EQ(States({"904"}, "21"), "0") << c.headline;
    EXPECT_EQ(main_->count, 0) << c.headline;
  }
  SetHttpWaitLimits(limits);
}

TEST_F(DownloadRequestTest, OneLessonWaitsUnderTheBusyMarkUntilItIsGranted) {
  LogIn("plain", "secret");
  FaultPlan held;
  held.path = "/study/downlog";
  held.hang = true;
  sandbox_.service().service().faults().Set(held);
  RequestSingleDownload(Lesson("21", "904"), *main_, *main_);
  // Checked before any message is pumped, directly after the call.
  EXPECT_EQ(ShownBusyMark(*main_), nullptr);  // nothing before its delay
  ASSERT_TRUE(PumpUntil([] { return BusyMarkText(*main_) == "正在加载…"; }));
  // Until this line the request can neither succeed nor fail by the server's doing, so the mark
  // seen above belongs to the wait itself.
  sandbox_.service().service().faults().Set({});  // the held request is answered now
  ASSERT_TRUE(PumpUntil([] { return main_->count == 1; }));
  EXPECT_EQ(ShownBusyMark(*main_), nullptr);
  EXPECT_EQ(States({"904"}, "21"), "3");
}

TEST_F(DownloadRequestTest, ALateRequestOfAnEndedSessionChangesNothing) {
  LogIn("plain", "secret");
  FaultPlan slow;
  slow.path = "/study/downlog";
  // Long enough for the session to be closed while the answer is still on its way.
  slow.delayMs = 300;
  sandbox_.service().service().faults().Set(slow);
  RequestSingleDownload(Lesson("21", "904"), *main_, *main_);
  CloseCurrentSession();
  // Sleeps past the 300 ms delay without pumping, so that the late answer is in before the queued
  // messages are handled. Both checks below then see its full effect, which must be none: no task
  // and no confirmation.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  UiRuntime::ProcessPendingMessages();
  EXPECT_EQ(States({"904"}, "21"), "0");
  EXPECT_EQ(main_->count, 0);
}

}  // namespace
