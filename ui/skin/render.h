#pragma once
// Internal: the image cache shared by every window, image descriptors,
// fonts and the drawing helpers controls paint with. UI thread only (the
// image cache is not locked).

#include <string>

#include "ui/runtime/win_types.h"

class QFont;
class QPainter;
class QRect;
struct FontInfo;
class CPaintManagerUI;

namespace skin {

QRect ToQRect(const RECT& rc);
bool Intersects(const RECT& a, const RECT& b);
RECT Intersection(const RECT& a, const RECT& b);
// `rc` shrunk by the four sides of `by`.
RECT Deflate(const RECT& rc, const RECT& by);

// Forgets resolved images after the resource path changed.
void ResourcePathChanged();

// Draws an image descriptor: a plain path (stretched over `item`) or
// file='..' source='l,t,r,b' dest='l,t,r,b' corner='l,t,r,b' fade='0..255'.
// dest is relative to `item`. False when the image cannot be loaded. On a
// device with a pixel ratio above 1 the file's "@2x" variant (a.png ->
// a@2x.png, twice the size) is drawn when it exists; source and corner stay
// in the plain file's pixels.
bool DrawImage(QPainter& painter, const RECT& item, const std::string& descriptor);

// The Qt font for a font table entry (cached).
const QFont& FontFor(const FontInfo& info);
// Font `index` of the window's table, or its default font (also without a window).
const QFont& FontFor(const CPaintManagerUI* manager, int index);

// Draws text in `rc` with DT_* style bits; nothing is painted outside `rc`.
void DrawText(QPainter& painter, const RECT& rc, const std::string& text, DWORD argb, const QFont& font, UINT style);

void FillRect(QPainter& painter, const RECT& rc, DWORD argb);
// A border of `size` pixels inside `rc`.
void DrawBorder(QPainter& painter, const RECT& rc, int size, DWORD argb);

}  // namespace skin
