// Crash reports: a program that crashes on purpose leaves a readable report
// named by the time, in the working directory before a login and in the
// user's folder after it, names the program log in it and the report in the
// log, and ends with the signal.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/store/temp_folder.h"

namespace fs = std::filesystem;

namespace {

struct Crash {
  int signal = 0;          // the signal that ended the victim
  std::string reportName;  // the one file the victim left
  std::string report;
  long long startedAt = 0;  // seconds since 1970
  long long endedAt = 0;
  std::string log;  // the program log after the crash
};

// Where the victim's program log lies (`stateHome` ends in "/").
std::string LogPath(const std::string& stateHome) { return stateHome + "orvik-player/orvik-player.log"; }

// Runs the victim in `workDir` with XDG_STATE_HOME `stateHome`; with a user
// folder when `userFolder` is not empty.
Crash RunVictim(const std::string& mode, const std::string& workDir, const std::string& userFolder,
                const std::string& reportDir, const std::string& stateHome) {
  Crash crash;
  crash.startedAt = time(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(workDir.c_str()) != 0) _exit(3);
    setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
    std::vector<const char*> args{CRASH_VICTIM, mode.c_str()};
    if (!userFolder.empty()) args.push_back(userFolder.c_str());
    args.push_back(nullptr);
    execv(CRASH_VICTIM, const_cast<char* const*>(args.data()));
    _exit(4);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  crash.endedAt = time(nullptr);
  if (WIFSIGNALED(status)) crash.signal = WTERMSIG(status);
  for (const auto& entry : fs::directory_iterator(reportDir)) {
    if (entry.is_regular_file()) {
      crash.reportName = entry.path().filename().string();
      crash.report = FileBytes(entry.path().string());
    }
  }
  crash.log = FileBytes(LogPath(stateHome));
  return crash;
}

// The line the crash adds to the program log, but for its milliseconds:
// the local time of `seconds`, the thread, the signal and the report's path.
std::string LogLineBefore(long long seconds, const std::string& thread, int signal, const std::string& report) {
  const time_t at = seconds;
  tm local{};
  localtime_r(&at, &local);
  char time[32];
  strftime(time, sizeof time, "%Y-%m-%d %H:%M:%S", &local);
  return std::string(time) + ".MMM " + thread + " error crash: signal " + std::to_string(signal) + " (SIG" +
         sigabbrev_np(signal) + "), report " + report + "\n";
}

// `log` with the milliseconds of each line's time as "MMM".
std::string WithoutMilliseconds(const std::string& log) {
  static const std::regex kMilliseconds("^(\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2})\\.\\d{3} ",
                                        std::regex::multiline);
  return std::regex_replace(log, kMilliseconds, "$1.MMM ");
}

struct Case {
  const char* mode;
  int signal;
  std::vector<std::string> lines;  // in the report
};

TEST(CrashReport, EachFatalFaultLeavesAReadableReport) {
  const Case cases[] = {
      {"segv", SIGSEGV, {"signal: 11 (SIGSEGV)", "code: 1 (SEGV_MAPERR)", "address: 0x10", "CrashBySegv"}},
      {"thread-segv", SIGSEGV, {"signal: 11 (SIGSEGV)", "CrashBySegv"}},
      {"fpe", SIGFPE, {"signal: 8 (SIGFPE)", "(FPE_INTDIV)", "CrashByDivision"}},
      {"abort", SIGABRT, {"signal: 6 (SIGABRT)"}},
      {"throw",
       SIGABRT,
       {"signal: 6 (SIGABRT)", "reason: uncaught exception std::runtime_error: lesson list is broken"}},
      {"overflow", SIGSEGV, {"signal: 11 (SIGSEGV)", "CrashByOverflow"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    TempFolder work, state;
    const Crash crash = RunVictim(c.mode, work.path(), "", work.path(), state.path());
    EXPECT_EQ(crash.signal, c.signal);
    ASSERT_FALSE(crash.reportName.empty()) << "no report";

    // Named by the seconds since 1970 at the crash.
    ASSERT_TRUE(crash.reportName.ends_with(".dmp")) << crash.reportName;
    const long long seconds = std::stoll(crash.reportName.substr(0, crash.reportName.size() - 4));
    EXPECT_GE(seconds, crash.startedAt);
    EXPECT_LE(seconds, crash.endedAt);

    const std::string& report = crash.report;
    EXPECT_TRUE(report.starts_with("Orvik Player " ORVIK_VERSION " crash report\n")) << report;
    for (const std::string& line : c.lines) EXPECT_NE(report.find(line), std::string::npos) << line;
    for (const char* section :
         {"\nprocess: ", "\nthread: ", "\nregisters:\n", "\nbacktrace:\n", "\nmemory map:\n", "crash_victim"}) {
      EXPECT_NE(report.find(section), std::string::npos) << section;
    }
#if defined(__x86_64__)
    EXPECT_NE(report.find("\nrip 0x"), std::string::npos);
    EXPECT_NE(report.find("\nrsp 0x"), std::string::npos);
#endif
    EXPECT_EQ(fs::status(work / crash.reportName).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    // The report names the log, and the log the report by its full path
    // (here the working directory's), in a private folder and file.
    EXPECT_NE(report.find("\nlog: " + LogPath(state.path()) + "\n"), std::string::npos);
    EXPECT_EQ(WithoutMilliseconds(crash.log),
              LogLineBefore(seconds, "worker", c.signal, fs::canonical(work.path()).string() + "/" + crash.reportName));
    EXPECT_EQ(fs::status(state / "orvik-player").permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(LogPath(state.path())).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  }
}

TEST(CrashReport, ACrashOnAWorkerNamesThatThread) {
  TempFolder work, state;
  const Crash crash = RunVictim("thread-segv", work.path(), "", work.path(), state.path());
  const auto field = [&](const std::string& name) {
    const size_t at = crash.report.find("\n" + name + ": ");
    return at == std::string::npos ? std::string() : crash.report.substr(at, crash.report.find('\n', at + 1) - at);
  };
  ASSERT_FALSE(field("thread").empty());
  EXPECT_NE(field("thread").substr(9), field("process").substr(10));
}

// After a login the report goes to the user's folder, and the log line
// names it there; the line is added to what the log held, and the log's
// folders are made when missing.
TEST(CrashReport, AfterALoginTheReportGoesToTheUserFolder) {
  TempFolder work, user, state;
  const std::string earlier = "2026-12-17 22:10:11.123 UI     warning ui: UI thread stalled 140 ms in 0x0201\n";
  fs::create_directories(state / "orvik-player");
  PutBytes(LogPath(state.path()), earlier);
  const Crash crash = RunVictim("segv", work.path(), user.path(), user.path(), state.path());
  EXPECT_EQ(crash.signal, SIGSEGV);
  ASSERT_TRUE(crash.reportName.ends_with(".dmp"));
  EXPECT_TRUE(fs::is_empty(work.path()));
  const long long seconds = std::stoll(crash.reportName.substr(0, crash.reportName.size() - 4));
  EXPECT_EQ(WithoutMilliseconds(crash.log),
            WithoutMilliseconds(earlier) + LogLineBefore(seconds, "worker", SIGSEGV, user.path() + crash.reportName));

  TempFolder otherUser, deeperState;
  const std::string stateHome = deeperState.path() + "state/home/";
  const Crash again = RunVictim("segv", work.path(), otherUser.path(), otherUser.path(), stateHome);
  EXPECT_NE(again.report.find("\nlog: " + LogPath(stateHome) + "\n"), std::string::npos);
  EXPECT_NE(again.log.find("), report " + otherUser.path() + again.reportName + "\n"), std::string::npos) << again.log;
}

}  // namespace
