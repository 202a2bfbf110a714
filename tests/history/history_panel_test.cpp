// The watch history page: rows from the session's history, newest first; a
// row plays its lesson again (online only) or goes, and "shanchu" empties the
// page and the history, the file included.
#include "history/history_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/documents.h"
#include "store/history.h"
#include "tests/catalog/catalog_fixture.h"
#include "tests/store/temp_folder.h"
#include "tests/support/click_control.h"

namespace {

std::tm PlayedAt(int minute) {
  std::tm time{};
  time.tm_year = 2016 - 1900;
  time.tm_mon = 2;
  time.tm_mday = 9;
  time.tm_hour = 8;
  time.tm_min = minute;
  return time;
}

Json::Value Record(const std::string& courseid, const std::string& classname, const std::string& coursename) {
  Json::Value record(Json::objectValue);
  record["classid"] = "7";
  record["chapterid"] = "400";
  record["courseid"] = courseid;
  record["classname"] = classname;
  record["chaptername"] = "第一章";
  record["coursename"] = coursename;
  record["url0"] = "media/" + courseid + "f.mp4";
  record["url1"] = "media/" + courseid + "h.mp4";
  record["url2"] = "media/" + courseid + "s.mp4";
  record["saveas"] = "u/" + courseid;
  return record;
}

class HistoryPageTest : public PageTest<CHistoryPanel> {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    AppSession& session = AppSession::Instance();
    session.userFolder = folder_.path();
    session.loginMode = "zaixian";
    session.historyDoc = Json::Value(Json::arrayValue);
    // Played in this order: 51, 52, 53, with something no entry between.
    AddHistoryEntry(session, MakeHistoryEntry(Record("51", "高一数学", "集合"), PlayedAt(1)));
    session.historyDoc.append("damaged");
    AddHistoryEntry(session, MakeHistoryEntry(Record("52", "高一数学", "函数"), PlayedAt(2)));
    AddHistoryEntry(session, MakeHistoryEntry(Record("53", "高二物理", "力学"), PlayedAt(3)));
    page_->BuildHistoryList();
  }
  void TearDown() override { AppSession::Instance().userFolder.clear(); }

  static std::string Text(int row, const char* name) {
    CControlUI* control = InRow(row, name);
    return control ? control->GetText() : "(none)";
  }
  // The course ids of the history file, oldest first.
  std::vector<std::string> FileCourseIds() {
    Json::Value history;
    EXPECT_EQ(ReadDocument(folder_ / "history", history), 0);
    std::vector<std::string> ids;
    for (const Json::Value& entry : history) ids.push_back(entry.isObject() ? entry["courseid"].asString() : "?");
    return ids;
  }
  // The course ids of the rows, top first.
  static std::vector<std::string> RowCourseIds() {
    std::vector<std::string> ids;
    for (int i = 0; i < List()->GetCount(); ++i) {
      Json::Value entry;
      EXPECT_TRUE(ParseDocumentText(List()->GetItemAt(i)->GetUserData(), entry)) << i;
      ids.push_back(entry["courseid"].asString());
    }
    return ids;
  }

  TempFolder folder_;
};

TEST_F(HistoryPageTest, RowsShowTheNewestFirst) {
  const struct {
    const char* classname;
    const char* coursename;
    const char* time;
  } expected[] = {{"高二物理", "力学", "2016-03-09 08:03:00"},
                  {"高一数学", "函数", "2016-03-09 08:02:00"},
                  {"高一数学", "集合", "2016-03-09 08:01:00"}};
  ASSERT_EQ(List()->GetCount(), static_cast<int>(std::size(expected)));
  for (int i = 0; i < List()->GetCount(); ++i) {
    EXPECT_EQ(Text(i, "label1"), expected[i].classname) << i;
    EXPECT_EQ(Text(i, "label2"), expected[i].coursename) << i;
    EXPECT_EQ(Text(i, "label3"), expected[i].time) << i;
  }
  EXPECT_EQ(RowCourseIds(), (std::vector<std::string>{"53", "52", "51"}));
  // The buttons sit in "hor1" of the row, as the click handling expects.
  EXPECT_EQ(InRow(0, "btn0")->GetParent()->GetParent(), List()->GetItemAt(0));
  EXPECT_EQ(InRow(0, "btn1")->GetParent()->GetName(), "hor1");
  // Built again from a history that is no array: nothing is left over.
  AppSession::Instance().historyDoc = Json::Value("damaged");
  page_->BuildHistoryList();
  EXPECT_EQ(List()->GetCount(), 0);
}

TEST_F(HistoryPageTest, PlayButtonsWorkOnlyOnline) {
  const struct {
    const char* mode;
    bool enabled;
  } cases[] = {{"zaixian", true}, {"lixian", false}, {"", false}};
  for (const auto& c : cases) {
    main_->Forget();
    AppSession::Instance().loginMode = c.mode;
    page_->BuildHistoryList();
    for (int i = 0; i < List()->GetCount(); ++i) EXPECT_EQ(InRow(i, "btn0")->IsEnabled(), c.enabled) << c.mode << i;
    ClickOn(*page_, InRow(0, "btn0"));
    EXPECT_EQ(main_->playedLessons.size(), c.enabled ? 1u : 0u) << c.mode;
  }
}

TEST_F(HistoryPageTest, PlayButtonSendsTheRowsEntry) {
  ClickOn(*page_, InRow(1, "btn0"));
  ASSERT_EQ(main_->playedLessons.size(), 1u);
  const Json::Value& played = main_->playedLessons[0];
  EXPECT_EQ(played, MakeHistoryEntry(Record("52", "高一数学", "函数"), PlayedAt(2)));
  EXPECT_EQ(played["url2"], "media/52s.mp4");

  // A row whose text is no entry plays nothing.
  for (const char* data : {"{\"courseid\":", "[]", "\"52\""}) {
    List()->GetItemAt(1)->SetUserData(data);
    ClickOn(*page_, InRow(1, "btn0"));
  }
  EXPECT_EQ(main_->playedLessons.size(), 1u);
}

TEST_F(HistoryPageTest, DeleteButtonRemovesItsRowAndEntry) {
  ClickOn(*page_, InRow(1, "btn1"));
  EXPECT_EQ(RowCourseIds(), (std::vector<std::string>{"53", "51"}));
  // The damaged entry stays: it is no lesson and matches none.
  EXPECT_EQ(FileCourseIds(), (std::vector<std::string>{"51", "?", "53"}));
  // Shown again from the session: the removal holds.
  page_->BuildHistoryList();
  EXPECT_EQ(RowCourseIds(), (std::vector<std::string>{"53", "51"}));
  ClickOn(*page_, InRow(0, "btn1"));
  EXPECT_EQ(RowCourseIds(), (std::vector<std::string>{"51"}));
  EXPECT_EQ(FileCourseIds(), (std::vector<std::string>{"51", "?"}));
  EXPECT_TRUE(main_->playedLessons.empty());
}

TEST_F(HistoryPageTest, ClearEmptiesTheListAndTheFile) {
  ClickControl(*page_, "shanchu");
  EXPECT_EQ(List()->GetCount(), 0);
  EXPECT_TRUE(FileCourseIds().empty());
  EXPECT_EQ(AppSession::Instance().historyDoc, Json::Value(Json::arrayValue));
  page_->BuildHistoryList();
  EXPECT_EQ(List()->GetCount(), 0);
}

}  // namespace
