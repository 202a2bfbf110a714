#include "ui/skin/render.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRect>
#include <algorithm>
#include <chrono>
#include <map>
#include <tuple>
#include <unordered_map>

#include "ui/skin/attributes.h"
#include "ui/skin/label.h"
#include "ui/skin/paint_manager.h"

namespace skin {
namespace {

// A parsed image descriptor and the image it names.
struct ImageDesc {
  std::string file;
  RECT source;
  RECT dest;
  RECT corner;
  bool hasSource = false;
  bool hasDest = false;
  int fade = 255;
  const QImage* image = nullptr;  // resolved for `generation`
  unsigned generation = 0;
  const QImage* sharp = nullptr;  // the @2x file, resolved for `sharpGeneration`
  unsigned sharpGeneration = 0;
};

unsigned g_generation = 1;

// A file that failed to load is tried again after this long: the program
// may still be downloading it.
constexpr std::chrono::seconds kMissingRetry{1};

struct CachedImage {
  QImage image;  // null: the file did not load
  std::chrono::steady_clock::time_point triedAt;
};

// Images by resolved path. Nodes are stable, so descriptors keep pointers
// into it.
std::unordered_map<std::string, CachedImage>& Images() {
  static std::unordered_map<std::string, CachedImage> images;
  return images;
}

std::unordered_map<std::string, ImageDesc>& Descriptors() {
  static std::unordered_map<std::string, ImageDesc> descriptors;
  return descriptors;
}

const QImage* LoadImage(const std::string& file, bool reportMissing = true) {
  if (file.empty()) return nullptr;
  const std::string path = file.front() == '/' ? file : CPaintManagerUI::GetResourcePath() + file;
  auto [it, inserted] = Images().try_emplace(path);
  CachedImage& entry = it->second;
  const auto now = std::chrono::steady_clock::now();
  if (entry.image.isNull() && (inserted || now - entry.triedAt >= kMissingRetry)) {
    entry.triedAt = now;
    const QImage image(QString::fromStdString(path));
    if (image.isNull()) {
      if (reportMissing) CPaintManagerUI::ReportUnknown("missing image " + path);
    } else {
      entry.image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
  }
  return entry.image.isNull() ? nullptr : &entry.image;
}

ImageDesc Parse(const std::string& descriptor) {
  ImageDesc desc;
  if (descriptor.find('=') == std::string::npos) {
    desc.file = descriptor;
    return desc;
  }
  for (const auto& [name, value] : ParseAttributeList(descriptor)) {
    if (name == "file") {
      desc.file = value;
    } else if (name == "source") {
      desc.source = ParseRect(value);
      desc.hasSource = true;
    } else if (name == "dest") {
      desc.dest = ParseRect(value);
      desc.hasDest = true;
    } else if (name == "corner") {
      desc.corner = ParseRect(value);
    } else if (name == "fade") {
      desc.fade = std::clamp(ParseInt(value), 0, 255);
    } else {
      CPaintManagerUI::ReportUnknown("unknown image attribute " + name);
    }
  }
  return desc;
}

ImageDesc& Describe(const std::string& descriptor) {
  auto [it, inserted] = Descriptors().try_emplace(descriptor);
  ImageDesc& desc = it->second;
  if (inserted) desc = Parse(descriptor);
  if (desc.generation != g_generation || desc.image == nullptr) {
    desc.image = LoadImage(desc.file);
    desc.generation = g_generation;
  }
  return desc;
}

// "img/a.png" -> "img/a@2x.png": the same picture at twice the size.
std::string SharpFileName(const std::string& file) {
  const size_t dot = file.rfind('.');
  const size_t slash = file.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return file + "@2x";
  return file.substr(0, dot) + "@2x" + file.substr(dot);
}

// The picture to draw for `desc` on a device with that pixel ratio: the
// file's @2x variant when the device has more pixels than the layout and the
// variant exists (`scale` is then 2), otherwise the file itself.
const QImage* PictureFor(ImageDesc& desc, qreal devicePixelRatio, int& scale) {
  scale = 1;
  if (devicePixelRatio <= 1) return desc.image;
  if (desc.sharpGeneration != g_generation || desc.sharp == nullptr) {
    desc.sharp = LoadImage(SharpFileName(desc.file), false);
    desc.sharpGeneration = g_generation;
  }
  if (desc.sharp == nullptr) return desc.image;
  scale = 2;
  return desc.sharp;
}

// Splits [start, start + length) into three spans: `a`, the middle, `b`.
// The borders shrink when they do not fit.
void Split(int start, int length, int a, int b, int out[4]) {
  a = std::clamp(a, 0, length);
  b = std::clamp(b, 0, length - a);
  out[0] = start;
  out[1] = start + a;
  out[2] = start + length - b;
  out[3] = start + length;
}

// Nine-patch: the corners keep their size, edges stretch along one axis and
// the middle stretches both ways. No corner is a plain stretch. `scale` is the
// image's pixels per layout pixel: its corners are that much larger.
void DrawNinePatch(QPainter& painter, const QRect& dst, const QImage& image, const QRect& src, const RECT& corner,
                   int scale) {
  if (corner == RECT{}) {
    painter.drawImage(dst, image, src);
    return;
  }
  int dx[4], dy[4], sx[4], sy[4];
  Split(dst.x(), dst.width(), corner.left, corner.right, dx);
  Split(dst.y(), dst.height(), corner.top, corner.bottom, dy);
  Split(src.x(), src.width(), corner.left * scale, corner.right * scale, sx);
  Split(src.y(), src.height(), corner.top * scale, corner.bottom * scale, sy);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const QRect d(dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]);
      const QRect s(sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
      if (!d.isEmpty() && !s.isEmpty()) painter.drawImage(d, image, s);
    }
  }
}

}  // namespace

QRect ToQRect(const RECT& rc) { return QRect(rc.left, rc.top, rc.Width(), rc.Height()); }

bool Intersects(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

RECT Intersection(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

RECT Deflate(const RECT& rc, const RECT& by) {
  return RECT{rc.left + by.left, rc.top + by.top, rc.right - by.right, rc.bottom - by.bottom};
}

void ResourcePathChanged() { ++g_generation; }

bool DrawImage(QPainter& painter, const RECT& item, const std::string& descriptor) {
  if (descriptor.empty()) return false;
  ImageDesc& desc = Describe(descriptor);
  if (desc.image == nullptr) return false;
  int scale = 1;
  const QPaintDevice* device = painter.device();
  const QImage& image = *PictureFor(desc, device ? device->devicePixelRatioF() : 1.0, scale);
  RECT dest = item;
  if (desc.hasDest) {
    dest = RECT{item.left + desc.dest.left, item.top + desc.dest.top, std::min(item.left + desc.dest.right, item.right),
                std::min(item.top + desc.dest.bottom, item.bottom)};
  }
  const QRect whole = image.rect();
  const QRect source(desc.source.left * scale, desc.source.top * scale, desc.source.Width() * scale,
                     desc.source.Height() * scale);
  const QRect src = desc.hasSource ? source.intersected(whole) : whole;
  if (dest.IsEmpty() || src.isEmpty()) return true;
  const qreal opacity = painter.opacity();
  if (desc.fade < 255) painter.setOpacity(opacity * desc.fade / 255.0);
  DrawNinePatch(painter, ToQRect(dest), image, src, desc.corner, scale);
  painter.setOpacity(opacity);
  return true;
}

const QFont& FontFor(const FontInfo& info) {
  using Key = std::tuple<std::string, int, bool, bool, bool>;
  static std::map<Key, QFont> fonts;
  const Key key{info.name, info.size, info.bold, info.underline, info.italic};
  auto [it, inserted] = fonts.try_emplace(key);
  if (inserted) {
    QFont& font = it->second;
    // A family that is not installed falls back through fontconfig, which
    // also supplies the glyphs (CJK) the family lacks.
    if (!info.name.empty()) font.setFamily(QString::fromStdString(info.name));
    font.setPixelSize(info.size > 0 ? info.size : 12);
    font.setBold(info.bold);
    font.setUnderline(info.underline);
    font.setItalic(info.italic);
  }
  return it->second;
}

const QFont& FontFor(const CPaintManagerUI* manager, int index) {
  static const FontInfo kNoWindowFont;
  const FontInfo* info = manager ? manager->GetFont(index) : nullptr;
  if (info == nullptr) info = manager ? &manager->GetDefaultFont() : &kNoWindowFont;
  return FontFor(*info);
}

void DrawText(QPainter& painter, const RECT& rc, const std::string& text, DWORD argb, const QFont& font, UINT style) {
  if (text.empty() || rc.IsEmpty() || (argb >> 24) == 0) return;
  const QRect box = ToQRect(rc);
  int flags = (style & DT_CENTER) ? Qt::AlignHCenter : (style & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
  flags |= (style & DT_VCENTER) ? Qt::AlignVCenter : (style & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
  QString str = QString::fromStdString(text);
  if (style & DT_SINGLELINE) {
    flags |= Qt::TextSingleLine;
    if (style & DT_END_ELLIPSIS) str = QFontMetrics(font).elidedText(str, Qt::ElideRight, box.width());
  } else if (style & DT_WORDBREAK) {
    flags |= Qt::TextWordWrap;
  }
  painter.save();
  painter.setClipRect(box, Qt::IntersectClip);
  painter.setFont(font);
  painter.setPen(QColor::fromRgba(argb));
  painter.drawText(box, flags, str);
  painter.restore();
}

void FillRect(QPainter& painter, const RECT& rc, DWORD argb) {
  if ((argb >> 24) == 0 || rc.IsEmpty()) return;
  painter.fillRect(ToQRect(rc), QColor::fromRgba(argb));
}

void DrawBorder(QPainter& painter, const RECT& rc, int size, DWORD argb) {
  if (size <= 0) return;
  size = std::min({size, rc.Width(), rc.Height()});
  FillRect(painter, {rc.left, rc.top, rc.right, rc.top + size}, argb);
  FillRect(painter, {rc.left, rc.bottom - size, rc.right, rc.bottom}, argb);
  FillRect(painter, {rc.left, rc.top + size, rc.left + size, rc.bottom - size}, argb);
  FillRect(painter, {rc.right - size, rc.top + size, rc.right, rc.bottom - size}, argb);
}

}  // namespace skin
