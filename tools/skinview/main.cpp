// orvik-skinview: shows a skin file in a window, renders it to a PNG or
// prints its control tree, so skins can be checked without the program; or
// renders every skin of a folder into a gallery of PNGs.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "ui/automation/automation_server.h"
#include "ui/base/window_impl_base.h"
#include "ui/runtime/native_host.h"
#include "ui/runtime/ui_runtime.h"

namespace {

// Builds skins with the UI library's own builder and window class, then shows, prints or grabs
// them. After parsing the options, main either hands a whole folder to RenderGallery or opens one
// PreviewWindow itself. SkinProblem tries a skin before its window is made, so a load error is
// reported with its reason. Both ways to a PNG end in Render, which also destroys the window it
// was given.
constexpr const char* kUsage =
    "usage: orvik-skinview SKIN.xml [--out FILE.png] [--tree] [--tab N]\n"
    "       orvik-skinview --gallery DIR [SKINFOLDER]\n"
    "Shows the skin in a window until it is closed; images are found beside the skin.\n"
    "  --out FILE.png  render the window offscreen to FILE.png and exit\n"
    "  --tab N         press Tab N times first: the focus ring on the Nth tab stop\n"
    "  --tree          print the control tree first, one control a line:\n"
    "                  Class name [x,y,w,h] visible=.. enabled=.. text=\"..\" (name - when empty)\n"
    "  --gallery DIR   render every skin (*.xml) of SKINFOLDER (default: the program's\n"
    "                  folder) offscreen to DIR/NAME.png and exit\n";

// The first paint can take a while under a sanitizer or a busy machine.
constexpr int kPaintWaitMs = 10000;

struct Options {
  std::string skin;  // with --gallery: the skin folder, may be empty
  std::string out;
  std::string gallery;
  bool tree = false;
  int tabs = 0;
};

bool ParseArgs(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--tree") {
      options.tree = true;
    } else if (arg == "--out") {
      // Steps to the value and checks that there is one. An empty value is refused because an
      // empty `out` later means that the option was not given.
      if (++i == argc || argv[i][0] == '\0') return false;
      options.out = argv[i];
    } else if (arg == "--tab") {
      if (++i == argc) return false;
      char* end = nullptr;
      const long tabs = std::strtol(argv[i], &end, 10);
      // Refuses text without digits, trailing characters such as the x in 3x, and values outside 0
      // to 1000. Overflow is caught too, as strtol then returns an extreme long; the cast to int
      // therefore always fits.
      if (end == argv[i] || *end != '\0' || tabs < 0 || tabs > 1000) return false;
      options.tabs = static_cast<int>(tabs);
    } else if (arg == "--gallery") {
      if (++i == argc || argv[i][0] == '\0') return false;
      options.gallery = argv[i];
    } else if (arg.starts_with("-") || !options.skin.empty()) {
      return false;
    } else {
      options.skin = arg;
    }
  }
  // The options for a single skin cannot be combined with a gallery, though --tab 0 passes because
  // it equals the default. The skin folder may be missing here.
  if (!options.gallery.empty()) return options.out.empty() && !options.tree && options.tabs == 0;
  return !options.skin.empty();
}

class PreviewWindow : public WindowImplBase {
 public:
  // `endsProgram`: closing the window ends the message loop.
  explicit PreviewWindow(std::string skinFile, bool endsProgram = true)
      : skinFile_(std::move(skinFile)), endsProgram_(endsProgram) {}

  bool Painted() const { return painted_; }
  void Notify(TNotifyUI& msg) override {
    // This notification is taken as the sign of the first paint; Render polls it through
    // Painted().
    if (msg.sType == DUI_MSGTYPE_WINDOWINIT) painted_ = true;
  }

 protected:
  const char* GetWindowClassName() const override { return "skinview"; }
  // Left empty because the folder comes from SetResourcePath, which is called before the window is
  // created.
  std::string GetSkinFolder() override { return ""; }
  std::string GetSkinFile() override { return skinFile_; }
  void OnFinalMessage(HWND) override {
    // The gallery turns this off: it closes one window per skin and runs no message loop that a
    // quit message should end.
    if (endsProgram_) PostQuitMessage(0);
  }

 private:
  std::string skinFile_;
  bool endsProgram_;
  bool painted_ = false;
};

// Why the skin gives no control tree; empty when it does.
std::string SkinProblem(const QFileInfo& skin) {
  if (!skin.isFile()) return "no such file";
  CDialogBuilder builder;
  // An absolute path, because main calls this before it sets the resource path.
  CControlUI* root = builder.Create(skin.absoluteFilePath().toStdString());
  if (root == nullptr) return builder.GetLastError().empty() ? "no control in it" : builder.GetLastError();
  // This tree was only a trial; the window builds its own.
  delete root;
  return {};
}

// Escapes quotes, backslashes and newlines, so that a control's text stays on one line of the
// tree: a"b becomes "a\"b".
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    if (c == '\n') {
      quoted += "\\n";
      continue;
    }
    quoted += c;
  }
  return quoted + '"';
}

void PrintTree(const CControlUI& control, int depth) {
  const RECT& rc = control.GetPos();
  const std::string& name = control.GetName();
  // The width argument pads an empty string, which indents by two blanks per level: four at depth
  // 2.
  std::printf("%*s%s %s [%d,%d,%d,%d] visible=%s enabled=%s text=%s\n", depth * 2, "", control.GetClass(),
              name.empty() ? "-" : name.c_str(), rc.left, rc.top, rc.Width(), rc.Height(),
              control.IsVisible() ? "true" : "false", control.IsEnabled() ? "true" : "false",
              Quoted(control.GetText()).c_str());
  if (const auto* container = dynamic_cast<const CContainerUI*>(&control)) {
    for (int i = 0; i < container->GetCount(); ++i) PrintTree(*container->GetItemAt(i), depth + 1);
  }
}

// Shows the window, waits for its first paint, presses Tab `tabs` times and
// saves what it shows.
int Render(PreviewWindow& window, const std::string& out, int tabs = 0) {
  window.ShowWindow(true, false);
  // Running out of time is not an error in itself; the grab below is tried anyway.
  const QDeadlineTimer deadline(kPaintWaitMs);
  while (!window.Painted() && !deadline.hasExpired()) UiRuntime::ProcessPendingMessages();
  for (int i = 0; i < tabs; ++i) ::SendMessage(window.GetHWND(), WM_KEYDOWN, VK_TAB, 0);
  // Lets the work that the Tab presses left pending run before the picture is taken.
  UiRuntime::ProcessPendingMessages();
  QWidget* widget = NativeWidgetOf(window.GetHWND());
  const bool saved = widget != nullptr && widget->grab().save(QString::fromLocal8Bit(out.c_str()), "PNG");
  // Destroyed before the result is checked, so a failed save does not leave the window open.
  DestroyWindow(window.GetHWND());
  if (!saved) {
    std::fprintf(stderr, "orvik-skinview: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

// Renders every skin of `folder` to `dir`/NAME.png; 0 when all were written.
int RenderGallery(const std::string& folder, const std::string& dir) {
  const QDir skins(folder.empty() ? QString::fromStdString(CPaintManagerUI::GetInstancePath())
                                  : QString::fromLocal8Bit(folder.c_str()));
  const QStringList files = skins.entryList({"*.xml"}, QDir::Files, QDir::Name);
  if (files.isEmpty()) {
    std::fprintf(stderr, "orvik-skinview: no skins in %s\n", qPrintable(skins.path()));
    return 2;
  }
  if (!QDir().mkpath(QString::fromLocal8Bit(dir.c_str()))) {
    std::fprintf(stderr, "orvik-skinview: cannot create %s\n", dir.c_str());
    return 1;
  }
  CPaintManagerUI::SetResourcePath(skins.absolutePath().toStdString() + "/");
  int failures = 0;
  for (const QString& file : files) {
    const std::string problem = SkinProblem(QFileInfo(skins, file));
    // Only the last suffix is dropped: main.dark.xml becomes main.dark.png.
    const std::string out = dir + "/" + QFileInfo(file).completeBaseName().toStdString() + ".png";
    if (!problem.empty()) {
      std::fprintf(stderr, "orvik-skinview: cannot load skin %s: %s\n", qPrintable(file), problem.c_str());
      // A skin that fails is counted and skipped, so the others are still rendered and the exit
      // code becomes 1.
      ++failures;
      continue;
    }
    PreviewWindow window(file.toStdString(), false);
    window.Create(nullptr, qPrintable(file), WS_OVERLAPPEDWINDOW, 0);
    if (Render(window, out) != 0) ++failures;
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseArgs(argc, argv, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const bool offscreen = !options.out.empty() || !options.gallery.empty();
  // Must happen before UiRuntime is built, since Qt picks its platform when the application
  // starts. A value already in the environment wins.
  if (offscreen && std::getenv("QT_QPA_PLATFORM") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  UiRuntime runtime(argc, argv);
  // Declared after the runtime, so it is destroyed first.
  AutomationChannel automation;
  if (!options.gallery.empty()) return RenderGallery(options.skin, options.gallery);

  const QFileInfo skin(QString::fromLocal8Bit(options.skin.c_str()));
  const std::string problem = SkinProblem(skin);
  if (!problem.empty()) {
    std::fprintf(stderr, "orvik-skinview: cannot load skin %s: %s\n", options.skin.c_str(), problem.c_str());
    return 2;
  }
  CPaintManagerUI::SetResourcePath(skin.absolutePath().toStdString() + "/");

  const std::string fileName = skin.fileName().toStdString();
  PreviewWindow window(fileName);
  window.Create(nullptr, fileName.c_str(), WS_OVERLAPPEDWINDOW, 0);
  CControlUI* root = window.PaintManager().GetRoot();
  if (root == nullptr) {
    std::fprintf(stderr, "orvik-skinview: cannot load skin %s: no control tree\n", options.skin.c_str());
    return 2;
  }
  window.CenterWindow();

  if (options.tree) {
    // The window has not been shown yet, so the layout is computed now to give PrintTree positions
    // to read.
    window.PaintManager().UpdateLayout();
    PrintTree(*root, 0);
    // Output to a pipe is buffered; without the flush a reader might wait for the tree until the
    // window is closed.
    std::fflush(stdout);
  }
  if (!options.out.empty()) return Render(window, options.out, options.tabs);
  window.ShowWindow();
  return UiRuntime::RunMessageLoop();
}
