#include "ui/skin/picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "ui/skin/paint_context.h"
#include "ui/skin/render.h"

namespace {

// The readers of some formats hand back what they could decode of a cut-off
// file, filling the rest; these checks walk the file's structure so that a
// picture still being written, or cut short, is refused instead.

uint32_t ReadLe16(const unsigned char* p) { return p[0] | (p[1] << 8); }
uint32_t ReadLe32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Segments up to the end-of-image marker; entropy-coded data after each
// start-of-scan runs to the next marker that is neither a stuffed 0xFF nor
// a restart marker.
bool JpegIsComplete(const QByteArray& data) {
  const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
  const size_t n = static_cast<size_t>(data.size());
  if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return false;
  size_t i = 2;
  while (true) {
    // Stray bytes between segments are tolerated, as decoders do.
    while (i < n && p[i] != 0xFF) ++i;
    while (i < n && p[i] == 0xFF) ++i;
    if (i >= n) return false;
    const unsigned char marker = p[i++];
    if (marker == 0xD9) return true;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (i + 2 > n) return false;
    const size_t length = (static_cast<size_t>(p[i]) << 8) | p[i + 1];
    if (length < 2 || length > n - i) return false;
    i += length;
    if (marker != 0xDA) continue;
    while (true) {
      if (i + 1 >= n) return false;
      const unsigned char next = p[i + 1];
      if (p[i] == 0xFF && next != 0x00 && next != 0xFF && !(next >= 0xD0 && next <= 0xD7)) break;
      ++i;
    }
  }
}

// Blocks up to the trailer; a file that ends right after a whole image block
// is accepted too, as some writers leave the trailer out.
bool GifIsComplete(const QByteArray& data) {
  const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
  const size_t n = static_cast<size_t>(data.size());
  if (n < 13) return false;
  size_t i = 13;
  if (p[10] & 0x80) i += 3u << ((p[10] & 7) + 1);
  const auto skipSubBlocks = [&]() {
    while (i < n) {
      const size_t size = p[i++];
      if (size == 0) return true;
      i += size;
    }
    return false;
  };
  bool sawImage = false;
  while (true) {
    if (i >= n) return sawImage && i == n;
    const unsigned char block = p[i++];
    if (block == 0x3B) return sawImage;
    if (block == 0x21) {
      if (i >= n) return false;
      ++i;  // extension label
      if (!skipSubBlocks()) return false;
    } else if (block == 0x2C) {
      if (i + 9 > n) return false;
      const unsigned char flags = p[i + 8];
      i += 9;
      if (flags & 0x80) i += 3u << ((flags & 7) + 1);
      if (i >= n) return false;
      ++i;  // LZW minimum code size
      if (!skipSubBlocks()) return false;
      sawImage = true;
    } else {
      return false;
    }
  }
}

// The pixel array must lie inside the file: for uncompressed bitmaps its size
// follows from the header, for run-length ones the header states it.
bool BmpIsComplete(const QByteArray& data) {
  const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
  const size_t n = static_cast<size_t>(data.size());
  if (n < 26 || p[0] != 'B' || p[1] != 'M') return false;
  const uint64_t offset = ReadLe32(p + 10);
  const uint32_t headerSize = ReadLe32(p + 14);
  uint64_t width = 0;
  uint64_t height = 0;
  uint64_t bitsPerPixel = 0;
  uint32_t compression = 0;
  uint64_t imageSize = 0;
  if (headerSize == 12) {
    width = ReadLe16(p + 18);
    height = ReadLe16(p + 20);
    bitsPerPixel = ReadLe16(p + 24);
  } else if (headerSize >= 40 && n >= 54) {
    width = std::abs(static_cast<int64_t>(static_cast<int32_t>(ReadLe32(p + 18))));
    height = std::abs(static_cast<int64_t>(static_cast<int32_t>(ReadLe32(p + 22))));
    bitsPerPixel = ReadLe16(p + 28);
    compression = ReadLe32(p + 30);
    imageSize = ReadLe32(p + 34);
  } else {
    return false;
  }
  constexpr uint32_t kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;
  if (offset > n || bitsPerPixel == 0 || bitsPerPixel > 64) return false;
  const uint64_t available = n - offset;
  if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields) {
    return imageSize <= available;
  }
  const uint64_t rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
  return height == 0 || rowBytes <= available / height;
}

// Only these four formats are shown. PNG needs no check of its own: its
// reader fails on a cut-off file.
bool IsComplete(const QByteArray& format, const QByteArray& data) {
  if (format == "jpeg") return JpegIsComplete(data);
  if (format == "gif") return GifIsComplete(data);
  if (format == "bmp") return BmpIsComplete(data);
  return format == "png";
}

// The pixels the control covers on the densest screen; empty while the
// control has neither a place nor a fixed size.
QSize DeviceSize(SIZE size) {
  if (size.cx <= 0 || size.cy <= 0) return {};
  qreal ratio = 1;
  for (const QScreen* screen : QGuiApplication::screens()) ratio = std::max(ratio, screen->devicePixelRatio());
  return QSize(static_cast<int>(std::ceil(size.cx * ratio)), static_cast<int>(std::ceil(size.cy * ratio)));
}

}  // namespace

struct CPictureUI::Picture {
  QImage image;
};

CPictureUI::CPictureUI() = default;

CPictureUI::~CPictureUI() = default;

const char* CPictureUI::GetClass() const { return "PictureUI"; }

bool CPictureUI::LoadPictureFile(const std::string& path) {
  ClearPicture();
  QFile file(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
  if (!file.open(QIODevice::ReadOnly) || file.size() <= 0 || file.size() > kMaxPictureFileBytes) return false;
  QByteArray data = file.readAll();
  file.close();
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  if (!reader.canRead()) return false;
  // Judged before anything is decoded: a small file may announce a huge
  // picture, and a size the header does not tell cannot be judged at all.
  const QSize full = reader.size();
  if (full.isEmpty() || static_cast<long long>(full.width()) * full.height() > kMaxPicturePixels) return false;
  if (!IsComplete(reader.format(), data)) return false;

  // The picture is drawn stretched over the control, so it is kept at no more
  // than the control's device pixels along each axis. Readers that can decode
  // at a smaller size (JPEG) then never hold the whole picture.
  const QSize device = DeviceSize(m_rcItem.IsEmpty() ? m_cxyFixed : SIZE{m_rcItem.Width(), m_rcItem.Height()});
  if (device.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize)) {
    // The reader scales before it turns the picture upright.
    QSize decodeAt = device;
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) decodeAt.transpose();
    decodeAt = decodeAt.boundedTo(full);
    if (decodeAt != full) reader.setScaledSize(decodeAt);
  }
  QImage image = reader.read();
  if (image.isNull()) return false;
  if (device.isValid()) {
    const QSize kept = device.boundedTo(image.size());
    if (kept != image.size()) image = image.scaled(kept, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  m_picture = std::make_unique<Picture>(Picture{
      image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32)});
  Invalidate();
  return true;
}

void CPictureUI::ClearPicture() {
  if (m_picture == nullptr) return;
  m_picture.reset();
  Invalidate();
}

void CPictureUI::PaintStatusImage(PaintContext& ctx) {
  if (m_picture == nullptr || m_rcItem.IsEmpty()) return;
  QPainter& painter = ctx.painter;
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.drawImage(skin::ToQRect(m_rcItem), m_picture->image);
  painter.restore();
}
