#include "ui/skin/video_frame.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <algorithm>

#include "ui/skin/paint_context.h"
#include "ui/skin/render.h"

namespace {

bool IsWhole(const VideoFrame& frame) {
  if (frame.width <= 0 || frame.height <= 0 || frame.pitch < frame.width * 4) return false;
  return frame.bytes.size() >= static_cast<size_t>(frame.pitch) * static_cast<size_t>(frame.height);
}

// The largest rectangle of the picture's shape inside `area`, centred.
QRectF FitInside(const QRectF& area, int width, int height) {
  const double scale = std::min(area.width() / width, area.height() / height);
  const double w = width * scale;
  const double h = height * scale;
  return QRectF(area.left() + (area.width() - w) / 2, area.top() + (area.height() - h) / 2, w, h);
}

}  // namespace

CVideoFrameUI::CVideoFrameUI() = default;

CVideoFrameUI::~CVideoFrameUI() = default;

const char* CVideoFrameUI::GetClass() const { return "VideoFrameUI"; }

void CVideoFrameUI::ShowFrame(std::shared_ptr<const VideoFrame> frame) {
  if (frame == nullptr || !IsWhole(*frame)) {
    ClearFrame();
    return;
  }
  m_frame = std::move(frame);
  Invalidate();
}

void CVideoFrameUI::ClearFrame() {
  m_frame.reset();
  Invalidate();
}

void CVideoFrameUI::PaintStatusImage(PaintContext& ctx) {
  if (m_rcItem.IsEmpty()) return;
  QPainter& painter = ctx.painter;
  const QRect area = skin::ToQRect(m_rcItem);
  painter.fillRect(area, Qt::black);
  if (m_frame == nullptr) return;
  // Blue, green, red, unused in memory is Qt's 0xffRRGGBB read as a 32-bit
  // word on a little-endian machine. The unused byte may hold anything, so
  // the picture is made opaque before it is drawn.
  const QImage wrapped(m_frame->bytes.data(), m_frame->width, m_frame->height, m_frame->pitch, QImage::Format_RGB32);
  const QImage opaque = wrapped.convertToFormat(QImage::Format_RGBX8888);
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.drawImage(FitInside(QRectF(area), m_frame->width, m_frame->height), opaque);
  painter.restore();
}
