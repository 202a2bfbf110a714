// The control bar's clarity popup as a student uses it: the entry clicked in
// the real window, the label it shows and the message its owner receives.
#include "player/choice_popups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/click_control.h"
#include "tests/support/program_sandbox.h"
#include "ui/runtime/window.h"
#include "ui/skin/container.h"
#include "window/messages.h"

namespace {

// Stands in for the control bar: records the choices the popups send it.
class BarStandIn : public CWindowWnd {
 public:
  std::vector<std::string> clarities;

 protected:
  const char* GetWindowClassName() const override { return "barstandin"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_PLAYER_CLARITY) {
      clarities.push_back(*reinterpret_cast<const std::string*>(wParam));
      return 0;
    }
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  }
};

class ChoicePopupsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { CPaintManagerUI::SetResourcePath(ORVIK_SKIN_DIR); }
  void SetUp() override { bar_.Create(nullptr, "bar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 0, 800, 60); }
  void TearDown() override {
    if (IsWindow(bar_.GetHWND())) DestroyWindow(bar_.GetHWND());
  }

  // Opens `popup` over the stand-in as the bar does; the entries of its list
  // from the top down, as laid out.
  std::vector<CControlUI*> Open(PopupMenu* popup) {
    const HWND window = popup->Popup(bar_.GetHWND(), "MenuWnd", {0, 0});
    if (window == nullptr) return {};
    popup->ShowWindow(true, true);
    CPaintManagerUI* manager = CPaintManagerUI::FromWindow(window);
    manager->UpdateLayout();
    std::vector<CControlUI*> entries;
    if (const auto* list = dynamic_cast<const CContainerUI*>(manager->GetRoot())) {
      for (int i = 0; i < list->GetCount(); ++i) entries.push_back(list->GetItemAt(i));
    }
    std::ranges::sort(entries, {}, [](const CControlUI* entry) { return entry->GetPos().top; });
    return entries;
  }

  BarStandIn bar_;
};

TEST_F(ChoicePopupsTest, EachClarityEntrySendsTheStreamItsLabelNames) {
  // "1" plays the lesson's chaoqingUrl, "0" its freelistenUrl, "2" its
  // liuchangUrl (the lightest), "-1" the settings' default; best first.
  const struct {
    const char* label;
    const char* clarity;
  } rows[] = {{"超清", "1"}, {"标清", "0"}, {"流畅", "2"}, {"默认", "-1"}};
  for (size_t row = 0; row < std::size(rows); ++row) {
    bar_.clarities.clear();
    auto* popup = new CPlayVersionWnd(bar_.GetHWND());  // deletes itself when it closes
    const std::vector<CControlUI*> entries = Open(popup);
    const HWND window = popup->GetHWND();
    ASSERT_EQ(entries.size(), std::size(rows));
    EXPECT_EQ(entries[row]->GetText(), rows[row].label) << "row " << row;
    ClickOn(window, entries[row]);
    EXPECT_EQ(bar_.clarities, std::vector<std::string>{rows[row].clarity}) << rows[row].label;
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(window); })) << rows[row].label << " closes the popup";
  }
}

TEST(ChoicePopups, RatesAreTheNearestSinglePrecisionNumbers) {
  const std::uint32_t bits[] = {0x40000000, 0x3FE66666, 0x3FCCCCCD, 0x3FB33333, 0x3F99999A, 0x3F800000, 0x3F4CCCCD};
  static_assert(std::size(bits) == std::size(kPlayRates));
  for (size_t i = 0; i < std::size(bits); ++i) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(kPlayRates[i]), bits[i]) << "btn" << i + 1;
  }
}

}  // namespace
