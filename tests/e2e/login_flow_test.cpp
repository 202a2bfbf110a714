// The client as a student meets it, end to end: the real orvik-player against
// the real orvik-school, driven through the automation channel.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

constexpr const char* kMain = "Qelo网校";
constexpr const char* kName = "zhangsan";
constexpr const char* kPassword = "qelo2024";
constexpr const char* kFailureText = "登陆失败，请重新尝试！";
constexpr const char* kWelcome = "欢迎您,zhangsan";

bool EndedWithCodeZero(int status) { return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// The login window up and ready for input.
void AwaitLoginWindow(Player& player) {
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("login"); })) << ReadFile(player.stderrFile());
}

// Logs in online with the remember box as asked and waits for the main window.
void LogInOnline(Player& player, bool remember) {
  player.Retype("login", "accountedit", kName);
  player.Retype("login", "pwdedit", kPassword);
  if (player.Control("login", "jizhumima")["selected"].asBool() != remember) player.Click("login", "jizhumima");
  player.Click("login", "denglu");
  ASSERT_TRUE(WaitUntil([&] { return player.Control(kMain, "userlabel")["text"].asString() == kWelcome; }));
  EXPECT_TRUE(player.IsVisible(kMain));
  EXPECT_FALSE(player.IsVisible("login"));
}

void ExpectNoPasswordInAnyFile(const Sandbox& sandbox) {
  EXPECT_EQ(sandbox.FilesContaining(kPassword), std::vector<std::string>{});
}

TEST(EndToEnd, LoginMainWindowUserMenuLogoutAndOfflineLogin) {
  Sandbox sandbox;
  School school(sandbox);
  const auto started = std::chrono::steady_clock::now();
  Player player(sandbox, school.base());

  // The start window comes first; the login window follows about 3 s later,
  // with the main window created hidden.
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("start"); })) << ReadFile(player.stderrFile());
  EXPECT_TRUE(player.Window("login").isNull());
  AwaitLoginWindow(player);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 2500ms);
  EXPECT_FALSE(player.IsVisible("start"));
  ASSERT_FALSE(player.Window(kMain).isNull());
  EXPECT_FALSE(player.IsVisible(kMain));
  EXPECT_EQ(player.Control("login", "accountedit")["text"], "");
  EXPECT_EQ(player.Control("login", "pwdedit")["text"], "");
  EXPECT_FALSE(player.Control("login", "jizhumima")["selected"].asBool());
  // A school the client did not start itself: no demo account to name.
  EXPECT_FALSE(player.Control("login", "demoaccount")["visible"].asBool());

  // A wrong password, from the keyboard alone after the account: Tab goes on
  // to the password, Enter logs in. The failure text, nothing stored; focus
  // hides the text.
  player.Retype("login", "accountedit", kName);
  EXPECT_TRUE(player.Ask("key login Tab")["ok"].asBool());
  for (const char c : std::string("wrong1")) EXPECT_TRUE(player.Ask(std::string("key login ") + c)["ok"].asBool());
  EXPECT_EQ(player.Control("login", "pwdedit")["text"], "******");
  EXPECT_EQ(player.Control("login", "accountedit")["text"], kName);
  EXPECT_TRUE(player.Ask("key login Return")["ok"].asBool());
  ASSERT_TRUE(WaitUntil([&] { return player.Control("login", "warn1")["visible"].asBool(); }));
  EXPECT_EQ(player.Control("login", "warn1")["text"], kFailureText);
  EXPECT_TRUE(player.Control("login", "warn0")["visible"].asBool());
  EXPECT_TRUE(WaitUntil([&] { return player.Control("login", "denglu")["enabled"].asBool(); }));
  EXPECT_FALSE(player.IsVisible(kMain));
  EXPECT_TRUE(ReadStoredDocument(sandbox, "config.txt").isNull());
  player.Click("login", "pwdedit");
  EXPECT_FALSE(player.Control("login", "warn1")["visible"].asBool());
  EXPECT_FALSE(player.Control("login", "warn0")["visible"].asBool());

  // The right one: the main window with the welcome text and the class list.
  LogInOnline(player, false);
  EXPECT_TRUE(player.Control(kMain, "kechengbtn")["enabled"].asBool());
  EXPECT_TRUE(player.IsVisible("class0"));
  const Json::Value config = ReadStoredDocument(sandbox, "config.txt");
  EXPECT_FALSE(config.isMember("jizhumima"));
  EXPECT_EQ(config["lixiandengluid"][kName], "10231");
  ASSERT_TRUE(config["lixiandenglu"][kName].isString());
  EXPECT_NE(config["lixiandenglu"][kName], kPassword);
  ExpectNoPasswordInAnyFile(sandbox);

  // The user menu opens the about dialog with the version, whose "women"
  // opens the home page each time and "rizhi" the log's folder; then the
  // version dialog.
  player.Click(kMain, "menubtn");
  ASSERT_TRUE(player.IsVisible("usermenu"));
  player.Click("usermenu", "btn1");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("guanyu"); }));
  EXPECT_TRUE(player.Window("usermenu").isNull());
  EXPECT_FALSE(player.Window(kMain)["enabled"].asBool());
  EXPECT_EQ(player.Control("guanyu", "banbenhao")["text"], "版本 " ORVIK_VERSION);
  player.Click("guanyu", "women");
  player.Click("guanyu", "women");
  const std::string homePage = school.base() + "/\n";
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(sandbox.browserLog()) == homePage + homePage; }))
      << ReadFile(sandbox.browserLog());
  player.Click("guanyu", "rizhi");
  const std::string logFolder = sandbox.home() + ".local/state/orvik-player\n";
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(sandbox.browserLog()) == homePage + homePage + logFolder; }))
      << ReadFile(sandbox.browserLog());
  EXPECT_TRUE(player.IsVisible("guanyu"));
  player.Click("guanyu", "guanbi");
  EXPECT_TRUE(WaitUntil([&] { return player.Window("guanyu").isNull(); }));
  EXPECT_TRUE(player.Window(kMain)["enabled"].asBool());
  player.Click(kMain, "menubtn");
  player.Click("usermenu", "btn2");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("banben"); }));
  EXPECT_EQ(player.Control("banben", "banbenhao")["text"], "学习客户端 版本 " ORVIK_VERSION);
  player.Click("banben", "guanbi");
  EXPECT_TRUE(WaitUntil([&] { return player.Window("banben").isNull(); }));

  // Logout: back to the login window with the edits as they were left.
  player.Click(kMain, "userquitbtn");
  EXPECT_TRUE(player.IsVisible("login"));
  EXPECT_FALSE(player.IsVisible(kMain));
  EXPECT_EQ(player.Control("login", "accountedit")["text"], kName);

  // Offline: another password does nothing; the same one opens the
  // downloaded courses with the class list button disabled.
  player.Retype("login", "pwdedit", "qelo2025");
  player.Click("login", "lixiandenglu");
  EXPECT_TRUE(player.IsVisible("login"));
  EXPECT_FALSE(player.IsVisible(kMain));
  EXPECT_FALSE(player.Control("login", "warn1")["visible"].asBool());
  player.Retype("login", "pwdedit", kPassword);
  player.Click("login", "lixiandenglu");
  ASSERT_TRUE(player.IsVisible(kMain));
  EXPECT_FALSE(player.IsVisible("login"));
  EXPECT_FALSE(player.Control(kMain, "kechengbtn")["enabled"].asBool());
  EXPECT_TRUE(player.IsVisible("downloadpanel"));
  EXPECT_FALSE(player.IsVisible("class0"));
  EXPECT_EQ(player.Control(kMain, "userlabel")["text"], kWelcome);

  // The close button ends the program at once.
  player.Ask(std::string("click ") + kMain + " closebtn");
  EXPECT_TRUE(EndedWithCodeZero(player.process().Wait()));
  ExpectNoPasswordInAnyFile(sandbox);
}

TEST(EndToEnd, RememberedPasswordAcrossRestartsAndNoReuseOfAnEarlierLogin) {
  Sandbox sandbox;
  School school(sandbox);
  {
    Player player(sandbox, school.base());
    AwaitLoginWindow(player);
    LogInOnline(player, true);
    const Json::Value remembered = ReadStoredDocument(sandbox, "config.txt")["jizhumima"];
    EXPECT_EQ(remembered["yonghuming"], kName);
    ASSERT_TRUE(remembered["mima"].isString());
    EXPECT_NE(remembered["mima"], kPassword);
    player.Ask(std::string("click ") + kMain + " closebtn");
    EXPECT_TRUE(EndedWithCodeZero(player.process().Wait()));
  }
  ExpectNoPasswordInAnyFile(sandbox);

  Player player(sandbox, school.base());
  AwaitLoginWindow(player);
  EXPECT_EQ(player.Control("login", "accountedit")["text"], kName);
  EXPECT_EQ(player.Control("login", "pwdedit")["text"], std::string(std::string(kPassword).size(), '*'));
  EXPECT_TRUE(player.Control("login", "jizhumima")["selected"].asBool());

  // Unticked at this login: the remembered account is gone.
  LogInOnline(player, false);
  EXPECT_FALSE(ReadStoredDocument(sandbox, "config.txt").isMember("jizhumima"));

  // With the service gone, the same account fails online: the earlier
  // answer is not used again.
  player.Click(kMain, "userquitbtn");
  ASSERT_TRUE(player.IsVisible("login"));
  school.Stop();
  player.Click("login", "denglu");
  ASSERT_TRUE(WaitUntil([&] { return player.Control("login", "warn1")["visible"].asBool(); }));
  EXPECT_EQ(player.Control("login", "warn1")["text"], kFailureText);
  EXPECT_FALSE(player.IsVisible(kMain));
  EXPECT_TRUE(player.IsVisible("login"));
  ExpectNoPasswordInAnyFile(sandbox);
}

}  // namespace
}  // namespace e2e
