#include "ui/automation/window_lookup.h"

#include <charconv>
#include <vector>

#include "ui/runtime/window.h"
#include "ui/skin/paint_manager.h"

namespace {

std::vector<HWND> WindowsOfClass(const std::string& className) {
  std::vector<HWND> found;
  for (HWND hwnd : GetAllWindows()) {
    const CWindowWnd* window = WindowFromHandle(hwnd);
    if (window != nullptr && className == window->WindowClassName()) found.push_back(hwnd);
  }
  return found;
}

// Splits "CLASS#N" into its class and index; an address without a numeric
// suffix is a plain class name (index -1).
void SplitAddress(const std::string& address, std::string& className, int& index) {
  className = address;
  index = -1;
  const auto hash = address.rfind('#');
  if (hash == std::string::npos) return;
  const char* first = address.data() + hash + 1;
  const char* last = address.data() + address.size();
  int parsed = -1;
  const auto [end, ec] = std::from_chars(first, last, parsed);
  if (first == last || ec != std::errc() || end != last || parsed < 0) return;
  className = address.substr(0, hash);
  index = parsed;
}

// The search for the N-th control of a name, in the order of the skin tree.
struct NthNamed {
  std::string name;
  int remaining;
};

CControlUI* MatchNthNamed(CControlUI* control, void* data) {
  auto* search = static_cast<NthNamed*>(data);
  if (control->GetName() != search->name) return nullptr;
  return search->remaining-- == 0 ? control : nullptr;
}

}  // namespace

HWND FindWindowByAddress(const std::string& address, std::string& error) {
  std::string className;
  int index = -1;
  SplitAddress(address, className, index);
  const std::vector<HWND> windows = WindowsOfClass(className);
  if (windows.empty()) {
    error = "no window of class \"" + className + "\"";
    return nullptr;
  }
  if (index >= 0) {
    if (index < static_cast<int>(windows.size())) return windows[index];
    error = "no window \"" + address + "\" (" + std::to_string(windows.size()) + " of that class)";
    return nullptr;
  }
  for (HWND hwnd : windows) {
    if (IsWindowVisible(hwnd)) return hwnd;
  }
  return windows.front();
}

CControlUI* LaidOutRoot(HWND window, const std::string& address, std::string& error) {
  CPaintManagerUI* manager = CPaintManagerUI::FromWindow(window);
  CControlUI* root = manager != nullptr ? manager->GetRoot() : nullptr;
  if (root == nullptr) {
    error = "window \"" + address + "\" shows no skin";
    return nullptr;
  }
  manager->UpdateLayout();
  return root;
}

CControlUI* FindNamedControl(HWND window, const std::string& address, const std::string& name, std::string& error) {
  CControlUI* root = LaidOutRoot(window, address, error);
  if (root == nullptr) return nullptr;
  std::string plainName;
  int index = -1;
  SplitAddress(name, plainName, index);
  NthNamed search{plainName, index};
  CControlUI* control = index >= 0 ? root->FindControl(MatchNthNamed, &search, UIFIND_ME_FIRST)
                                   : CPaintManagerUI::FromWindow(window)->FindControl(name);
  if (control == nullptr) error = "no control \"" + name + "\" in window \"" + address + "\"";
  return control;
}
