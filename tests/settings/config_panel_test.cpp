// The settings window's choices of clarity and auto-play: what it shows on
// opening, the settings in memory that a selection changes, and "guanbi",
// the only way they reach "config.txt".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "tests/settings/settings_fixture.h"
#include "ui/skin/controls.h"

namespace {

using ConfigPanelTest = SettingsTest;

// A name that finds no control, or one that is not an option, reads as not selected, so a missing
// option fails just the cases that expect it to be selected.
bool IsSelected(HWND settings, const char* option) {
  const auto* control = dynamic_cast<const COptionUI*>(Control(settings, option));
  return control != nullptr && control->IsSelected();
}

// Each case puts its texts into the session's settings, opens the window on them and compares
// seven options with the three the case names.
TEST_F(ConfigPanelTest, OpensOnTheStoredClarityAutoPlayNoticeAndFolder) {
  // Clarity "2" selects option00, "1" option01 and other texts option02; auto-play "1" selects
  // option10, others option11. For the notice a missing member counts like "1" and selects
  // option20, while a text such as "no" selects option21.
  const struct {
    const char* clarity;
    const char* autoPlay;
    const char* notice;  // nullptr: never set
    const char* clarityOption;
    const char* autoPlayOption;
    const char* noticeOption;
  } cases[] = {
      {"2", "1", nullptr, "option00", "option10", "option20"},
      {"1", "0", "0", "option01", "option11", "option21"},
      {"0", "1", "1", "option02", "option10", "option20"},
      {"3", "yes", "no", "option02", "option11", "option21"},  // unexpected texts
      {"", "", "", "option02", "option11", "option21"},
  };
  for (const auto& c : cases) {
    Json::Value stored;
    stored[SettingName(Setting::DefaultClarity)] = c.clarity;
    stored[SettingName(Setting::AutoPlay)] = c.autoPlay;
    // The member is left out rather than stored as some text, because a notice that was never set
    // shows as on.
    if (c.notice) stored[SettingName(Setting::DownloadNotice)] = c.notice;
    SetSettings(stored);
    // Taken after SetSettings, which adds the data root, and compared once the window has closed
    // again, so a change made on closing would show as well.
    const Json::Value before = Settings();
    RunSettings([&](HWND settings) {
      for (const char* option : {"option00", "option01", "option02", "option10", "option11", "option20", "option21"}) {
        const bool expected = std::string(option) == c.clarityOption || std::string(option) == c.autoPlayOption ||
                              std::string(option) == c.noticeOption;
        EXPECT_EQ(IsSelected(settings, option), expected) << option << " for " << c.clarity << "/" << c.autoPlay;
      }
      // The cases give no data root, so the folder shown is the one SetSettings put in.
      EXPECT_EQ(Control(settings, "mulu")->GetText(), DataRoot());
      EXPECT_EQ(Control(settings, "xiazairenwushu")->GetText(), "1  ");  // the skin's until a choice
    });
    EXPECT_EQ(Settings(), before) << "opening changes nothing";
  }
}

// The clicks move each group back and forth, so a setting must follow every selection and not just
// the first. The last click of each group leaves "0", which is what the file must hold at the end.
TEST_F(ConfigPanelTest, SelectionsChangeTheSettingsInMemoryAndGuanbiWritesThem) {
  const struct {
    const char* option;
    Setting key;
    const char* text;
  } clicks[] = {
      {"option00", Setting::DefaultClarity, "2"}, {"option11", Setting::AutoPlay, "0"},
      {"option01", Setting::DefaultClarity, "1"}, {"option10", Setting::AutoPlay, "1"},
      {"option02", Setting::DefaultClarity, "0"}, {"option11", Setting::AutoPlay, "0"},
      {"option21", Setting::DownloadNotice, "0"}, {"option20", Setting::DownloadNotice, "1"},
      {"option21", Setting::DownloadNotice, "0"},
  };
  const UINT answer = RunSettings([&](HWND settings) {
    for (const auto& click : clicks) {
      ClickControl(settings, click.option);
      // Read straight after the click: a selection must reach the session's settings before
      // ClickControl returns, not when the window closes.
      EXPECT_EQ(Stored(click.key), click.text) << click.option;
    }
    // Must be checked before "guanbi" is clicked, since that click writes the file.
    EXPECT_FALSE(std::filesystem::exists(WorkFile("config.txt")));
    ClickControl(settings, "guanbi");
  });
  // 1 is the answer of a window closed by "guanbi"; one that only gets the fixture's WM_CLOSE
  // answers 0.
  EXPECT_EQ(answer, 1u);
  Json::Value written;
  ASSERT_EQ(ReadDocument(WorkFile("config.txt"), written), 0);
  EXPECT_EQ(SettingText(written, Setting::DefaultClarity), "0");
  EXPECT_EQ(SettingText(written, Setting::AutoPlay), "0");
  EXPECT_EQ(SettingText(written, Setting::DownloadNotice), "0");
  // The whole document is compared, so settings that were not clicked, such as the data root, must
  // be written too.
  EXPECT_EQ(written, Settings());
}

TEST_F(ConfigPanelTest, EachClarityIsLabelledWithTheStreamItStoresBestFirst) {
  // "1" plays the lesson's chaoqingUrl, "0" its freelistenUrl, "2" its
  // liuchangUrl, the lightest.
  const struct {
    const char* label;
    const char* stored;
  } expected[] = {{"超清", "1"}, {"标清", "0"}, {"流畅", "2"}};
  RunSettings([&](HWND settings) {
    // The options are sorted by their positions below, which are only meaningful once the window
    // is laid out.
    CPaintManagerUI::FromWindow(settings)->UpdateLayout();
    const auto* first = dynamic_cast<const COptionUI*>(Control(settings, "option00"));
    // A failed assertion leaves only this lambda; RunSettings still posts WM_CLOSE, so the modal
    // loop ends.
    ASSERT_NE(first, nullptr);
    const auto* row = dynamic_cast<const CContainerUI*>(first->GetParent());
    ASSERT_NE(row, nullptr);
    std::vector<COptionUI*> options;  // the clarity group as laid out, left to right
    for (int i = 0; i < row->GetCount(); ++i) {
      auto* option = dynamic_cast<COptionUI*>(row->GetItemAt(i));
      // Other controls of the row are skipped, as are options of another group.
      if (option != nullptr && option->GetGroup() == first->GetGroup()) options.push_back(option);
    }
    std::ranges::sort(options, {}, [](const COptionUI* option) { return option->GetPos().left; });
    // Checked before the loop, which uses the same index for both lists.
    ASSERT_EQ(options.size(), std::size(expected));
    for (size_t i = 0; i < options.size(); ++i) {
      // With three options and i = 2, (2 + 1) % 3 = 0, so the leftmost is clicked before the last
      // one.
      ClickOn(settings, options[(i + 1) % options.size()]);  // so that the next click changes the choice
      ClickOn(settings, options[i]);
      EXPECT_TRUE(options[i]->IsSelected()) << options[i]->GetName();
      EXPECT_EQ(options[i]->GetText(), expected[i].label) << "option " << i + 1 << " from the left";
      EXPECT_EQ(Stored(Setting::DefaultClarity), expected[i].stored) << options[i]->GetText();
    }
  });
}

}  // namespace
