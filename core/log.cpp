#include "core/log.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

#include "core/thread_role.h"

namespace {

constexpr long kMaxLogBytes = 1 << 20;
constexpr int kKeptLogs = 2;  // beside the one written

LogLevel ThresholdFromEnvironment() {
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

std::string StateFolder() {
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') return state;
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.local/state";
}

void MakeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    mkdir(path.substr(0, slash).c_str(), 0700);
  mkdir(path.c_str(), 0700);
}

// "2026-12-17 22:10:11.123" in local time.
std::string TimeText() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms));
  return text;
}

class LogFile {
 public:
  static LogFile& Instance() {
    static LogFile* file = new LogFile;  // workers may log while the process ends
    return *file;
  }

  void Write(const std::string& line) {
    std::lock_guard lock(mutex_);
    if (file_ == nullptr) Open();
    if (file_ == nullptr) {
      std::fputs(line.c_str(), stderr);  // no log file: the line is not lost
      return;
    }
    std::fputs(line.c_str(), file_);
    std::fflush(file_);
    if (std::ftell(file_) >= kMaxLogBytes) Rotate();
  }

 private:
  void Open() {
    const std::string folder = StateFolder() + "/orvik-player";
    MakeFolders(folder);
    path_ = folder + "/orvik-player.log";
    file_ = std::fopen(path_.c_str(), "a");
  }

  void Rotate() {
    std::fclose(file_);
    file_ = nullptr;
    for (int i = kKeptLogs; i > 1; --i)
      std::rename((path_ + "." + std::to_string(i - 1)).c_str(), (path_ + "." + std::to_string(i)).c_str());
    std::rename(path_.c_str(), (path_ + ".1").c_str());
    Open();
  }

  std::mutex mutex_;
  std::string path_;
  std::FILE* file_ = nullptr;
};

}  // namespace

bool LogEnabled(LogLevel level) {
  static const LogLevel threshold = ThresholdFromEnvironment();
  return level >= threshold;
}

void Log(LogLevel level, std::string_view part, std::string_view text) {
  if (!LogEnabled(level)) return;
  std::string line = TimeText();
  line += OnUiThread() ? " UI     " : " worker ";
  line += LevelName(level);
  line += ' ';
  line += part;
  line += ": ";
  line += text;
  if (line.back() != '\n') line += '\n';
  LogFile::Instance().Write(line);
}
