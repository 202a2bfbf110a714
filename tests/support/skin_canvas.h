#pragma once
// Test helpers for the skin library's painting: a window-less paint manager
// built from skin text and laid out at a size, and its painting into an image.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <memory>
#include <string>

#include "ui/runtime/native_host.h"
#include "ui/runtime/win_messages.h"
#include "ui/skin/controls.h"

// Builds `xml` into a new paint manager laid out at w x h.
inline std::unique_ptr<CPaintManagerUI> BuildSkin(const std::string& xml, int w, int h) {
  auto pm = std::make_unique<CPaintManagerUI>();
  CDialogBuilder builder;
  CControlUI* root = builder.CreateFromText(xml, nullptr, pm.get());
  EXPECT_NE(root, nullptr) << builder.GetLastError();
  pm->AttachDialog(root);
  LRESULT result = 0;
  pm->MessageHandler(WM_SIZE, 0, MakeLParam(w, h), result);
  return pm;
}

// Paints the `dirty` part of the manager's w x h area over `background`.
inline QImage PaintSkin(CPaintManagerUI& pm, int w, int h, QRgb background, RECT dirty) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(background);
  QPainter painter(&image);
  PaintRequest request{&painter, dirty};
  LRESULT result = 0;
  EXPECT_TRUE(pm.MessageHandler(WM_PAINT, reinterpret_cast<WPARAM>(&request), 0, result));
  return image;
}
