// A heavy student (bench/heavy_student.h: 50 classes, a class of 10,000
// lessons, 2,000 finished and 500 unfinished downloads, a full watch
// history), in three parts.
//
// All parts use orvik-school with this student's fixture.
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
// The first opening of the big class in a process: the same class page
// figure, and the resident memory (VmRSS) it adds, in fresh processes of this
// program that log in and open the class once; median and worst of them
// (goal: median 60 ms, worst 100 ms, 10 MB added).
//
// Memory of the real client: orvik-player against orvik-school with this
// student's fixture, its documents in the client's data folder, driven
// through the automation channel over the four pages; the peak (VmHWM) and
// resident (VmRSS) memory after each page, and once it has settled.
//
//   orvik-bench-load [--rounds N] [--first-openings N] [--settle-seconds N]
#include <time.h>
#include <unistd.h>

#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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
  double LastMs() const { return ms_.back(); }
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

// The main window and the pages the figures ask for, made as the program
// makes them, with the student's documents in "data" of the working directory.
struct Pages {
  CMainDlg* main = nullptr;
  ClassPanel1* classPage = nullptr;
  CDownloadPanel* downloadPage = nullptr;
};

Pages MakePages(const Answers& answers) {
  const std::filesystem::path root = std::filesystem::absolute("data");
  WriteHeavyUserDocuments(answers.bigClass, root.string() + "/" + kHeavyUserId + "/");
  AppSession::Instance().configDoc[SettingName(Setting::DataRoot)] = root.string() + "/";
  CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath());  // the skins beside the program
  auto* main = new CMainDlg;  // lives until the process ends, as in the program
  LeaveStartWindow(nullptr, {[] { return nullptr; },
                             [main] {
                               main->Create(nullptr, kMain, WS_OVERLAPPEDWINDOW | WS_VISIBLE, WS_EX_WINDOWEDGE);
                               main->ShowWindow(false);
                               return static_cast<CWindowWnd*>(main);
                             }});
  return {main, FindWindow<ClassPanel1>("class1"), FindWindow<CDownloadPanel>("downloadpanel")};
}

// The login's outcome as the login worker hands it over.
LoginOutcome LoginOf(const Answers& answers) {
  LoginOutcome login;
  login.loggedIn = true;
  login.userName = kHeavyUserName;
  login.userId = kHeavyUserId;
  login.loginMode = "zaixian";
  login.userDoc = answers.login;
  login.classesDoc = answers.classList;
  return login;
}

// What the class page's opening does on the UI thread with its answer.
void ShowBigClass(const Pages& pages, Json::Value detail) {
  AppSession::Instance().currentClassDoc = std::move(detail);
  pages.classPage->ShowEdition(0);
  pages.main->SendMessage(WM_SHOW_CLASS_DETAIL);
}

void TimePages(const Answers& answers, int rounds) {
  const Pages pages = MakePages(answers);
  const LoginOutcome login = LoginOf(answers);
  Figures loginFigures("login answer in -> class list painted (50 classes)");
  Figures classFigures("course detail in -> class page painted (10,000 lessons)");
  Figures finishedFigures("downloads asked for -> finished tab painted (2,000)");
  Figures unfinishedFigures("unfinished tab asked for -> painted (500)");
  Figures historyFigures("history asked for -> painted (10 entries)");
  CMainDlg* main = pages.main;
  for (int round = 0; round < rounds; ++round) {
    LoginOutcome outcome = login;  // the worker's copy, made before its answer is in
    loginFigures.Measure(*main, [&outcome] { CommitLogin(std::move(outcome)); });
    Json::Value detail = answers.bigClass;
    classFigures.Measure(*main, [&] { ShowBigClass(pages, std::move(detail)); });
    finishedFigures.Measure(*main, [main] { main->ShowPage(CMainDlg::kDownloads); });
    unfinishedFigures.Measure(*main, [&pages] { pages.downloadPage->ShowDownloadList(1); });
    historyFigures.Measure(*main, [main] { main->ShowPage(CMainDlg::kHistory); });
    main->SendMessage(WM_LOGOUT);
    UiRuntime::ProcessPendingMessages();
  }
  std::printf("time until painted, %d rounds (goal <= 100 ms each):\n", rounds);
  for (Figures* figures : {&loginFigures, &classFigures, &finishedFigures, &unfinishedFigures, &historyFigures}) {
    figures->Print();
  }
}

constexpr const char* kFirstOpeningOption = "--first-opening";
constexpr const char* kFirstOpeningLine = "first opening:";

// The answers as one document, for the processes of the first openings.
Json::Value AnswersDocument(const Answers& answers) {
  Json::Value document;
  document["login"] = answers.login;
  document["classList"] = answers.classList;
  document["bigClass"] = answers.bigClass;
  return document;
}

// In a process of its own: logs in, opens the big class once and prints the
// time until its page was painted and the resident memory the opening added.
int FirstOpening(const std::string& answersFile) {
  Json::Value document;
  if (!ParseDocumentText(e2e::ReadFile(answersFile), document)) {
    std::fprintf(stderr, "first opening: no answers in %s\n", answersFile.c_str());
    return 1;
  }
  const Answers answers{document["login"], document["classList"], document["bigClass"]};
  const Pages pages = MakePages(answers);
  CommitLogin(LoginOf(answers));
  UiRuntime::ProcessPendingMessages();
  NativeWidgetOf(pages.main->GetHWND())->grab();
  Json::Value detail = answers.bigClass;
  Figures classFigures("first opening");
  const long before = ProcessMemoryBytes(getpid(), "VmRSS");
  classFigures.Measure(*pages.main, [&] { ShowBigClass(pages, std::move(detail)); });
  std::printf("%s %.3f %ld\n", kFirstOpeningLine, classFigures.LastMs(),
              ProcessMemoryBytes(getpid(), "VmRSS") - before);
  return 0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

bool TimeFirstOpenings(const Answers& answers, int processes) {
  const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string folder = std::filesystem::current_path().string();
  const std::string answersFile = folder + "/answers.json";
  std::ofstream(answersFile) << StyledText(AnswersDocument(answers));
  std::vector<double> ms;
  std::vector<double> addedMb;
  for (int i = 0; i < processes; ++i) {
    const std::string output = folder + "/first-opening-" + std::to_string(i) + ".out";
    e2e::Process child({program, kFirstOpeningOption, answersFile}, {}, folder, output);
    const std::string text = child.Wait() == 0 ? e2e::ReadFile(output) : std::string();
    const std::size_t line = text.find(kFirstOpeningLine);
    double time = 0;
    long added = 0;
    if (line == std::string::npos ||
        std::sscanf(text.c_str() + line + std::strlen(kFirstOpeningLine), "%lf %ld", &time, &added) != 2) {
      std::fprintf(stderr, "a first opening gave no figures:\n%s\n", text.c_str());
      return false;
    }
    ms.push_back(time);
    addedMb.push_back(added / 1048576.0);
  }
  std::printf("first opening of the class page (10,000 lessons), %d processes:\n", processes);
  std::printf("  %-56s median %6.1f ms  worst %6.1f ms  (goal: median <= 60, worst <= 100)\n",
              "course detail in -> class page painted", Median(ms), *std::max_element(ms.begin(), ms.end()));
  std::printf("  %-56s median %6.1f MB  worst %6.1f MB  (goal <= 10 MB)\n", "resident memory the opening adds",
              Median(addedMb), *std::max_element(addedMb.begin(), addedMb.end()));
  return true;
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
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("ORVIK_QUIET_AUDIO", "1", 0);
  if (argc == 3 && std::strcmp(argv[1], kFirstOpeningOption) == 0) {
    UiRuntime runtime(argc, argv);
    return FirstOpening(argv[2]);
  }
  const int rounds = std::max(1, IntOption(argc, argv, "--rounds", 7));
  const int firstOpenings = std::max(1, IntOption(argc, argv, "--first-openings", 7));
  const int settleSeconds = std::max(0, IntOption(argc, argv, "--settle-seconds", 5));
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
  const bool measured = TimeFirstOpenings(answers, firstOpenings) &&
                        MeasureClientMemory(sandbox, school.base(), answers.bigClass, settleSeconds);
  std::filesystem::current_path(work);
  std::filesystem::remove_all(folder);
  return measured ? 0 : 1;
}
