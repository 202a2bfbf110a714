// The data initialisation after a login: per-user folder, setting defaults,
// per-user documents.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "store/documents.h"
#include "store/user_data.h"
#include "store/user_folder.h"
#include "tests/store/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Runs in a temporary working directory with XDG_DATA_HOME inside it.
class UserData : public ::testing::Test {
 protected:
  // The "share" folder is only named here, not created, so a test can tell from its absence that
  // nothing was written there.
  void SetUp() override {
    savedCwd_ = fs::current_path();
    fs::current_path(work_.path());
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    hadDataHome_ = dataHome != nullptr;
    // Copied before setenv runs, because the pointer from getenv may not survive a change of the
    // variable.
    if (hadDataHome_) savedDataHome_ = dataHome;
    setenv("XDG_DATA_HOME", (work_ / "share").c_str(), 1);
    session_.userId = "1001";
  }
  void TearDown() override {
    // Leaves the temporary folder before `work_` removes it, which happens after TearDown when the
    // fixture is destroyed. Otherwise the process would stand in a deleted folder and the next
    // current_path() would throw.
    fs::current_path(savedCwd_);
    // A variable that was unset is unset again, not left behind as an empty one.
    if (hadDataHome_) {
      setenv("XDG_DATA_HOME", savedDataHome_.c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
  }

  TempFolder work_;
  AppSession session_;

 private:
  fs::path savedCwd_;
  bool hadDataHome_ = false;
  std::string savedDataHome_;
};

fs::perms PermissionsOf(const std::string& path) { return fs::status(path).permissions(); }

TEST_F(UserData, FirstStartCreatesConfigAndTheLoginAppliesTheDefaults) {
  // Reading a missing document counts as success: the file is created empty and the value stays
  // null. That is the state in which a first login finds the settings.
  EXPECT_EQ(ReadDocument("config.txt", session_.configDoc), 0);
  EXPECT_TRUE(fs::exists("config.txt"));
  EXPECT_TRUE(session_.configDoc.isNull());

  ASSERT_TRUE(InitUserData(session_));
  const std::string root = work_ / "share/playerQelouserfiles918/";
  EXPECT_EQ(session_.configDoc["yonghulujing"].asString(), root);
  EXPECT_EQ(session_.configDoc["morenxiazaiqingxidu"].asString(), "1");
  EXPECT_EQ(session_.configDoc["zidongbofang"].asString(), "1");
  EXPECT_EQ(session_.configDoc["renwushuliang"].asString(), "1");
  EXPECT_EQ(session_.userFolder, root + "1001/");
  // The crash folder has to follow the user folder, so both are compared after the login has set
  // it.
  EXPECT_STREQ(session_.CrashFolder(), session_.userFolder.c_str());
  EXPECT_EQ(PermissionsOf(root), fs::perms::owner_all);
  EXPECT_EQ(PermissionsOf(session_.userFolder), fs::perms::owner_all);
  EXPECT_EQ(fs::file_size("config.txt"), 0u);  // in memory until something writes it
}

TEST_F(UserData, StoredSettingsAreKeptExceptTheTaskCount) {
  Json::Value stored;
  stored["yonghulujing"] = work_ / "mine/";
  stored["morenxiazaiqingxidu"] = "2";
  stored["zidongbofang"] = "0";
  // "3" is a permitted count, yet the login sets it back to "1", both in the settings and in the
  // limit the download store works with.
  stored["renwushuliang"] = "3";
  WriteDocument(stored, "config.txt");
  // Read back from the file, so that the login sees the settings as they come from disk.
  ReadDocument("config.txt", session_.configDoc);

  ASSERT_TRUE(InitUserData(session_));
  EXPECT_EQ(session_.configDoc["morenxiazaiqingxidu"].asString(), "2");
  EXPECT_EQ(session_.configDoc["zidongbofang"].asString(), "0");
  EXPECT_EQ(session_.configDoc["renwushuliang"].asString(), "1");
  EXPECT_EQ(session_.downloads.TaskLimit(), 1);
  EXPECT_EQ(session_.userFolder, work_ / "mine/1001/");
  EXPECT_TRUE(fs::is_directory(session_.userFolder));
}

TEST_F(UserData, UnsetValuesAreEmptyArraysOrObjects) {
  // An empty array or object counts as unset, not only a missing key. JsonCpp's asString() throws
  // on both, so they must be replaced before anyone reads them as text.
  session_.configDoc["morenxiazaiqingxidu"] = Json::Value(Json::arrayValue);
  session_.configDoc["zidongbofang"] = Json::Value(Json::objectValue);
  session_.configDoc["yonghulujing"] = Json::Value(Json::objectValue);
  ASSERT_TRUE(InitUserData(session_));
  EXPECT_EQ(session_.configDoc["morenxiazaiqingxidu"].asString(), "1");
  EXPECT_EQ(session_.configDoc["zidongbofang"].asString(), "1");
  EXPECT_EQ(session_.configDoc["yonghulujing"].asString(), DefaultDataRoot());
}

TEST_F(UserData, EmptyRootIsUsedAsIs) {
  // An empty text is a chosen value, unlike an empty object, and is not replaced by the default.
  // The user folder becomes the relative "1001/", which lands in the working directory that SetUp
  // moved to.
  session_.configDoc["yonghulujing"] = "";
  ASSERT_TRUE(InitUserData(session_));
  EXPECT_EQ(session_.userFolder, "1001/");
  EXPECT_EQ(session_.configDoc["yonghulujing"].asString(), "");
  EXPECT_TRUE(fs::is_directory(work_ / "1001"));
}

TEST_F(UserData, PerUserDocumentsLoadFromTheUserFolder) {
  const std::string folder = DefaultDataRoot() + "1001/";
  // The sandbox starts without any of these folders, so the user's folder must exist before the
  // documents can be written into it.
  ASSERT_TRUE(MakePrivateFolder(folder, true));
  const char* names[] = {"downloaded", "downloadedarr", "downloading", "downloadingarr", "history"};
  // Each file holds its own name.
  const auto named = [](const char* name) {
    Json::Value document(Json::arrayValue);
    document.append(name);
    return document;
  };
  for (const char* name : names) WriteDocument(named(name), folder + name);

  ASSERT_TRUE(InitUserData(session_));
  // With a different content in each file, two documents loaded into each other's place would show
  // up here.
  EXPECT_EQ(session_.downloads.FinishedTree(), named("downloaded"));
  EXPECT_EQ(session_.downloads.FinishedRecords(), named("downloadedarr"));
  EXPECT_EQ(session_.downloads.UnfinishedTree(), named("downloading"));
  EXPECT_EQ(session_.downloads.UnfinishedRecords(), named("downloadingarr"));
  EXPECT_EQ(session_.historyDoc, named("history"));
}

TEST_F(UserData, ALessonLeftInBothDownloadPairsByAKilledCompletionIsOnlyFinishedAfterTheLoad) {
  const std::string folder = DefaultDataRoot() + "1001/";
  ASSERT_TRUE(MakePrivateFolder(folder, true));
  Json::Value record;
  record["classid"] = "7";
  record["chapterid"] = "40";
  record["courseid"] = "52";
  Json::Value records(Json::arrayValue);
  records.append(record);
  Json::Value tree;
  // The tree is keyed by the record's three ids in turn, class 7, chapter 40, course 52, so tree
  // and record describe the same lesson.
  tree["7"]["40"]["52"]["saveas"] = folder + "52";
  // Writing the same lesson to both pairs recreates the moment when it was already stored as
  // finished but not yet taken out of the unfinished ones.
  for (const char* name : {"downloaded", "downloading"}) WriteDocument(tree, folder + name);
  for (const char* name : {"downloadedarr", "downloadingarr"}) WriteDocument(records, folder + name);

  ASSERT_TRUE(InitUserData(session_));
  EXPECT_EQ(session_.downloads.FinishedRecords().size(), 1u);
  EXPECT_EQ(session_.downloads.UnfinishedRecords(), Json::Value(Json::arrayValue));
  Json::Value stored;
  // The repair must reach the disk too. If only the memory were corrected, the next login would
  // find the lesson in both pairs again.
  ASSERT_EQ(ReadDocument(folder + "downloadingarr", stored), 0);
  EXPECT_EQ(stored, Json::Value(Json::arrayValue));
}

TEST_F(UserData, AUserIdThatIsNoDecimalNumberNamesNoFolder) {
  // The ids would otherwise become part of a path: "../1001" would climb out of the data root. The
  // last one is all digits but, at 21 of them, too long.
  for (const char* id : {"", "../1001", "12a", "1001/", " 1001", "123456789012345678901"}) {
    // Starts each pass with a folder from an earlier login, so the checks below prove that a
    // refused id clears it and does not leave the new session writing there.
    session_.SetUserFolder("old/");
    session_.userId = id;
    EXPECT_FALSE(InitUserData(session_)) << id;
    EXPECT_EQ(session_.userFolder, "") << id;
    EXPECT_STREQ(session_.CrashFolder(), "") << id;
  }
  // A refused id must not even create the data root.
  EXPECT_FALSE(fs::exists(work_ / "share"));
}

TEST_F(UserData, SettingsThatAreNoObjectAreReplaced) {
  // JsonCpp does not allow members to be set on an array, so the login has to swap the whole value
  // for an object before it fills in the defaults.
  session_.configDoc = Json::Value(Json::arrayValue);
  session_.configDoc.append("damaged");
  ASSERT_TRUE(InitUserData(session_));
  EXPECT_EQ(session_.configDoc["renwushuliang"].asString(), "1");
}

TEST(DefaultDataRoot, FollowsXdgDataHomeOrHome) {
  const char* saved = std::getenv("XDG_DATA_HOME");
  // Copied at once, since the setenv calls below may invalidate the pointer.
  const std::string savedValue = saved ? saved : "";
  setenv("XDG_DATA_HOME", "/srv/data/", 1);
  // The slash already at the end of the variable is not doubled.
  EXPECT_EQ(DefaultDataRoot(), "/srv/data/playerQelouserfiles918/");
  setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored
  const std::string fromHome = DefaultDataRoot();
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(DefaultDataRoot(), fromHome);
  // Only the end is compared, because the beginning depends on the home folder of whoever runs the
  // test.
  EXPECT_TRUE(fromHome.ends_with("/.local/share/playerQelouserfiles918/")) << fromHome;
  // If the variable was unset at the start there is nothing to restore: the unsetenv above has
  // already left it that way.
  if (saved) setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
}

}  // namespace
