// Painting skins into an image through the paint manager and checking pixels.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/skin_canvas.h"
#include "ui/runtime/ui_runtime.h"
#include "ui/runtime/win_messages.h"
#include "ui/skin/controls.h"

namespace {

// Renders small skins into an in-memory image and compares single pixels with positions worked out
// from the layout. The suite first writes its own images into a temporary directory, and each test
// points the resource path there, so skins can use bare file names. Render builds a new paint
// manager and paints it; Repaint paints the same manager again, which is how tests see the effect
// of a changed state. The colours are opaque, and most checks are exact, so the images are saved
// without loss.
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kYellow = 0xFFFFFF00;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kGrey = 0xFF808080;
// A colour none of the skins uses: a pixel that still has it was not painted.
constexpr QRgb kSentinel = 0xFF123456;

class PaintTest : public ::testing::Test {
 protected:
  // Runs once before the first test. The directory must exist before the first image is written
  // into it.
  static void SetUpTestSuite() {
    s_dir = std::make_unique<QTemporaryDir>();
    MakeImage("blue.png", 16, 16, [](int, int) { return kBlue; });
    MakeImage("green.png", 8, 8, [](int, int) { return kGreen; });
    MakeImage("grey.png", 8, 8, [](int, int) { return kGrey; });
    // 9x9: a 3x3 corner of its own colour in each corner, white elsewhere.
    MakeImage("corners.png", 9, 9, [](int x, int y) {
      if (x < 3 && y < 3) return kRed;
      if (x >= 6 && y < 3) return kGreen;
      if (x < 3 && y >= 6) return kBlue;
      if (x >= 6 && y >= 6) return kYellow;
      return kWhite;
    });
  }
  // Deletes the directory with its images once the last test is done, instead of leaving that to
  // the end of the program.
  static void TearDownTestSuite() { s_dir.reset(); }

  // The resource path is static, shared by all managers, so it is set again before each test in
  // case other tests in the program changed it.
  void SetUp() override { CPaintManagerUI::SetResourcePath(s_dir->path().toStdString()); }

  // Calls `pixel` for each position and saves the result in the format given by the extension of
  // the name; PNG keeps the exact values that the tests compare.
  static void MakeImage(const char* name, int w, int h, const std::function<QRgb(int, int)>& pixel) {
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) image.setPixel(x, y, pixel(x, y));
    }
    ASSERT_TRUE(image.save(s_dir->filePath(name)));
  }

  // Builds `xml` into a window-less paint manager of w x h and paints the
  // `dirty` part (all by default) over a sentinel colour.
  QImage Render(const std::string& xml, int w, int h, RECT dirty = {}) {
    // Replaces the manager of an earlier call and keeps the new one, so that tests can change its
    // controls and paint again.
    m_pm = BuildSkin(xml, w, h);
    return Repaint(w, h, dirty);
  }

  // Paints the current manager without rebuilding the skin, starting from a fresh sentinel
  // background. An empty `dirty`, the default, stands for the whole w x h area, so an empty
  // repaint cannot be asked for.
  QImage Repaint(int w, int h, RECT dirty = {}) {
    return PaintSkin(*m_pm, w, h, kSentinel, dirty.IsEmpty() ? RECT{0, 0, w, h} : dirty);
  }

  // Pixels in `rc` that differ from `background`.
  static int Ink(const QImage& image, const QRect& rc, QRgb background) {
    int n = 0;
    // QRect's bottom() and right() are the last row and column inside it, hence <=.
    for (int y = rc.top(); y <= rc.bottom(); ++y) {
      for (int x = rc.left(); x <= rc.right(); ++x) n += image.pixel(x, y) != background;
    }
    return n;
  }

  static std::unique_ptr<QTemporaryDir> s_dir;
  std::unique_ptr<CPaintManagerUI> m_pm;
};

std::unique_ptr<QTemporaryDir> PaintTest::s_dir;

TEST_F(PaintTest, BackgroundColourAndBorderWhereTheLayoutPutsThem) {
  const QImage image = Render(R"(<VerticalLayout bkcolor="#FF000000"><Control height="20"/>
      <Control name="c" bkcolor="#FFFF0000" bordercolor="#FF00FF00" bordersize="2" padding="10,0,10,0" height="10"/>
      </VerticalLayout>)",
                              60, 40);
  // The control lies at y 20..30, below the first one, and at x 10..50 inside its padding. Its
  // border takes two pixels inwards, so x 10 and y 29 are border and 15,25 is fill; x 5 is padding
  // and shows the parent.
  EXPECT_EQ(image.pixel(15, 25), kRed);
  EXPECT_EQ(image.pixel(10, 25), kGreen);  // border, inside the control
  EXPECT_EQ(image.pixel(30, 29), kGreen);
  EXPECT_EQ(image.pixel(5, 25), 0xFF000000);
  EXPECT_EQ(image.pixel(15, 35), 0xFF000000);
}

TEST_F(PaintTest, ImageDescriptorsPlaceTheImage) {
  // The control fills the 60x40 window. Stretched whole, corners.png grows its 3x3 red corner to
  // about 20x13, so 12,8 is red. With corner='3,3,3,3' the corners stay 3 pixels, and 4,4 already
  // belongs to the white middle.
  const struct {
    const char* what;
    const char* image;
    QPoint at;
    QRgb expected;
  } cases[] = {
      {"plain path stretches", "blue.png", {1, 1}, kBlue},
      {"plain path stretches", "blue.png", {58, 38}, kBlue},
      {"dest inside the control", "file='blue.png' dest='10,10,20,20'", {15, 15}, kBlue},
      {"outside dest is untouched", "file='blue.png' dest='10,10,20,20'", {25, 15}, kWhite},
      {"source picks a part", "file='corners.png' source='6,6,9,9'", {30, 20}, kYellow},
      {"corner keeps top-left", "file='corners.png' corner='3,3,3,3'", {1, 1}, kRed},
      {"corner keeps its size", "file='corners.png' corner='3,3,3,3'", {4, 4}, kWhite},
      {"corner keeps top-right", "file='corners.png' corner='3,3,3,3'", {58, 1}, kGreen},
      {"corner keeps bottom-left", "file='corners.png' corner='3,3,3,3'", {1, 38}, kBlue},
      {"corner keeps bottom-right", "file='corners.png' corner='3,3,3,3'", {58, 38}, kYellow},
      {"the middle stretches", "file='corners.png' corner='3,3,3,3'", {30, 20}, kWhite},
      {"without corner it all stretches", "corners.png", {12, 8}, kRed},
      {"a missing image paints nothing", "nothing-here.png", {30, 20}, kWhite},
  };
  for (const auto& c : cases) {
    const std::string xml =
        std::string("<Container bkcolor=\"#FFFFFFFF\"><Control bkimage=\"") + c.image + "\"/></Container>";
    const QImage image = Render(xml, 60, 40);
    // Compares colour names, which leave out alpha and read well in a failure.
    EXPECT_EQ(QColor(image.pixel(c.at)).name(), QColor(c.expected).name()) << c.what << ": " << c.image;
  }
}

TEST_F(PaintTest, FadeBlendsTheImage) {
  const QImage image =
      Render(R"(<Container bkcolor="#FFFFFFFF"><Control bkimage="file='blue.png' fade='128'"/></Container>)", 20, 20);
  // Blue at 128 of 255 over white keeps blue at 255 and lets about half of the white's red
  // through, near 127. The bounds leave room for rounding.
  const QColor c(image.pixel(10, 10));
  EXPECT_EQ(c.blue(), 255);
  EXPECT_GT(c.red(), 100);
  EXPECT_LT(c.red(), 155);
}

TEST_F(PaintTest, ProgressShowsTheForeImageUpToTheValue) {
  // The first bar fills 25 of 100 pixels, x 0..24. The second stands at y 10..50 and is half full,
  // so the lower 20 rows, 30..49, are green. The third has equal limits, where a share of the
  // range would mean dividing by zero.
  const QImage image = Render(R"(<VerticalLayout>
      <Progress height="10" bkimage="grey.png" foreimage="green.png" value="25"/>
      <Progress width="10" height="40" hor="false" bkimage="grey.png" foreimage="green.png" min="0" max="200" value="100"/>
      <Progress height="10" bkimage="grey.png" foreimage="green.png" min="50" max="50" value="50"/>
      </VerticalLayout>)",
                              100, 60);
  EXPECT_EQ(image.pixel(0, 5), kGreen);
  EXPECT_EQ(image.pixel(24, 5), kGreen);
  EXPECT_EQ(image.pixel(25, 5), kGrey);
  EXPECT_EQ(image.pixel(99, 5), kGrey);
  EXPECT_EQ(image.pixel(5, 11), kGrey);  // vertical: fills from the bottom
  EXPECT_EQ(image.pixel(5, 29), kGrey);
  EXPECT_EQ(image.pixel(5, 30), kGreen);
  EXPECT_EQ(image.pixel(5, 49), kGreen);
  EXPECT_EQ(image.pixel(50, 55), kGrey);  // an empty range shows no progress
}

TEST_F(PaintTest, SliderDrawsItsThumbAtTheValue) {
  const QImage image = Render(R"(<HorizontalLayout bkcolor="#FFFFFFFF">
      <Slider name="s" width="110" height="20" thumbsize="10,10" thumbimage="blue.png" value="50"/></HorizontalLayout>)",
                              120, 20);
  auto* slider = static_cast<CSliderUI*>(m_pm->FindControl("s"));
  // The thumb can travel 110 - 10 = 100 pixels, so value 50 puts its left edge at 50; the height
  // leaves (20 - 10) / 2 = 5 above it.
  EXPECT_EQ(slider->GetThumbRect(), (RECT{50, 5, 60, 15}));
  EXPECT_EQ(image.pixel(55, 10), kBlue);
  EXPECT_EQ(image.pixel(45, 10), kWhite);
}

TEST_F(PaintTest, HiddenControlsAreNotPainted) {
  // Three ways to be hidden: the control itself, a child that is visible but has a hidden parent,
  // and a floating control placed outside the normal flow.
  const QImage image = Render(R"(<HorizontalLayout bkcolor="#FFFFFFFF">
      <Control name="a" width="20" bkcolor="#FFFF0000" visible="false"/>
      <VerticalLayout width="20" visible="false"><Control bkcolor="#FFFF0000"/></VerticalLayout>
      <Control name="c" width="20" float="true" pos="40,0,60,20" bkcolor="#FFFF0000" visible="false"/>
      </HorizontalLayout>)",
                              60, 20);
  EXPECT_EQ(Ink(image, QRect(0, 0, 60, 20), kWhite), 0);
  // Showing the control again takes effect on the next paint without building the skin anew; it
  // covers x 40..60.
  m_pm->FindControl("c")->SetVisible(true);
  EXPECT_EQ(Repaint(60, 20).pixel(50, 10), kRed);
}

TEST_F(PaintTest, OnlyTheDirtyRectangleIsPainted) {
  const QImage image =
      Render(R"(<VerticalLayout bkcolor="#FFFF0000"><Control height="10" bkcolor="#FF0000FF"/></VerticalLayout>)", 40,
             40, RECT{0, 0, 40, 20});
  // The dirty part ends at y 20: the blue control covers 0..10, the red parent shows down to 20,
  // and below that the sentinel survives although the red parent is 40 high.
  EXPECT_EQ(image.pixel(5, 5), kBlue);
  EXPECT_EQ(image.pixel(5, 15), kRed);
  EXPECT_EQ(image.pixel(5, 25), kSentinel);
}

TEST_F(PaintTest, ScrolledListPaintsOnlyRowsInItsView) {
  const QImage image = Render(R"(<VerticalLayout bkcolor="#FFFFFFFF"><Control height="10"/>
      <List name="list" height="20"><Control height="15" bkcolor="#FFFF0000"/><Control height="15" bkcolor="#FF00FF00"/>
      <Control height="15" bkcolor="#FF0000FF"/></List><Control/></VerticalLayout>)",
                              40, 40);
  // The view is y 10..30 and the rows are 15 high: red at 10..25, green from 25 and cut off at 30,
  // blue from 40.
  EXPECT_EQ(image.pixel(5, 12), kRed);
  EXPECT_EQ(image.pixel(5, 28), kGreen);
  EXPECT_EQ(image.pixel(5, 31), kWhite);  // the third row lies below the view
  // 25 is the furthest position, 45 of content less a view of 20. The rows move up to -15..0,
  // 0..15 and 15..30, so green shows from y 10 and blue from 15.
  static_cast<CListUI*>(m_pm->FindControl("list"))->SetScrollPos(25);
  const QImage scrolled = Repaint(40, 40);
  EXPECT_EQ(scrolled.pixel(5, 9), kWhite);  // the second row reaches above the view: clipped
  EXPECT_EQ(scrolled.pixel(5, 12), kGreen);
  EXPECT_EQ(scrolled.pixel(5, 20), kBlue);
  EXPECT_NE(Ink(scrolled, QRect(33, 10, 7, 20), kWhite), 0);  // the scroll bar
}

TEST_F(PaintTest, ButtonPaintsItsBackgroundThenTheImageOfItsState) {
  // The returned image is not needed: the call builds the manager that the repaints below use.
  Render(R"(<HorizontalLayout><Button name="b" width="20" height="20" bkimage="grey.png"
      normalimage="file='green.png' dest='0,0,10,10'" hotimage="file='blue.png' dest='0,0,10,10'"/></HorizontalLayout>)",
         40, 20);
  LRESULT result = 0;
  QImage image = Repaint(40, 20);
  EXPECT_EQ(image.pixel(5, 5), kGreen);
  EXPECT_EQ(image.pixel(15, 15), kGrey);
  // 12,12 lies in the button but outside the 10x10 area of its state images, so the hover must
  // come from the whole control.
  m_pm->MessageHandler(WM_MOUSEMOVE, 0, MakeLParam(12, 12), result);
  image = Repaint(40, 20);
  EXPECT_EQ(image.pixel(5, 5), kBlue);
  // The background shows wherever the state image does not reach, whatever the state.
  EXPECT_EQ(image.pixel(15, 15), kGrey);
  m_pm->FindControl("b")->SetEnabled(false);
  EXPECT_EQ(Repaint(40, 20).pixel(5, 5), kGreen);  // no disabled image: the normal one
}

TEST_F(PaintTest, CheckBoxShowsItsSelectedImageWhenChecked) {
  Render(R"(<HorizontalLayout><CheckBox name="c" width="15" height="15" normalimage="grey.png"
      selectedimage="green.png"/></HorizontalLayout>)",
         20, 20);
  EXPECT_EQ(Repaint(20, 20).pixel(7, 7), kGrey);
  // Checked from code, without a click, and the next paint already uses the other image.
  static_cast<CCheckBoxUI*>(m_pm->FindControl("c"))->SetCheck(true);
  EXPECT_EQ(Repaint(20, 20).pixel(7, 7), kGreen);
}

TEST_F(PaintTest, ChineseTextRendersWithGlyphsOfItsOwn) {
  // A font name that is not installed falls back to one with the glyphs;
  // boxes for missing glyphs would look the same for both texts.
  auto render = [this](const char* text) {
    return Render(std::string(R"(<Window><Font name="微软雅黑" size="20" default="true"/>
        <VerticalLayout bkcolor="#FFFFFFFF"><Label name="l" height="40" textcolor="#FF000000" text=")") +
                      text + "\"/></VerticalLayout></Window>",
                  120, 40);
  };
  // The same three characters in another order: real glyphs make the images differ, identical
  // boxes would not.
  const QImage a = render("欢迎您");
  const QImage b = render("您迎欢");
  // Guards the comparison below: some text must really have been drawn.
  EXPECT_GT(Ink(a, QRect(0, 0, 120, 40), kWhite), 50);
  EXPECT_NE(a, b);
}

TEST_F(PaintTest, TextStaysInsideItsRectangle) {
  for (const char* ellipsis : {"true", "false"}) {
    const QImage image = Render(std::string(R"(<HorizontalLayout bkcolor="#FFFFFFFF">
        <Label width="40" textpadding="2,0,2,0" textcolor="#FF000000" endellipsis=")") +
                                    ellipsis + R"(" text="abcdefghijklmnopqrstuvwxyz"/><Control/></HorizontalLayout>)",
                                120, 20);
    // The label is 40 wide with 2 of padding on the right, so text may reach x 37 at most. The
    // alphabet is far longer, and must be shortened with an ellipsis or cut off.
    EXPECT_GT(Ink(image, QRect(0, 0, 38, 20), kWhite), 0) << ellipsis;
    // Covers the right padding and the neighbour, x 38..119, where a single stray pixel fails the
    // test.
    EXPECT_EQ(Ink(image, QRect(38, 0, 82, 20), kWhite), 0) << ellipsis;
  }
}

TEST_F(PaintTest, WrappedTextUsesSeveralLines) {
  const QImage image = Render(R"(<VerticalLayout bkcolor="#FFFFFFFF">
      <Text height="60" textcolor="#FF000000" text="one two three four five six seven eight"/></VerticalLayout>)",
                              80, 60);
  EXPECT_GT(Ink(image, QRect(0, 0, 80, 20), kWhite), 0);
  // Ink from y 22 down can only come from a further line, as the first one fits in the rows above.
  EXPECT_GT(Ink(image, QRect(0, 22, 80, 20), kWhite), 0);
}

}  // namespace
