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
// A 15x15 check box of the lesson lists ("check0", "checkchapter"); a
// screen reader calls it "选中".
CCheckBoxUI* AddCheckBox(CContainerUI* row, const char* name);

// The 100x4 download progress bar "progress0" (0 to 100, at 0), placed by
// "pos" on the row.
CProgressUI* AddDownloadProgress(CContainerUI* row, const char* pos);

// A button placed by "pos" on the row, drawn by its images only; a screen
// reader calls it `readerName`.
struct FloatingButton {
  const char* name;
  const char* readerName;
  const char* image;
  const char* hotImage;
  const char* width;
  const char* height;
  const char* pos;
};
CButtonUI* AddFloatingButton(CContainerUI* row, const FloatingButton& button);

// The colour of a note that tells of a trouble ("文件已丢失", why a download stopped).
inline constexpr DWORD kRowTroubleColor = 0xFFE8A33D;

// A note beside a lesson's download state: a label placed by "pos",
// `width` pixels wide, its text right-aligned in font 2.
CLabelUI* AddFloatingNote(CContainerUI* row, const char* name, const char* text, DWORD textColor, const char* pos,
                          const char* width);
// "lostnote": "文件已丢失" on a finished lesson's row whose file is gone, in
// the same place on every lesson list.
CLabelUI* AddLostFileNote(CContainerUI* row);
// A button of text placed by "pos", in the program's green, lighter under
// the mouse (font 2, 20 pixels high).
CButtonUI* AddTextButton(CContainerUI* row, const char* name, const char* text, const char* pos, const char* width);
