#pragma once
// Helpers of the skin tests: the built skins, each laid out at its window
// size in a paint manager without a window, and the raw elements of a skin
// file for what the control tree does not keep (image attributes, colours).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/skin/controls.h"

namespace skintest {

// The skin files of every window of the program.
const std::vector<std::string>& SkinFiles();
// The folder the build copies skins and images to (ends with "/").
std::string SkinDir();

struct BuiltSkin {
  CPaintManagerUI manager;
  CControlUI* root = nullptr;  // owned by `manager`
  SIZE size;                   // the window size the skin asks for
  std::string error;           // why there is no root
};
// Builds `file` from the skin folder and lays it out at its window size.
std::unique_ptr<BuiltSkin> BuildSkin(const std::string& file);

// Calls `visit` for `control` and every control below it.
void ForEachControl(CControlUI* control, const std::function<void(CControlUI*)>& visit);

// One element of a skin file: its tag and attributes.
struct Element {
  std::string tag;
  std::map<std::string, std::string> attributes;
};
std::vector<Element> ReadElements(const std::string& file);

// The file an image descriptor names: a plain path or file='...'.
std::string ImageFile(const std::string& descriptor);
// True when the descriptor draws the whole file over the whole control
// (no source, dest or corner part).
bool IsPlainImage(const std::string& descriptor);

}  // namespace skintest
