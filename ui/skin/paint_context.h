#pragma once
// Internal: what a control paints with. UI thread only.

class QPainter;
class CPaintManagerUI;

struct PaintContext {
  QPainter& painter;
  // The window's paint manager (fonts); may be null when painting a tree
  // that belongs to no window.
  const CPaintManagerUI* manager = nullptr;
};
