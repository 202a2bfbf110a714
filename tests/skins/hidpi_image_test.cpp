// On a device with two device pixels per pixel an image's @2x file is drawn
// when there is one; source and corner parts stay in the plain file's pixels.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <functional>
#include <string>

#include "ui/skin/paint_manager.h"
#include "ui/skin/render.h"

namespace {

constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kWhite = 0xFFFFFFFF;

class HiDpiImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    CPaintManagerUI::SetResourcePath(dir_.path().toStdString() + "/");
  }

  void MakeImage(const char* name, int w, int h, const std::function<QRgb(int, int)>& pixel) {
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) image.setPixel(x, y, pixel(x, y));
    }
    ASSERT_TRUE(image.save(dir_.filePath(name)));
  }

  // Draws `descriptor` over a w x h (layout pixels) device of that pixel ratio.
  static QImage Draw(const std::string& descriptor, int w, int h, qreal ratio) {
    QImage device(QSize(w, h) * ratio, QImage::Format_ARGB32);
    device.setDevicePixelRatio(ratio);
    device.fill(Qt::black);
    QPainter painter(&device);
    EXPECT_TRUE(skin::DrawImage(painter, RECT{0, 0, w, h}, descriptor)) << descriptor;
    return device;
  }

  QTemporaryDir dir_;
};

TEST_F(HiDpiImageTest, SharpFileIsDrawnOnlyWhereItExistsAndTheDeviceHasTheRoom) {
  MakeImage("pic.png", 4, 4, [](int, int) { return kRed; });
  MakeImage("pic@2x.png", 8, 8, [](int, int) { return kBlue; });
  MakeImage("plain.png", 4, 4, [](int, int) { return kGreen; });

  EXPECT_EQ(Draw("pic.png", 4, 4, 1).pixel(2, 2), kRed);
  EXPECT_EQ(Draw("pic.png", 4, 4, 2).pixel(5, 5), kBlue);
  EXPECT_EQ(Draw("plain.png", 4, 4, 2).pixel(5, 5), kGreen);
}

TEST_F(HiDpiImageTest, SourceAndCornerOfTheSharpFileAreScaled) {
  // Left half red, right half blue, at both scales.
  MakeImage("halves.png", 4, 2, [](int x, int) { return x < 2 ? kRed : kBlue; });
  MakeImage("halves@2x.png", 8, 4, [](int x, int) { return x < 4 ? kRed : kBlue; });
  EXPECT_EQ(Draw("file='halves.png' source='2,0,4,2'", 4, 4, 2).pixel(1, 1), kBlue);

  // A frame with 2-pixel red corners, white inside; 4-pixel corners at @2x.
  MakeImage("frame.png", 6, 6, [](int x, int y) { return (x < 2 || x >= 4) && (y < 2 || y >= 4) ? kRed : kWhite; });
  MakeImage("frame@2x.png", 12, 12,
            [](int x, int y) { return (x < 4 || x >= 8) && (y < 4 || y >= 8) ? kRed : kWhite; });
  const QImage drawn = Draw("file='frame.png' corner='2,2,2,2'", 20, 20, 2);
  EXPECT_EQ(drawn.pixel(3, 3), kRed);      // inside the 2-pixel corner
  EXPECT_EQ(drawn.pixel(5, 5), kWhite);    // past it
  EXPECT_EQ(drawn.pixel(36, 36), kRed);    // the opposite corner
  EXPECT_EQ(drawn.pixel(20, 20), kWhite);  // the stretched middle
}

}  // namespace
