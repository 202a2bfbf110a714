// Every skin loads, and every control the program's windows look up by name
// is in their skin with the kind the window code uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/skins/skin_fixture.h"
#include "ui/skin/rich_edit.h"

namespace skintest {
namespace {

// The kinds are not a plain copy of the class tree: Label and List have tests of their own in
// IsKind, the others are a cast to one class. A new kind needs a case in both KindName and IsKind.
enum class Kind { Control, Label, Button, Option, CheckBox, Edit, RichEdit, Slider, List };

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Control: return "control";
    case Kind::Label: return "label";
    case Kind::Button: return "button";
    case Kind::Option: return "option";
    case Kind::CheckBox: return "check box";
    case Kind::Edit: return "edit";
    case Kind::RichEdit: return "multi-line edit";
    case Kind::Slider: return "slider";
    case Kind::List: return "list container";
  }
  // Reached only by a value outside the enumerators. With no default case in the switch, a
  // compiler can warn when a new kind is left out.
  return "?";
}

// The casts also accept derived classes, so Kind::Button passes for any control that can be used
// through CButtonUI, which is what the window code needs. The control must not be null, since the
// Label case calls it directly.
bool IsKind(CControlUI* control, Kind kind) {
  switch (kind) {
    case Kind::Control: return true;
    // Compared by class name because a cast to CLabelUI would let buttons through as well: the
    // look test casts playerbar.xml's ratebtn to CLabelUI.
    case Kind::Label: {
      // A text the window sets, not a clickable or editable control.
      const std::string cls = control->GetClass();
      return cls == "LabelUI" || cls == "TextUI";
    }
    case Kind::Button: return dynamic_cast<CButtonUI*>(control) != nullptr;
    case Kind::Option: return dynamic_cast<COptionUI*>(control) != nullptr;
    case Kind::CheckBox: return dynamic_cast<CCheckBoxUI*>(control) != nullptr;
    case Kind::Edit: return dynamic_cast<CEditUI*>(control) != nullptr;
    case Kind::RichEdit: return dynamic_cast<CRichEditUI*>(control) != nullptr;
    case Kind::Slider: return dynamic_cast<CSliderUI*>(control) != nullptr;
    // A vertical layout alone is not enough. Its scroll bar must be turned on too, so a plain
    // column named wholelist would fail.
    case Kind::List: {
      auto* list = dynamic_cast<CVerticalLayoutUI*>(control);
      return list != nullptr && list->HasVerticalScrollBar();
    }
  }
  return false;
}

struct Lookup {
  const char* name;
  Kind kind;
};

// An empty control list is valid, as for start.xml: the skin still has to load and have a size
// above zero.
struct WindowControls {
  const char* skin;
  std::vector<Lookup> controls;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of WindowControls.
// Failure messages and test listings then show the skin's file name instead of the raw bytes of
// the struct.
void PrintTo(const WindowControls& w, std::ostream* os) { *os << w.skin; }

// What each window's code finds by name in its skin.
const WindowControls kWindows[] = {
    {"start.xml", {}},
    {"login.xml",
     {{"accountedit", Kind::Edit},
      {"pwdedit", Kind::Edit},
      {"jizhumima", Kind::CheckBox},
      {"warn0", Kind::Control},
      {"warn1", Kind::Label},
      {"denglu", Kind::Button},
      {"lixiandenglu", Kind::Button},
      {"closebtn", Kind::Button}}},
    {"main.xml",
     {{"closebtn", Kind::Button},
      {"maxbtn", Kind::Button},
      {"restorebtn", Kind::Button},
      {"minbtn", Kind::Button},
      {"menubtn", Kind::Button},
      {"userquitbtn", Kind::Button},
      {"kechengbtn", Kind::Button},
      {"bendikechengbtn", Kind::Button},
      {"kanguobtn", Kind::Button},
      {"shezhi", Kind::Button},
      {"fankui", Kind::Button},
      {"userlabel", Kind::Label},
      {"logo", Kind::Control},
      {"logo1", Kind::Control},
      {"playingtitle", Kind::Label}}},
    {"class0.xml", {{"wholelist", Kind::List}}},
    {"baoguoxieyi.xml", {{"guanbi", Kind::Button}, {"xieyi", Kind::Button}}},
    {"class1.xml",
     {{"wholelist", Kind::List},
      {"list0", Kind::Button},
      {"list1", Kind::Button},
      {"list2", Kind::Button},
      {"title", Kind::Label},
      {"keshi", Kind::Label},
      {"kehoulianxi", Kind::Button},
      {"yatimokao", Kind::Button},
      {"laoshioption0", Kind::Option},
      {"laoshioption1", Kind::Option},
      {"laoshioption2", Kind::Option},
      {"laoshi0", Kind::Label},
      {"laoshi1", Kind::Label},
      {"laoshi2", Kind::Label},
      {"back2kecheng", Kind::Button},
      {"quanxuan", Kind::CheckBox},
      {"checknum", Kind::Label},
      {"quedingxiazai", Kind::Button},
      {"quxiaoxiazai", Kind::Button}}},
    {"download.xml",
     {{"wholelist", Kind::List},
      {"yixiazai", Kind::Button},
      {"zhengzaixiazai", Kind::Button},
      {"kaishi", Kind::Button},
      {"zanting", Kind::Button},
      {"shanchu", Kind::Button},
      {"quanxuan", Kind::CheckBox},
      {"checknum", Kind::Label}}},
    {"history.xml", {{"wholelist", Kind::List}, {"shanchu", Kind::Button}}},
    {"media.xml", {{"logo", Kind::Control}}},
    {"playerbar.xml",
     {{"prebtn", Kind::Button},
      {"playbtn", Kind::Button},
      {"stopbtn", Kind::Button},
      {"nextbtn", Kind::Button},
      {"bofangtiaoslider", Kind::Slider},
      {"volumeslider", Kind::Slider},
      {"ratebtn", Kind::Button},
      {"downloadbtn", Kind::Button},
      {"catalogbtn", Kind::Button},
      {"claritybtn", Kind::Button},
      {"fullscreenbtn", Kind::Button},
      {"exitfullscreenbtn", Kind::Button},
      {"totaltimelabel", Kind::Label},
      {"timelabel", Kind::Label}}},
    {"playerbarplus.xml", {}},
    {"playrate.xml",
     {{"btn1", Kind::Button},
      {"btn2", Kind::Button},
      {"btn3", Kind::Button},
      {"btn4", Kind::Button},
      {"btn5", Kind::Button},
      {"btn6", Kind::Button},
      {"btn7", Kind::Button}}},
    {"playversion.xml",
     {{"btn1", Kind::Button}, {"btn2", Kind::Button}, {"btn3", Kind::Button}, {"btn4", Kind::Button}}},
    {"configure.xml",
     {{"xiazairenwushu", Kind::Button},
      {"mulu", Kind::Label},
      {"genggaimulu", Kind::Button},
      {"option00", Kind::Option},
      {"option01", Kind::Option},
      {"option02", Kind::Option},
      {"option10", Kind::Option},
      {"option11", Kind::Option},
      {"option20", Kind::Option},
      {"option21", Kind::Option},
      {"guanbi", Kind::Button}}},
    {"tasknum.xml",
     {{"btn1", Kind::Button},
      {"btn2", Kind::Button},
      {"btn3", Kind::Button},
      {"btn4", Kind::Button},
      {"btn5", Kind::Button}}},
    {"changedir.xml", {{"queding", Kind::Button}, {"quxiao", Kind::Button}, {"guanbi", Kind::Button}}},
    {"feedback.xml",
     {{"check0", Kind::CheckBox},
      {"check1", Kind::CheckBox},
      {"check2", Kind::CheckBox},
      {"check3", Kind::CheckBox},
      {"check4", Kind::CheckBox},
      {"yijianjianyi", Kind::RichEdit},
      {"lianxifangshi", Kind::Edit},
      {"notice", Kind::Label},
      {"guanbi", Kind::Button},
      {"quxiao", Kind::Button},
      {"tijiao", Kind::Button}}},
    {"warnfeedbackblank.xml", {{"guanbi", Kind::Button}}},
    {"guanyu.xml",
     {{"guanbi", Kind::Button}, {"banbenhao", Kind::Label}, {"women", Kind::Button}, {"rizhi", Kind::Button}}},
    {"banben.xml", {{"guanbi", Kind::Button}, {"banbenhao", Kind::Label}}},
    {"usermenu.xml", {{"btn1", Kind::Button}, {"btn2", Kind::Button}}},
    {"querenxiazai.xml", {{"guanbi", Kind::Button}}},
    {"otherlogin.xml", {{"guanbi", Kind::Button}}},
    {"days7.xml", {{"guanbi", Kind::Button}}},
    {"downloadfail.xml",
     {{"guanbi", Kind::Button}, {"queding", Kind::Button}, {"headline", Kind::Label}, {"detail", Kind::Label}}},
    {"busy.xml",
     {{"cover", Kind::Control},
      {"panelrow", Kind::Control},
      {"panel", Kind::Control},
      {"busytext", Kind::Label},
      {"failure", Kind::Control},
      {"failtext", Kind::Label},
      {"chongshi", Kind::Button}}},
    {"deldownload.xml", {{"guanbi", Kind::Button}, {"queding", Kind::Button}, {"quxiao", Kind::Button}}},
};

// Keeps kWindows and SkinFiles() in step: a skin added to just one of them fails here. Both lists
// are sorted first, so their order is free, but a name entered twice in one of them still makes
// the vectors differ.
TEST(WindowControlsTest, TheTableCoversEverySkin) {
  // Holds std::string, so that the comparison below is by text and not by the addresses of the
  // table's literals.
  std::vector<std::string> covered;
  for (const WindowControls& w : kWindows) covered.push_back(w.skin);
  std::sort(covered.begin(), covered.end());
  // A copy, because SkinFiles() returns a const reference to the one list all tests share.
  std::vector<std::string> skins = SkinFiles();
  std::sort(skins.begin(), skins.end());
  EXPECT_EQ(covered, skins);
}

// Runs once per row of kWindows, under the suite name Skins/WindowControlsTest. The plain TESTs of
// this file use WindowControlsTest only as a suite name and do not derive from this class.
class WindowControlsTest : public ::testing::TestWithParam<WindowControls> {};

TEST_P(WindowControlsTest, SkinLoadsWithEveryControlTheWindowLooksUp) {
  const WindowControls& w = GetParam();
  const auto skin = BuildSkin(w.skin);
  // Stops here when the skin did not load, because size and manager are of use only with a root.
  // The builder's error goes into the message.
  ASSERT_NE(skin->root, nullptr) << w.skin << ": " << skin->error;
  EXPECT_GT(skin->size.cx, 0);
  EXPECT_GT(skin->size.cy, 0);
  for (const Lookup& lookup : w.controls) {
    CControlUI* control = skin->manager.FindControl(lookup.name);
    // A missing name ends this skin's run, as IsKind and GetClass need a control. A wrong kind
    // below is only an EXPECT, so one run reports each wrong kind up to the first missing name.
    ASSERT_NE(control, nullptr) << w.skin << " has no " << lookup.name;
    EXPECT_TRUE(IsKind(control, lookup.kind))
        << w.skin << ": " << lookup.name << " is a " << control->GetClass() << ", not a " << KindName(lookup.kind);
  }
}

// GoogleTest allows only letters, digits and underscores in these names, so the text is cut before
// the dot: class0.xml gives class0. Names must also be unique, hence one row per skin in kWindows.
std::string SkinName(const ::testing::TestParamInfo<WindowControls>& info) {
  const std::string skin = info.param.skin;
  return skin.substr(0, skin.find('.'));
}

INSTANTIATE_TEST_SUITE_P(Skins, WindowControlsTest, ::testing::ValuesIn(kWindows), SkinName);

// Option groups decide which options exclude each other.
TEST(WindowControlsTest, OptionsThatExcludeEachOtherShareOneGroupEach) {
  // Each inner list is one set of options that exclude each other. Names added here should also
  // stand in kWindows as Kind::Option, since the casts below rely on that type.
  const struct {
    const char* skin;
    std::vector<std::vector<const char*>> groups;
  } cases[] = {
      {"configure.xml", {{"option00", "option01", "option02"}, {"option10", "option11"}, {"option20", "option21"}}},
      {"class1.xml", {{"laoshioption0", "laoshioption1", "laoshioption2"}}},
  };
  for (const auto& c : cases) {
    const auto skin = BuildSkin(c.skin);
    ASSERT_NE(skin->root, nullptr) << c.skin;
    std::vector<std::string> groupNames;
    for (const auto& group : c.groups) {
      // The first option's group is the reference for the rest of its set. It must not be empty,
      // or options without a group would pass as equal.
      const std::string name = static_cast<COptionUI*>(skin->manager.FindControl(group.front()))->GetGroup();
      EXPECT_FALSE(name.empty()) << c.skin << ": " << group.front();
      for (const char* option : group) {
        EXPECT_EQ(static_cast<COptionUI*>(skin->manager.FindControl(option))->GetGroup(), name)
            << c.skin << ": " << option;
      }
      // The search must find nothing among the groups already seen in this skin. For
      // configure.xml, option10's group is compared with option00's, and option20's with both; a
      // shared name would let a choice in one set clear another.
      EXPECT_EQ(std::find(groupNames.begin(), groupNames.end(), name), groupNames.end()) << c.skin << ": " << name;
      groupNames.push_back(name);
    }
  }
}

// The account field is checked as well, to show that masking is set on the password field alone.
TEST(WindowControlsTest, PasswordIsMaskedAndThePositionSliderCountsThousandths) {
  const auto login = BuildSkin("login.xml");
  ASSERT_NE(login->root, nullptr);
  EXPECT_TRUE(static_cast<CEditUI*>(login->manager.FindControl("pwdedit"))->IsPasswordMode());
  EXPECT_FALSE(static_cast<CEditUI*>(login->manager.FindControl("accountedit"))->IsPasswordMode());

  const auto bar = BuildSkin("playerbar.xml");
  ASSERT_NE(bar->root, nullptr);
  auto* position = static_cast<CSliderUI*>(bar->manager.FindControl("bofangtiaoslider"));
  // With a range of 0 to 1000, a value of 250 stands for a quarter of the way, however long the
  // video is.
  EXPECT_EQ(position->GetMinValue(), 0);
  EXPECT_EQ(position->GetMaxValue(), 1000);
}

// How the windows look before their code changes anything.
TEST(WindowControlsTest, ControlsStartShownOrHiddenAsTheWindowsExpect) {
  // BuildSkin runs no window code, so these states come from the skin files themselves. Pairs such
  // as playbtn and stopbtn start with one shown and the other hidden. The names are used without a
  // null check, so each must exist in its skin; kWindows lists them too.
  const struct {
    const char* skin;
    std::vector<const char*> shown;
    std::vector<const char*> hidden;
  } cases[] = {
      {"login.xml", {"denglu", "lixiandenglu"}, {"warn0", "warn1"}},
      {"main.xml", {"logo", "userlabel"}, {"logo1", "playingtitle"}},
      {"playerbar.xml", {"playbtn", "fullscreenbtn"}, {"stopbtn", "exitfullscreenbtn"}},
      {"class1.xml", {"list0", "laoshioption0"}, {"yatimokao"}},
      {"download.xml", {"shanchu"}, {"kaishi", "zanting"}},
      {"busy.xml", {"busytext"}, {"failure"}},
  };
  for (const auto& c : cases) {
    const auto skin = BuildSkin(c.skin);
    ASSERT_NE(skin->root, nullptr) << c.skin;
    for (const char* name : c.shown)
      EXPECT_TRUE(skin->manager.FindControl(name)->IsVisible()) << c.skin << ": " << name;
    for (const char* name : c.hidden)
      EXPECT_FALSE(skin->manager.FindControl(name)->IsVisible()) << c.skin << ": " << name;
  }
}

}  // namespace
}  // namespace skintest
