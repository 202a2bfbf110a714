#pragma once
// The rows of the catalogue's lists, built in code: the group and class rows
// of the class list, the chapter and lesson rows of the class page. The
// caller adds a row to its list, which then owns it. UI thread only.

#include "ui/skin/controls.h"

// A group: "label0" its name, "label1" its expiry date.
CContainerUI* MakeGroupRow();
// A class: "label0" its name, "label1" its teacher, "goBtn" opens it.
CContainerUI* MakeClassRow();
// The height of the chapter and lesson rows.
inline constexpr int kTreeRowHeight = 40;
// A chapter: "checkchapter" checks its lessons, "label0" its name.
CContainerUI* MakeChapterRow();
// A lesson: "check0", "label0" its title, "goBtn", which plays it, and the
// controls of its download state, hidden: "downloadBtn", "downloadedBtn",
// "progress0" and "lostnote", which says "文件已丢失". The class page makes
// lesson rows only for the lessons in view and shows a lesson in them.
CContainerUI* MakeLessonRow();
