#pragma once
// A child window of the main window built from its skin: the pages, the video
// window, the control bar and its full-screen backdrop. Each shows its skin
// as it is; what it lists and does comes with the page's own class.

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
