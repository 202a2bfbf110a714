/*
 * Turns a message into one line with time, thread, level and part, and appends it to a rotating
 * file shared by the whole process. The level is checked first, so a suppressed message costs no
 * formatting and creates no file. The file object is made on first use, from the environment as it
 * stands then.
 */
#include "core/log.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "core/log_file.h"
#include "core/thread_role.h"

namespace {

constexpr long long kMaxLogBytes = 1 << 20;
constexpr int kKeptLogs = 2;  // beside the one written
constexpr const char* kLogName = "orvik-player.log";

LogLevel ThresholdFromEnvironment() {
  // Only the exact text "debug" lowers the threshold; unset, "DEBUG" or anything else leaves it at
  // warnings.
  const char* level = std::getenv("ORVIK_LOG");
  return level != nullptr && std::string_view(level) == "debug" ? LogLevel::kDebug : LogLevel::kWarning;
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::kDebug: return "debug";
    case LogLevel::kInfo: return "info";
    case LogLevel::kWarning: return "warning";
    case LogLevel::kError: return "error";
  }
  return "?";
}

// "2026-12-17 22:10:11.123" in local time.
std::string TimeText() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  // The reentrant form fills a local struct, since several threads may format a time at once.
  localtime_r(&seconds, &local);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms));
  return text;
}

LogFile& ProgramLog() {
  // Never destroyed: workers may log while the process ends.
  static LogFile* const file = new LogFile(StateFolder() + "/orvik-player", kLogName, kMaxLogBytes, kKeptLogs);
  return *file;
}

}  // namespace

// A relative XDG_STATE_HOME is ignored in favour of HOME, and without HOME the result is
// "/.local/state". Trailing slashes go, so "/var/state//" becomes "/var/state", but a lone "/"
// stays.
std::string StateFolder() {
  std::string folder;
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
    folder = state;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home != nullptr ? home : "") + "/.local/state";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

bool LogEnabled(LogLevel level) {
  // Read once, at the first call from any thread; changing ORVIK_LOG later has no effect.
  static const LogLevel threshold = ThresholdFromEnvironment();
  return level >= threshold;
}

void Log(LogLevel level, std::string_view part, std::string_view text) {
  if (!LogEnabled(level)) return;
  std::string line = TimeText();
  // Both texts are eight characters wide, so the levels line up.
  line += OnUiThread() ? " UI     " : " worker ";
  line += LevelName(level);
  line += ' ';
  line += part;
  line += ": ";
  line += text;
  // The line already holds the time, so back() is valid even for empty text, and text that ends in
  // a newline gets no second one.
  if (line.back() != '\n') line += '\n';
  // No log file: the line goes to standard error rather than nowhere.
  if (!ProgramLog().Write(line)) std::fputs(line.c_str(), stderr);
}

std::string LogFolder() { return ProgramLog().folder(); }

std::string LogFilePath() { return ProgramLog().path(); }
