// Feedback as a student sends it: the form opened from the main window, two
// problems ticked and a description typed; the school stores exactly that.
#include <gtest/gtest.h>

#include <string>

#include "net/http_client.h"
#include "store/documents.h"
#include "tests/e2e/harness.h"

namespace e2e {
namespace {

constexpr const char* kMain = "Qelo网校";

Json::Value StoredFeedback(const Sandbox& sandbox, const School& school) {
  std::string body;
  HttpGetToFile(school.base() + "/control/feedback", sandbox.root() + "feedback.json", kCookieModeSend, &body);
  Json::Value stored;
  EXPECT_TRUE(ParseDocumentText(body, stored)) << body;
  return stored;
}

TEST(EndToEnd, FeedbackReachesTheSchoolWithTheTickedProblemsAndTheDescription) {
  Sandbox sandbox;
  School school(sandbox);
  Player player(sandbox, school.base());
  LogIn(player, "zhangsan", "qelo2024");

  // Nothing ticked or typed: refused with the warning, nothing sent.
  player.Click(kMain, "fankui");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("feedback"); }));
  player.Click("feedback", "tijiao");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("warnfeedbackblank"); }));
  player.Click("warnfeedbackblank", "guanbi");
  ASSERT_TRUE(WaitUntil([&] { return player.Window("warnfeedbackblank").isNull(); }));

  player.Click("feedback", "check1");
  player.Click("feedback", "check4");
  player.Retype("feedback", "yijianjianyi", "第三讲声音断断续续");
  player.Retype("feedback", "lianxifangshi", "13800000000");
  player.Click("feedback", "tijiao");
  ASSERT_TRUE(WaitUntil([&] { return player.Window("feedback").isNull(); }));

  const Json::Value stored = StoredFeedback(sandbox, school);
  ASSERT_EQ(stored.size(), 1u) << stored.toStyledString();
  const Json::Value& feedback = stored[0]["feedback"];
  EXPECT_EQ(feedback["content"], "播放失败 其他 第三讲声音断断续续");
  EXPECT_EQ(feedback["contact"], "13800000000");
  EXPECT_FALSE(feedback["dperationSystem"].asString().empty());
  EXPECT_EQ(stored[0]["user"], "zhangsan");
}

}  // namespace
}  // namespace e2e
