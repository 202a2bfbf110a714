#pragma once
// CPictureUI: shows a picture file (PNG, JPEG, GIF or BMP) stretched over the
// whole control, above its background, for pictures the program fetches at
// run time (covers). The skin's bkcolor and bkimage show while there is none.
// UI thread only: a worker downloads the file, the UI thread loads it.

#include <memory>
#include <string>

#include "ui/skin/control.h"

class CPictureUI : public CControlUI {
 public:
  // Larger pictures are refused, judged by the size their file announces.
  static constexpr long long kMaxPicturePixels = 16LL * 1024 * 1024;
  // Larger files are refused without being read.
  static constexpr long long kMaxPictureFileBytes = 32LL * 1024 * 1024;

  CPictureUI();
  ~CPictureUI() override;
  const char* GetClass() const override;

  // Decodes the picture at `path` (UTF-8) and shows it; the picture is kept
  // at about the control's size (as laid out, or its fixed size). A missing,
  // empty, truncated, oversized or undecodable file leaves no picture and
  // returns false. UI thread only; it decodes on the calling thread.
  bool LoadPictureFile(const std::string& path);
  // UI thread only.
  void ClearPicture();
  bool HasPicture() const { return m_picture != nullptr; }

 protected:
  void PaintStatusImage(PaintContext& ctx) override;

 private:
  struct Picture;
  std::unique_ptr<Picture> m_picture;  // null: no picture
};
