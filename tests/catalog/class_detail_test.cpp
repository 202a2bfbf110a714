// The class page: editions, teachers, the lesson tree and its check boxes,
// download states, and which opening of a class may show it.
#include "catalog/class_detail_panel.h"
#include "catalog/class_lessons.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "flow/login_session.h"
#include "net/service_requests.h"
#include "service/faults.h"
#include "store/lesson_record.h"
#include "tests/catalog/catalog_fixture.h"
#include "tests/support/busy_mark.h"
#include "tests/support/click_control.h"
#include "tests/support/program_sandbox.h"

namespace {

// Three editions with tabs and a fourth without; teachers 2, 3 (two of them
// named alike) and none; an empty chapter; wrong-typed members.
constexpr const char* kClass = R"({"s":10006,"list":[
  {"myClassId":41,"myClassName":"经济","yearTh":2024,"coverPic":"","courseNum":4,
   "courseExercise":"http://127.0.0.1:1/ex","teacher":"梅","downtf":1,
   "teacherDetail":[
     {"teacherName":"梅","teacherId":1,"chapterList":[
       {"id":1,"chapterName":"第一章","detailList":[
         {"dCourseId":101,"subject":"一","orders":1},
         {"dCourseId":102,"subject":"二","orders":"2"},
         {"dCourseId":"bad","subject":"无编号"},
         {"dCourseId":103,"subject":"三"}]},
       {"id":2,"chapterName":"空章","detailList":[]}]},
     {"teacherName":"龙","teacherId":2,"chapterList":[
       {"id":3,"chapterName":"龙的章","detailList":[{"dCourseId":201,"subject":"龙一"}]}]}]},
  {"myClassId":42,"myClassName":"管理","yearTh":"2023","courseNum":[1],"courseExercise":"",
   "teacher":"王","downtf":0,
   "teacherDetail":[
     {"teacherName":"王","teacherId":3,"chapterList":[{"id":4,"chapterName":"甲","detailList":[{"dCourseId":301,"subject":"a"}]}]},
     {"teacherName":"李","teacherId":4,"chapterList":[]},
     {"teacherName":"王","teacherId":5,"chapterList":[{"id":5,"chapterName":"乙","detailList":[{"dCourseId":302,"subject":"b"}]}]}]},
  {"myClassId":43,"myClassName":"法规","yearTh":2022,"teacherDetail":[]},
  {"myClassId":44,"myClassName":"第四版","yearTh":2021}
]})";

class ClassDetailTest : public PageTest<ClassPanel1> {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    AppSession& session = AppSession::Instance();
    session.currentClassDoc = ParseJson(kClass);
    session.downloads.EmptyDocuments();
    session.SetUserFolder("/data/7/");
  }

  // The labels of the tree's rows, chapters in brackets.
  static std::string Tree() {
    std::string text;
    for (int i = 0; i < Rows(); ++i) {
      const bool chapter = InRow(i, "check0") == nullptr;
      const std::string label = InRow(i, "label0")->GetText();
      text += chapter ? "[" + label + "]" : label;
    }
    return text;
  }
  static std::string Count() { return Control("checknum")->GetText(); }
  static bool Visible(const char* name) { return Control(name)->IsVisible(); }
  static bool Checked(int row, const char* box) { return dynamic_cast<CCheckBoxUI*>(InRow(row, box))->GetCheck(); }
  // The parts of a lesson row's download state that it shows.
  static std::string Shown(int row) {
    std::string names;
    for (const char* name : {"downloadBtn", "downloadedBtn", "progress0", "lostnote"}) {
      if (const CControlUI* part = InRow(row, name); part && part->IsVisible()) names += name;
    }
    return names;
  }
  // What a screen reader says of a lesson row, after its title.
  static std::string Said(int row) {
    const std::string sentence = List()->MadeRow(row)->GetAccessibleName();
    const std::string title = InRow(row, "label0")->GetText();
    return sentence.starts_with(title) ? sentence.substr(title.size()) : "(no title) " + sentence;
  }
};

// One edition of 30 chapters of 20 lessons, far more rows than the list
// shows: lesson k (0 to 599) has the id 1000 + k, the title "讲k" and the
// row 21 * (k / 20) + 1 + k % 20; chapter c (from 0) has the id c + 1 and
// the row 21 * c.
Json::Value LongClass() {
  Json::Value teacher = ParseJson(R"({"teacherName":"梅","teacherId":1,"chapterList":[]})");
  for (int c = 0; c < 30; ++c) {
    Json::Value chapter;
    chapter["id"] = c + 1;
    chapter["chapterName"] = "第" + std::to_string(c + 1) + "章";
    chapter["detailList"] = Json::Value(Json::arrayValue);
    for (int l = 0; l < 20; ++l) {
      Json::Value lesson;
      lesson["dCourseId"] = 1000 + c * 20 + l;
      lesson["subject"] = "讲" + std::to_string(c * 20 + l);
      chapter["detailList"].append(lesson);
    }
    teacher["chapterList"].append(chapter);
  }
  Json::Value answer =
      ParseJson(R"({"s":10006,"list":[{"myClassId":41,"myClassName":"长","teacher":"梅","downtf":1}]})");
  answer["list"][0]["teacherDetail"].append(teacher);
  return answer;
}

TEST_F(ClassDetailTest, AnEditionShowsItsTabsHeaderTeachersAndTheFirstTeachersTree) {
  page_->ShowEdition(0);
  EXPECT_EQ(Control("list0")->GetText(), "2024版");
  EXPECT_EQ(Control("list1")->GetText(), "2023版");
  EXPECT_EQ(Control("list2")->GetText(), "2022版");
  for (const char* tab : {"list0", "list1", "list2"}) EXPECT_TRUE(Visible(tab)) << tab;
  EXPECT_EQ(Control("title")->GetText(), "经济");
  EXPECT_EQ(Control("keshi")->GetText(), "4");
  EXPECT_TRUE(Control("kehoulianxi")->IsEnabled());
  EXPECT_FALSE(Visible("yatimokao"));
  EXPECT_TRUE(Visible("laoshioption1"));
  EXPECT_FALSE(Visible("laoshioption2"));
  EXPECT_EQ(Control("laoshi1")->GetText(), "龙");
  EXPECT_EQ(Tree(), "[第一章]一二三[空章]");  // a lesson without an id is left out
  EXPECT_EQ(Count(), "已选择0个课程");

  // A lesson's row is found by its id as the download lists write it.
  const struct {
    const char* courseid;
    int row;  // -1: none
  } rows[] = {{"101", 1}, {"102", 2}, {"103", 3}, {"0103", -1}, {"103 ", -1}, {"bad", -1}, {"", -1}, {"201", -1}};
  for (const auto& c : rows) {
    EXPECT_EQ(page_->LessonRowIndex(c.courseid), c.row) << c.courseid;
  }
}

TEST_F(ClassDetailTest, NamesAreShownWithoutControlOrDirectionCharactersAndKeptAsTheSchoolSentThem) {
  AppSession& session = AppSession::Instance();
  session.currentClassDoc = ParseJson(R"({"s":10006,"list":[{"myClassId":41,"myClassName":"\u001b[31m经济\u202e",
    "yearTh":2024,"teacherDetail":[{"teacherName":"梅\u0007","teacherId":1,"chapterList":[
      {"id":1,"chapterName":"第\n一章","detailList":[{"dCourseId":101,"subject":"\u202egpj.exe\u0085"}]}]}]}]})");
  page_->ShowEdition(0);
  EXPECT_EQ(Control("title")->GetText(), "[31m经济");
  EXPECT_EQ(Control("laoshi0")->GetText(), "梅");
  EXPECT_EQ(Tree(), "[第 一章]gpj.exe");
  EXPECT_EQ(session.currentClassDoc["list"][0]["myClassName"].asString(), "\x1b[31m经济\u202e");
}

TEST_F(ClassDetailTest, TeachersAndTabsRebuildTheTree) {
  page_->ShowEdition(0);
  ClickControl(*page_, "laoshioption1");
  EXPECT_EQ(Tree(), "[龙的章]龙一");
  ClickControl(*page_, "laoshioption0");
  EXPECT_EQ(Tree(), "[第一章]一二三[空章]");

  // Another edition: two teachers of the same name give their chapters in
  // order; an empty course exercise disables its button.
  ClickControl(*page_, "list1");
  EXPECT_EQ(Tree(), "[甲]a[乙]b");
  EXPECT_EQ(Control("keshi")->GetText(), "0");
  EXPECT_FALSE(Control("kehoulianxi")->IsEnabled());
  EXPECT_TRUE(Visible("laoshioption2"));

  // An edition without teachers leaves nothing of the previous one.
  ClickControl(*page_, "list2");
  EXPECT_EQ(Tree(), "");
  EXPECT_EQ(page_->LessonRowIndex("301"), -1);
  EXPECT_FALSE(Visible("laoshioption0"));
}

TEST_F(ClassDetailTest, ChapterAndSelectAllBoxesCheckTheirLessonsAndTheCountFollows) {
  page_->ShowEdition(0);
  ClickOn(*page_, InRow(0, "checkchapter"));
  EXPECT_TRUE(Checked(1, "check0") && Checked(2, "check0") && Checked(3, "check0"));
  EXPECT_EQ(Count(), "已选择3个课程");
  ClickOn(*page_, InRow(2, "check0"));
  EXPECT_EQ(Count(), "已选择2个课程");
  ClickOn(*page_, InRow(0, "checkchapter"));  // unchecked: its lessons follow
  EXPECT_EQ(Count(), "已选择0个课程");

  ClickControl(*page_, "quanxuan");
  EXPECT_EQ(Count(), "已选择3个课程");
  EXPECT_TRUE(Checked(4, "checkchapter"));
  // The same tab again changes nothing; another tab clears every check.
  ClickControl(*page_, "list0");
  EXPECT_EQ(Count(), "已选择3个课程");
  ClickControl(*page_, "list1");
  EXPECT_EQ(Count(), "已选择0个课程");
  EXPECT_FALSE(dynamic_cast<CCheckBoxUI*>(Control("quanxuan"))->GetCheck());
}

TEST_F(ClassDetailTest, RowsShowTheirLessonsDownloadState) {
  DownloadStore& downloads = AppSession::Instance().downloads;
  // Entered without a folder: nothing is written.
  downloads.SetFolder("");
  downloads.AddDownloading(
      ParseJson(R"({"classid":41,"chapterid":1,"courseid":101,"currentsize":"30","totalsize":"100"})"));
  const Json::Value finished = ParseJson(R"({"classid":41,"chapterid":1,"courseid":102,"saveas":"/data/7/102"})");
  downloads.AddDownloaded(finished);
  page_->ShowEdition(0);
  const auto shown = Shown;
  EXPECT_EQ(shown(1), "progress0");
  EXPECT_EQ(dynamic_cast<CProgressUI*>(InRow(1, "progress0"))->GetValue(), 30);
  EXPECT_TRUE(Checked(1, "check0"));  // an unfinished download stays checked
  EXPECT_EQ(shown(2), "downloadedBtn");
  EXPECT_EQ(shown(3), "downloadBtn");
  EXPECT_EQ(Count(), "已选择1个课程");
  EXPECT_EQ(Said(1), "，正在下载 30%");
  EXPECT_EQ(Said(2), "，已下载");
  EXPECT_EQ(Said(3), "");

  // A state first shown after the page was laid out gets its control in place on the row.
  downloads.AddDownloading(
      ParseJson(R"({"classid":41,"chapterid":1,"courseid":103,"currentsize":"50","totalsize":"100"})"));
  page_->RefreshLessonRow("103", "1", "41");
  page_->PaintManager().UpdateLayout();
  EXPECT_EQ(shown(3), "progress0");
  const RECT row = List()->MadeRow(3)->GetPos();
  const RECT bar = InRow(3, "progress0")->GetPos();
  EXPECT_EQ(bar.left - row.left, 680);
  EXPECT_EQ(bar.top - row.top, 18);
  EXPECT_EQ(bar.right - bar.left, 100);

  // A finished lesson whose file is gone says so and offers its download again.
  downloads.ApplyFileFindings("", {{finished, false}});
  page_->RefreshLessonRow("102", "1", "41");
  EXPECT_EQ(shown(2), "downloadBtnlostnote");
  EXPECT_EQ(InRow(2, "lostnote")->GetText(), "文件已丢失");
  EXPECT_EQ(Said(2), "，文件已丢失");
  downloads.ApplyFileFindings("", {{finished, true}});
  page_->RefreshLessonRow("102", "1", "41");
  EXPECT_EQ(shown(2), "downloadedBtn");
}

TEST_F(ClassDetailTest, ALongTreeMakesOnlyTheRowsInViewAndKeepsItsChecksAcrossScrolling) {
  AppSession::Instance().currentClassDoc = LongClass();
  page_->ShowEdition(0);
  page_->PaintManager().UpdateLayout();
  EXPECT_EQ(Rows(), 630);
  EXPECT_LT(List()->GetCount(), 40);
  EXPECT_EQ(List()->MadeRow(629), nullptr);

  ClickOn(*page_, InRow(1, "check0"));
  ClickOn(*page_, InRow(629, "check0"));  // scrolled to the end, past row 1
  EXPECT_EQ(InRow(629, "label0")->GetText(), "讲599");
  EXPECT_EQ(List()->MadeRow(1), nullptr);
  ClickOn(*page_, InRow(609, "checkchapter"));  // the last chapter's 20 lessons, one of them checked already
  EXPECT_EQ(Count(), "已选择21个课程");
  EXPECT_TRUE(Checked(1, "check0"));  // back at the top, in reused row controls
  EXPECT_FALSE(Checked(2, "check0"));
  EXPECT_FALSE(Checked(0, "checkchapter"));
  EXPECT_TRUE(Checked(610, "check0") && Checked(609, "checkchapter"));
  EXPECT_LT(List()->GetCount(), 40);

  // Check-all counts and checks every lesson and chapter, made or not.
  ClickControl(*page_, "quanxuan");
  EXPECT_EQ(Count(), "已选择600个课程");
  EXPECT_TRUE(Checked(315, "checkchapter") && Checked(400, "check0"));
  ClickControl(*page_, "quanxuan");
  EXPECT_EQ(Count(), "已选择0个课程");
  EXPECT_FALSE(Checked(629, "check0"));

  // Checked lessons far apart hand over their records in tree order.
  ClickOn(*page_, InRow(629, "check0"));
  ClickOn(*page_, InRow(2, "check0"));
  ClickControl(*page_, "quedingxiazai");
  ASSERT_EQ(main_->downloadRequests.size(), 1u);
  const Json::Value& records = main_->downloadRequests[0].second;
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["courseid"], "1001");
  EXPECT_EQ(records[1]["courseid"], "1599");
}

TEST_F(ClassDetailTest, AStateChangeOfALessonOutOfViewShowsWhenItScrollsIn) {
  AppSession& session = AppSession::Instance();
  session.currentClassDoc = LongClass();
  session.downloads.SetFolder("");
  page_->ShowEdition(0);
  page_->PaintManager().UpdateLayout();
  // Lesson 490 (chapter id 25, row 515) starts downloading while the top of the tree shows.
  session.downloads.AddDownloading(
      ParseJson(R"({"classid":41,"chapterid":25,"courseid":1490,"currentsize":"40","totalsize":"100"})"));
  page_->RefreshLessonRow("1490", "25", "41");
  page_->ShowLessonProgress("1490", 40);
  EXPECT_EQ(List()->MadeRow(515), nullptr);
  EXPECT_EQ(Count(), "已选择1个课程");  // an unfinished download is checked
  // The same lesson id named with another class is not this tree's lesson.
  session.downloads.AddDownloading(
      ParseJson(R"({"classid":42,"chapterid":1,"courseid":1003,"currentsize":"0","totalsize":"100"})"));
  page_->RefreshLessonRow("1003", "1", "42");
  EXPECT_EQ(Count(), "已选择1个课程");

  EXPECT_EQ(Shown(515), "progress0");
  EXPECT_EQ(dynamic_cast<CProgressUI*>(InRow(515, "progress0"))->GetValue(), 40);
  EXPECT_TRUE(Checked(515, "check0"));
  // Back at the top, the row controls that showed it show their own lessons.
  for (int row = 1; row <= 8; ++row) {
    EXPECT_EQ(Shown(row), "downloadBtn") << row;
    EXPECT_FALSE(Checked(row, "check0")) << row;
  }
}

TEST_F(ClassDetailTest, PlayAndDownloadButtonsHandOverTheRecordOfTheirRowsLesson) {
  // Rows after a lesson without an id, of a second teacher, and of the
  // second of two teachers named alike.
  const struct {
    const char* tab;
    const char* teacher;
    int row;
    const char* courseid;
    const char* teacherid;
    const char* chaptername;
    const char* coursename;
  } cases[] = {
      {"list0", "laoshioption0", 2, "102", "1", "第一章", "二"},
      {"list0", "laoshioption0", 3, "103", "1", "第一章", "三"},
      {"list0", "laoshioption1", 1, "201", "2", "龙的章", "龙一"},
      {"list1", "laoshioption0", 3, "302", "5", "乙", "b"},
  };
  for (const auto& c : cases) {
    main_->Forget();
    page_->ShowEdition(0);
    ClickControl(*page_, c.tab);
    ClickControl(*page_, c.teacher);
    ClickOn(*page_, InRow(c.row, "goBtn"));
    ClickOn(*page_, InRow(c.row, "downloadBtn"));
    ASSERT_EQ(main_->playedLessons.size(), 1u) << c.courseid;
    ASSERT_EQ(main_->downloadRequests.size(), 1u) << c.courseid;
    EXPECT_EQ(main_->downloadRequests[0].first, WM_DOWNLOAD_LESSON);
    EXPECT_EQ(main_->downloadRequests[0].second[0], main_->playedLessons[0]) << c.courseid;
    const Json::Value& record = main_->playedLessons[0];
    EXPECT_TRUE(ParseLessonRecord(LessonRecordText(record))) << c.courseid;
    EXPECT_EQ(record["courseid"], c.courseid);
    EXPECT_EQ(record["teacherid"], c.teacherid) << c.courseid;
    EXPECT_EQ(record["chaptername"], c.chaptername) << c.courseid;
    EXPECT_EQ(record["coursename"], c.coursename) << c.courseid;
    EXPECT_EQ(record["saveas"], std::string("/data/7/") + c.courseid);
  }
  EXPECT_EQ(main_->playedLessons[0]["downtf"], "0");  // the edition's flag
}

TEST_F(ClassDetailTest, CheckedRowsHandOverTheirLessonsRecordsInTreeOrder) {
  page_->ShowEdition(0);
  ClickOn(*page_, InRow(3, "check0"));
  ClickOn(*page_, InRow(1, "check0"));
  for (const char* button : {"quedingxiazai", "quxiaoxiazai"}) ClickControl(*page_, button);
  ASSERT_EQ(main_->downloadRequests.size(), 2u);
  EXPECT_EQ(main_->downloadRequests[0].first, WM_DOWNLOAD_CHECKED);
  EXPECT_EQ(main_->downloadRequests[1].first, WM_PAUSE_DOWNLOADS);
  for (const auto& [message, records] : main_->downloadRequests) {
    ASSERT_EQ(records.size(), 2u) << message;
    EXPECT_EQ(records[0]["courseid"], "101");
    EXPECT_EQ(records[1]["courseid"], "103");
    EXPECT_EQ(records[1]["orders"], "");  // the lesson has none
    EXPECT_EQ(records[0]["downtf"], "1");
  }
}

TEST_F(ClassDetailTest, PlayAndBackGoToTheMainWindow) {
  page_->ShowEdition(0);
  ClickOn(*page_, InRow(3, "goBtn"));
  ASSERT_EQ(main_->playedLessons.size(), 1u);
  EXPECT_EQ(main_->playedLessons[0]["courseid"], "103");
  EXPECT_EQ(main_->playedLessons[0]["classid"], "41");
  ClickControl(*page_, "back2kecheng");
  EXPECT_EQ(main_->classListAsked, 1);
}

class OpenClassTest : public ClassDetailTest {
 protected:
  void SetUp() override {
    ClassDetailTest::SetUp();
    Json::Value answer;
    ASSERT_TRUE(SendServiceRequest(LoginRequest("张 三&x=1", "p@ss w%rd+&=#?/中"), answer));
    AppSession::Instance().currentClassDoc = Json::Value();
  }
  // Gives the answers still on their way time to arrive and be handed over.
  static void SettleWorkers() {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    UiRuntime::ProcessPendingMessages();
  }
  static std::string ShownClass() { return AppSession::Instance().currentClassDoc["list"][0]["myClassId"].asString(); }

  ProgramSandbox sandbox_;
};

TEST_F(OpenClassTest, OnlyASuccessfulAnswerOfTheLatestOpeningShows) {
  page_->OpenClass("11");
  ASSERT_TRUE(PumpUntil([] { return main_->classDetailShown > 0 && ShownBusyMark(*page_) == nullptr; }));
  EXPECT_EQ(ShownClass(), "11");
  EXPECT_EQ(Control("title")->GetText(), "甲班");

  // Class 12 has no course detail: the page says so over class 11, which
  // stays the current class.
  main_->Forget();
  page_->OpenClass("12");
  ASSERT_TRUE(PumpUntil([] { return !BusyMarkText(*page_).empty() && BusyMarkText(*page_) != "正在加载…"; }));
  EXPECT_EQ(BusyMarkText(*page_), "课程暂时无法打开，请稍后重试");
  EXPECT_GT(main_->classDetailShown, 0);
  EXPECT_EQ(ShownClass(), "11");

  // A slow answer of an earlier opening comes after the latest one's: dropped.
  FaultPlan slow;
  slow.path = "/study/course/detail/21";
  slow.delayMs = 300;
  sandbox_.service().service().faults().Set(slow);
  page_->OpenClass("21");
  page_->OpenClass("11");
  ASSERT_TRUE(PumpUntil([] { return ShownBusyMark(*page_) == nullptr; }));  // the failure went with it
  SettleWorkers();
  EXPECT_EQ(ShownClass(), "11");
  EXPECT_EQ(ShownBusyMark(*page_), nullptr);

  // After a logout, an answer of the ended session only ends the mark.
  page_->OpenClass("21");
  CloseCurrentSession();
  ASSERT_TRUE(PumpUntil([] { return ShownBusyMark(*page_) == nullptr; }));
  EXPECT_EQ(ShownClass(), "11");
}

TEST_F(OpenClassTest, AHeldAnswerShowsTheBusyMarkUntilItComes) {
  FaultPlan held;
  held.path = "/study/course/detail/";
  held.hang = true;
  sandbox_.service().service().faults().Set(held);
  page_->OpenClass("11");
  // The page is covered at once and asks to be shown only with the mark.
  EXPECT_EQ(main_->classDetailShown, 0);
  ASSERT_TRUE(PumpUntil([] { return BusyMarkText(*page_) == "正在加载…"; }));
  EXPECT_EQ(main_->classDetailShown, 1);
  sandbox_.service().service().faults().Set({});  // the held request is answered now
  ASSERT_TRUE(PumpUntil([] { return ShownBusyMark(*page_) == nullptr; }));
  EXPECT_EQ(ShownClass(), "11");
  EXPECT_EQ(main_->classDetailShown, 2);
}

TEST_F(OpenClassTest, AFailedOpeningSaysSoAndRetryOpensTheClass) {
  AppSession::Instance().currentClassDoc = ParseJson(kClass);
  FaultPlan broken;
  broken.path = "/study/course/detail/";
  broken.status = 500;
  sandbox_.service().service().faults().Set(broken);
  page_->OpenClass("11");
  ASSERT_TRUE(PumpUntil([] { return BusyMarkText(*page_) == "课程加载失败，请检查网络后重试"; }));
  EXPECT_GT(main_->classDetailShown, 0);
  EXPECT_EQ(ShownClass(), "41");  // the class before is kept, under the mark

  // Tried again while the school still fails: the same message.
  sandbox_.service().service().log().Clear();
  ClickControl(ShownBusyMark(*page_), "chongshi");
  ASSERT_TRUE(PumpUntil([&] {
    return sandbox_.service().service().log().Entries().size() == 1 &&
           BusyMarkText(*page_) == "课程加载失败，请检查网络后重试";
  }));

  sandbox_.service().service().faults().Set({});
  ClickControl(ShownBusyMark(*page_), "chongshi");
  ASSERT_TRUE(PumpUntil([] { return ShownClass() == "11"; }));
  EXPECT_EQ(ShownBusyMark(*page_), nullptr);
  EXPECT_EQ(Control("title")->GetText(), "甲班");
}

TEST_F(OpenClassTest, APlaylistComesFromTheServiceOrFromTheSameClassOnly) {
  const auto courseIds = [](const Json::Value& records) {
    std::string ids;
    for (const Json::Value& record : records) {
      ids += record["courseid"].asString() + (record.isMember("downtf") ? "+" : "") + " ";
    }
    return ids;
  };
  // The list is asked on a worker and handed over on the UI thread.
  const auto playlistOf = [&](const std::string& classId) {
    std::optional<std::string> ids;
    RequestClassLessonList(classId, UiGuard::Always(), [&](const Json::Value& list) { ids = courseIds(list); });
    EXPECT_FALSE(ids.has_value());  // nothing waits for the school
    EXPECT_TRUE(PumpUntil([&] { return ids.has_value(); }));
    return ids.value_or("none");
  };
  // Every edition, in the order of the answer, each lesson with its edition's
  // download flag; the class page's document stays as it is.
  const std::string shown = ShownClass();
  EXPECT_EQ(playlistOf("11"), "901+ 902+ 903+ ");
  EXPECT_EQ(ShownClass(), shown);

  // No answer: the class already loaded stands in for itself only.
  page_->OpenClass("11");
  ASSERT_TRUE(PumpUntil([] { return main_->classDetailShown == 1; }));
  FaultPlan broken;
  broken.path = "/study/course/detail";
  broken.status = 500;
  sandbox_.service().service().faults().Set(broken);
  EXPECT_EQ(playlistOf("10"), "901+ 902+ 903+ ");  // an edition of the loaded class
  EXPECT_EQ(playlistOf("21"), "");
  EXPECT_EQ(LoadedClassLessonList("21"), Json::Value(Json::arrayValue));
  EXPECT_EQ(ShownClass(), "11");
}

}  // namespace
