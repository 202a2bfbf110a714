// The control bar's rate and clarity popups as a student uses them: the entry
// clicked in the real window, the label it shows and the message its owner
// receives.
#include "player/choice_popups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "tests/support/click_control.h"
#include "tests/support/program_sandbox.h"
#include "ui/runtime/window.h"
#include "ui/skin/container.h"
#include "window/typed_message.h"

namespace {

// Stands in for the control bar: records the choices the popups send it.
class BarStandIn : public CWindowWnd {
 public:
  std::vector<float> rates;
  std::vector<std::string> clarities;

 protected:
  const char* GetWindowClassName() const override { return "barstandin"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_PLAYER_RATE) {
      rates.push_back(*PayloadOf<WM_PLAYER_RATE>(wParam));
      return 0;
    }
    if (uMsg == WM_PLAYER_CLARITY) {
      clarities.emplace_back(PayloadOf<WM_PLAYER_CLARITY>(wParam));
      return 0;
    }
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  }
};

// The popups delete themselves when they close.
class ChoicePopupsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { CPaintManagerUI::SetResourcePath(ORVIK_SKIN_DIR); }
  void SetUp() override { bar_.Create(nullptr, "bar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 0, 800, 60); }
  void TearDown() override {
    if (IsWindow(bar_.GetHWND())) DestroyWindow(bar_.GetHWND());
  }

  // Opens `popup` over the stand-in as the bar does, clicks the entry at
  // `row` of its list (0: the top, as laid out; the list has `rows`) and
  // returns the entry's label once the popup closed.
  std::string ClickRow(PopupMenu* popup, size_t row, size_t rows) {
    bar_.rates.clear();
    bar_.clarities.clear();
    const HWND window = popup->Popup(bar_.GetHWND(), "MenuWnd", {0, 0});
    if (window == nullptr) return "(no window)";
    popup->ShowWindow(true, true);
    CPaintManagerUI* manager = CPaintManagerUI::FromWindow(window);
    manager->UpdateLayout();
    std::vector<CControlUI*> entries;
    if (const auto* list = dynamic_cast<const CContainerUI*>(manager->GetRoot())) {
      for (int i = 0; i < list->GetCount(); ++i) entries.push_back(list->GetItemAt(i));
    }
    std::ranges::sort(entries, {}, [](const CControlUI* entry) { return entry->GetPos().top; });
    if (entries.size() != rows) {
      ADD_FAILURE() << entries.size() << " entries";
      ::PostMessage(window, WM_CLOSE, 0);
      return "";
    }
    const std::string label = entries[row]->GetText();
    ClickOn(window, entries[row]);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(window); })) << label << " closes the popup";
    return label;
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
    EXPECT_EQ(ClickRow(new CPlayVersionWnd(bar_.GetHWND()), row, std::size(rows)), rows[row].label) << "row " << row;
    EXPECT_EQ(bar_.clarities, std::vector<std::string>{rows[row].clarity}) << rows[row].label;
    EXPECT_TRUE(bar_.rates.empty());
  }
}

TEST_F(ChoicePopupsTest, EachRateEntrySendsTheRateOfItsLabel) {
  const char* const labels[] = {"2.0X", "1.8X", "1.6X", "1.4X", "1.2X", "1.0X", "0.8X"};
  for (size_t row = 0; row < std::size(labels); ++row) {
    const std::string label = ClickRow(new CPlayRateWnd(bar_.GetHWND()), row, std::size(labels));
    EXPECT_EQ(label, labels[row]) << "row " << row;
    float shown = 0;  // the single-precision number nearest to the label's
    std::from_chars(label.data(), label.data() + label.size(), shown);
    EXPECT_EQ(bar_.rates, std::vector<float>{shown}) << label;
    EXPECT_TRUE(bar_.clarities.empty());
  }
}

}  // namespace
