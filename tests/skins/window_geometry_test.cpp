// The places the program puts its child windows and popups, and the
// rectangles it draws into, fit the skins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/skins/skin_fixture.h"

void PrintTo(const RECT& rc, std::ostream* os) {
  *os << "{" << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom << "}";
}

namespace skintest {
namespace {

constexpr int kCaptionHeight = 38;
constexpr int kColumnWidth = 100;
constexpr int kBarTop = 595;
// Right edge of the farthest control of a lesson row (its play button at
// x 848, 16 wide) and the room a scroll bar takes from a list.
constexpr int kRowReach = 864;
constexpr int kScrollBarWidth = 8;

class GeometryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main_ = BuildSkin("main.xml");
    ASSERT_NE(main_->root, nullptr) << main_->error;
  }

  CControlUI* Find(BuiltSkin& skin, const char* name) {
    CControlUI* control = skin.manager.FindControl(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }

  std::unique_ptr<BuiltSkin> main_;
};

TEST_F(GeometryTest, MainWindowHasItsCaptionAndPageColumn) {
  EXPECT_EQ(main_->manager.GetCaptionRect().bottom, kCaptionHeight);
  EXPECT_EQ(Find(*main_, "closebtn")->GetParent()->GetPos(), (RECT{0, 0, main_->size.cx, kCaptionHeight}));
  EXPECT_EQ(Find(*main_, "kechengbtn")->GetParent()->GetPos(), (RECT{0, kCaptionHeight, kColumnWidth, main_->size.cy}));
}

TEST_F(GeometryTest, ChildWindowsFillTheMainWindowFromTheirFixedPlaces) {
  const SIZE main = main_->size;
  const struct {
    const char* skin;
    POINT at;
    SIZE expected;
  } children[] = {
      {"class0.xml", {kColumnWidth, kCaptionHeight}, {main.cx - kColumnWidth, main.cy - kCaptionHeight}},
      {"class1.xml", {kColumnWidth, kCaptionHeight}, {main.cx - kColumnWidth, main.cy - kCaptionHeight}},
      {"download.xml", {kColumnWidth, kCaptionHeight}, {main.cx - kColumnWidth, main.cy - kCaptionHeight}},
      {"history.xml", {kColumnWidth, kCaptionHeight}, {main.cx - kColumnWidth, main.cy - kCaptionHeight}},
      // The video ends where the control bar starts, and the bar at the bottom.
      {"media.xml", {0, kCaptionHeight}, {main.cx, kBarTop - kCaptionHeight}},
      {"playerbar.xml", {0, kBarTop}, {main.cx, main.cy - kBarTop}},
      {"playerbarplus.xml", {0, 0}, {main.cx, main.cy - kBarTop}},
  };
  for (const auto& child : children) {
    const auto skin = BuildSkin(child.skin);
    ASSERT_NE(skin->root, nullptr) << child.skin;
    EXPECT_EQ(skin->size, child.expected) << child.skin;
    EXPECT_LE(child.at.x + skin->size.cx, main.cx) << child.skin;
    EXPECT_LE(child.at.y + skin->size.cy, main.cy) << child.skin;
  }
}

TEST_F(GeometryTest, LessonAndTaskRowsHaveRoomForTheirButtons) {
  for (const char* file : {"class1.xml", "download.xml"}) {
    const auto skin = BuildSkin(file);
    ASSERT_NE(skin->root, nullptr) << file;
    auto* list = static_cast<CContainerUI*>(Find(*skin, "wholelist"));
    const RECT inset = list->GetInset();
    EXPECT_GE(list->GetWidth() - inset.left - inset.right - kScrollBarWidth, kRowReach) << file;
  }
}

TEST_F(GeometryTest, CoverRectangleIsFramedAndCoversNoControl) {
  const RECT cover{45, 60, 45 + 205, 60 + 130};
  const auto skin = BuildSkin("class1.xml");
  ASSERT_NE(skin->root, nullptr);
  EXPECT_EQ(Find(*skin, "cover")->GetPos(), cover);
  for (const char* name : {"title", "keshi", "laoshioption0", "laoshioption1", "laoshioption2", "kehoulianxi",
                           "yatimokao", "back2kecheng", "list0", "quanxuan", "wholelist"}) {
    const RECT rc = Find(*skin, name)->GetPos();
    const bool overlaps =
        rc.left < cover.right && cover.left < rc.right && rc.top < cover.bottom && cover.top < rc.bottom;
    EXPECT_FALSE(overlaps) << name;
  }
}

TEST_F(GeometryTest, VideoLogoSitsWhereLeavingFullScreenPutsIt) {
  const auto skin = BuildSkin("media.xml");
  ASSERT_NE(skin->root, nullptr);
  EXPECT_EQ(Find(*skin, "logo")->GetPos(), (RECT{370, 200, 370 + 290, 200 + 130}));
}

TEST_F(GeometryTest, PopupsOpenNextToTheirButtonsWithoutCoveringThem) {
  // The control bar's lists open a fixed distance above their buttons: they
  // end just above the bar, over the video.
  const auto bar = BuildSkin("playerbar.xml");
  ASSERT_NE(bar->root, nullptr);
  const struct {
    const char* popup;
    const char* button;
    int above;
  } lists[] = {{"playrate.xml", "ratebtn", 262}, {"playversion.xml", "claritybtn", 156}};
  for (const auto& list : lists) {
    const auto popup = BuildSkin(list.popup);
    ASSERT_NE(popup->root, nullptr) << list.popup;
    const RECT button = Find(*bar, list.button)->GetPos();
    const int bottom = button.top - list.above + popup->size.cy;
    EXPECT_LE(bottom, 0) << list.popup << " covers the bar";
    EXPECT_GE(bottom, -12) << list.popup << " ends far from the bar";
    EXPECT_EQ(popup->size.cx, button.Width()) << list.popup;
  }

  // The user menu opens 32 pixels below the top of its button, inside the window.
  const auto menu = BuildSkin("usermenu.xml");
  ASSERT_NE(menu->root, nullptr);
  const RECT menuButton = Find(*main_, "menubtn")->GetPos();
  EXPECT_GE(menuButton.top + 32, menuButton.bottom);
  EXPECT_LE(menuButton.left + menu->size.cx, main_->size.cx);

  // The task count list opens 22 pixels below the top of its field, as wide as it.
  const auto settings = BuildSkin("configure.xml");
  const auto counts = BuildSkin("tasknum.xml");
  ASSERT_NE(settings->root, nullptr);
  ASSERT_NE(counts->root, nullptr);
  const RECT field = Find(*settings, "xiazairenwushu")->GetPos();
  EXPECT_GE(field.top + 22, field.bottom);
  EXPECT_EQ(counts->size.cx, field.Width());
}

}  // namespace
}  // namespace skintest
