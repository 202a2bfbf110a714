/*
 * Builds a history row as a small tree: a horizontal row with two layouts, one for the lesson and
 * one for the time and the buttons, whose contents float at fixed places. The helpers create a
 * control and set its look, then Place names it, sizes it and adds it to its parent, so the list
 * builder can find the parts by name. The finished row has no parent until the caller adds it.
 */
#include "history/history_rows.h"

namespace {

// A control placed by "pos" inside its layout rather than laid out with it.
struct Floating {
  const char* name;
  const char* pos;
  int width;
  int height;
};

void Place(CControlUI* control, CContainerUI* parent, const Floating& f) {
  control->SetName(f.name);
  control->SetFloat(true);
  // The positions used here give only left and top, with 0 for the other two numbers; the size
  // comes from the two calls that follow.
  control->SetAttribute("pos", f.pos);
  control->SetFixedWidth(f.width);
  control->SetFixedHeight(f.height);
  parent->Add(control);
}

// A label with a placeholder text, which the list builder replaces at once.
CLabelUI* AddLabel(CContainerUI* parent, const Floating& f, DWORD textColor) {
  auto* label = new CLabelUI;
  label->SetText(f.name);
  label->SetTextColor(textColor);
  Place(label, parent, f);
  return label;
}

void AddButton(CContainerUI* parent, const Floating& f, const char* image, const char* hotImage) {
  auto* button = new CButtonUI;
  button->SetBkImage(image);
  button->SetHotImage(hotImage);
  Place(button, parent, f);
}

CContainerUI* AddLayout(CContainerUI* parent, const char* name) {
  auto* layout = new CHorizontalLayoutUI;
  layout->SetName(name);
  parent->Add(layout);
  return layout;
}

constexpr DWORD kRowBackground = 0xFF2A2B2D;
constexpr int kRowHeight = 60;
constexpr int kTextFont = 2;

}  // namespace

CContainerUI* MakeHistoryRow() {
  auto* row = new CHorizontalLayoutUI;
  row->SetBkColor(kRowBackground);
  row->SetFixedHeight(kRowHeight);

  CContainerUI* lesson = AddLayout(row, "hor0");
  auto* icon = new CLabelUI;
  icon->SetBkImage("img/buttons/icon24_read_01.png");
  // Centred in the row's height: 18 above, 24 for the icon and 18 below make 60.
  Place(icon, lesson, {"label0", "20,18,0,0", 24, 24});
  AddLabel(lesson, {"label1", "66,10,0,0", 200, 16}, 0xFF888888)->SetFont(kTextFont);
  AddLabel(lesson, {"label2", "66,32,0,0", 200, 16}, 0xFFAAAAAA)->SetFont(kTextFont);
  // Starts at 290, clear of the title, which ends at 66 + 200 = 266.
  AddLabel(lesson, {"watched", "290,32,0,0", 180, 16}, 0xFF888888)->SetFont(kTextFont);

  CContainerUI* actions = AddLayout(row, "hor1");
  actions->SetFixedWidth(320);
  AddLabel(actions, {"label3", "0,22,0,0", 400, 16}, 0xFFFFFFFF);
  AddButton(actions, {"btn0", "140,10,0,0", 100, 40}, "img/buttons/button_gone_01.png",
            "img/buttons/button_gone_02.png");
  AddButton(actions, {"btn1", "280,22,0,0", 16, 16}, "img/buttons/icon16_del_01.png", "img/buttons/icon16_del_02.png");
  return row;
}
