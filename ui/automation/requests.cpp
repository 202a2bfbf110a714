/*
 * Turns one request line into an AutomationReply. The first word is looked up in kCommands,
 * ReadArgs cuts the remainder into the arguments that entry asks for, and the entry's handler
 * resolves the window or control, answering with an error at the first step that fails. Queries
 * and screenshots do their work at once; click, type, key and close check their target here and
 * hand the action back in `input`, to be run after the handler has returned.
 */
#include "ui/automation/requests.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QJsonArray>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "ui/automation/describe.h"
#include "ui/automation/synthetic_input.h"
#include "ui/automation/window_lookup.h"
#include "ui/runtime/native_host.h"
#include "ui/runtime/window.h"
#include "ui/skin/control.h"

namespace {

using Args = std::vector<std::string>;

AutomationReply Error(const std::string& why) { return {QJsonObject{{"error", QString::fromStdString(why)}}, {}}; }

// Without an argument `input` stays an empty function, which means there is nothing to deliver.
AutomationReply Ok(std::function<void()> input = {}) { return {QJsonObject{{"ok", true}}, std::move(input)}; }

// Blank-separated words of a request line.
class LineReader {
 public:
  // Keeps a view, not a copy: the line's bytes must outlive the reader and the words it returns.
  explicit LineReader(std::string_view line) : rest_(line) {}

  std::string_view Word() {
    // With nothing but blanks left the search gives npos; the min turns that into the full size,
    // so the prefix removed stays in range and the word comes out empty.
    rest_.remove_prefix(std::min(rest_.find_first_not_of(' '), rest_.size()));
    const size_t end = std::min(rest_.find(' '), rest_.size());
    const std::string_view word = rest_.substr(0, end);
    // The blank after the word stays in `rest_`; Rest() counts on finding it there.
    rest_.remove_prefix(end);
    return word;
  }
  // Everything after the single blank that ends the previous word.
  std::string_view Rest() {
    // Further blanks belong to the text: with two blanks before "hi", the result is " hi".
    if (!rest_.empty()) rest_.remove_prefix(1);
    const std::string_view rest = rest_;
    rest_ = {};
    return rest;
  }
  // Trailing blanks do not count as an extra argument.
  bool AtEnd() const { return rest_.find_first_not_of(' ') == std::string_view::npos; }

 private:
  std::string_view rest_;
};

AutomationReply Windows(const Args&) {
  QJsonArray windows;
  for (HWND hwnd : GetAllWindows()) {
    // Handles that belong to no CWindowWnd are left out, as they have no class name to be
    // addressed by.
    if (WindowFromHandle(hwnd) != nullptr) windows.append(DescribeWindow(hwnd));
  }
  return {QJsonObject{{"windows", windows}}, {}};
}

AutomationReply Tree(const Args& args) {
  std::string error;
  HWND window = FindWindowByAddress(args[0], error);
  // Whichever lookup fails first has filled `error`; the second is not tried without a window.
  CControlUI* root = window != nullptr ? LaidOutRoot(window, args[0], error) : nullptr;
  if (root == nullptr) return Error(error);
  return {QJsonObject{{"tree", DescribeTree(*root)}}, {}};
}

AutomationReply Get(const Args& args) {
  std::string error;
  HWND window = FindWindowByAddress(args[0], error);
  // The lookup updates the layout and may scroll a list to make the row it needs, so even this
  // query can change what the window shows.
  CControlUI* control = window != nullptr ? FindNamedControl(window, args[0], args[1], error) : nullptr;
  if (control == nullptr) return Error(error);
  return {DescribeControl(window, *control), {}};
}

// The window and the centre of the control that input is aimed at; the
// window must be visible.
bool AimAt(const Args& args, HWND& window, POINT& centre, std::string& error) {
  window = FindWindowByAddress(args[0], error);
  if (window == nullptr) return false;
  if (!IsWindowVisible(window)) {
    error = "window \"" + args[0] + "\" is not visible";
    return false;
  }
  CControlUI* control = FindNamedControl(window, args[0], args[1], error);
  if (control == nullptr) return false;
  const RECT& rc = control->GetPos();
  // Halves are rounded down: left 10 and width 25 give x = 10 + 12 = 22.
  centre = {rc.left + rc.Width() / 2, rc.top + rc.Height() / 2};
  return true;
}

AutomationReply Click(const Args& args) {
  HWND window = nullptr;
  POINT centre;
  std::string error;
  if (!AimAt(args, window, centre, error)) return Error(error);
  // Captured by value, because the locals are gone when the input runs. The point is fixed now and
  // does not follow a control that moves in between.
  return Ok([window, centre] { ClickAt(window, centre); });
}

AutomationReply Type(const Args& args) {
  HWND window = nullptr;
  POINT centre;
  std::string error;
  if (!AimAt(args, window, centre, error)) return Error(error);
  // The click comes first because TypeText sends to the focused widget, and the click is what
  // moves the focus to the control.
  return Ok([window, centre, text = QString::fromStdString(args[2])] {
    ClickAt(window, centre);
    TypeText(window, text);
  });
}

AutomationReply Key(const Args& args) {
  std::string error;
  HWND window = FindWindowByAddress(args[0], error);
  if (window == nullptr) return Error(error);
  if (!IsWindowVisible(window)) return Error("window \"" + args[0] + "\" is not visible");
  // No control is aimed at: the key goes to whatever has the focus in the window when the input
  // runs.
  const std::optional<KeyStroke> stroke = KeyStrokeFromName(QString::fromStdString(args[1]));
  if (!stroke) return Error("unknown key \"" + args[1] + "\"");
  return Ok([window, stroke = *stroke] { PressKey(window, stroke); });
}

AutomationReply Close(const Args& args) {
  std::string error;
  HWND window = FindWindowByAddress(args[0], error);
  if (window == nullptr) return Error(error);
  const QWidget* widget = NativeWidgetOf(window);
  if (widget == nullptr || !widget->isWindow()) return Error("window \"" + args[0] + "\" is not a top-level window");
  if (!IsWindowVisible(window)) return Error("window \"" + args[0] + "\" is not visible");
  // A disabled window (the owner of a modal one) cannot be closed by the user.
  if (!IsWindowEnabled(window)) return Error("window \"" + args[0] + "\" is disabled");
  // Delivered later like the other input, since the window's close handling may itself open a
  // modal window.
  return Ok([window] { CloseFromWindowSystem(window); });
}

AutomationReply Screenshot(const Args& args) {
  std::string error;
  HWND window = FindWindowByAddress(args[0], error);
  if (window == nullptr) return Error(error);
  QWidget* widget = NativeWidgetOf(window);
  // The picture is rendered and written before the reply is returned. A window without a native
  // widget gets the same error as a file that cannot be saved.
  if (widget == nullptr || !widget->grab().save(QString::fromStdString(args[1]), "PNG")) {
    return Error("cannot write \"" + args[1] + "\"");
  }
  return Ok();
}

// One row of the command table. The handlers index `args` unchecked, so `words` plus one for
// `takesRest` must cover the highest index they use: Type reads args[2] and has 2 words and the
// rest.
struct Command {
  std::string_view name;
  std::string_view usage;
  int words;       // required words after the command
  bool takesRest;  // then the rest of the line, not empty
  AutomationReply (*run)(const Args& args);
};

// clang-format off
constexpr Command kCommands[] = {
    {"windows", "windows", 0, false, Windows},
    {"tree", "tree CLASS", 1, false, Tree},
    {"get", "get CLASS CONTROL", 2, false, Get},
    {"click", "click CLASS CONTROL", 2, false, Click},
    {"type", "type CLASS CONTROL TEXT", 2, true, Type},
    {"key", "key CLASS KEYNAME", 2, false, Key},
    {"close", "close CLASS", 1, false, Close},
    {"screenshot", "screenshot CLASS FILE", 1, true, Screenshot},
};
// clang-format on

// The arguments the command's usage asks for, or false when the line has
// fewer or more.
bool ReadArgs(const Command& command, LineReader& reader, Args& args) {
  for (int i = 0; i < command.words; ++i) {
    const std::string_view word = reader.Word();
    // An empty word means the line ended too early.
    if (word.empty()) return false;
    args.emplace_back(word);
  }
  if (!command.takesRest) return reader.AtEnd();
  // Taken whole, so typed text and file names may contain blanks. A line that stops after the last
  // word, or after one blank behind it, is refused as empty.
  const std::string_view rest = reader.Rest();
  if (rest.empty()) return false;
  args.emplace_back(rest);
  return true;
}

}  // namespace

AutomationReply HandleAutomationRequest(const QByteArray& line) {
  // The size is passed along, so the view does not depend on a terminating zero.
  LineReader reader(std::string_view(line.constData(), static_cast<size_t>(line.size())));
  const std::string_view name = reader.Word();
  if (name.empty()) return Error("empty request");
  for (const Command& command : kCommands) {
    // The comparison is exact, so command names are case-sensitive.
    if (command.name != name) continue;
    Args args;
    if (!ReadArgs(command, reader, args)) return Error("usage: " + std::string(command.usage));
    return command.run(args);
  }
  return Error("unknown command \"" + std::string(name) + "\"");
}
