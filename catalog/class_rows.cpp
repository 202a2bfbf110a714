/*
 * Assembles list rows from labels, check boxes and buttons, giving each part a name that other
 * code uses to find it again. The class list and the lesson tree fill in texts and states through
 * those names, so renaming a part here breaks the lookup there. Nothing in these functions reads
 * session data or attaches a row to a list.
 */
#include "catalog/class_rows.h"

#include "window/row_parts.h"

namespace {

// Alpha comes first: FF is opaque, then 42, 43, 45 give RGB 66, 67, 69.
constexpr DWORD kHeaderBackground = 0xFF424345;
constexpr DWORD kItemBackground = 0xFF323335;  // RGB 50, 51, 53

}  // namespace

CContainerUI* MakeGroupRow() {
  CContainerUI* row = NewRow(kHeaderBackground, 50);
  AddLabel(row, "label0", 0xFFDDDDDD, {10, 0, 0, 0})->SetAttribute("font", "1");
  AddLabel(row, "label1", 0xFF7FAF41, {20, 0, 0, 0})->SetFixedWidth(200);
  return row;
}

CContainerUI* MakeClassRow() {
  CContainerUI* row = NewRow(kItemBackground, 40);
  AddLabel(row, "label0", 0xFFAAAAAA, {50, 0, 0, 0})->SetAttribute("font", "2");
  CLabelUI* teacher = AddLabel(row, "label1", 0xFF666666, {20, 0, 0, 0});
  teacher->SetFixedWidth(120);
  teacher->SetAttribute("font", "2");
  auto* go = new CButtonUI;
  go->SetName("goBtn");
  go->SetAccessibleName("开始学习");
  go->SetBkImage("img/buttons/btn_play_01.png");
  go->SetHotImage("img/buttons/btn_play_02.png");
  go->SetAttribute("width", "79");
  go->SetAttribute("height", "16");
  // The padding centres the button: 12 above, 16 of button and 12 below make the row's height of
  // 40.
  go->SetPadding({0, 12, 0, 12});
  row->Add(go);
  return row;
}

CContainerUI* MakeChapterRow() {
  CContainerUI* row = NewRow(kHeaderBackground, kTreeRowHeight);
  row->SetAccessibleRole("treeitem");
  AddCheckBox(row, "checkchapter");
  AddLabel(row, "label0", 0xFFDDDDDD, {20, 0, 0, 0});
  return row;
}

CContainerUI* MakeLessonRow() {
  CContainerUI* row = NewRow(kItemBackground, kTreeRowHeight);
  row->SetAccessibleRole("treeitem");
  AddCheckBox(row, "check0");
  AddLabel(row, "label0", 0xFFAAAAAA, {20, 0, 0, 0})->SetAttribute("font", "2");
  AddFloatingButton(row, {"goBtn", "播放", "img/buttons/icon16_play_01.png", "img/buttons/icon16_play_02.png", "16",
                          "16", "848,12,0,0"});
  // Every part of the download state, hidden: the page shows those its lesson's state needs.
  CControlUI* parts[] = {
      AddFloatingButton(row, {"downloadBtn", "下载", "img/buttons/f_download_01.png", "img/buttons/f_download_02.png",
                              "70", "30", "700,5,0,0"}),
      AddFloatingButton(row, {"downloadedBtn", "已下载", "img/buttons/c_complete.png", "img/buttons/c_complete.png",
                              "79", "30", "695,5,0,0"}),
      AddDownloadProgress(row, "680,18,0,0"),
      AddLostFileNote(row),
  };
  for (CControlUI* part : parts) part->SetVisible(false);
  return row;
}
