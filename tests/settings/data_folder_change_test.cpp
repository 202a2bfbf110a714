// Changing the data folder: the picker's answer refused for a path that is
// not ASCII or a folder that cannot be written, a cancelled picker or
// confirmation that changes nothing, and a confirmed folder that is stored
// and ends the program through the main window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "store/documents.h"
#include "tests/settings/settings_fixture.h"
#include "ui/runtime/folder_picker.h"
#include "ui/runtime/message_box.h"

namespace {

// Stands in for the two dialogs a test cannot operate: the folder picker gives a prepared answer
// and message boxes are only recorded. The confirmation is the program's real window, and a posted
// step clicks its button.
class DataFolderChangeTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    SetFolderPicker([this](const std::string& start) {
      pickerStarts_.push_back(start);
      // The confirmation, if it comes, runs its own loop; this step answers it.
      PostToUi(UiGuard::Always(), [this] {
        // Posted before the picker returns, so it runs when a message loop next does: the
        // confirmation's, if one opened. After a refusal there is no window of this class and the
        // step does nothing.
        if (const HWND confirmation = WindowOfClass("changedir")) {
          confirmationShown_ = true;
          ClickControl(confirmation, confirmButton_);
        }
      });
      return pickerAnswer_;
    });
    SetMessageBoxHook([this](const std::string& text, const std::string&) { messages_.push_back(text); });
  }
  void TearDown() override {
    // Both hooks hold a pointer to this fixture, so they must be gone before it is destroyed.
    SetFolderPicker({});
    SetMessageBoxHook({});
  }

  // Runs "genggaimulu" with the picker answering `answer` and the
  // confirmation answered with `button`; the settings window's answer.
  UINT ChangeFolder(const std::string& answer, const char* button) {
    // The hooks read both members while the window runs, so they are set before it opens.
    pickerAnswer_ = answer;
    confirmButton_ = button;
    return RunSettings([](HWND settings) { ClickControl(settings, "genggaimulu"); });
  }

  // Looks at each place a change would leave a trace: the settings in memory, the two files and
  // the main window's close requests. It suits only tests that have not confirmed a folder yet,
  // since "config.txt" stays in the working directory.
  void ExpectNothingChanged(const Json::Value& before) {
    EXPECT_EQ(Settings(), before);
    EXPECT_FALSE(std::filesystem::exists(WorkFile("config.txt")));
    EXPECT_FALSE(std::filesystem::exists(WorkFile("removefolders.txt")));
    EXPECT_EQ(main_->count, 0);
  }

  std::string pickerAnswer_;
  const char* confirmButton_ = "queding";
  // The folder each call of the picker was told to start in.
  std::vector<std::string> pickerStarts_;
  std::vector<std::string> messages_;
  // Set by the posted step and not reset by ChangeFolder; a test that expects no confirmation in a
  // later round must clear it first.
  bool confirmationShown_ = false;
};

TEST_F(DataFolderChangeTest, ARefusedOrCancelledChoiceChangesNothing) {
  const struct {
    const char* what;
    std::string answer;
    const char* button;
    std::string message;  // empty: none
    bool confirmationShown;
  } cases[] = {
      {"a cancelled picker", "", "queding", "", false},
      {"a Chinese folder name", WorkFile("课程"), "queding", "请选择不包含中文的路径!", false},
      {"a declined confirmation", WorkFile("lessons"), "quxiao", "", true},
      {"a closed confirmation", WorkFile("lessons"), "guanbi", "", true},
  };
  for (const auto& c : cases) {
    // Messages and the flag pile up over the rounds, so each case starts afresh.
    messages_.clear();
    confirmationShown_ = false;
    const Json::Value before = Settings();
    EXPECT_EQ(ChangeFolder(c.answer, c.button), 0u) << c.what << ": the settings window stays open";
    ExpectNothingChanged(before);
    EXPECT_EQ(confirmationShown_, c.confirmationShown) << c.what;
    EXPECT_EQ(messages_, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message})
        << c.what;
  }
  // The refused name must not leave a folder behind either.
  EXPECT_FALSE(std::filesystem::exists(WorkFile("课程")));
}

TEST_F(DataFolderChangeTest, AFolderThatCannotBeWrittenIsRefusedNamingIt) {
  // No folder can be made below a plain file, whatever rights the test runs with.
  std::ofstream(WorkFile("plainfile")) << "not a folder";
  const std::string folder = WorkFile("plainfile/lessons");
  const Json::Value before = Settings();
  ChangeFolder(folder, "queding");
  ExpectNothingChanged(before);
  EXPECT_FALSE(confirmationShown_);
  ASSERT_EQ(messages_.size(), 1u);
  // The message names the folder with its closing slash, so the chosen "plainfile/lessons" appears
  // as "plainfile/lessons/".
  EXPECT_NE(messages_[0].find(folder + "/"), std::string::npos) << messages_[0];
}

// The first round moves from the fixture's "data/" to a new folder; the second chooses that folder
// again and must still store it and end the program, but note nothing for removal.
TEST_F(DataFolderChangeTest, AConfirmedFolderIsStoredAndEndsTheProgramThroughTheMainWindow) {
  const struct {
    std::string answer;
    std::string root;
    bool oldRootNoted;
  } cases[] = {
      {WorkFile("new/lessons"), WorkFile("new/lessons/"), true},    // created
      {WorkFile("new/lessons/"), WorkFile("new/lessons/"), false},  // the same root again
  };
  for (const auto& c : cases) {
    // The first round's note would otherwise still lie there in the second, which expects none.
    std::filesystem::remove(WorkFile("removefolders.txt"));
    main_->count = 0;
    pickerStarts_.clear();
    // Read before the change: it is where the picker must start and, in the first round, the
    // folder that must be noted.
    const std::string oldRoot = Stored(Setting::DataRoot);
    EXPECT_EQ(ChangeFolder(c.answer, "queding"), 1u) << c.answer;
    EXPECT_TRUE(confirmationShown_);
    EXPECT_EQ(pickerStarts_, std::vector<std::string>{oldRoot});
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(main_->count, 1) << c.answer;
    Json::Value written;
    ASSERT_EQ(ReadDocument(WorkFile("config.txt"), written), 0);
    // The root is stored with one closing slash: it is added to "new/lessons" and not doubled for
    // "new/lessons/".
    EXPECT_EQ(SettingText(written, Setting::DataRoot), c.root);
    EXPECT_EQ(Stored(Setting::DataRoot), c.root);
    EXPECT_TRUE(std::filesystem::is_directory(c.root));
    EXPECT_TRUE(std::filesystem::is_empty(c.root)) << "no probe left";
    // Noting an unchanged root would be harmful: RemoveNotedFolders deletes noted folders that are
    // empty, as this one is.
    ASSERT_EQ(std::filesystem::exists(WorkFile("removefolders.txt")), c.oldRootNoted) << c.answer;
    if (!c.oldRootNoted) continue;
    Json::Value noted;
    ReadDocument(WorkFile("removefolders.txt"), noted);
    ASSERT_EQ(noted.size(), 1u);
    EXPECT_EQ(noted[0].asString(), oldRoot);
  }
}

}  // namespace
