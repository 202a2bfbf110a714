// The video picture control: frames are fitted into the control with their
// shape kept and black bars, their bytes read in libVLC's RV32 order, and
// the control is black without a frame.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <ios>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/skin_canvas.h"
#include "ui/skin/controls.h"
#include "ui/skin/video_frame.h"

namespace {

constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kYellow = 0xFFFFFF00;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;

// The video's place in a window of 300x160.
constexpr RECT kVideo{50, 30, 250, 130};  // 200x100
constexpr int kWindowWidth = 300;
constexpr int kWindowHeight = 160;
const char* const kSkin = R"(<Container bkcolor="#FFFFFFFF">
    <VideoFrame name="video" float="true" pos="50,30,250,130"/></Container>)";

// A frame in RV32 memory order (blue, green, red, unused) with red, green,
// blue and yellow quarters (top left, top right, bottom left, bottom right).
// The unused byte holds `padding`, and each line `extra` bytes past its pixels.
std::shared_ptr<const VideoFrame> Quarters(int w, int h, unsigned char padding = 0, int extra = 0) {
  auto frame = std::make_shared<VideoFrame>();
  frame->width = w;
  frame->height = h;
  frame->pitch = w * 4 + extra;
  frame->bytes.assign(static_cast<size_t>(frame->pitch) * h, 0xEE);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const QRgb c = y < h / 2 ? (x < w / 2 ? kRed : kGreen) : (x < w / 2 ? kBlue : kYellow);
      unsigned char* p = frame->bytes.data() + static_cast<size_t>(y) * frame->pitch + x * 4;
      p[0] = static_cast<unsigned char>(qBlue(c));
      p[1] = static_cast<unsigned char>(qGreen(c));
      p[2] = static_cast<unsigned char>(qRed(c));
      p[3] = padding;
    }
  }
  return frame;
}

bool Near(QRgb actual, QRgb expected) {
  constexpr int kTolerance = 8;  // smooth scaling blends only at the quarters' edges
  return qAlpha(actual) == 0xFF && std::abs(qRed(actual) - qRed(expected)) <= kTolerance &&
         std::abs(qGreen(actual) - qGreen(expected)) <= kTolerance &&
         std::abs(qBlue(actual) - qBlue(expected)) <= kTolerance;
}

struct Probe {
  const char* where;
  QPoint at;  // in window pixels
  QRgb expected;
};

// Where a quarters frame fitted to `shown` must show its colours, the black
// bars between `shown` and the control, and the window around the control.
std::vector<Probe> FittedProbes(const QRect& shown) {
  const QPoint tl = shown.topLeft();
  const int w = shown.width();
  const int h = shown.height();
  std::vector<Probe> probes = {
      {"top left of the picture", tl + QPoint(1, 1), kRed},
      {"top right of the picture", tl + QPoint(w - 2, 1), kGreen},
      {"bottom left of the picture", tl + QPoint(1, h - 2), kBlue},
      {"bottom right of the picture", tl + QPoint(w - 2, h - 2), kYellow},
      {"outside the control, above and left", QPoint(kVideo.left - 1, kVideo.top - 1), kWhite},
      {"outside the control, below and right", QPoint(kVideo.right, kVideo.bottom), kWhite},
  };
  if (shown.top() > kVideo.top) {
    probes.push_back({"bar above", QPoint(shown.center().x(), kVideo.top + 1), kBlack});
    probes.push_back({"bar above, at the picture", QPoint(shown.center().x(), shown.top() - 2), kBlack});
    probes.push_back({"bar below", QPoint(shown.center().x(), kVideo.bottom - 2), kBlack});
    probes.push_back({"bar below, at the picture", QPoint(shown.center().x(), shown.bottom() + 2), kBlack});
  }
  if (shown.left() > kVideo.left) {
    probes.push_back({"bar on the left", QPoint(kVideo.left + 1, shown.center().y()), kBlack});
    probes.push_back({"bar on the left, at the picture", QPoint(shown.left() - 2, shown.center().y()), kBlack});
    probes.push_back({"bar on the right", QPoint(kVideo.right - 2, shown.center().y()), kBlack});
    probes.push_back({"bar on the right, at the picture", QPoint(shown.right() + 2, shown.center().y()), kBlack});
  }
  return probes;
}

class VideoFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pm = BuildSkin(kSkin, kWindowWidth, kWindowHeight);
    m_video = dynamic_cast<CVideoFrameUI*>(m_pm->FindControl("video"));
    ASSERT_NE(m_video, nullptr);
  }

  // Paints the whole window over grey, so that black comes from the control.
  QImage Paint() {
    return PaintSkin(*m_pm, kWindowWidth, kWindowHeight, 0xFF808080, {0, 0, kWindowWidth, kWindowHeight});
  }

  static void ExpectProbes(const QImage& image, const std::vector<Probe>& probes, const std::string& what) {
    for (const Probe& p : probes) {
      EXPECT_TRUE(Near(image.pixel(p.at), p.expected))
          << what << ", " << p.where << " " << p.at.x() << "," << p.at.y() << ": " << std::hex << image.pixel(p.at)
          << " instead of " << p.expected;
    }
  }

  static void ExpectAllBlack(const QImage& image, const std::string& what) {
    int wrong = 0;
    for (int y = kVideo.top; y < kVideo.bottom; ++y) {
      for (int x = kVideo.left; x < kVideo.right; ++x) wrong += image.pixel(x, y) != kBlack;
    }
    EXPECT_EQ(wrong, 0) << what << ": pixels of the control that are not black";
  }

  std::unique_ptr<CPaintManagerUI> m_pm;
  CVideoFrameUI* m_video = nullptr;
};

TEST_F(VideoFrameTest, TheSkinTagMakesAVideoControlThatIsBlackWithoutAFrame) {
  EXPECT_STREQ(m_video->GetClass(), "VideoFrameUI");
  EXPECT_FALSE(m_video->HasFrame());
  const QImage image = Paint();
  ExpectAllBlack(image, "no frame yet");
  EXPECT_EQ(image.pixel(kVideo.left - 1, kVideo.top - 1), kWhite);
}

TEST_F(VideoFrameTest, FramesFitTheControlWithTheirShapeKeptAndBlackBars) {
  struct Case {
    const char* what;
    int width, height, extraPerLine;
    QRect shown;  // where the picture must land in the window
  };
  const Case cases[] = {
      // 4:1 into 2:1: full width, 50 lines high, bars of 25 above and below.
      {"a wide frame", 160, 40, 0, QRect(50, 55, 200, 50)},
      // 1:2 into 2:1: full height, 50 wide, bars of 75 left and right.
      {"a tall frame", 40, 80, 0, QRect(125, 30, 50, 100)},
      // The control's own shape, from a larger frame with padded lines.
      {"a frame of the control's shape", 640, 320, 64, QRect(50, 30, 200, 100)},
  };
  for (const Case& c : cases) {
    m_video->ShowFrame(Quarters(c.width, c.height, 0, c.extraPerLine));
    ASSERT_TRUE(m_video->HasFrame()) << c.what;
    ExpectProbes(Paint(), FittedProbes(c.shown), c.what);
  }
}

TEST_F(VideoFrameTest, BytesAreReadBlueGreenRedWhateverTheUnusedByteHolds) {
  for (const unsigned char padding : {0x00, 0x5A, 0xFF}) {
    m_video->ShowFrame(Quarters(200, 100, padding));
    ExpectProbes(Paint(), FittedProbes(QRect(50, 30, 200, 100)),
                 "unused byte " + std::to_string(static_cast<int>(padding)));
  }
}

TEST_F(VideoFrameTest, ClearingOrAnUnusableFrameLeavesTheControlBlack) {
  m_video->ShowFrame(Quarters(160, 40));
  ASSERT_TRUE(m_video->HasFrame());
  m_video->ClearFrame();
  EXPECT_FALSE(m_video->HasFrame());
  ExpectAllBlack(Paint(), "cleared");

  auto cut = std::make_shared<VideoFrame>(*Quarters(160, 40));
  cut->bytes.resize(cut->bytes.size() - 1);
  m_video->ShowFrame(Quarters(160, 40));
  m_video->ShowFrame(cut);
  EXPECT_FALSE(m_video->HasFrame());
  ExpectAllBlack(Paint(), "a frame with fewer bytes than its size");
}

}  // namespace
