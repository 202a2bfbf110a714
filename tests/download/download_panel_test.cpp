// The download manager page over an engine with stand-in transfers: the
// order of its list, the task rows' states and buttons, the check boxes, and
// deleting lessons, also while a lesson finishes under the confirmation.
#include "download/download_panel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "download/download_rows.h"
#include "download/download_views.h"
#include "net/service_requests.h"
#include "store/app_session.h"
#include "store/download_store.h"
#include "tests/catalog/catalog_fixture.h"
#include "tests/download/fake_transfers.h"
#include "tests/support/click_control.h"
#include "tests/support/program_sandbox.h"
#include "ui/runtime/ui_thread.h"
#include "window/row_parts.h"

namespace {

FakeTransfers& Transfers() {
  // Never deleted, so the transfers last as long as the process and no order of static destruction
  // can take them from the engine.
  static auto* transfers = new FakeTransfers;
  return *transfers;
}

// One engine for all tests of the page, over the process's session. It is not
// DownloadEngine::Instance(), on which the request flows queue; tests that use those flows have to
// abandon that engine's tasks themselves.
DownloadEngine& Engine() {
  static auto* engine = new DownloadEngine(AppSession::Instance(), Transfers().Entries());
  return *engine;
}

class TestedDownloadPanel : public CDownloadPanel {
 public:
  TestedDownloadPanel() : CDownloadPanel(Engine()) {}
};

// The session and the engine outlive each test, so SetUp and TearDown both clear what a test could
// leave in them: tasks, documents, the busy flag and the user folder.
class DownloadPanelTest : public PageTest<TestedDownloadPanel> {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    AppSession& session = AppSession::Instance();
    // Tasks are dropped before the documents are emptied, so no task is left whose record has
    // gone.
    Engine().AbandonTasks();
    session.EmptyUserDocuments();
    session.SetUserFolder(folder_.File(""));
    session.downloads.SetTaskLimit(1);
    session.downloadRequestBusy = false;
    // The views as the main window connects them, the page always shown.
    ConnectDownloadViews(Engine(), page_, {}, [] { return true; });
  }
  void TearDown() override {
    Engine().AbandonTasks();
    AppSession::Instance().downloadRequestBusy = false;
    // The session lives on after folder_, so it must not keep pointing there.
    AppSession::Instance().SetUserFolder("");
    UiRuntime::ProcessPendingMessages();
  }

  // Lesson `courseid` of chapter `chapterid` of class `classid`.
  Json::Value Lesson(const std::string& courseid, const std::string& classid = "7", const std::string& chapterid = "1",
                     const std::string& orders = "1") const {
    Json::Value record(Json::objectValue);
    record["classid"] = classid;
    record["teacherid"] = "3";
    record["chapterid"] = chapterid;
    record["courseid"] = courseid;
    // All three addresses are the same, so the clarity setting makes no difference in these tests.
    for (const char* key : {"url0", "url1", "url2"}) record[key] = "http://school/" + courseid;
    record["saveas"] = folder_.File(courseid);
    record["classname"] = "班" + classid;
    record["chaptername"] = "章" + chapterid;
    record["coursename"] = "课" + courseid;
    // The lesson's place within its chapter; the list reads this string as a number.
    record["orders"] = orders;
    record["clarity"] = "2";
    record["currentsize"] = "0";
    record["totalsize"] = "0";
    return record;
  }
  // Enters the lesson without queueing it, which leaves it paused.
  static void Unfinished(const Json::Value& record) { AppSession::Instance().downloads.AddDownloading(record); }
  static void Finished(const Json::Value& record) { AppSession::Instance().downloads.AddDownloaded(record); }
  // Enters the lesson and queues it, as the request flows do; waits for its
  // transfer when it runs.
  static void Queue(const Json::Value& record) {
    Unfinished(record);
    Engine().EnqueueTask(record, true);
    // A waiting lesson has no transfer, so waiting for its handle would fail. With one slot, only
    // the first lesson queued gets here.
    if (State(record) == kTaskRunning) SettleTransfer(record);
  }
  // Waits for the lesson's transfer, after its earlier one stopped.
  static void SettleTransfer(const Json::Value& record) {
    // Comes before the lookup, since an earlier transfer to the same path could still be found
    // until its stop is done, and its handle would be of no use.
    Engine().AwaitWork();
    ASSERT_TRUE(PumpUntil([&] { return Transfers().HandleOf(record["saveas"].asString()) != 0; }));
  }
  static void Report(TransferEvent type, const Json::Value& record, std::int64_t received, std::int64_t total) {
    // Total first, then received, the reverse of the parameters. The failure keeps its default;
    // tests that need one build the report themselves.
    const TransferReport report{total, received, Transfers().HandleOf(record["saveas"].asString())};
    Engine().OnTransferReport(type, report);
  }
  static int State(const Json::Value& record) {
    return AppSession::Instance().downloads.LessonDownloadState(
        record["courseid"].asString(), record["chapterid"].asString(), record["classid"].asString());
  }

  // The list as text: <class> [chapter] lesson, "-" for the empty row.
  static std::string Shown() {
    // Rows are told apart by their parts: no "label0" is the empty row, "checkchapter" marks a
    // chapter, "check0" a lesson, and a label with neither box is a class. One lesson gives "<班7>
    // [章1] 课101".
    std::string text;
    for (int i = 0; i < List()->GetCount(); ++i) {
      const CControlUI* label = InRow(i, "label0");
      std::string row = label == nullptr ? "-" : label->GetText();
      if (label && InRow(i, "checkchapter")) row = "[" + row + "]";
      if (label && !InRow(i, "checkchapter") && !InRow(i, "check0")) row = "<" + row + ">";
      text += (text.empty() ? "" : " ") + row;
    }
    return text;
  }
  // Looks by course id alone, so the lessons of one test need different ids even across classes.
  static int RowOf(const Json::Value& record) { return FindRowByCourse(*List(), record["courseid"].asString()); }
  static CControlUI* InLessonRow(const Json::Value& record, const char* name) { return InRow(RowOf(record), name); }
  // The state text followed by the buttons that can be seen, as in "正在下载 stop". The lesson must be
  // in the list, since the parts of its row are used without a check.
  static std::string TaskText(const Json::Value& record) {
    const CControlUI* state = InLessonRow(record, "label1");
    const bool stop = InLessonRow(record, "stopbtn")->IsVisible();
    const bool start = InLessonRow(record, "startbtn")->IsVisible();
    return state->GetText() + (stop ? " stop" : "") + (start ? " start" : "");
  }
  static bool Checked(CControlUI* box) { return dynamic_cast<CCheckBoxUI*>(box)->GetCheck(); }
  static std::string Count() { return Control("checknum")->GetText(); }

  // A lesson's file and the transfer's resume records beside it.
  void PutFiles(const Json::Value& record) const {
    for (const char* suffix : {"", ".dl.cfg", ".dl.ranges"}) std::ofstream(record["saveas"].asString() + suffix) << "x";
  }
  // The lesson's files once the deletions asked so far are done.
  int FilesOf(const Json::Value& record) const {
    // Deletions run in the background, so counting earlier could still find files about to go.
    Engine().AwaitWork();
    int files = 0;
    for (const char* suffix : {"", ".dl.cfg", ".dl.ranges"}) {
      // Each existing file adds 1, so 3 means untouched and 0 means all gone.
      files += std::filesystem::exists(record["saveas"].asString() + suffix);
    }
    return files;
  }

  // Closes the next dialog of class `dialogClass` from inside its loop with
  // `button`, and records that it was shown.
  void Answer(const char* dialogClass, const char* button) {
    // Call this before the click that opens the dialog. The click returns only when the dialog has
    // closed, so the answer has to be posted beforehand and run in the dialog's own message loop.
    // If no such dialog is open when it runs, dialogShown_ stays false.
    dialogShown_ = false;
    PostToUi(UiGuard::Always(), [this, dialogClass, button] {
      for (HWND window : GetAllWindows()) {
        const CWindowWnd* dialog = WindowFromHandle(window);
        // The page's own window and other dialogs are in the list as well; only the named class is
        // answered.
        if (dialog == nullptr || std::string(dialog->WindowClassName()) != dialogClass) continue;
        dialogShown_ = true;
        ClickControl(window, button);
      }
    });
  }

  TempFolder folder_;
  bool dialogShown_ = false;
};

// Tab 0 lists finished lessons, tab 1 unfinished ones. The highlighted button changes with the
// tab; start and pause are shown on tab 1 only, delete on both.
TEST_F(DownloadPanelTest, WithoutDownloadsEitherTabShowsOnlyTheEmptyRow) {
  const struct {
    int tab;
    const char* finishedImage;
    const char* unfinishedImage;
  } cases[] = {{1, "img/buttons/btn-down-01.png", "img/buttons/btn-downing-03.png"},
               {0, "img/buttons/btn-down-03.png", "img/buttons/btn-downing-01.png"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tab);
    page_->ShowDownloadList(c.tab);
    EXPECT_EQ(Shown(), "-");
    EXPECT_EQ(page_->CurrentListTab(), c.tab);
    EXPECT_EQ(dynamic_cast<CButtonUI*>(Control("yixiazai"))->GetNormalImage(), c.finishedImage);
    EXPECT_EQ(dynamic_cast<CButtonUI*>(Control("zhengzaixiazai"))->GetNormalImage(), c.unfinishedImage);
    EXPECT_EQ(Control("kaishi")->IsVisible(), c.tab == 1);
    EXPECT_EQ(Control("zanting")->IsVisible(), c.tab == 1);
    EXPECT_TRUE(Control("shanchu")->IsVisible());
  }
}

TEST_F(DownloadPanelTest, LessonsOfAChapterAreInAscendingOrderAndAnEqualOneGoesAfter) {
  for (const int tab : {0, 1}) {
    SCOPED_TRACE(tab);
    AppSession::Instance().EmptyUserDocuments();
    // Lesson 31 is entered first but has order 3, so the two of order 1 go above it. Lesson 12
    // equals 11 and was entered later, so it goes below 11.
    for (const auto& [courseid, orders] : {std::pair{"31", "3"}, {"11", "1"}, {"12", "1"}}) {
      const Json::Value record = Lesson(courseid, "7", "1", orders);
      tab == 0 ? Finished(record) : Unfinished(record);
    }
    page_->ShowDownloadList(tab);
    EXPECT_EQ(Shown(), "<班7> [章1] 课11 课12 课31");
  }
}

// With orders compared across the whole class, lesson 21 of order 1 would land beside lesson 11.
// The order must count only within a chapter.
TEST_F(DownloadPanelTest, EachChapterKeepsItsLessonsWhenOrdersStartAgainInEveryChapter) {
  // A class downloaded in lesson order: two chapters of lessons 1 and 2.
  for (const auto& [courseid, chapter, orders] :
       {std::tuple{"11", "1", "1"}, {"12", "1", "2"}, {"21", "2", "1"}, {"22", "2", "2"}}) {
    Finished(Lesson(courseid, "7", chapter, orders));
  }
  page_->ShowDownloadList(0);
  EXPECT_EQ(Shown(), "<班7> [章1] 课11 课12 [章2] 课21 课22");
}

TEST_F(DownloadPanelTest, AClassWhoseFirstLessonComesLaterIsAbove) {
  Finished(Lesson("101", "7", "1", "1"));
  Finished(Lesson("201", "8", "2", "1"));
  Finished(Lesson("102", "7", "3", "2"));
  page_->ShowDownloadList(0);
  // Class 8 was entered after class 7 and stands above it. Lesson 102 came later still but belongs
  // to a class already listed, so it adds chapter 3 under class 7 and does not move the class.
  EXPECT_EQ(Shown(), "<班8> [章2] 课201 <班7> [章1] 课101 [章3] 课102");

  // A lesson that finishes while the finished tab is shown joins its chapter.
  Json::Value late = Lesson("103", "7", "1", "5");
  // The store gets the record before the page is told, the same order as a finished download.
  Finished(late);
  page_->OnLessonFinished(late, true);
  EXPECT_EQ(Shown(), "<班8> [章2] 课201 <班7> [章1] 课101 课103 [章3] 课102");
}

TEST_F(DownloadPanelTest, EachLessonIsPlacedAmongTheRowsOfTheLessonsListedBeforeIt) {
  // A chapter id that two classes share puts the second class's lesson under
  // the first class's chapter, where it then bounds the class's rows; an
  // order without digits reads as 0. Both tabs place alike.
  const Json::Value records[] = {Lesson("11", "7", "1", "2"), Lesson("81", "8", "1", "1"), Lesson("21", "7", "2", "1"),
                                 Lesson("12", "7", "1", "x")};
  for (const int tab : {0, 1}) {
    SCOPED_TRACE(tab);
    AppSession::Instance().EmptyUserDocuments();
    for (const Json::Value& record : records) tab == 0 ? Finished(record) : Unfinished(record);
    page_->ShowDownloadList(tab);
    // Lesson 81 (order 1) goes above 11 (order 2) in the shared chapter. The header of chapter 2
    // goes in before 81, where class 7's rows are taken to end. Lesson 21 equals 81 in order and
    // follows it, ahead of 11. Lesson 12 counts as 0 and goes directly under chapter 1.
    EXPECT_EQ(Shown(), "<班8> <班7> [章1] 课12 [章2] 课81 课21 课11");
  }
}

TEST_F(DownloadPanelTest, AFinishedLessonLeavesTheUnfinishedListWithItsEmptyHeaders) {
  const Json::Value finishing = Lesson("101", "7", "1"), other = Lesson("201", "8", "2");
  Queue(finishing);
  Unfinished(other);
  page_->ShowDownloadList(1);
  ASSERT_EQ(Shown(), "<班8> [章2] 课201 <班7> [章1] 课101");
  Report(kTransferFinished, finishing, 100, 100);
  // Read right after the report with no messages handled in between: the page drops the row, and
  // the class and chapter headers left empty, within the report itself.
  EXPECT_EQ(Shown(), "<班8> [章2] 课201");
  EXPECT_EQ(State(finishing), kTaskDownloaded);
}

// The same steps run on both tabs: the first deletion must leave the other class and its files
// alone, the second must bring back the empty row.
TEST_F(DownloadPanelTest, DeletingTheLastLessonOfAClassTakesItsHeadersAndItsFiles) {
  for (const int tab : {0, 1}) {
    SCOPED_TRACE(tab);
    AppSession::Instance().EmptyUserDocuments();
    const Json::Value first = Lesson("101", "7", "1"), second = Lesson("201", "8", "2");
    for (const Json::Value& record : {first, second}) {
      tab == 0 ? Finished(record) : Unfinished(record);
      PutFiles(record);
    }
    page_->ShowDownloadList(tab);
    ASSERT_EQ(Shown(), "<班8> [章2] 课201 <班7> [章1] 课101");

    // Posted first, because the click on the next line does not return until the dialog is
    // answered.
    Answer("deldownload", "queding");
    ClickOn(*page_, InLessonRow(first, "delbtn"));
    EXPECT_TRUE(dialogShown_);
    EXPECT_EQ(Shown(), "<班8> [章2] 课201");
    EXPECT_EQ(State(first), kTaskNone);
    EXPECT_EQ(FilesOf(first), 0);
    EXPECT_EQ(FilesOf(second), 3);

    Answer("deldownload", "queding");
    ClickOn(*page_, InLessonRow(second, "delbtn"));
    EXPECT_EQ(Shown(), "-");
    EXPECT_EQ(State(second), kTaskNone);
    EXPECT_EQ(FilesOf(second), 0);
    AppSession& session = AppSession::Instance();
    EXPECT_EQ((tab == 0 ? session.downloads.FinishedRecords() : session.downloads.UnfinishedRecords()).size(), 0u);
  }
}

// The two checked lessons cover a task with a live transfer and one that was never queued; the
// unchecked one must keep its record, its state and its files.
TEST_F(DownloadPanelTest, DeleteDeletesEveryCheckedLessonAndKeepsTheOthers) {
  const Json::Value kept = Lesson("101", "7", "1", "1"), running = Lesson("102", "7", "1", "2"),
                    paused = Lesson("103", "7", "1", "3");
  Unfinished(kept);
  Queue(running);
  Unfinished(paused);
  for (const Json::Value& record : {kept, running, paused}) PutFiles(record);
  page_->ShowDownloadList(1);
  ClickOn(*page_, InLessonRow(running, "check0"));
  ClickOn(*page_, InLessonRow(paused, "check0"));

  Answer("deldownload", "queding");
  ClickControl(*page_, "shanchu");
  EXPECT_EQ(Shown(), "<班7> [章1] 课101");
  EXPECT_EQ(Transfers().HandleOf(running["saveas"].asString()), 0u);  // its transfer stopped
  EXPECT_EQ(State(running), kTaskNone);
  // A count cannot be negative, so a sum of 0 means that neither lesson has a file left.
  EXPECT_EQ(FilesOf(running) + FilesOf(paused), 0);
  EXPECT_EQ(State(kept), kTaskPaused);
  EXPECT_EQ(FilesOf(kept), 3);
}

TEST_F(DownloadPanelTest, ADeclinedDeleteChangesNothing) {
  const Json::Value running = Lesson("101");
  Queue(running);
  PutFiles(running);
  page_->ShowDownloadList(1);
  // Checks every lesson, so that the delete button for checked lessons has something to ask about.
  ClickControl(*page_, "quanxuan");
  // Both ways to delete are declined: the button on the row, then the one for all checked lessons.
  for (const char* button : {"delbtn", "shanchu"}) {
    SCOPED_TRACE(button);
    Answer("deldownload", "quxiao");
    ClickOn(*page_, std::string(button) == "delbtn" ? InLessonRow(running, "delbtn") : Control("shanchu"));
    EXPECT_TRUE(dialogShown_);
    EXPECT_EQ(Shown(), "<班7> [章1] 课101");
    EXPECT_EQ(State(running), kTaskRunning);
    EXPECT_EQ(TaskText(running), "正在下载 stop");
    EXPECT_EQ(FilesOf(running), 3);
  }
}

// With one slot, the first lesson runs and the second waits. Pausing the first hands its slot on,
// and both rows change with no rebuild of the list.
TEST_F(DownloadPanelTest, StoppingARunningTaskPausesItAndTheWaitingOneStarts) {
  const Json::Value running = Lesson("101", "7", "1", "1"), waiting = Lesson("102", "7", "1", "2");
  Queue(running);
  Queue(waiting);
  page_->ShowDownloadList(1);
  EXPECT_EQ(TaskText(running), "正在下载 stop");
  EXPECT_EQ(TaskText(waiting), "等待下载 stop");

  ClickOn(*page_, InLessonRow(running, "stopbtn"));
  EXPECT_EQ(TaskText(running), "暂停下载 start");
  EXPECT_EQ(TaskText(waiting), "正在下载 stop");

  // Its progress reaches its bar.
  SettleTransfer(waiting);
  Report(kTransferProgress, waiting, 50, 200);
  // 50 of 200 bytes is 25 percent.
  EXPECT_EQ(dynamic_cast<CProgressUI*>(InLessonRow(waiting, "progress0"))->GetValue(), 25);
}

TEST_F(DownloadPanelTest, AStoppedDownloadSaysWhyOnItsRowUntilItRunsAgain) {
  const struct {
    TransferEvent type;
    TransferFailure failure;
    const char* text;
  } cases[] = {
      {kTransferFailed, TransferFailure::kNetwork, "网络中断，已暂停 start"},
      {kTransferFailed, TransferFailure::kDiskFull, "磁盘空间不足 start"},
      {kTransferFailed, TransferFailure::kUnwritable, "无法写入下载目录 start"},
      {kTransferFailed, TransferFailure::kNoVideo, "没有可下载的视频 start"},
      {kTransferStartedOver, TransferFailure::kNone, "服务器文件已改变，将重新下载 stop"},
  };
  const Json::Value lesson = Lesson("101");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Each round begins with the lesson paused, either just entered or left so by the pause at the
    // end of the round before.
    Queue(lesson);
    page_->ShowDownloadList(1);
    const TransferReport report{100, 10, Transfers().HandleOf(lesson["saveas"].asString()), c.failure};
    Engine().OnTransferReport(c.type, report);
    EXPECT_EQ(TaskText(lesson), c.text);
    const bool trouble = c.type == kTransferFailed;
    // Only a failure is shown in the trouble color. Starting over also replaces the text, but the
    // task still runs, so it keeps the normal color and the stop button.
    EXPECT_EQ(dynamic_cast<CLabelUI*>(InLessonRow(lesson, "label1"))->GetTextColor(),
              trouble ? kRowTroubleColor : kTaskStateColor);
    // Started again, or stopped by the student, the row says what the task does.
    if (trouble) {
      Engine().EnqueueTask(lesson, true);
      EXPECT_EQ(TaskText(lesson), "正在下载 stop");
      SettleTransfer(lesson);
    }
    // A pause by the student clears the note as well, so the row shows the plain paused text even
    // after the download started over.
    Engine().PauseTask(lesson);
    EXPECT_EQ(TaskText(lesson), "暂停下载 start");
  }
}

TEST_F(DownloadPanelTest, AFinishedLessonWhoseFileIsGoneSaysSoAndOffersItsDownloadAgain) {
  // The request flow queues on the process's engine, against the demo school.
  ProgramSandbox sandbox;
  Json::Value answer;
  // The demo school answers a download request only after a login, so this has to succeed before
  // the button is tried.
  ASSERT_TRUE(SendServiceRequest(LoginRequest("plain", "secret"), answer));
  Json::Value lost = Lesson("904", "21", "3", "1"), kept = Lesson("905", "21", "3", "2");
  for (Json::Value* record : {&kept, &lost}) {
    // No server there: the download started again stays running.
    for (const char* url : {"url0", "url1", "url2"}) (*record)[url] = "http://127.0.0.1:1/clip.bin";
    (*record)["currentsize"] = (*record)["totalsize"] = "100";
    Finished(*record);
  }
  // Only this lesson has files, so the check below can report only the other one as lost.
  PutFiles(kept);
  page_->ShowDownloadList(0);
  // The check looks at the disk in the background and its result reaches the rows through the
  // message queue, so both are waited for, in this order.
  Engine().CheckFinishedFiles();
  Engine().AwaitWork();
  UiRuntime::ProcessPendingMessages();
  // Treats a missing part like a hidden one, so a row without the note does not crash the test.
  const auto shows = [](const Json::Value& record, const char* name) {
    const CControlUI* part = InLessonRow(record, name);
    return part != nullptr && part->IsVisible();
  };
  EXPECT_EQ(State(lost), kTaskLost);
  EXPECT_TRUE(shows(lost, "lostnote"));
  EXPECT_EQ(InLessonRow(lost, "lostnote")->GetText(), "文件已丢失");
  EXPECT_TRUE(shows(lost, "redownloadbtn"));
  EXPECT_FALSE(shows(lost, "gobtn"));
  EXPECT_TRUE(shows(kept, "gobtn"));
  EXPECT_FALSE(shows(kept, "lostnote"));

  // Downloaded again from the start: the lesson leaves the finished list.
  ClickOn(*page_, InLessonRow(lost, "redownloadbtn"));
  ASSERT_TRUE(PumpUntil([&] { return State(lost) == kTaskRunning; }));
  {
    AppSession& session = AppSession::Instance();
    // The restart moves the record: it is gone from the finished tree and is in the unfinished one
    // with nothing received.
    EXPECT_EQ(FindLessonEntry(session.downloads.FinishedTree(), "21", "3", "904"), nullptr);
    EXPECT_EQ(session.downloads.UnfinishedTree()["21"]["3"]["904"]["currentsize"], "0");
  }
  page_->RefreshTaskRow("904", "3", "21");  // as the main window's view does
  EXPECT_EQ(Shown(), "<班21> [章3] 课905");
  // TearDown abandons only Engine()'s tasks; this download runs on the process's engine and would
  // otherwise go on after the test.
  DownloadEngine::Instance().AbandonTasks();
}

TEST_F(DownloadPanelTest, PauseStopsTheCheckedTasksThatAreQueued) {
  const Json::Value running = Lesson("101", "7", "1", "1"), waiting = Lesson("102", "7", "1", "2"),
                    unchecked = Lesson("103", "7", "1", "3");
  Queue(running);
  Queue(waiting);
  Queue(unchecked);
  page_->ShowDownloadList(1);
  ClickOn(*page_, InLessonRow(running, "check0"));
  ClickOn(*page_, InLessonRow(waiting, "check0"));
  // Lesson 102 was next in line for the freed slot, but it is checked too. Both must end paused,
  // and the slot goes past them to lesson 103.
  ClickControl(*page_, "zanting");
  EXPECT_EQ(TaskText(running), "暂停下载 start");
  EXPECT_EQ(TaskText(waiting), "暂停下载 start");
  EXPECT_EQ(TaskText(unchecked), "正在下载 stop");  // the freed slot
}

TEST_F(DownloadPanelTest, TheHighlightedTabDoesNotRebuildTheOtherDoes) {
  const Json::Value lesson = Lesson("101");
  Unfinished(lesson);
  page_->ShowDownloadList(1);
  // The row's address serves as its identity: a rebuilt list would have a new row, and the check
  // mark set below would be lost.
  const CControlUI* row = List()->GetItemAt(RowOf(lesson));
  ClickOn(*page_, InLessonRow(lesson, "check0"));
  ClickControl(*page_, "zhengzaixiazai");
  EXPECT_EQ(List()->GetItemAt(RowOf(lesson)), row);
  EXPECT_TRUE(Checked(InLessonRow(lesson, "check0")));

  // The other tab does rebuild: its list is empty here, the count of checked lessons returns to 0
  // and the start button disappears.
  ClickControl(*page_, "yixiazai");
  EXPECT_EQ(page_->CurrentListTab(), 0);
  EXPECT_EQ(Shown(), "-");
  EXPECT_EQ(Count(), "已选择0个课程");
  EXPECT_FALSE(Control("kaishi")->IsVisible());
}

TEST_F(DownloadPanelTest, SelectAllAndChapterBoxesCheckTheirRowsAndTheCountFollows) {
  const Json::Value lessons[] = {Lesson("101", "7", "1", "1"), Lesson("102", "7", "1", "2"),
                                 Lesson("103", "7", "2", "3"), Lesson("201", "8", "3", "1")};
  for (const Json::Value& record : lessons) Finished(record);
  page_->ShowDownloadList(0);
  ASSERT_EQ(Shown(), "<班8> [章3] 课201 <班7> [章1] 课101 课102 [章2] 课103");

  ClickControl(*page_, "quanxuan");
  for (int i = 0; i < List()->GetCount(); ++i) {
    // Takes whichever check box the row has; class rows have none and are passed over.
    CControlUI* box = InRow(i, "check0") ? InRow(i, "check0") : InRow(i, "checkchapter");
    if (box) {
      EXPECT_TRUE(Checked(box)) << i;
    }
  }
  // Counts lessons only: the three chapter boxes are checked as well but add nothing.
  EXPECT_EQ(Count(), "已选择4个课程");

  ClickOn(*page_, InLessonRow(lessons[0], "check0"));
  // The count need not be up to date when the click returns, so it is waited for.
  ASSERT_TRUE(PumpUntil([] { return Count() == "已选择3个课程"; }));
  // A chapter box unchecks its own lessons only.
  ClickOn(*page_, InRow(RowOf(lessons[0]) - 1, "checkchapter"));
  EXPECT_EQ(Count(), "已选择2个课程");
  EXPECT_FALSE(Checked(InLessonRow(lessons[1], "check0")));
  EXPECT_TRUE(Checked(InLessonRow(lessons[2], "check0")));
  // The second click on the same control unchecks everything, although some boxes were already
  // clear.
  ClickControl(*page_, "quanxuan");
  EXPECT_EQ(Count(), "已选择0个课程");
}

TEST_F(DownloadPanelTest, PlaySendsTheLessonToTheMainWindow) {
  Finished(Lesson("101"));
  page_->ShowDownloadList(0);
  ClickOn(*page_, InLessonRow(Lesson("101"), "gobtn"));
  ASSERT_EQ(main_->playedLessons.size(), 1u);
  // The main window gets the whole record, not just the ids; Lesson("101") builds an equal one
  // each time.
  EXPECT_EQ(main_->playedLessons[0], Lesson("101"));
}

TEST_F(DownloadPanelTest, WhileARequestRunsStartStopAndDeleteDoNothing) {
  const Json::Value running = Lesson("101", "7", "1", "1");
  Json::Value refused = Lesson("102", "7", "1", "2");
  refused["downtf"] = "0";  // its start shows the "may not be downloaded" notice at once
  Queue(running);
  Unfinished(refused);
  PutFiles(running);
  page_->ShowDownloadList(1);

  AppSession::Instance().downloadRequestBusy = true;
  for (const auto& [dialog, row, button] :
       {std::tuple{"days7", refused, "startbtn"}, std::tuple{"deldownload", running, "delbtn"}}) {
    // Set up as if the dialog would open; the answer doubles as a probe for whether it did.
    Answer(dialog, "guanbi");
    ClickOn(*page_, InLessonRow(row, button));
    // With no dialog there is no inner loop to run the posted answer, so it is run here. Only then
    // does a false dialogShown_ prove that nothing opened, and no answer is left for a later
    // dialog.
    UiRuntime::ProcessPendingMessages();
    EXPECT_FALSE(dialogShown_) << button;
  }
  ClickOn(*page_, InLessonRow(running, "stopbtn"));
  EXPECT_EQ(State(running), kTaskRunning);
  EXPECT_EQ(TaskText(running), "正在下载 stop");
  EXPECT_EQ(FilesOf(running), 3);

  // Once the request is over, the same start answers.
  AppSession::Instance().downloadRequestBusy = false;
  // The same click now opens the notice, which shows that the flag had held it back and not the
  // lesson itself.
  Answer("days7", "guanbi");
  ClickOn(*page_, InLessonRow(refused, "startbtn"));
  EXPECT_TRUE(dialogShown_);
}

TEST_F(DownloadPanelTest, StartAsksTheSchoolForTheCheckedPausedLessons) {
  // The request flows queue on the process's engine, against the demo school.
  ProgramSandbox sandbox;
  Json::Value answer;
  ASSERT_TRUE(SendServiceRequest(LoginRequest("plain", "secret"), answer));
  std::vector<Json::Value> lessons;
  for (const char* courseid : {"904", "905", "906"}) {
    Json::Value record = Lesson(courseid, "21", "3");
    // No server there: a started transfer keeps retrying, so the lesson stays running.
    for (const char* url : {"url0", "url1", "url2"}) record[url] = "http://127.0.0.1:1/clip.bin";
    Unfinished(record);
    lessons.push_back(record);
  }
  page_->ShowDownloadList(1);
  // Two of the three lessons are checked, so the result shows running, waiting and untouched side
  // by side.
  ClickOn(*page_, InLessonRow(lessons[0], "check0"));
  ClickOn(*page_, InLessonRow(lessons[1], "check0"));
  ClickControl(*page_, "kaishi");
  // The flag stays set while the school is being asked, so its fall marks the end of the request.
  ASSERT_TRUE(PumpUntil([] { return !AppSession::Instance().downloadRequestBusy; }));
  // The views set up for this page belong to Engine(), while the lessons were queued on the
  // process's engine, so the list is built again to show their states.
  page_->ShowDownloadList(1);
  // One slot: the first checked lesson runs, the second waits, and the unchecked one stays paused.
  EXPECT_EQ(TaskText(lessons[0]), "正在下载 stop");
  EXPECT_EQ(TaskText(lessons[1]), "等待下载 stop");
  EXPECT_EQ(TaskText(lessons[2]), "暂停下载 start");
  // These tasks are on the process's engine, which TearDown does not touch.
  DownloadEngine::Instance().AbandonTasks();
}

// The confirmation runs its own message loop, so a transfer can finish while the page is in the
// middle of a deletion. The list must stay as it is until the answer is carried out, and only then
// take in the finished lesson.
TEST_F(DownloadPanelTest, ALessonFinishingUnderTheDeleteConfirmationMovesAfterTheDeletion) {
  const Json::Value finishing = Lesson("101", "7", "1", "1"), other = Lesson("102", "7", "1", "2"),
                    done = Lesson("301", "9", "4", "1");
  const struct {
    const char* name;
    int tab;
    Json::Value deleted;
    const char* shown;
    int finishingState;
  } cases[] = {
      // The row being deleted is the one the completion would take away.
      {"the finishing lesson", 1, finishing, "<班7> [章1] 课102", kTaskNone},
      // The completion takes its row and the headers once the other is gone.
      {"another lesson", 1, other, "-", kTaskDownloaded},
      // The finished lesson comes in after the deletion.
      {"a finished lesson", 0, done, "<班7> [章1] 课101 -", kTaskDownloaded},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the round before left in either list, so the same lesson can be queued and
    // finished again.
    AppSession::Instance().EmptyUserDocuments();
    Queue(finishing);
    Unfinished(other);
    Finished(done);
    PutFiles(c.deleted);
    page_->ShowDownloadList(c.tab);
    const std::string before = Shown();

    // Both run inside the confirmation's loop: first the completion, then the
    // answer. The list waits for the deletion.
    std::string underConfirmation;
    // Posted ahead of the answer, so it runs first while the dialog is open. Its captures by
    // reference hold because the click returns only after both have run.
    PostToUi(UiGuard::Always(), [&] {
      Report(kTransferFinished, finishing, 100, 100);
      underConfirmation = Shown();
    });
    Answer("deldownload", "queding");
    ClickOn(*page_, InLessonRow(c.deleted, "delbtn"));
    ASSERT_TRUE(dialogShown_);
    EXPECT_EQ(underConfirmation, before);
    // In the first case the lesson has already finished when its deletion goes through, and it
    // still must end up in neither list.
    EXPECT_EQ(State(c.deleted), kTaskNone);
    EXPECT_EQ(FilesOf(c.deleted), 0);
    EXPECT_EQ(State(finishing), c.finishingState);
    // In the last case the deletion empties the finished tab, which brings the "-" row. Lesson 101
    // then comes in above it with its headers, so the text ends in "-".
    EXPECT_EQ(Shown(), c.shown);
    // Takes any task still queued or running off the engine, so the next round finds the slot
    // free.
    Engine().AbandonTasks();
  }
}

}  // namespace
