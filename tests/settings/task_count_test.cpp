// The task count: the popup under its field, each of its buttons, and a
// count the window does not offer.
#include <gtest/gtest.h>

#include <string>

#include "tests/settings/settings_fixture.h"
#include "window/typed_message.h"

namespace {

using TaskCountTest = SettingsTest;

// The limit the downloads work with, kept apart from the stored setting, so the tests check both.
int DownloadLimit() { return AppSession::Instance().downloads.TaskLimit(); }

// Clicks the field and returns the popup it opened.
HWND OpenPopup(HWND settings) {
  // The popup is looked up by class and the first match wins, so an earlier popup must be gone
  // before the next is opened.
  ClickControl(settings, "xiazairenwushu");
  return WindowOfClass("tasknum");
}

// A button's number is not its count: "btn3" stands for 4 and "btn5" for 8. The closing "btn1"
// shows that the limit can also go down, from 8 to 1.
TEST_F(TaskCountTest, EachButtonOfThePopupSetsItsCountAndTheDownloadLimit) {
  const struct {
    const char* button;
    int count;
  } buttons[] = {{"btn1", 1}, {"btn2", 2}, {"btn3", 4}, {"btn4", 6}, {"btn5", 8}, {"btn1", 1}};
  RunSettings([&](HWND settings) {
    for (const auto& b : buttons) {
      const HWND popup = OpenPopup(settings);
      ASSERT_NE(popup, nullptr) << b.button;
      ClickControl(popup, b.button);
      const std::string text = std::to_string(b.count);
      EXPECT_EQ(Control(settings, "xiazairenwushu")->GetText(), text + "  ") << b.button;
      EXPECT_EQ(Stored(Setting::DownloadTasks), text) << b.button;
      EXPECT_EQ(DownloadLimit(), b.count) << b.button;
      // The popup may outlive the click, so messages are pumped until it is gone; otherwise the
      // next round could find this one.
      EXPECT_TRUE(PumpUntil([&] { return !IsWindow(popup); })) << b.button << " closes the popup";
    }
  });
}

TEST_F(TaskCountTest, ThePopupOpensUnderTheFieldAndClosesWithoutTheFocus) {
  RunSettings([&](HWND settings) {
    const HWND popup = OpenPopup(settings);  // the click lays the window out
    ASSERT_NE(popup, nullptr);
    const CControlUI* field = Control(settings, "xiazairenwushu");
    // 22 pixels below the field's top left corner. A field at 100,50 gives 100,72 in the window,
    // converted to the screen because GetWindowRect answers in screen coordinates.
    POINT expected{field->GetX(), field->GetY() + 22};
    ASSERT_GT(expected.x, 0);
    ClientToScreen(settings, &expected);
    RECT placed{};
    GetWindowRect(popup, &placed);
    EXPECT_EQ(placed.left, expected.x);
    EXPECT_EQ(placed.top, expected.y);
    EXPECT_EQ(GetParent(popup), settings);
    // The popup must have the focus first, or taking it away would prove nothing.
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == popup; }));
    SetFocus(settings);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(popup); })) << "a click elsewhere closes it";
  });
}

TEST_F(TaskCountTest, ACountTheWindowDoesNotOfferIsStoredAsOne) {
  // Starts at a limit other than 1, so that the final 1 must come from the message.
  AppSession::Instance().downloads.SetTaskLimit(4);
  RunSettings([&](HWND settings) {
    // Sent directly, as no button of the popup gives 3. The field shows the 3 although 1 is stored
    // and used.
    SendTyped<WM_TASKCOUNT_CHOSEN>(settings, 3);
    EXPECT_EQ(Control(settings, "xiazairenwushu")->GetText(), "3  ");
  });
  EXPECT_EQ(Stored(Setting::DownloadTasks), "1");
  EXPECT_EQ(DownloadLimit(), 1);
}

}  // namespace
