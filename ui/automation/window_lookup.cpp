#include "ui/automation/window_lookup.h"

#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

#include "ui/runtime/window.h"
#include "ui/skin/list.h"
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
  const std::string& name;
  int remaining;
};

struct NameCount {
  const std::string& name;
  int count;
};

CControlUI* CountNamed(CControlUI* control, void* data) {
  auto* names = static_cast<NameCount*>(data);
  if (control->GetName() == names->name) ++names->count;
  return nullptr;
}

// The number of controls named `name` in `row`, itself included.
int NamedIn(CControlUI* row, const std::string& name) {
  NameCount names{name, 0};
  row->FindControl(CountNamed, &names, UIFIND_ALL | UIFIND_ME_FIRST);
  return names.count;
}

CControlUI* FindNth(CControlUI* control, NthNamed& search);

// The rows of a list that makes its rows count as if all were made: rows of
// one kind hold the same named controls, so a sample of each kind tells how
// many each row holds, and only the row of the one asked for is made, by
// scrolling it into view.
CControlUI* FindNthInRows(CListUI& list, NthNamed& search) {
  const ListRowSource& source = *list.GetRowSource();
  std::vector<std::pair<int, int>> namedByKind;
  for (const auto& [kind, row] : list.SampleRows()) namedByKind.emplace_back(kind, NamedIn(row, search.name));
  for (int i = 0; i < source.RowCount(); ++i) {
    const int kind = source.RowKind(i);
    const auto it =
        std::find_if(namedByKind.begin(), namedByKind.end(), [kind](const auto& entry) { return entry.first == kind; });
    const int named = it == namedByKind.end() ? 0 : it->second;
    if (search.remaining >= named) {
      search.remaining -= named;
      continue;
    }
    CControlUI* row = list.ScrollRowIntoView(i);
    return row != nullptr ? FindNth(row, search) : nullptr;
  }
  return nullptr;
}

CControlUI* FindNth(CControlUI* control, NthNamed& search) {
  if (control->GetName() == search.name && search.remaining-- == 0) return control;
  if (auto* list = dynamic_cast<CListUI*>(control); list != nullptr && list->GetRowSource() != nullptr) {
    return FindNthInRows(*list, search);
  }
  const auto* container = dynamic_cast<const CContainerUI*>(control);
  for (int i = 0; container != nullptr && i < container->GetCount(); ++i) {
    if (CControlUI* found = FindNth(container->GetItemAt(i), search)) return found;
  }
  return nullptr;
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
  // A name without "#N" is its first control, "NAME#0".
  NthNamed search{plainName, std::max(index, 0)};
  CControlUI* control = FindNth(root, search);
  if (control == nullptr) error = "no control \"" + name + "\" in window \"" + address + "\"";
  return control;
}
