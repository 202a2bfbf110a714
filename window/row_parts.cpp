/*
 * Builds list rows and the controls on them in code. NewRow makes an empty row, and the other
 * functions each create one control, set its name and looks, add it to the given row and return it
 * so that the caller can adjust it further. Labels and check boxes take their place in the row's
 * horizontal flow, while the remaining controls float at a position of their own.
 */
#include "window/row_parts.h"

// The new row belongs to no list yet, so the caller must add it to one or free it.
CContainerUI* NewRow(DWORD background, int height) {
  auto* row = new CHorizontalLayoutUI;
  row->SetBkColor(background);
  row->SetFixedHeight(height);
  return row;
}

CLabelUI* AddLabel(CContainerUI* row, const char* name, DWORD textColor, RECT padding) {
  auto* label = new CLabelUI;
  label->SetName(name);
  label->SetText(name);
  label->SetTextColor(textColor);
  label->SetPadding(padding);
  row->Add(label);
  return label;
}

CCheckBoxUI* AddCheckBox(CContainerUI* row, const char* name) {
  auto* box = new CCheckBoxUI;
  box->SetName(name);
  box->SetAccessibleName("选中");
  box->SetSelectedImage("img/buttons/c_chose_02.png");
  box->SetNormalImage("img/buttons/c_chose_01.png");
  box->SetAttribute("width", "15");
  box->SetAttribute("height", "15");
  // RECT order is left, top, right, bottom: 10 before the box, 12 above and below it, nothing
  // after it.
  box->SetPadding({10, 12, 0, 12});
  row->Add(box);
  return box;
}

CButtonUI* AddFloatingButton(CContainerUI* row, const FloatingButton& b) {
  auto* button = new CButtonUI;
  button->SetName(b.name);
  button->SetAccessibleName(b.readerName);
  button->SetBkImage(b.image);
  button->SetHotImage(b.hotImage);
  button->SetAttribute("width", b.width);
  button->SetAttribute("height", b.height);
  // Floating takes the button out of the horizontal layout, so that "pos" places it and its
  // neighbours do not shift.
  button->SetFloat(true);
  button->SetAttribute("pos", b.pos);
  row->Add(button);
  return button;
}

CProgressUI* AddDownloadProgress(CContainerUI* row, const char* pos) {
  auto* progress = new CProgressUI;
  progress->SetName("progress0");
  progress->SetBkImage("img/playbar/volume_on_mid.png");
  progress->SetForeImage("img/playbar/d_download_mid.png");
  progress->SetAttribute("width", "100");
  progress->SetAttribute("height", "4");
  progress->SetAttribute("min", "0");
  progress->SetAttribute("max", "100");
  // The range of 0 to 100 lets a percentage be set as the value directly.
  progress->SetAttribute("value", "0");
  progress->SetFloat(true);
  progress->SetAttribute("pos", pos);
  row->Add(progress);
  return progress;
}

CLabelUI* AddFloatingNote(CContainerUI* row, const char* name, const char* text, DWORD textColor, const char* pos,
                          const char* width) {
  auto* note = new CLabelUI;
  note->SetName(name);
  note->SetText(text);
  note->SetTextColor(textColor);
  note->SetAttribute("font", "2");
  note->SetAttribute("align", "right");
  note->SetFloat(true);
  note->SetAttribute("pos", pos);
  note->SetAttribute("width", width);
  note->SetAttribute("height", "20");
  row->Add(note);
  return note;
}

CLabelUI* AddLostFileNote(CContainerUI* row) {
  // The note starts at 590 and is 100 wide, so its right-aligned text ends at about 690.
  return AddFloatingNote(row, "lostnote", "文件已丢失", kRowTroubleColor, "590,10,0,0", "100");
}

CButtonUI* AddTextButton(CContainerUI* row, const char* name, const char* text, const char* pos, const char* width) {
  auto* button = new CButtonUI;
  button->SetName(name);
  button->SetText(text);
  button->SetAttribute("font", "2");
  // Both colours are written as alpha, red, green, blue; the leading FF makes them opaque.
  button->SetAttribute("textcolor", "#FF7FAF41");
  button->SetAttribute("hottextcolor", "#FFA6D46A");
  button->SetFloat(true);
  button->SetAttribute("pos", pos);
  button->SetAttribute("width", width);
  button->SetAttribute("height", "20");
  row->Add(button);
  return button;
}
