#pragma once
// A child window of the main window that shows its skin as it is and does
// nothing else: the control bar's full-screen backdrop.

#include <string>

#include "window/child_panel.h"

class PagePanel : public ChildPanel {
 public:
  PagePanel(std::string className, std::string skinFile)
      : ChildPanel(std::move(skinFile)), m_className(std::move(className)) {}

 protected:
  const char* GetWindowClassName() const override { return m_className.c_str(); }

 private:
  std::string m_className;
};
