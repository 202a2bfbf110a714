#pragma once
// The pieces that the rows of the lesson lists (the class page's and the
// download page's) are built from in code: a fixed-height horizontal row,
// its labels, its check boxes and its floating image buttons. The caller
// adds a row to its list, which then owns it. UI thread only.

#include "ui/skin/controls.h"

// A horizontal row of `height` pixels on `background` (ARGB).
CContainerUI* NewRow(DWORD background, int height);
// A label named `name` with that name as placeholder text, which the list
// builder replaces.
CLabelUI* AddLabel(CContainerUI* row, const char* name, DWORD textColor, RECT padding);
// A 15x15 check box of the lesson lists ("check0", "checkchapter").
CCheckBoxUI* AddCheckBox(CContainerUI* row, const char* name);

// The 100x4 download progress bar "progress0" (0 to 100, at 0), placed by
// "pos" on the row.
CProgressUI* AddDownloadProgress(CContainerUI* row, const char* pos);

// A button placed by "pos" on the row, drawn by its images only.
struct FloatingButton {
  const char* name;
  const char* image;
  const char* hotImage;
  const char* width;
  const char* height;
  const char* pos;
};
CButtonUI* AddFloatingButton(CContainerUI* row, const FloatingButton& button);
