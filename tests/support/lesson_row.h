#pragma once
// A lesson row of the class page with its title and user data, and every
// part of its download state shown, for tests and the list benchmark.

#include <string>

#include "catalog/class_rows.h"

inline CControlUI* LessonRowWith(const std::string& title, const std::string& userData) {
  CContainerUI* row = MakeLessonRow();
  row->FindSubControl("label0")->SetText(title);
  row->SetUserData(userData);
  for (const char* state : {"downloadBtn", "downloadedBtn", "progress0"}) row->FindSubControl(state)->SetVisible(true);
  return row;
}
