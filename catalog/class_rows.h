#pragma once
// The rows of the catalogue's lists, built in code: the group and class rows
// of the class list, the chapter and lesson rows of the class page. The
// caller adds a row to its list, which then owns it. UI thread only.

#include <string>

#include "ui/skin/controls.h"

// A group: "label0" its name, "label1" its expiry date.
CContainerUI* MakeGroupRow();
// A class: "label0" its name, "label1" its teacher, "goBtn" opens it.
CContainerUI* MakeClassRow();
// A chapter: "checkchapter" checks its lessons, "label0" its name.
CContainerUI* MakeChapterRow();
// A lesson: "check0", "label0" its title and "goBtn", which plays it. The
// class page keeps where its lesson stands (the row's tag says where). The
// controls of its download state
// are made only when the state first needs them (LessonStatePart): a class
// of thousands of lessons shows one of three on each row.
CContainerUI* MakeLessonRow();
// The lesson row's download-state control `name` ("downloadBtn",
// "downloadedBtn", "progress0" or "lostnote", which says "文件已丢失"), made
// hidden when the row has none yet; null for another name.
CControlUI* LessonStatePart(CContainerUI* row, const std::string& name);
