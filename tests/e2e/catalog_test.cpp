// The catalogue as a student meets it: the class list of the demo account,
// the agreement gate, a class with its editions, teachers, lesson tree, check
// boxes and cover picture, and openings while the service hangs or fails.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

constexpr const char* kMain = "Qelo网校";
constexpr const char* kWholeList = "wholelist";

// Visits every control of a tree answer, parents first.
void Walk(const Json::Value& control, const std::function<void(const Json::Value&)>& visit) {
  visit(control);
  for (const Json::Value& child : control["children"]) Walk(child, visit);
}

// A page's "wholelist", as the "tree" request gives it.
Json::Value WholeList(Player& player, const std::string& page) {
  Json::Value list;
  Walk(player.Ask("tree " + page)["tree"], [&](const Json::Value& control) {
    if (control["name"] == kWholeList) list = control;
  });
  return list;
}

// The rows of a page's "wholelist". The class page's list makes only the
// rows in view and a few beyond, which are all of the small trees here.
Json::Value Rows(Player& player, const std::string& page) {
  const Json::Value list = WholeList(player, page);
  if (list.isMember("rows")) {
    EXPECT_EQ(list["rows"].asUInt(), list["children"].size()) << "rows not made";
  }
  return list["children"];
}

// The text of a row's control.
std::string TextIn(const Json::Value& row, const char* name) {
  std::string text;
  Walk(row, [&](const Json::Value& control) {
    if (control["name"] == name) text = control["text"].asString();
  });
  return text;
}

bool Has(const Json::Value& row, const char* name) {
  bool found = false;
  Walk(row, [&](const Json::Value& control) { found = found || control["name"] == name; });
  return found;
}

// "goBtn#N" of the class row showing `className` on the class list.
std::string PlayButtonOf(Player& player, const std::string& className) {
  int index = 0;
  for (const Json::Value& row : Rows(player, "class0")) {
    if (!Has(row, "goBtn")) continue;
    if (TextIn(row, "label0") == className) return "goBtn#" + std::to_string(index);
    ++index;
  }
  ADD_FAILURE() << "no class " << className;
  return "goBtn#999";
}

// The lesson titles of the class page's tree, chapters in brackets.
std::string Tree(Player& player) {
  std::string text;
  for (const Json::Value& row : Rows(player, "class1")) {
    text += Has(row, "check0") ? TextIn(row, "label0") + ";" : "[" + TextIn(row, "label0") + "]";
  }
  return text;
}

class CatalogEndToEnd : public ::testing::Test {
 protected:
  CatalogEndToEnd() : school_(sandbox_), player_(sandbox_, school_.base()) {}
  void SetUp() override { LogIn(player_, "zhangsan", "qelo2024"); }

  // Opens a class from the list and waits for its page.
  void Open(const std::string& className) {
    ASSERT_TRUE(WaitUntil([&] { return player_.IsVisible("class0"); }));
    player_.Click("class0", PlayButtonOf(player_, className));
    ASSERT_TRUE(WaitUntil([&] { return ClassPageShown(player_); }));
    ASSERT_TRUE(WaitUntil([&] { return player_.Control("class1", "title")["text"] == className; }));
  }

  Sandbox sandbox_;
  School school_;
  Player player_;
};

TEST_F(CatalogEndToEnd, ListGateEditionsTeachersChecksAndBack) {
  ASSERT_TRUE(WaitUntil([&] { return player_.IsVisible("class0"); }));
  std::vector<std::string> expiries;
  for (const Json::Value& row : Rows(player_, "class0")) {
    if (!Has(row, "goBtn")) expiries.push_back(TextIn(row, "label1"));
  }
  EXPECT_NE(std::find(expiries.begin(), expiries.end(), "[ 2016-12-31 到期 ]"), expiries.end());

  // A refused agreement: the notice, whose "xieyi" opens the agreement page
  // and leaves it up; "guanbi" goes back to the list with nothing opened.
  player_.Click("class0", PlayButtonOf(player_, "税法"));
  ASSERT_TRUE(WaitUntil([&] { return player_.IsVisible("baoguoxieyi"); }));
  player_.Click("baoguoxieyi", "xieyi");
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(sandbox_.browserLog()) == school_.base() + "/course/home/protocol/\n"; }))
      << ReadFile(sandbox_.browserLog());
  EXPECT_TRUE(player_.IsVisible("baoguoxieyi"));
  player_.Click("baoguoxieyi", "guanbi");
  ASSERT_TRUE(WaitUntil([&] { return player_.Window("baoguoxieyi").isNull(); }));
  EXPECT_TRUE(player_.IsVisible("class0"));
  EXPECT_FALSE(player_.IsVisible("class1"));

  // An accepted one opens; "back2kecheng" returns to the list.
  Open("会计");
  player_.Click("class1", "back2kecheng");
  ASSERT_TRUE(WaitUntil([&] { return player_.IsVisible("class0"); }));
  EXPECT_FALSE(player_.IsVisible("class1"));

  // Three editions; the first has four teachers, of whom three get an option.
  Open("建筑工程管理与实务");
  for (const char* name : {"list0", "list1", "list2", "laoshioption0", "laoshioption1", "laoshioption2"}) {
    EXPECT_TRUE(player_.Control("class1", name)["visible"].asBool()) << name;
  }
  const std::string firstTeacher = Tree(player_);
  ASSERT_FALSE(firstTeacher.empty());
  player_.Click("class1", "laoshioption1");
  EXPECT_NE(Tree(player_), firstTeacher);
  player_.Click("class1", "laoshioption0");
  EXPECT_EQ(Tree(player_), firstTeacher);

  // A chapter's box checks its lessons, and the count says how many.
  player_.Click("class1", "checkchapter");
  int lessons = 0;
  for (const Json::Value& row : Rows(player_, "class1")) lessons += Has(row, "check0");
  int checked = 0;
  for (int i = 0; i < lessons; ++i) {
    checked += player_.Control("class1", "check0#" + std::to_string(i))["selected"].asBool();
  }
  EXPECT_GT(checked, 0);
  EXPECT_EQ(player_.Control("class1", "checknum")["text"], "已选择" + std::to_string(checked) + "个课程");

  // The edition without teachers shows no tree and no teacher.
  player_.Click("class1", "list1");
  EXPECT_EQ(Tree(player_), "");
  EXPECT_FALSE(player_.Control("class1", "laoshioption0")["visible"].asBool());
  EXPECT_EQ(player_.Control("class1", "checknum")["text"], "已选择0个课程");
}

TEST_F(CatalogEndToEnd, TheCoverIsPaintedAndStaysAfterRepaints) {
  Open("建筑工程管理与实务");  // its first edition has a square cover
  const QImage cover(QString::fromStdString(std::string(ORVIK_SCHOOL_MEDIA) + "cover-square.png"));
  ASSERT_FALSE(cover.isNull());
  const QImage expected = cover.scaled(205, 130, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // How far a screenshot's cover rectangle is from the picture, at a few points.
  const auto distance = [&](const QImage& shot) {
    int worst = 0;
    for (const auto& [x, y] : {std::pair{40, 30}, {100, 65}, {160, 100}, {20, 110}, {190, 15}}) {
      const QColor a = shot.pixelColor(45 + x, 60 + y), b = expected.pixelColor(x, y);
      worst = std::max(
          {worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
    }
    return worst;
  };
  const std::string file = sandbox_.root() + "cover.png";
  ASSERT_TRUE(WaitUntil([&] {
    player_.Ask("screenshot class1 " + file);
    return distance(QImage(QString::fromStdString(file))) < 40;
  }));
  // Every screenshot paints the page anew: the picture is there each time,
  // also after the window was covered and shown again.
  player_.Click(kMain, "kanguobtn");
  player_.Click(kMain, "kechengbtn");
  Open("建筑工程管理与实务");
  ASSERT_TRUE(WaitUntil([&] {
    player_.Ask("screenshot class1 " + file);
    return distance(QImage(QString::fromStdString(file))) < 40;
  }));
  player_.Ask("screenshot class1 " + file);
  EXPECT_LT(distance(QImage(QString::fromStdString(file))), 40);
}

TEST_F(CatalogEndToEnd, AClassOpenedWhileTheServiceHangsShowsTheBusyMarkThenTheClass) {
  Open("会计");
  player_.Click("class1", "back2kecheng");
  ASSERT_TRUE(WaitUntil([&] { return player_.IsVisible("class0"); }));
  school_.SetFaults(R"({"path":"/study/course/detail","hang":true})");
  player_.Click("class0", PlayButtonOf(player_, "建设工程项目管理"));
  // The page says it is loading, over the whole page: the class opened
  // before is not to be seen.
  ASSERT_TRUE(WaitUntil([&] { return player_.Control("busymark", "busytext")["visible"].asBool(); }));
  EXPECT_EQ(player_.Control("busymark", "busytext")["text"], "正在加载…");
  EXPECT_TRUE(player_.IsVisible("class1"));
  const Json::Value mark = player_.Window("busymark");
  const Json::Value page = player_.Window("class1");
  for (const char* member : {"x", "y", "width", "height"}) EXPECT_EQ(mark[member], page[member]) << member;
  school_.SetFaults("{}");  // the held request is answered now
  ASSERT_TRUE(WaitUntil([&] { return !BusyMarkShown(player_); }));
  EXPECT_EQ(player_.Control("class1", "title")["text"], "建设工程项目管理");
  EXPECT_TRUE(player_.IsVisible("class1"));
}

TEST_F(CatalogEndToEnd, AnOpeningWithoutAnAnswerSaysSoAndOpensOnRetry) {
  const struct {
    const char* path;
    const char* page;  // where the message shows
    const char* text;
  } cases[] = {
      {"/study/course/detail", "class1", "课程加载失败，请检查网络后重试"},
      {"/study/isprotocol", "class0", "协议确认失败，请检查网络后重试"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(WaitUntil([&] { return player_.IsVisible("class0"); })) << c.path;
    school_.SetFaults(std::string(R"({"status":500,"path":")") + c.path + "\"}");
    player_.Click("class0", PlayButtonOf(player_, "会计"));
    ASSERT_TRUE(WaitUntil([&] { return player_.Control("busymark", "failtext")["visible"].asBool(); })) << c.path;
    EXPECT_EQ(player_.Control("busymark", "failtext")["text"], c.text);
    EXPECT_TRUE(player_.IsVisible(c.page)) << c.path;
    school_.SetFaults("{}");
    player_.Click("busymark", "chongshi");
    ASSERT_TRUE(WaitUntil([&] { return ClassPageShown(player_); })) << c.path;
    EXPECT_EQ(player_.Control("class1", "title")["text"], "会计") << c.path;
    player_.Click("class1", "back2kecheng");
  }
}

TEST(EndToEnd, AClassOfThreeThousandLessonsOpens) {
  Sandbox sandbox;
  School school(sandbox);
  Player player(sandbox, school.base());
  LogIn(player, "lisi", "123456");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("class0"); }));
  player.Click("class0", PlayButtonOf(player, "2025年一级消防工程师 全程班"));
  // A slow answer shows the page with its busy mark first.
  ASSERT_TRUE(WaitUntil([&] { return ClassPageShown(player); }));
  EXPECT_EQ(player.Control("class1", "keshi")["text"], "3000");
  // The list makes a few dozen rows of its 3,100; a row is reached by its
  // place in the whole tree, which scrolls it into view.
  const Json::Value list = WholeList(player, "class1");
  EXPECT_EQ(list["rows"], 3100);
  EXPECT_LT(list["children"].size(), 50u);
  for (const auto& [name, present] : {std::pair{"check0#2999", true},
                                      {"check0#3000", false},
                                      {"checkchapter#99", true},
                                      {"checkchapter#100", false}}) {
    EXPECT_EQ(player.Control("class1", name).isMember("error"), !present) << name;
  }
  player.Click("class1", "check0#1500");
  EXPECT_EQ(player.Control("class1", "checknum")["text"], "已选择1个课程");
  EXPECT_TRUE(player.Control("class1", "check0#1500")["selected"].asBool());
  EXPECT_FALSE(player.Control("class1", "check0#1499")["selected"].asBool());
  player.Click("class1", "check0#1500");
  player.Click("class1", "quanxuan");
  EXPECT_EQ(player.Control("class1", "checknum")["text"], "已选择3000个课程");
  for (const char* name : {"check0#2999", "checkchapter#50", "check0#0"}) {
    EXPECT_TRUE(player.Control("class1", name)["selected"].asBool()) << name;
  }
}

}  // namespace
}  // namespace e2e
