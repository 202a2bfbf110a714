// The settings keys: their stored names, the texts read for them and the
// values each may take.
#include <gtest/gtest.h>

#include <string>

#include "store/documents.h"
#include "store/settings_keys.h"
#include "store/user_folder.h"

namespace {

// A text that does not parse is reported with its content, but the test goes on with whatever
// `value` then holds, because EXPECT does not stop it.
Json::Value Parse(const char* text) {
  Json::Value value;
  EXPECT_TRUE(ParseDocumentText(text, value)) << text;
  return value;
}

// The names are written out as literals, not taken from the code under test. Changing a name in
// the code alone fails here, since settings already on disk would no longer be found under it.
TEST(SettingsKeys, NamesAreTheStoredOnes) {
  const struct {
    Setting key;
    const char* name;
  } cases[] = {
      {Setting::DataRoot, "yonghulujing"},       {Setting::DefaultClarity, "morenxiazaiqingxidu"},
      {Setting::AutoPlay, "zidongbofang"},       {Setting::DownloadTasks, "renwushuliang"},
      {Setting::RememberedAccount, "jizhumima"}, {Setting::OfflinePasswords, "lixiandenglu"},
      {Setting::OfflineIds, "lixiandengluid"},
  };
  for (const auto& c : cases) EXPECT_STREQ(SettingName(c.key), c.name);
  // This is a member inside the "jizhumima" object, not a top-level setting; the config in the
  // next test nests it that way.
  EXPECT_STREQ(kRememberedName, "yonghuming");
  EXPECT_STREQ(kRememberedPassword, "mima");
}

TEST(SettingsKeys, SettingTextIsTheStoredTextOrTheDefault) {
  // Gives the keys different JSON types: text, number, array, empty object and filled object.
  // "lixiandengluid" is left out altogether.
  const Json::Value config = Parse(R"({"morenxiazaiqingxidu": "2", "zidongbofang": 0, "renwushuliang": [3],
                                       "yonghulujing": {}, "jizhumima": {"yonghuming": "zhangsan"}})");
  EXPECT_EQ(SettingText(config, Setting::DefaultClarity), "2");
  EXPECT_EQ(SettingText(config, Setting::AutoPlay), "0");       // a number counts as its text
  EXPECT_EQ(SettingText(config, Setting::DownloadTasks), "1");  // an array is no text
  EXPECT_EQ(SettingText(config, Setting::DataRoot), DefaultDataRoot());
  // A filled object is no text either, and this setting has no default to fall back on, so the
  // result is empty, as for the missing key below.
  EXPECT_EQ(SettingText(config, Setting::RememberedAccount), "");
  EXPECT_EQ(SettingText(config, Setting::OfflineIds), "");
  // Settings that are missing or damaged read as the defaults.
  for (const char* damaged : {"null", R"(["morenxiazaiqingxidu", "2"])", R"("text")"}) {
    // The array holds the right key and value as plain elements and must still give the default.
    // JsonCpp rejects a member lookup by name on an array or a string, so the type has to be
    // checked first.
    EXPECT_EQ(SettingText(Parse(damaged), Setting::DefaultClarity), "1") << damaged;
    EXPECT_EQ(SettingText(Parse(damaged), Setting::AutoPlay), "1") << damaged;
  }
}

TEST(SettingsKeys, IsAllowed) {
  // The task counts probe the edges: 2147483647 is the largest signed 32-bit number and passes,
  // one more fails, as do a leading zero and trailing letters. A data root is empty or ends in
  // "/", because the user's folder name is appended directly: "/home/student" would give
  // "/home/student1001/".
  const struct {
    Setting key;
    const char* value;
    bool allowed;
  } cases[] = {
      {Setting::DefaultClarity, "0", true},
      {Setting::DefaultClarity, "2", true},
      {Setting::DefaultClarity, "3", false},
      {Setting::DefaultClarity, "", false},
      {Setting::DefaultClarity, " 1", false},
      {Setting::AutoPlay, "1", true},
      {Setting::AutoPlay, "0", true},
      {Setting::AutoPlay, "2", false},
      {Setting::DownloadTasks, "1", true},
      {Setting::DownloadTasks, "12", true},
      {Setting::DownloadTasks, "2147483647", true},
      {Setting::DownloadTasks, "2147483648", false},
      {Setting::DownloadTasks, "0", false},
      {Setting::DownloadTasks, "03", false},
      {Setting::DownloadTasks, "-1", false},
      {Setting::DownloadTasks, "1a", false},
      {Setting::DownloadTasks, "", false},
      {Setting::DataRoot, "/home/学生/课程/", true},
      {Setting::DataRoot, "", true},  // the working directory
      {Setting::DataRoot, "/home/student", false},
      {Setting::RememberedAccount, "", false},
      {Setting::OfflinePasswords, "x", false},
      {Setting::OfflineIds, "10231", false},
  };
  for (const auto& c : cases) {
    // The quotes in the message make an empty value or a leading blank visible.
    EXPECT_EQ(IsAllowed(c.key, c.value), c.allowed) << SettingName(c.key) << " = \"" << c.value << "\"";
  }
}

TEST(SettingsKeys, EveryDefaultTextIsAllowed) {
  // The account and offline settings are left out because they have no default that could pass:
  // the remembered account reads as "" by default, and the table above refuses "" for it.
  for (const Setting key : {Setting::DataRoot, Setting::DefaultClarity, Setting::AutoPlay, Setting::DownloadTasks}) {
    EXPECT_TRUE(IsAllowed(key, DefaultSettingText(key))) << SettingName(key);
  }
}

}  // namespace
