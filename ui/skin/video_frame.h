#pragma once
// CVideoFrameUI: shows the newest picture of a playing video, scaled to fit
// the control with its aspect ratio kept and black bars beside or above and
// below it; all black while there is no picture. UI thread only: the player
// hands over its newest picture with UiLatest (ui/runtime/ui_thread.h).

#include <memory>
#include <vector>

#include "ui/skin/control.h"

// One decoded video picture: `height` lines of `pitch` bytes, each pixel four
// bytes in the memory order of libVLC's "RV32" chroma on a little-endian
// machine: blue, green, red, then one unused byte.
struct VideoFrame {
  int width = 0;
  int height = 0;
  int pitch = 0;
  std::vector<unsigned char> bytes;
};

class CVideoFrameUI : public CControlUI {
 public:
  CVideoFrameUI();
  ~CVideoFrameUI() override;
  const char* GetClass() const override;

  // UI thread. Shows `frame` from the next paint on, until another frame or
  // ClearFrame. The frame is kept, not copied; it must not change afterwards.
  // A null frame, or one whose bytes are fewer than its size needs, clears.
  void ShowFrame(std::shared_ptr<const VideoFrame> frame);
  // UI thread.
  void ClearFrame();
  bool HasFrame() const { return m_frame != nullptr; }

 protected:
  void PaintStatusImage(PaintContext& ctx) override;

 private:
  std::shared_ptr<const VideoFrame> m_frame;  // null: no picture
};
