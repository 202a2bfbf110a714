// The picture control: pictures in every format it reads are stretched over
// the control, and files it must not show leave the skin's background.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/skin_canvas.h"
#include "ui/skin/controls.h"

namespace {

constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kYellow = 0xFFFFFF00;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kGrey = 0xFF808080;

// The cover's place on the class page.
constexpr RECT kCover{45, 15, 250, 145};
constexpr int kWindowWidth = 300;
constexpr int kWindowHeight = 160;
const char* const kSkin = R"(<Container bkcolor="#FFFFFFFF">
    <Picture name="cover" float="true" pos="45,15,250,145" bkimage="grey.png"/></Container>)";

// Red, green, blue and yellow quarters (top left, top right, bottom left,
// bottom right).
QImage Quarters(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.fillRect(0, 0, w / 2, h / 2, QColor::fromRgb(kRed));
  painter.fillRect(w / 2, 0, w - w / 2, h / 2, QColor::fromRgb(kGreen));
  painter.fillRect(0, h / 2, w / 2, h - h / 2, QColor::fromRgb(kBlue));
  painter.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor::fromRgb(kYellow));
  return image;
}

void PutLe16(QByteArray& out, int v) {
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>((v >> 8) & 0xFF));
}

void PutLe32(QByteArray& out, uint32_t v) {
  PutLe16(out, static_cast<int>(v & 0xFFFF));
  PutLe16(out, static_cast<int>(v >> 16));
}

void PutBe32(QByteArray& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.append(static_cast<char>((v >> shift) & 0xFF));
}

// A GIF of a four-colour picture. Qt writes no GIF, so this encodes one: a
// clear code before every second pixel keeps the LZW codes three bits wide.
QByteArray EncodeGif(const QImage& image) {
  const QRgb palette[] = {kRed, kGreen, kBlue, kYellow};
  QByteArray out("GIF89a");
  PutLe16(out, image.width());
  PutLe16(out, image.height());
  out.append("\x81\0\0", 3);  // a global table of four colours
  for (const QRgb c : palette) {
    out.append(static_cast<char>(qRed(c)));
    out.append(static_cast<char>(qGreen(c)));
    out.append(static_cast<char>(qBlue(c)));
  }
  out.append('\x2C');
  PutLe16(out, 0);
  PutLe16(out, 0);
  PutLe16(out, image.width());
  PutLe16(out, image.height());
  out.append('\0');
  out.append('\x02');  // LZW minimum code size
  QByteArray codes;
  uint32_t bits = 0;
  int count = 0;
  const auto put = [&](int code) {
    bits |= static_cast<uint32_t>(code) << count;
    for (count += 3; count >= 8; count -= 8, bits >>= 8) codes.append(static_cast<char>(bits & 0xFF));
  };
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (n++ % 2 == 0) put(4);
      put(static_cast<int>(std::find(std::begin(palette), std::end(palette), image.pixel(x, y)) - palette));
    }
  }
  put(5);
  if (count > 0) codes.append(static_cast<char>(bits & 0xFF));
  for (qsizetype i = 0; i < codes.size(); i += 255) {
    const QByteArray block = codes.mid(i, 255);
    out.append(static_cast<char>(block.size()));
    out.append(block);
  }
  out.append('\0');
  out.append('\x3B');
  return out;
}

QByteArray Encode(const QImage& image, const char* format) {
  if (std::string(format) == "gif") return EncodeGif(image);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const bool jpeg = std::string(format) == "jpeg";
  EXPECT_TRUE(image.save(&buffer, format, jpeg ? 95 : -1)) << format;
  return bytes;
}

uint32_t Crc32(const QByteArray& bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (const char byte : bytes) {
    crc ^= static_cast<unsigned char>(byte);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

void PutPngChunk(QByteArray& out, const char* type, const QByteArray& body) {
  PutBe32(out, static_cast<uint32_t>(body.size()));
  const QByteArray typed = QByteArray(type) + body;
  out.append(typed);
  PutBe32(out, Crc32(typed));
}

// A well-formed PNG that announces width x height pixels and holds none.
QByteArray PngHeaderOnly(uint32_t width, uint32_t height) {
  QByteArray out("\x89PNG\r\n\x1A\n", 8);
  QByteArray header;
  PutBe32(header, width);
  PutBe32(header, height);
  header.append("\x08\x06\0\0\0", 5);  // 8-bit RGBA
  PutPngChunk(out, "IHDR", header);
  PutPngChunk(out, "IEND", {});
  return out;
}

// A BMP header of a 24-bit width x height picture without its pixels.
QByteArray BmpHeaderOnly(uint32_t width, uint32_t height) {
  QByteArray out("BM");
  const uint32_t rowBytes = (width * 3 + 3) / 4 * 4;
  PutLe32(out, 54 + rowBytes * height);
  PutLe32(out, 0);
  PutLe32(out, 54);
  PutLe32(out, 40);
  PutLe32(out, width);
  PutLe32(out, height);
  PutLe16(out, 1);
  PutLe16(out, 24);
  for (int i = 0; i < 6; ++i) PutLe32(out, 0);
  return out;
}

bool Near(QRgb actual, QRgb expected) {
  constexpr int kTolerance = 48;  // JPEG is lossy
  return std::abs(qRed(actual) - qRed(expected)) <= kTolerance &&
         std::abs(qGreen(actual) - qGreen(expected)) <= kTolerance &&
         std::abs(qBlue(actual) - qBlue(expected)) <= kTolerance;
}

struct Probe {
  const char* where;
  QPoint at;  // in window pixels
  QRgb expected;
};

// Where the quarters of a picture stretched over the cover must show, from
// its corners to near its middle, and the window around it.
std::vector<Probe> QuarterProbes() {
  const QPoint tl(kCover.left, kCover.top);
  const QPoint middle = tl + QPoint(kCover.Width() / 2, kCover.Height() / 2);
  const int w = kCover.Width();
  const int h = kCover.Height();
  return {
      {"top left corner", tl + QPoint(1, 1), kRed},
      {"top right corner", tl + QPoint(w - 2, 1), kGreen},
      {"bottom left corner", tl + QPoint(1, h - 2), kBlue},
      {"bottom right corner", tl + QPoint(w - 2, h - 2), kYellow},
      {"left of and above the middle", middle + QPoint(-20, -20), kRed},
      {"right of and above the middle", middle + QPoint(20, -20), kGreen},
      {"left of and below the middle", middle + QPoint(-20, 20), kBlue},
      {"right of and below the middle", middle + QPoint(20, 20), kYellow},
      {"outside, above and left", tl - QPoint(1, 1), kWhite},
      {"outside, below and right", QPoint(kCover.right, kCover.bottom), kWhite},
  };
}

class PictureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_dir = std::make_unique<QTemporaryDir>();
    QImage grey(8, 8, QImage::Format_RGB32);
    grey.fill(kGrey);
    ASSERT_TRUE(grey.save(s_dir->filePath("grey.png")));
  }
  static void TearDownTestSuite() { s_dir.reset(); }

  void SetUp() override {
    CPaintManagerUI::SetResourcePath(s_dir->path().toStdString() + "/");
    m_pm = BuildSkin(kSkin, kWindowWidth, kWindowHeight);
    m_cover = dynamic_cast<CPictureUI*>(m_pm->FindControl("cover"));
    ASSERT_NE(m_cover, nullptr);
  }

  static std::string WriteFile(const std::string& name, const QByteArray& bytes) {
    const QString path = s_dir->filePath(QString::fromStdString(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path.toStdString();
  }

  // Paints the `dirty` part of the window (all by default) over black.
  QImage Paint(RECT dirty = {0, 0, kWindowWidth, kWindowHeight}) {
    return PaintSkin(*m_pm, kWindowWidth, kWindowHeight, 0xFF000000, dirty);
  }

  static void ExpectProbes(const QImage& image, const std::vector<Probe>& probes, const std::string& what) {
    for (const Probe& p : probes) {
      EXPECT_TRUE(Near(image.pixel(p.at), p.expected))
          << what << ", " << p.where << ": " << QColor(image.pixel(p.at)).name().toStdString() << " instead of "
          << QColor(p.expected).name().toStdString();
    }
  }

  static std::unique_ptr<QTemporaryDir> s_dir;
  std::unique_ptr<CPaintManagerUI> m_pm;
  CPictureUI* m_cover = nullptr;
};

std::unique_ptr<QTemporaryDir> PictureTest::s_dir;

TEST_F(PictureTest, TheSkinTagMakesAPictureControlThatShowsItsBackgroundUntilLoaded) {
  EXPECT_STREQ(m_cover->GetClass(), "PictureUI");
  EXPECT_TRUE(m_cover->IsFloat());
  EXPECT_EQ(m_cover->GetBkImage(), "grey.png");
  EXPECT_FALSE(m_cover->HasPicture());
  const QImage image = Paint();
  EXPECT_EQ(m_cover->GetPos(), kCover);
  EXPECT_EQ(image.pixel(kCover.left, kCover.top), kGrey);
  EXPECT_EQ(image.pixel(kCover.right - 1, kCover.bottom - 1), kGrey);
  EXPECT_EQ(image.pixel(kCover.right, kCover.bottom), kWhite);
}

TEST_F(PictureTest, EveryFormatAndShapeIsStretchedOverTheWholeControl) {
  const QSize shapes[] = {{410, 260}, {100, 100}, {60, 300}, {1200, 900}};
  const char* const formats[] = {"png", "jpeg", "bmp", "gif"};
  // The first picture loads before the window was ever laid out, when the
  // control knows only its fixed size; the others load into its place.
  for (const char* format : formats) {
    for (const QSize shape : shapes) {
      const std::string what =
          std::string(format) + " " + std::to_string(shape.width()) + "x" + std::to_string(shape.height());
      const std::string path =
          WriteFile("cover." + std::string(format), Encode(Quarters(shape.width(), shape.height()), format));
      ASSERT_TRUE(m_cover->LoadPictureFile(path)) << what;
      EXPECT_TRUE(m_cover->HasPicture()) << what;
      ExpectProbes(Paint(), QuarterProbes(), what);
    }
  }
}

TEST_F(PictureTest, ThePictureStaysForEveryRepaintUntilCleared) {
  ASSERT_TRUE(m_cover->LoadPictureFile(WriteFile("kept.png", Encode(Quarters(410, 260), "png"))));
  ExpectProbes(Paint(), QuarterProbes(), "first paint");
  ExpectProbes(Paint(), QuarterProbes(), "second paint");
  // A repaint of the bottom half alone redraws that half from the same picture.
  const QImage half = Paint(RECT{0, 80, kWindowWidth, kWindowHeight});
  EXPECT_TRUE(Near(half.pixel(kCover.left + 1, kCover.bottom - 2), kBlue));
  EXPECT_TRUE(Near(half.pixel(kCover.right - 2, kCover.bottom - 2), kYellow));
  EXPECT_EQ(half.pixel(kCover.left + 1, kCover.top + 1), 0xFF000000u);  // outside the dirty part

  m_cover->ClearPicture();
  EXPECT_FALSE(m_cover->HasPicture());
  EXPECT_EQ(Paint().pixel(kCover.left + 1, kCover.top + 1), kGrey);
}

TEST_F(PictureTest, FilesThatCannotBeShownLeaveTheBackground) {
  const QByteArray png = Encode(Quarters(410, 260), "png");
  const QByteArray jpeg = Encode(Quarters(410, 260), "jpeg");
  const QByteArray gif = EncodeGif(Quarters(410, 260));
  const QByteArray bmp = Encode(Quarters(410, 260), "bmp");
  // A small, valid picture file whose size is over the limit: decoding it
  // would need far more memory than the file suggests.
  static_assert(5000LL * 5000 > CPictureUI::kMaxPicturePixels);
  QImage bomb(5000, 5000, QImage::Format_Mono);
  bomb.fill(0);
  const QByteArray bombPng = Encode(bomb, "png");
  ASSERT_LT(bombPng.size(), 100000);

  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"empty", {}},
      {"not a picture", "<html><body>404 Not Found</body></html>"},
      {"PNG signature and then nothing sensible", QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(200, 'x')},
      {"truncated PNG", png.left(png.size() / 2)},
      {"PNG without its end", png.left(png.size() - 12)},
      {"truncated JPEG", jpeg.left(jpeg.size() / 2)},
      {"JPEG without its end marker", jpeg.left(jpeg.size() - 2)},
      {"truncated GIF", gif.left(gif.size() / 2)},
      {"truncated BMP", bmp.left(bmp.size() / 2)},
      {"PNG header announcing 100000x100000", PngHeaderOnly(100000, 100000)},
      {"BMP header announcing 100000x100000", BmpHeaderOnly(100000, 100000)},
      {"valid PNG of 5000x5000", bombPng},
  };
  const std::string good = WriteFile("good.png", png);
  for (const auto& c : cases) {
    // A refused file also takes away the picture shown before.
    ASSERT_TRUE(m_cover->LoadPictureFile(good)) << c.what;
    EXPECT_FALSE(m_cover->LoadPictureFile(WriteFile("refused", c.bytes))) << c.what;
    EXPECT_FALSE(m_cover->HasPicture()) << c.what;
    const QImage image = Paint();
    EXPECT_EQ(image.pixel(kCover.left + 1, kCover.top + 1), kGrey) << c.what;
    EXPECT_EQ(image.pixel(kCover.right - 2, kCover.bottom - 2), kGrey) << c.what;
  }
  EXPECT_FALSE(m_cover->LoadPictureFile((s_dir->path() + "/no-such-cover.png").toStdString()));
  EXPECT_FALSE(m_cover->LoadPictureFile(""));
}

TEST_F(PictureTest, AUtf8PathIsFound) {
  const std::string path = WriteFile("封面 cover.png", Encode(Quarters(410, 260), "png"));
  ASSERT_TRUE(m_cover->LoadPictureFile(path));
  ExpectProbes(Paint(), QuarterProbes(), "UTF-8 path");
}

}  // namespace
