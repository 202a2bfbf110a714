// Building control trees from skin markup and in code, and laying them out.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/support/lesson_row.h"
#include "ui/runtime/ui_runtime.h"
#include "ui/skin/controls.h"

// gtest finds PrintTo through the argument's namespace, so this one stands beside RECT in the
// global namespace and not in the unnamed one below.
void PrintTo(const RECT& rc, std::ostream* os) {
  *os << "{" << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom << "}";
}

namespace {

// The rectangle holds edges (left, top, right, bottom), not a size.
struct Placed {
  const char* name;
  RECT rect;
};

// One skin and the places expected in it. client is the size given to the root, and controls not
// listed in expected go unchecked. what also becomes part of the test's name.
struct LayoutCase {
  const char* what;
  const char* xml;
  SIZE client;
  std::vector<Placed> expected;
};

// Without this gtest would print a failing parameter as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.what; }

// In the first case 200 - 30 - 20 leaves 150, so b and d get 75 each. In the inset case a ends at
// 28; its bottom padding 4 and the child padding 4 put b at 36, and the bottom inset 8 ends b at
// 92. In the case with minimum and maximum sizes, c is capped at 10 and e raised to 15, which
// leaves d 100 - 20 - 10 - 15 = 55.
const LayoutCase kLayoutCases[] = {
    {"vertical: fixed heights and an even share of the rest",
     R"(<VerticalLayout><Control name="a" height="30"/><Control name="b"/>
          <Control name="c" height="20" width="40"/><Control name="d"/></VerticalLayout>)",
     {100, 200},
     {{"a", {0, 0, 100, 30}}, {"b", {0, 30, 100, 105}}, {"c", {0, 105, 40, 125}}, {"d", {0, 125, 100, 200}}}},
    {"horizontal: fixed widths, stretch, fixed height keeps the top",
     R"(<HorizontalLayout><Control name="a" width="40"/><Control name="b"/>
          <Control name="c" width="10" height="20"/></HorizontalLayout>)",
     {200, 50},
     {{"a", {0, 0, 40, 50}}, {"b", {40, 0, 190, 50}}, {"c", {190, 0, 200, 20}}}},
    {"stretching children split the rounding remainder to the last",
     R"(<HorizontalLayout><Control name="a"/><Control name="b"/><Control name="c"/></HorizontalLayout>)",
     {100, 10},
     {{"a", {0, 0, 33, 10}}, {"b", {33, 0, 66, 10}}, {"c", {66, 0, 100, 10}}}},
    {"inset, child padding and padding",
     R"(<VerticalLayout inset="5,6,7,8" childpadding="4"><Control name="a" height="20" padding="1,2,3,4"/>
          <Control name="b" padding="10,0,0,0"/></VerticalLayout>)",
     {100, 100},
     {{"a", {6, 8, 90, 28}}, {"b", {15, 36, 93, 92}}}},
    {"horizontal padding moves along and across",
     R"(<HorizontalLayout inset="2,2,2,2"><Control name="a" width="15" height="15" padding="10,12,0,12"/>
          <Control name="b" padding="20,0,0,0"/></HorizontalLayout>)",
     {200, 44},
     {{"a", {12, 14, 27, 29}}, {"b", {47, 2, 198, 42}}}},
    {"hidden children take no room",
     R"(<VerticalLayout childpadding="5"><Control name="a" height="10"/><Control height="50" visible="false"/>
          <Control name="b"/></VerticalLayout>)",
     {100, 100},
     {{"a", {0, 0, 100, 10}}, {"b", {0, 15, 100, 100}}}},
    {"floats sit at pos relative to the parent's full rectangle",
     R"(<VerticalLayout inset="10,10,10,10"><Control height="30"/>
          <HorizontalLayout name="row" height="40" inset="3,3,3,3">
            <Button name="f" float="true" pos="50,5,120,35"/>
            <Control name="g" float="true" pos="60,20,0,0" width="30" height="8"/>
            <Control name="h"/></HorizontalLayout></VerticalLayout>)",
     {300, 200},
     {{"row", {10, 40, 290, 80}}, {"f", {60, 45, 130, 75}}, {"g", {70, 60, 100, 68}}, {"h", {13, 43, 287, 77}}}},
    {"pos with a negative size only moves",
     R"(<HorizontalLayout><Progress name="p" width="100" height="4" float="true" pos="680,18,0,0"/></HorizontalLayout>)",
     {900, 40},
     {{"p", {680, 18, 780, 22}}}},
    {"min and max sizes pin stretching children",
     R"(<VerticalLayout><HorizontalLayout name="row" height="20"><Control name="a" minwidth="80"/>
          <Control name="b"/></HorizontalLayout><Control name="c" maxheight="10"/><Control name="d"/>
          <Control name="e" height="5" minheight="15"/></VerticalLayout>)",
     {100, 100},
     {{"a", {0, 0, 80, 20}},
      {"b", {80, 0, 100, 20}},
      {"c", {0, 20, 100, 30}},
      {"d", {0, 30, 100, 85}},
      {"e", {0, 85, 100, 100}}}},
    {"a plain container stacks children over its content",
     R"(<Container inset="1,1,1,1"><Control name="a" padding="4,4,4,4"/><Control name="b" width="10" height="10"/></Container>)",
     {50, 50},
     {{"a", {5, 5, 45, 45}}, {"b", {1, 1, 11, 11}}}},
    {"a list too short to scroll has no scroll bar",
     R"(<List><Control name="a" height="40"/><Control name="b" height="40"/></List>)",
     {100, 100},
     {{"a", {0, 0, 100, 40}}, {"b", {0, 40, 100, 80}}}},
    {"a list taller than its view leaves room for the bar",
     R"(<List inset="0,0,0,0"><Control name="a" height="40"/><Control name="b" height="40"/>
          <Control name="c" height="40"/></List>)",
     {100, 100},
     {{"a", {0, 0, 92, 40}}, {"c", {0, 80, 92, 120}}}},
    {"default attribute sets apply before the control's own",
     R"(<Window><Default name="Button" value="height=&quot;25&quot; width=&quot;60&quot;"/>
          <HorizontalLayout><Button name="a"/><Button name="b" width="30"/><Label name="c"/></HorizontalLayout></Window>)",
     {200, 100},
     {{"a", {0, 0, 60, 25}}, {"b", {60, 0, 90, 25}}, {"c", {90, 0, 200, 100}}}},
    {"unknown tags are skipped with their children, unknown attributes ignored",
     R"(<VerticalLayout><Fancy name="x" height="50"><Control name="inner"/></Fancy>
          <Control name="a" height="10" sparkle="yes"/><Control name="b"/></VerticalLayout>)",
     {100, 100},
     {{"a", {0, 0, 100, 10}}, {"b", {0, 10, 100, 100}}}},
};

// Turns each entry of kLayoutCases into a test of its own, so one wrong layout does not hide the
// others.
class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, PlacesNamedControls) {
  const LayoutCase& c = GetParam();
  SCOPED_TRACE(c.what);
  CPaintManagerUI pm;
  CDialogBuilder builder;
  CControlUI* root = builder.CreateFromText(c.xml, nullptr, &pm);
  ASSERT_NE(root, nullptr) << builder.GetLastError();
  // From here on the manager looks after the tree: tests that attach a root do not delete it,
  // while those that build one without a manager do.
  pm.AttachDialog(root);
  // Setting the root's rectangle lays out the whole tree, so no window is needed.
  root->SetPos({0, 0, c.client.cx, c.client.cy});
  for (const Placed& p : c.expected) {
    CControlUI* control = pm.FindControl(p.name);
    // Fatal, since the control is dereferenced next.
    ASSERT_NE(control, nullptr) << p.name;
    EXPECT_EQ(control->GetPos(), p.rect) << p.name;
  }
}

// Each case is named after its description, so ctest lists what it checks.
std::string CaseName(const ::testing::TestParamInfo<LayoutCase>& info) {
  // gtest accepts only letters, digits and underscores here, so each run of other characters
  // becomes one underscore: "vertical: fixed heights" turns into "vertical_fixed_heights".
  std::string name;
  for (const char* c = info.param.what; *c != '\0'; ++c) {
    // isalnum is undefined for negative values, which a plain char can have, hence the cast.
    if (std::isalnum(static_cast<unsigned char>(*c)))
      name += *c;
    else if (!name.empty() && name.back() != '_')
      name += '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  // The index keeps names unique even when two descriptions reduce to the same text.
  return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Skins, LayoutTest, ::testing::ValuesIn(kLayoutCases), CaseName);

TEST(BuilderTest, UnknownTagIsSkippedWholeAndReportedOnce) {
  // The tag and attribute differ from the unknown ones in kLayoutCases. Each name is reported
  // once, so a name that another test in this process had used could already have had its report.
  const char* xml = R"(<VerticalLayout><Gizmo name="g"><Control name="inner"/></Gizmo>
                         <Control name="a" glitter="1"/></VerticalLayout>)";
  ::testing::internal::CaptureStderr();
  // Two rounds with a new builder and manager each: the single report must hold across builders,
  // not just within one.
  for (int i = 0; i < 2; ++i) {
    CPaintManagerUI pm;
    CDialogBuilder builder;
    ASSERT_TRUE(pm.AttachDialog(builder.CreateFromText(xml, nullptr, &pm)));
    EXPECT_EQ(pm.FindControl("g"), nullptr);
    // The child of an unknown tag is dropped along with it and does not move up to the parent.
    EXPECT_EQ(pm.FindControl("inner"), nullptr);
    EXPECT_NE(pm.FindControl("a"), nullptr);
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Counts occurrences of the name in the captured output, so a single report must also mention it
  // just once.
  auto count = [&err](const std::string& what) {
    int n = 0;
    for (size_t at = err.find(what); at != std::string::npos; at = err.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("Gizmo"), 1) << err;
  EXPECT_EQ(count("glitter"), 1) << err;
}

TEST(BuilderTest, CallbackBuildsTagsTheLibraryDoesNotKnow) {
  struct Callback final : IDialogBuilderCallback {
    // Returning null tells the builder that the callback does not know the tag either.
    CControlUI* CreateControl(const char* tag) override { return std::string(tag) == "Badge" ? new CLabelUI : nullptr; }
  } callback;
  CDialogBuilder builder;
  CControlUI* root =
      builder.CreateFromText(R"(<HorizontalLayout><Badge name="b" text="3"/></HorizontalLayout>)", &callback);
  ASSERT_NE(root, nullptr);
  // There is no manager in this test, so the search starts from the root itself.
  auto* badge = static_cast<CContainerUI*>(root)->FindSubControl("b");
  ASSERT_NE(badge, nullptr);
  // The class comes from the control that the callback made, not from the tag in the markup.
  EXPECT_STREQ(badge->GetClass(), "LabelUI");
  EXPECT_EQ(badge->GetText(), "3");
  // No manager took the tree, so the test has to delete it; the badge goes with its root.
  delete root;
}

TEST(BuilderTest, BrokenMarkupOrMissingFileGivesNoRoot) {
  // In order: no text, an element left open, a closing tag that does not match, a fragment after a
  // complete root, and an attribute without its closing quote. The fourth shows that a finished
  // root is not enough if the rest does not parse.
  const char* broken[] = {"", "<Window>", "<VerticalLayout><Control></VerticalLayout>", "<VerticalLayout/><tail",
                          "<Window><Label text=\"unclosed/></Window>"};
  for (const char* xml : broken) {
    CPaintManagerUI pm;
    CDialogBuilder builder;
    EXPECT_EQ(builder.CreateFromText(xml, nullptr, &pm), nullptr) << xml;
    EXPECT_FALSE(builder.GetLastError().empty()) << xml;
  }
  CDialogBuilder builder;
  EXPECT_EQ(builder.Create("no/such/skin.xml"), nullptr);
  // The message has to name the file that could not be loaded.
  EXPECT_NE(builder.GetLastError().find("skin.xml"), std::string::npos);
}

TEST(BuilderTest, WindowSettingsAndFontsReachTheManager) {
  CPaintManagerUI pm;
  CDialogBuilder builder;
  // Fonts without an id are numbered in order from 0, so A is 0 and B is 1, while C takes the 5 it
  // asks for.
  CControlUI* root = builder.CreateFromText(
      R"(<Window size="640,480" caption="0,0,0,32" mininfo="400,300">
           <Font name="A" size="10"/><Font name="B" size="14" bold="true" default="true"/>
           <Font id="5" name="C" size="20" italic="true" underline="true"/>
           <Label name="l" font="5"/></Window>)",
      nullptr, &pm);
  ASSERT_NE(root, nullptr) << builder.GetLastError();
  pm.AttachDialog(root);
  EXPECT_EQ(pm.GetInitSize(), (SIZE{640, 480}));
  EXPECT_EQ(pm.GetCaptionRect(), (RECT{0, 0, 0, 32}));
  EXPECT_EQ(pm.GetMinInfo(), (SIZE{400, 300}));
  ASSERT_NE(pm.GetFont(0), nullptr);
  EXPECT_EQ(pm.GetFont(0)->name, "A");
  ASSERT_NE(pm.GetFont(1), nullptr);
  EXPECT_EQ(pm.GetFont(1)->size, 14);
  EXPECT_TRUE(pm.GetFont(1)->bold);
  ASSERT_NE(pm.GetFont(5), nullptr);
  EXPECT_TRUE(pm.GetFont(5)->italic && pm.GetFont(5)->underline);
  // The explicit id 5 leaves a gap, and numbers within the gap give null.
  EXPECT_EQ(pm.GetFont(2), nullptr);
  // B is the default because of its attribute, although A comes first.
  EXPECT_EQ(pm.GetDefaultFont().name, "B");
  EXPECT_EQ(static_cast<CLabelUI*>(pm.FindControl("l"))->GetFont(), 5);
}

TEST(BuilderTest, SkinFileWithChineseTextFromTheResourcePath) {
  // A static setting, so it outlasts this test and applies to later ones in the same process. The
  // file name below is relative to it.
  CPaintManagerUI::SetResourcePath(ORVIK_FIXTURES "skin");
  CPaintManagerUI pm;
  CDialogBuilder builder;
  CControlUI* root = builder.Create("welcome.xml", nullptr, nullptr, &pm);
  ASSERT_NE(root, nullptr) << builder.GetLastError();
  pm.AttachDialog(root);
  EXPECT_EQ(pm.FindControl("title")->GetText(), "欢迎您");
  EXPECT_STREQ(pm.FindControl("user")->GetClass(), "EditUI");
  EXPECT_EQ(pm.GetInitSize(), (SIZE{320, 200}));
}

TEST(BuilderTest, ClassNamesOfBuiltinTags) {
  // Pairs of a markup tag and the class name that its control must report. Other tests cast
  // controls by their tag and so depend on this mapping.
  const struct {
    const char* tag;
    const char* cls;
  } cases[] = {{"Control", "ControlUI"},
               {"Container", "ContainerUI"},
               {"VerticalLayout", "VerticalLayoutUI"},
               {"HorizontalLayout", "HorizontalLayoutUI"},
               {"List", "ListUI"},
               {"Label", "LabelUI"},
               {"Text", "TextUI"},
               {"Button", "ButtonUI"},
               {"Option", "OptionUI"},
               {"CheckBox", "CheckBoxUI"},
               {"Edit", "EditUI"},
               {"Progress", "ProgressUI"},
               {"Slider", "SliderUI"}};
  for (const auto& c : cases) {
    CControlUI* control = CDialogBuilder::CreateBuiltinControl(c.tag);
    ASSERT_NE(control, nullptr) << c.tag;
    EXPECT_STREQ(control->GetClass(), c.cls);
    // The control has neither parent nor manager, so the test frees it.
    delete control;
  }
  // An unknown tag gives null and no substitute control.
  EXPECT_EQ(CDialogBuilder::CreateBuiltinControl("Gadget"), nullptr);
}

TEST(RowsInCodeTest, RowsLayOutAndAreFoundByRowLocalNames) {
  CPaintManagerUI pm;
  auto* list = new CListUI;
  pm.AttachDialog(list);
  // Every row gets the same control names, and only the id in its user data differs.
  for (int i = 0; i < 3; ++i) list->Add(LessonRowWith("第一讲", "{\"id\":" + std::to_string(i) + "}"));
  list->SetPos({0, 0, 900, 600});

  CControlUI* row1 = list->GetItemAt(1);
  // Three rows of 40 make 120, well under the height of 600, so there is no scroll bar and the
  // rows keep the full width of 900.
  EXPECT_EQ(row1->GetPos(), (RECT{0, 40, 900, 80}));
  EXPECT_EQ(row1->GetUserData(), "{\"id\":1}");
  // Positions are in window coordinates, not relative to the row: check0 at 52 lies 12 below the
  // top of row 1, which is at 40.
  const Placed expected[] = {{"check0", {10, 52, 25, 67}},
                             {"label0", {45, 40, 900, 80}},
                             {"downloadBtn", {700, 45, 770, 75}},
                             {"progress0", {680, 58, 780, 62}}};
  for (const Placed& p : expected) {
    // Searches below row1 only, which is how a control is reached when its name occurs in every
    // row.
    CControlUI* c = pm.FindSubControlByName(row1, p.name);
    ASSERT_NE(c, nullptr) << p.name;
    EXPECT_EQ(c->GetParent(), row1) << p.name;
    EXPECT_EQ(c->GetPos(), p.rect) << p.name;
  }
  // Names repeat across rows: the window-wide look-up keeps the first.
  EXPECT_EQ(pm.FindControl("check0"), pm.FindSubControlByName(list->GetItemAt(0), "check0"));

  list->RemoveAll();
  EXPECT_EQ(list->GetCount(), 0);
  // The names are gone from the look-up as soon as the rows are removed, even though the rows
  // themselves are destroyed later.
  EXPECT_EQ(pm.FindControl("check0"), nullptr);
  UiRuntime::ProcessPendingMessages();  // removed rows are destroyed here
}

// 200 rows: a multiple of 7 is a heading ("head"), the others items
// ("item"); each row's label says its index. Counts the row controls made.
struct CountedRows : ListRowSource {
  // Counts calls of MakeRow, so reuse shows as a number that stays small while the list scrolls.
  int made = 0;
  int RowCount() const override { return 200; }
  int RowKind(int index) const override { return index % 7 == 0 ? 0 : 1; }
  // Only the kind is known here. The label's name depends on the kind and stays; its text is set
  // in ShowRow each time the row is given an index.
  CControlUI* MakeRow(int kind) override {
    ++made;
    auto* row = new CHorizontalLayoutUI;
    auto* label = new CLabelUI;
    label->SetName(kind == 0 ? "head" : "item");
    row->Add(label);
    return row;
  }
  void ShowRow(CControlUI* row, int index) override {
    dynamic_cast<CContainerUI*>(row)->GetItemAt(0)->SetText(std::to_string(index));
  }
};

TEST(RowsInCodeTest, AListMakesOnlyTheRowsInViewAndReusesThemByKindAsItScrolls) {
  CPaintManagerUI pm;
  auto* list = new CListUI;
  pm.AttachDialog(list);
  CountedRows rows;
  list->SetChildPadding(5);
  // Rows are 20 high and the padding is 5, so each row starts 25 below the one before it.
  list->SetRowSource(&rows, 20);
  list->SetPos({0, 0, 300, 100});
  // 200 steps of 25 less the padding after the last row, which does not count, less the view of
  // 100: 4,895.
  EXPECT_EQ(list->GetScrollRange(), 200 * 25 - 5 - 100);
  EXPECT_EQ(list->MadeRow(1)->GetPos(), (RECT{0, 25, 292, 45}));  // the scroll bar takes 8 pixels
  // Asking for a row far outside the view gives null and does not create it.
  EXPECT_EQ(list->MadeRow(150), nullptr);
  // A view of 100 with steps of 25 holds four rows, so 20 leaves some margin but is far below 200.
  EXPECT_LT(rows.made, 20);

  // Scrolled far and back, row by row: the row controls of the start are reused.
  for (int pos = 0; pos <= 150 * 25; pos += 25) list->SetScrollPos(pos);
  CControlUI* row = list->MadeRow(150);
  ASSERT_NE(row, nullptr);
  // The last position is 150 * 25, which is exactly where row 150 starts.
  EXPECT_EQ(row->GetPos().top, 0);
  EXPECT_EQ(list->RowIndexOf(row), 150);
  // The control that showed row 1 no longer stands for it.
  EXPECT_EQ(list->MadeRow(1), nullptr);
  list->SetScrollPos(0);
  EXPECT_LT(rows.made, 20);                  // not one per row scrolled past
  for (int index = 0; index < 4; ++index) {  // the rows in view
    auto* shown = dynamic_cast<CContainerUI*>(list->MadeRow(index));
    ASSERT_NE(shown, nullptr) << index;
    // The reused controls must match the kind: row 0 is a heading and rows 1 to 3 are items. The
    // text check below shows that ShowRow ran again for the new index.
    EXPECT_EQ(shown->GetItemAt(0)->GetName(), index % 7 == 0 ? "head" : "item") << index;
    EXPECT_EQ(shown->GetItemAt(0)->GetText(), std::to_string(index));
  }
  // Returns the control of the row once it has been made. Row 199 starts at 4,975, and at the
  // largest position of 4,895 it lies at 80 to 100, the bottom of the view.
  CControlUI* last = list->ScrollRowIntoView(199);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last, list->MadeRow(199));
  EXPECT_EQ(last->GetPos().bottom, 100);
  // Valid indexes end at 199, and one past them gives null.
  EXPECT_EQ(list->ScrollRowIntoView(200), nullptr);
}

TEST(RowsInCodeTest, RowWithoutWindowIsDestroyedAtOnceWhenRemoved) {
  // Stands alone, without a manager or window, unlike the list above whose removed rows wait for
  // the pending messages.
  CHorizontalLayoutUI row;
  // Reports its own destruction through the flag, which must outlive it.
  struct Probe : CControlUI {
    explicit Probe(bool* gone) : m_gone(gone) {}
    ~Probe() override { *m_gone = true; }
    bool* m_gone;
  };
  bool gone = false;
  auto* probe = new Probe(&gone);
  row.Add(probe);
  EXPECT_EQ(probe->GetParent(), &row);
  // Remove also deletes the control, so probe must not be used after this line.
  row.Remove(probe);
  EXPECT_TRUE(gone);
}

TEST(ScrollTest, ScrollingMovesChildrenAndStaysInRange) {
  CPaintManagerUI pm;
  CDialogBuilder builder;
  CControlUI* root = builder.CreateFromText(
      R"(<List name="list"><Control name="r0" height="40"/><Control name="r1" height="40"/>
           <Control name="r2" height="40"/><Control name="r3" height="40"/><Control name="r4" height="40"/></List>)",
      nullptr, &pm);
  ASSERT_NE(root, nullptr);
  pm.AttachDialog(root);
  root->SetPos({0, 0, 100, 100});
  auto* list = static_cast<CListUI*>(root);
  // Five rows of 40 make 200, and the view shows 100 of them.
  EXPECT_EQ(list->GetScrollRange(), 100);
  list->SetScrollPos(30);
  // r1 starts at 40 and moves up by 30. Its width is 92 because the scroll bar takes 8.
  EXPECT_EQ(pm.FindControl("r1")->GetPos(), (RECT{0, 10, 92, 50}));
  // One line is 20, from 30 to 50.
  list->LineDown();
  EXPECT_EQ(list->GetScrollPos(), 50);
  // Positions beyond either end are clamped to the range, here to 100 and further down to 0.
  list->SetScrollPos(1000);
  EXPECT_EQ(list->GetScrollPos(), 100);
  EXPECT_EQ(pm.FindControl("r4")->GetPos(), (RECT{0, 60, 92, 100}));
  list->SetScrollPos(-5);
  EXPECT_EQ(list->GetScrollPos(), 0);
  // Removing rows shrinks the range and the position follows.
  list->SetScrollPos(100);
  // The higher index goes first, so the removal does not shift the row at index 3.
  list->RemoveAt(4);
  list->RemoveAt(3);
  // The layout pass brings the range up to date: three rows of 40 less 100 leave 20, and the old
  // position of 100 is pulled back to that.
  list->SetPos({0, 0, 100, 100});
  EXPECT_EQ(list->GetScrollRange(), 20);
  EXPECT_EQ(list->GetScrollPos(), 20);
  UiRuntime::ProcessPendingMessages();
}

TEST(AttributeTest, ValuesFromMarkupAndCode) {
  CDialogBuilder builder;
  // Built without a manager, so the attributes alone decide the values below. The root is deleted
  // at the end.
  CControlUI* root = builder.CreateFromText(
      R"(<HorizontalLayout bkcolor="#80102030" bordercolor="0xFF00FF00" bordersize="2"
           visible="false" enabled="false" mouse="false" userdata="u" tag="7" tooltip="tip">
           <Label name="l" textcolor="#123456" align="right" valign="bottom" endellipsis="true"/>
           <Option name="o" group="g" selected="true"/><Slider name="s" min="10" max="20" value="99" thumbsize="6,8"/>
           <Edit name="e" password="true" maxchar="8" readonly="true" text="pw"/></HorizontalLayout>)");
  ASSERT_NE(root, nullptr) << builder.GetLastError();
  // Eight digits are alpha, red, green and blue, after either # or 0x.
  EXPECT_EQ(root->GetBkColor(), 0x80102030u);
  EXPECT_EQ(root->GetBorderColor(), 0xFF00FF00u);
  EXPECT_EQ(root->GetBorderSize(), 2);
  EXPECT_FALSE(root->IsVisible());
  EXPECT_FALSE(root->IsEnabled());
  EXPECT_FALSE(root->IsMouseEnabled());
  EXPECT_EQ(root->GetUserData(), "u");
  EXPECT_EQ(root->GetTag(), 7u);
  EXPECT_EQ(root->GetToolTip(), "tip");
  // The casts are unchecked and rely on the tags used in the markup above.
  auto* c = static_cast<CContainerUI*>(root);
  auto* label = static_cast<CLabelUI*>(c->FindSubControl("l"));
  // Six digits leave the alpha out, and it becomes FF.
  EXPECT_EQ(label->GetTextColor(), 0xFF123456u);
  // The two alignments and the ellipsis come from the markup; DT_SINGLELINE is there without being
  // asked for.
  EXPECT_EQ(label->GetTextStyle(), DT_RIGHT | DT_BOTTOM | DT_SINGLELINE | DT_END_ELLIPSIS);
  EXPECT_FALSE(label->IsVisible());  // inside a hidden container
  auto* option = static_cast<COptionUI*>(c->FindSubControl("o"));
  EXPECT_TRUE(option->IsSelected());
  EXPECT_EQ(option->GetGroup(), "g");
  auto* slider = static_cast<CSliderUI*>(c->FindSubControl("s"));
  // The value 99 lies above the maximum and is limited to 20.
  EXPECT_EQ(slider->GetValue(), 20);
  EXPECT_EQ(slider->GetThumbSize(), (SIZE{6, 8}));
  auto* edit = static_cast<CEditUI*>(c->FindSubControl("e"));
  EXPECT_TRUE(edit->IsPasswordMode());
  EXPECT_EQ(edit->GetMaxChar(), 8);
  EXPECT_TRUE(edit->IsReadOnly());
  // Password mode changes what is shown; the text itself comes back in the clear.
  EXPECT_EQ(edit->GetText(), "pw");
  delete root;
}

}  // namespace
