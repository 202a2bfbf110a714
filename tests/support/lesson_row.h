#pragma once
// A lesson row as the catalogue builds it in code: a check box, the title,
// three floating buttons and a floating progress strip. Tests and the list
// benchmark build their lists from it.

#include <string>

#include "ui/skin/controls.h"

inline CControlUI* MakeLessonRow(const std::string& title, const std::string& userData) {
  auto* row = new CHorizontalLayoutUI;
  row->SetFixedHeight(40);
  row->SetBkColor(0xFF323335);
  auto* check = new CCheckBoxUI;
  check->SetName("check0");
  check->SetNormalImage("img/c_chose_01.png");
  check->SetSelectedImage("img/c_chose_02.png");
  check->SetAttribute("width", "15");
  check->SetAttribute("height", "15");
  check->SetPadding({10, 12, 0, 12});
  row->Add(check);
  auto* label = new CLabelUI;
  label->SetName("label0");
  label->SetText(title);
  label->SetTextColor(0xFFAAAAAA);
  label->SetPadding({20, 0, 0, 0});
  label->SetAttribute("font", "2");
  row->Add(label);
  const struct {
    const char* name;
    const char* image;
    const char* hotImage;
    const char* width;
    const char* height;
    const char* pos;
  } buttons[] = {{"downloadBtn", "img/f_download_01.png", "img/f_download_02.png", "70", "30", "700,5,0,0"},
                 {"downloadedBtn", "img/c_complete.png", "img/c_complete.png", "79", "30", "695,5,0,0"},
                 {"goBtn", "img/icon16_play_01.png", "img/icon16_play_02.png", "16", "16", "848,12,0,0"}};
  for (const auto& b : buttons) {
    auto* button = new CButtonUI;
    button->SetName(b.name);
    button->SetBkImage(b.image);
    button->SetHotImage(b.hotImage);
    button->SetAttribute("width", b.width);
    button->SetAttribute("height", b.height);
    button->SetFloat(true);
    button->SetAttribute("pos", b.pos);
    row->Add(button);
  }
  auto* progress = new CProgressUI;
  progress->SetName("progress0");
  progress->SetBkImage("img/volume_on_mid.png");
  progress->SetForeImage("img/d_download_mid.png");
  progress->SetAttribute("width", "100");
  progress->SetAttribute("height", "4");
  progress->SetFloat(true);
  progress->SetAttribute("pos", "680,18,0,0");
  progress->SetAttribute("min", "0");
  progress->SetAttribute("max", "100");
  progress->SetAttribute("value", "0");
  row->Add(progress);
  row->SetUserData(userData);
  return row;
}
