// A heavy student (bench/heavy_student.h: 50 classes, a class of 10,000
// lessons, 2,000 finished and 500 unfinished downloads, a full watch
// history), in two parts.
//
// Both parts use orvik-school with this student's fixture.
//
// Time until painted, in this process with the real main window and pages
// and the built skins, on the school's own answers: from the login's answers
// handed to the UI thread to
// the class list painted; from the big class's course detail handed to the
// UI thread to its class page painted; from "本地课程" asked for to its
// finished tab painted, then its unfinished tab; from the history asked for
// to its page painted. Each is the program's own UI-thread work, what it
// posted meanwhile and a full paint of the main window; median and worst of
// the rounds (goal: 100 ms each). The documents are read from files in a
// folder of the working directory ("load-bench", removed at the end) at
// every login, as after a start.
//
// Memory of the real client: orvik-player against orvik-school with this
// student's fixture, its documents in the client's data folder, driven
// through the automation channel over the four pages; the peak (VmHWM) and
// resident (VmRSS) memory after each page, and once it has settled.
//
//   orvik-bench-load [--rounds N] [--settle-seconds N]
#include <time.h>
#include <unistd.h>

#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/heap_pages.h"
#include "bench/bench_support.h"
#include "bench/heavy_student.h"
#include "catalog/class_detail_panel.h"
#include "download/download_panel.h"
#include "flow/program_flow.h"
#include "mainwnd/main_dlg.h"
#include "net/service_hosts.h"
#include "net/service_requests.h"
#include "store/app_session.h"
#include "store/documents.h"
#include "store/settings_keys.h"
#include "tests/e2e/harness.h"
#include "ui/runtime/native_host.h"
#include "ui/runtime/ui_runtime.h"
#include "ui/skin/paint_manager.h"
#include "window/messages.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kMain = "Qelo网校";

// The window of that class, as the automation channel finds it.
template <class Window>
Window* FindWindow(const char* className) {
  for (HWND hWnd : GetAllWindows()) {
    CWindowWnd* window = WindowFromHandle(hWnd);
    if (window && std::string(className) == window->WindowClassName()) return dynamic_cast<Window*>(window);
  }
  return nullptr;
}

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Times of one page over the rounds: wall time, and the UI thread's CPU time
// (what the figure would be on a machine of its own).
class Figures {
 public:
  explicit Figures(std::string name) : name_(std::move(name)) {}
  // Runs `ask` (the program's handling of the request), what it posted, and
  // a full paint of the main window.
  void Measure(CMainDlg& main, const std::function<void()>& ask) {
    const auto start = Clock::now();
    const double cpuStart = ThreadCpuMs();
    ask();
    UiRuntime::ProcessPendingMessages();
    NativeWidgetOf(main.GetHWND())->grab();
    cpuMs_.push_back(ThreadCpuMs() - cpuStart);
    ms_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  void Print() {
    std::sort(ms_.begin(), ms_.end());
    std::sort(cpuMs_.begin(), cpuMs_.end());
    std::printf("  %-56s median %6.1f ms  worst %6.1f ms  (UI thread CPU: median %5.1f ms)%s\n", name_.c_str(),
                ms_[ms_.size() / 2], ms_.back(), cpuMs_[cpuMs_.size() / 2], ms_.back() > 100 ? "  over 100 ms" : "");
  }

 private:
  std::string name_;
  std::vector<double> ms_;
  std::vector<double> cpuMs_;
};

// The school's answers to this student, as the client's workers receive them.
struct Answers {
  Json::Value login;
  Json::Value classList;
  Json::Value bigClass;
};

bool AskSchool(const std::string& base, Answers& answers) {
  SetServiceHosts({base, base, base + "/"});
  return SendServiceRequest(LoginRequest(kHeavyUserName, kHeavyPassword), answers.login) &&
         IsServiceSuccess(answers.login) && SendServiceRequest(ClassListRequest(), answers.classList) &&
         IsServiceSuccess(answers.classList) &&
         SendServiceRequest(CourseDetailRequest(std::to_string(kHeavyClassId)), answers.bigClass) &&
         IsServiceSuccess(answers.bigClass);
}

void TimePages(const Answers& answers, int rounds) {
  const std::filesystem::path root = std::filesystem::absolute("data");
  WriteHeavyUserDocuments(answers.bigClass, root.string() + "/" + kHeavyUserId + "/");

  AppSession& session = AppSession::Instance();
  session.configDoc[SettingName(Setting::DataRoot)] = root.string() + "/";
  CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath());  // the skins beside the program
  auto* main = new CMainDlg;  // lives until the process ends, as in the program
  LeaveStartWindow(nullptr, {[] { return nullptr; },
                             [main] {
                               main->Create(nullptr, kMain, WS_OVERLAPPEDWINDOW | WS_VISIBLE, WS_EX_WINDOWEDGE);
                               main->ShowWindow(false);
                               return static_cast<CWindowWnd*>(main);
                             }});
  auto* classPage = FindWindow<ClassPanel1>("class1");
  auto* downloadPage = FindWindow<CDownloadPanel>("downloadpanel");

  LoginOutcome login;
  login.loggedIn = true;
  login.userName = kHeavyUserName;
  login.userId = kHeavyUserId;
  login.loginMode = "zaixian";
  login.userDoc = answers.login;
  login.classesDoc = answers.classList;

  Figures loginFigures("login answer in -> class list painted (50 classes)");
  Figures classFigures("course detail in -> class page painted (10,000 lessons)");
  Figures finishedFigures("downloads asked for -> finished tab painted (2,000)");
  Figures unfinishedFigures("unfinished tab asked for -> painted (500)");
  Figures historyFigures("history asked for -> painted (10 entries)");
  for (int round = 0; round < rounds; ++round) {
    LoginOutcome outcome = login;  // the worker's copy, made before its answer is in
    loginFigures.Measure(*main, [&outcome] { CommitLogin(std::move(outcome)); });
    Json::Value detail = answers.bigClass;
    classFigures.Measure(*main, [&] {
      // What the class page's opening does on the UI thread with its answer.
      session.currentClassDoc = std::move(detail);
      classPage->ShowEdition(0);
      main->SendMessage(WM_SHOW_CLASS_DETAIL);
    });
    finishedFigures.Measure(*main, [main] { main->ShowPage(CMainDlg::kDownloads); });
    unfinishedFigures.Measure(*main, [downloadPage] { downloadPage->ShowDownloadList(1); });
    historyFigures.Measure(*main, [main] { main->ShowPage(CMainDlg::kHistory); });
    main->SendMessage(WM_LOGOUT);
    UiRuntime::ProcessPendingMessages();
  }
  std::printf("time until painted, %d rounds (goal <= 100 ms each):\n", rounds);
  for (Figures* figures : {&loginFigures, &classFigures, &finishedFigures, &unfinishedFigures, &historyFigures}) {
    figures->Print();
  }
}

void PrintMemory(pid_t pid, const char* moment) {
  std::printf("  %-40s peak %6.1f MB  resident %6.1f MB\n", moment, ProcessMemoryBytes(pid, "VmHWM") / 1048576.0,
              ProcessMemoryBytes(pid, "VmRSS") / 1048576.0);
}

// Whether the window lists `rows` lesson rows (the last one's box is there).
bool ListsLessons(e2e::Player& player, const char* window, int rows) {
  return player.Control(window, "check0#" + std::to_string(rows - 1)).isMember("class");
}

bool Fail(const char* what) {
  std::fprintf(stderr, "real client: %s\n", what);
  return false;
}

bool MeasureClientMemory(const e2e::Sandbox& sandbox, const std::string& schoolBase, const Json::Value& bigClass,
                         int settleSeconds) {
  // The documents in the default data root of the client's user, as after earlier sessions.
  WriteHeavyUserDocuments(bigClass, sandbox.home() + ".local/share/playerQelouserfiles918/" + kHeavyUserId + "/");
  e2e::Player player(sandbox, schoolBase);
  const pid_t pid = player.process().pid();
  std::printf("memory of the real client (orvik-player, offscreen):\n");
  e2e::LogIn(player, kHeavyUserName, kHeavyPassword);
  if (!e2e::WaitUntil([&] { return player.IsVisible("class0"); })) return Fail("no class list");
  PrintMemory(pid, "class list (50 classes)");
  player.Click("class0", "goBtn#0");
  if (!e2e::WaitUntil([&] { return e2e::ClassPageShown(player); }) || !ListsLessons(player, "class1", kHeavyLessons)) {
    return Fail("no class page of every lesson");
  }
  PrintMemory(pid, "class page (10,000 lessons)");
  player.Click(kMain, "bendikechengbtn");
  if (!e2e::WaitUntil([&] { return player.IsVisible("downloadpanel"); }) ||
      !ListsLessons(player, "downloadpanel", kHeavyFinished)) {
    return Fail("no download page of every finished lesson");
  }
  PrintMemory(pid, "downloads, finished tab (2,000)");
  player.Click("downloadpanel", "zhengzaixiazai");
  if (!ListsLessons(player, "downloadpanel", kHeavyUnfinished)) return Fail("not every unfinished lesson listed");
  PrintMemory(pid, "downloads, unfinished tab (500)");
  player.Click(kMain, "kanguobtn");
  if (!e2e::WaitUntil([&] { return player.IsVisible("history"); })) return Fail("no history page");
  PrintMemory(pid, "history page");
  std::this_thread::sleep_for(std::chrono::seconds(settleSeconds));
  PrintMemory(pid, ("settled, " + std::to_string(settleSeconds) + " s later").c_str());
  player.process().Stop();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  StartWithHugePageHeap(argv);  // the heap the client has
  const int rounds = std::max(1, IntOption(argc, argv, "--rounds", 7));
  const int settleSeconds = std::max(0, IntOption(argc, argv, "--settle-seconds", 5));
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("ORVIK_QUIET_AUDIO", "1", 0);
  // The answers and documents of this process go to a folder of the working directory.
  const std::filesystem::path work = std::filesystem::current_path();
  const std::filesystem::path folder = work / "load-bench";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  e2e::Sandbox sandbox;
  const std::string fixture = sandbox.root() + "heavy-student.json";
  std::ofstream(fixture) << StyledText(HeavyFixture());
  e2e::School school(sandbox, {}, {"--fixture", fixture});
  Answers answers;
  if (!AskSchool(school.base(), answers)) {
    std::fprintf(stderr, "orvik-school did not answer the student: %s\n",
                 e2e::ReadFile(sandbox.root() + "school.out").c_str());
    return 1;
  }
  UiRuntime runtime(argc, argv);
  TimePages(answers, rounds);
  const bool measured = MeasureClientMemory(sandbox, school.base(), answers.bigClass, settleSeconds);
  std::filesystem::current_path(work);
  std::filesystem::remove_all(folder);
  return measured ? 0 : 1;
}
