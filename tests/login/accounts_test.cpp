// The accounts kept in the settings: which login answers give a user id, what
// a successful online login keeps, and which offline logins are let in.
#include "login/accounts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "login/protect_secret.h"
#include "store/documents.h"
#include "tests/store/temp_folder.h"

namespace {

// Unparsable text marks the running test as failed but does not stop it: gtest's ASSERT macros
// need a function returning void, so the caller still gets a value back.
Json::Value Parse(const std::string& text) {
  Json::Value value;
  EXPECT_TRUE(ParseDocumentText(text, value)) << text;
  return value;
}

// Gives each test its own folder as XDG_CONFIG_HOME, so the key file that protecting a password
// depends on is looked up there and not in the settings of whoever runs the tests.
class AccountsTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1); }
  void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }

  TempFolder config_;
};

TEST(LoginAnswer, OnlyAPositiveWholeUserIdCounts) {
  // An id counts only as a JSON number that is whole and from 1 to 2147483647, the largest 32-bit
  // int: 10231.0 is whole and gives "10231", while 2147483648 is one too many. The same digits as
  // a string give nothing, nor does a list or answer of the wrong type.
  const struct {
    const char* answer;
    std::optional<std::string> userId;
  } cases[] = {
      {R"({"s":10006,"list":{"userId":10231}})", "10231"},
      {R"({"s":10006,"list":{"userId":2147483647}})", "2147483647"},
      {R"({"s":10006,"list":{"userId":10231.0}})", "10231"},
      {R"({"s":10006,"list":{"userId":0}})", std::nullopt},
      {R"({"s":10006,"list":{"userId":-5}})", std::nullopt},
      {R"({"s":10006,"list":{"userId":2147483648}})", std::nullopt},
      {R"({"s":10006,"list":{"userId":1.5}})", std::nullopt},
      {R"({"s":10006,"list":{"userId":"10231"}})", std::nullopt},
      {R"({"s":10006,"list":{"userId":"../x"}})", std::nullopt},
      {R"({"s":10006,"list":{"userId":null}})", std::nullopt},
      {R"({"s":10006,"list":{}})", std::nullopt},
      {R"({"s":10006,"list":[10231]})", std::nullopt},
      {R"({"s":10006})", std::nullopt},
      {R"([1,2])", std::nullopt},
      {R"("text")", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(UserIdOfAnswer(Parse(c.answer)), c.userId) << c.answer;
}

TEST_F(AccountsTest, OnlineLoginKeepsTheAccountWithItsPasswordProtected) {
  Json::Value config;
  KeepOnlineAccount(config, "zhangsan", "qelo2024", "10231", true);
  EXPECT_EQ(config["jizhumima"]["yonghuming"], "zhangsan");
  EXPECT_EQ(config["lixiandengluid"]["zhangsan"], "10231");
  // The password is kept in two places, and each copy must have the protected form and open to the
  // original text again.
  for (const Json::Value& stored : {config["jizhumima"]["mima"], config["lixiandenglu"]["zhangsan"]}) {
    ASSERT_TRUE(stored.isString());
    EXPECT_TRUE(IsProtectedForm(stored.asString()));
    EXPECT_EQ(UnprotectSecret(stored.asString()), "qelo2024");
  }
  // Searching the text of the whole document also catches a clear copy left under some other
  // member.
  EXPECT_EQ(StyledText(config).find("qelo2024"), std::string::npos);

  const std::optional<RememberedAccount> remembered = FindRememberedAccount(config);
  ASSERT_TRUE(remembered);
  EXPECT_EQ(remembered->name, "zhangsan");
  EXPECT_EQ(remembered->password, "qelo2024");
}

TEST_F(AccountsTest, LoginWithoutTheBoxForgetsTheRememberedAccountOnly) {
  Json::Value config;
  KeepOnlineAccount(config, "zhangsan", "qelo2024", "10231", true);
  // The last argument is false, so the remembered account goes even though it belongs to another
  // name. Offline entries are keyed by name, so both accounts keep theirs.
  KeepOnlineAccount(config, "lisi", "123456", "10232", false);
  EXPECT_FALSE(config.isMember("jizhumima"));
  EXPECT_FALSE(FindRememberedAccount(config));
  EXPECT_EQ(OfflineUserId(config, "zhangsan", "qelo2024"), "10231");
  EXPECT_EQ(OfflineUserId(config, "lisi", "123456"), "10232");
}

TEST_F(AccountsTest, ClearTextPasswordIsAcceptedAndStoredProtectedAtTheNextLogin) {
  Json::Value config = Parse(R"({"jizhumima":{"yonghuming":"zhangsan","mima":"qelo2024"},
                                 "lixiandenglu":{"zhangsan":"qelo2024"},"lixiandengluid":{"zhangsan":"10231"}})");
  EXPECT_EQ(FindRememberedAccount(config)->password, "qelo2024");
  EXPECT_EQ(OfflineUserId(config, "zhangsan", "qelo2024"), "10231");
  // The same login over settings holding clear text has to overwrite both copies, or the search
  // below would still find the password.
  KeepOnlineAccount(config, "zhangsan", "qelo2024", "10231", true);
  EXPECT_EQ(StyledText(config).find("qelo2024"), std::string::npos);
  EXPECT_EQ(OfflineUserId(config, "zhangsan", "qelo2024"), "10231");
}

TEST_F(AccountsTest, OfflineLoginNeedsTheExactPasswordOfAnEarlierOnlineLogin) {
  Json::Value config;
  KeepOnlineAccount(config, "zhangsan", "qelo2024", "10231", false);
  const std::string undecryptable = std::string(54, 'A') + "==";  // protected form, wrong key
  Json::Value edited = config;
  edited["lixiandenglu"]["lisi"] = undecryptable;
  edited["lixiandengluid"]["lisi"] = "10232";
  // A stored "pw" lacks the protected form and is compared as clear text, so the password matches
  // for these three names. Their logins can fail only on the id.
  edited["lixiandenglu"]["wangwu"] = "pw";
  edited["lixiandengluid"]["wangwu"] = "0";
  edited["lixiandenglu"]["zhaoliu"] = "pw";
  edited["lixiandenglu"]["qianqi"] = "pw";
  edited["lixiandengluid"]["qianqi"] = "../10231";
  // The first row is the one login that succeeds; without it, a reader that refused everybody
  // would pass.
  const struct {
    const char* name;
    std::string password;
    std::optional<std::string> userId;
  } cases[] = {
      {"zhangsan", "qelo2024", "10231"},    {"zhangsan", "Qelo2024", std::nullopt},
      {"zhangsan", "", std::nullopt},       {"ZhangSan", "qelo2024", std::nullopt},
      {"nobody", "qelo2024", std::nullopt}, {"lisi", undecryptable, std::nullopt},  // never taken as clear text
      {"lisi", "", std::nullopt},           {"wangwu", "pw", std::nullopt},         // id 0 names no account
      {"zhaoliu", "pw", std::nullopt},                                              // no id
      {"qianqi", "pw", std::nullopt},                                               // id not a number
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OfflineUserId(edited, c.name, c.password), c.userId) << c.name << " / " << c.password;
  }
}

TEST_F(AccountsTest, DamagedSettingsAreReplacedNotFollowed) {
  // The document itself has the wrong type in the first two texts, its members in the third.
  // JsonCpp throws when a string or an array is asked for a named member, so the type must be
  // checked before each lookup.
  for (const char* text : {R"("text")", R"([1])", R"({"jizhumima":"x","lixiandenglu":[],"lixiandengluid":3})"}) {
    Json::Value config = Parse(text);
    EXPECT_FALSE(FindRememberedAccount(config)) << text;
    EXPECT_FALSE(OfflineUserId(config, "zhangsan", "qelo2024")) << text;
    // Storing over the damaged values must leave settings that both lookups can read.
    KeepOnlineAccount(config, "zhangsan", "qelo2024", "10231", true);
    EXPECT_EQ(OfflineUserId(config, "zhangsan", "qelo2024"), "10231") << text;
    EXPECT_EQ(FindRememberedAccount(config)->name, "zhangsan") << text;
  }
}

TEST_F(AccountsTest, NoPasswordIsStoredWhenItCannotBeProtected) {
  std::filesystem::create_directories(config_ / "orvik-player");
  // The bad key has to be in place before the login is kept, so that protecting the password
  // fails.
  PutBytes(config_ / "orvik-player/secret.key", "unusable");
  Json::Value config = Parse(R"({"lixiandenglu":{"zhangsan":"old"},"lixiandengluid":{"zhangsan":"10231"}})");
  KeepOnlineAccount(config, "zhangsan", "qelo2024", "10231", true);
  EXPECT_EQ(StyledText(config).find("qelo2024"), std::string::npos);
  EXPECT_EQ(config["jizhumima"]["yonghuming"], "zhangsan");
  EXPECT_FALSE(config["jizhumima"].isMember("mima"));
  // The earlier entry must go as well: had "old" stayed, the replaced password would still open
  // the account offline. With neither password stored, both are refused.
  EXPECT_FALSE(OfflineUserId(config, "zhangsan", "old"));
  EXPECT_FALSE(OfflineUserId(config, "zhangsan", "qelo2024"));
}

}  // namespace
