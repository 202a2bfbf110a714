// The handler runs in a signal context: it uses only async-signal-safe calls
// (open, write, read, close, clock_gettime, syscall, sigaction), plus
// backtrace, whose library is loaded before any crash, and
// backtrace_symbols_fd, which allocates nothing.
#include "app/crash_report.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <typeinfo>

#include "core/log.h"
#include "core/thread_role.h"
#include "core/version.h"
#include "store/app_session.h"

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr unsigned kReportTimeLimitSeconds = 10;  // a report that hangs is cut short
constexpr int kMaxFrames = 128;
// Large enough for the handler under AddressSanitizer too.
constexpr size_t kAltStackSize = 256 * 1024;
alignas(16) char g_altStack[kAltStackSize];

const AppSession* g_session = nullptr;
std::atomic<bool> g_reporting{false};
// Set by the terminate handler just before it aborts.
char g_terminateReason[1024];
// The program log's folder and file, known at install; empty when too long.
char g_logFolder[4096];
char g_logPath[4200];
// Local time's distance from UTC at install: the handler cannot ask the
// time zone (a clock change meanwhile shifts the crash's log line only).
long g_utcOffsetSeconds = 0;

// Writing without the C library's buffers: to a file, or into a buffer of
// the caller's (cut to fit) that is then written at once.
class ReportWriter {
 public:
  explicit ReportWriter(int fd) : fd_(fd) {}
  ReportWriter(char* buffer, size_t size) : buffer_(buffer), room_(size) {}

  ReportWriter& operator<<(const char* text) {
    Put(text, std::strlen(text));
    return *this;
  }
  ReportWriter& Dec(unsigned long long value) {
    char digits[24];
    size_t n = 0;
    do {
      digits[sizeof digits - ++n] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    Put(digits + sizeof digits - n, n);
    return *this;
  }
  ReportWriter& SignedDec(long long value) {
    if (value < 0) {
      Put("-", 1);
      return Dec(0ULL - static_cast<unsigned long long>(value));
    }
    return Dec(static_cast<unsigned long long>(value));
  }
  // At least `width` digits, zeros in front.
  ReportWriter& Padded(unsigned long long value, size_t width) {
    unsigned long long limit = 1;
    for (size_t i = 1; i < width; ++i) {
      limit *= 10;
      if (value < limit) Put("0", 1);
    }
    return Dec(value);
  }
  ReportWriter& Hex(unsigned long long value) {
    char digits[18];
    size_t n = 0;
    do {
      digits[sizeof digits - ++n] = "0123456789abcdef"[value & 0xF];
      value >>= 4;
    } while (value != 0);
    Put("0x", 2);
    Put(digits + sizeof digits - n, n);
    return *this;
  }
  void Put(const char* data, size_t size) {
    if (buffer_ != nullptr) {
      const size_t n = std::min(size, room_ - used_);
      std::memcpy(buffer_ + used_, data, n);
      used_ += n;
      return;
    }
    while (size > 0) {
      const ssize_t n = ::write(fd_, data, size);
      if (n <= 0) {
        if (n < 0 && errno == EINTR) continue;
        return;
      }
      data += n;
      size -= static_cast<size_t>(n);
    }
  }
  // What a buffer holds.
  size_t used() const { return used_; }

 private:
  int fd_ = -1;
  char* buffer_ = nullptr;
  size_t room_ = 0;
  size_t used_ = 0;
};

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "?";
  }
}

const char* CodeName(int sig, int code) {
  if (code == SI_USER) return "SI_USER";
  if (code == SI_TKILL) return "SI_TKILL";
  if (code == SI_QUEUE) return "SI_QUEUE";
  switch (sig) {
    case SIGSEGV:
      if (code == SEGV_MAPERR) return "SEGV_MAPERR";
      if (code == SEGV_ACCERR) return "SEGV_ACCERR";
      break;
    case SIGBUS:
      if (code == BUS_ADRALN) return "BUS_ADRALN";
      if (code == BUS_ADRERR) return "BUS_ADRERR";
      if (code == BUS_OBJERR) return "BUS_OBJERR";
      break;
    case SIGFPE:
      if (code == FPE_INTDIV) return "FPE_INTDIV";
      if (code == FPE_INTOVF) return "FPE_INTOVF";
      if (code == FPE_FLTDIV) return "FPE_FLTDIV";
      break;
    case SIGILL:
      if (code == ILL_ILLOPC) return "ILL_ILLOPC";
      if (code == ILL_ILLOPN) return "ILL_ILLOPN";
      if (code == ILL_PRVOPC) return "ILL_PRVOPC";
      break;
    default: break;
  }
  return "?";
}

void WriteRegisters(ReportWriter& out, const void* context) {
  const auto* uc = static_cast<const ucontext_t*>(context);
  if (uc == nullptr) return;
#if defined(__x86_64__)
  static constexpr const char* kNames[] = {"r8",  "r9",  "r10",    "r11", "r12",    "r13",     "r14", "r15",
                                           "rdi", "rsi", "rbp",    "rbx", "rdx",    "rax",     "rcx", "rsp",
                                           "rip", "efl", "csgsfs", "err", "trapno", "oldmask", "cr2"};
  static_assert(sizeof kNames / sizeof kNames[0] == NGREG);
  for (int i = 0; i < NGREG; ++i) {
    out << kNames[i] << " ";
    out.Hex(static_cast<unsigned long long>(uc->uc_mcontext.gregs[i])) << "\n";
  }
#elif defined(__aarch64__)
  for (int i = 0; i < 31; ++i) {
    out << "x";
    out.Dec(static_cast<unsigned>(i)) << " ";
    out.Hex(uc->uc_mcontext.regs[i]) << "\n";
  }
  out << "sp ";
  out.Hex(uc->uc_mcontext.sp) << "\npc ";
  out.Hex(uc->uc_mcontext.pc) << "\npstate ";
  out.Hex(uc->uc_mcontext.pstate) << "\n";
#else
  out << "(not recorded on this processor)\n";
#endif
}

void CopyMemoryMap(ReportWriter& out) {
  const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (maps < 0) return;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(maps, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.Put(buffer, static_cast<size_t>(n));
  }
  ::close(maps);
}

// The report's path: folder + seconds + ".dmp"; the bare name when the folder
// does not fit.
void ReportPath(char* path, size_t size, unsigned long long seconds) {
  char name[32];
  char* start = name + sizeof name - 5;
  std::memcpy(start, ".dmp", 5);
  do {
    *--start = static_cast<char>('0' + seconds % 10);
    seconds /= 10;
  } while (seconds != 0);
  const size_t nameLength = static_cast<size_t>(name + sizeof name - 1 - start);
  const char* folder = g_session != nullptr ? g_session->CrashFolder() : "";
  const size_t folderLength = std::strlen(folder);
  const size_t keep = folderLength + nameLength < size ? folderLength : 0;
  std::memcpy(path, folder, keep);
  std::memcpy(path + keep, start, nameLength + 1);
}

// "2026-12-17 22:10:11.123", local time as the log writes it, from the
// offset known at install (no time zone look-up in a signal handler).
void WriteLocalTime(ReportWriter& out, const timespec& now) {
  const long long seconds = static_cast<long long>(now.tv_sec) + g_utcOffsetSeconds;
  long long days = seconds / 86400;
  long long rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Days since 1970-01-01 to a civil date (proleptic Gregorian calendar).
  const long long z = days + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long dayOfEra = z - era * 146097;
  const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long shifted = (5 * dayOfYear + 2) / 153;  // March is 0
  const long long day = dayOfYear - (153 * shifted + 2) / 5 + 1;
  const long long month = shifted < 10 ? shifted + 3 : shifted - 9;
  const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  const auto unsignedOf = [](long long value) { return static_cast<unsigned long long>(value < 0 ? 0 : value); };
  out.Padded(unsignedOf(year), 4) << "-";
  out.Padded(unsignedOf(month), 2) << "-";
  out.Padded(unsignedOf(day), 2) << " ";
  out.Padded(unsignedOf(rest / 3600), 2) << ":";
  out.Padded(unsignedOf(rest / 60 % 60), 2) << ":";
  out.Padded(unsignedOf(rest % 60), 2) << ".";
  out.Padded(unsignedOf(now.tv_nsec / 1000000), 3);
}

// Opens the program log to append a line, making its folders when missing.
int OpenLogForAppend() {
  const int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC;
  int fd = ::open(g_logPath, flags, 0600);
  if (fd >= 0 || errno != ENOENT) return fd;
  char folder[sizeof g_logFolder];
  for (size_t i = 1; g_logFolder[i - 1] != '\0'; ++i) {
    if (g_logFolder[i] != '/' && g_logFolder[i] != '\0') continue;
    std::memcpy(folder, g_logFolder, i);
    folder[i] = '\0';
    ::mkdir(folder, 0700);
  }
  return ::open(g_logPath, flags, 0600);
}

// One line in the program log that names the report, so that the log's
// folder leads to it: the report's path made absolute.
void NoteInLog(const timespec& now, int sig, const char* path, bool written) {
  if (g_logPath[0] == '\0') return;
  char cwd[4096];
  const bool relative = path[0] != '/' && ::syscall(SYS_getcwd, cwd, sizeof cwd) > 0;
  // Gathered first and written with one call: other threads may append too.
  char line[sizeof cwd + 4400];
  ReportWriter out(line, sizeof line - 1);
  WriteLocalTime(out, now);
  out << (OnUiThread() ? " UI     " : " worker ") << "error crash: signal ";
  out.Dec(static_cast<unsigned>(sig)) << " (" << SignalName(sig) << "), "
                                      << (written ? "report " : "no report could be written to ");
  if (relative) out << cwd << "/";
  out << path;
  line[out.used()] = '\n';
  const int fd = OpenLogForAppend();
  if (fd < 0) return;
  ReportWriter(fd).Put(line, out.used() + 1);
  ::close(fd);
}

// Writes the report to `path`; false when it cannot be made.
bool WriteReport(const char* path, const timespec& now, int sig, const siginfo_t* info, const void* context) {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ReportWriter out(fd);
  out << "Orvik Player " << ProgramVersion() << " crash report\n";
  out << "time: ";
  out.SignedDec(now.tv_sec) << "\nsignal: ";
  out.Dec(static_cast<unsigned>(sig)) << " (" << SignalName(sig) << ")\ncode: ";
  out.SignedDec(info != nullptr ? info->si_code : 0)
      << " (" << CodeName(sig, info ? info->si_code : 0) << ")\naddress: ";
  out.Hex(info != nullptr ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0) << "\nprocess: ";
  out.SignedDec(::getpid()) << "\nthread: ";
  out.SignedDec(::syscall(SYS_gettid)) << "\n";
  if (g_logPath[0] != '\0') out << "log: " << g_logPath << "\n";
  if (g_terminateReason[0] != '\0') out << "reason: " << g_terminateReason << "\n";
  out << "\nregisters:\n";
  WriteRegisters(out, context);
  out << "\nbacktrace:\n";
  void* frames[kMaxFrames];
  const int count = backtrace(frames, kMaxFrames);
  backtrace_symbols_fd(frames, count, fd);
  out << "\nmemory map:\n";
  CopyMemoryMap(out);
  ::fsync(fd);
  ::close(fd);
  return true;
}

void OnFatalSignal(int sig, siginfo_t* info, void* context) {
  if (g_reporting.exchange(true)) {
    // Another thread is writing its report and will end the process.
    for (;;) ::pause();
  }
  ::alarm(kReportTimeLimitSeconds);
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  char path[4200];
  ReportPath(path, sizeof path, now.tv_sec < 0 ? 0 : static_cast<unsigned long long>(now.tv_sec));
  const bool written = WriteReport(path, now, sig, info, context);
  NoteInLog(now, sig, path, written);
  // End with the same signal: its default action, not this handler.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(sig, &fallback, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
  ::raise(sig);
  ::_exit(128 + sig);
}

// Copies `text` into the reason, cut to fit.
void AppendReason(size_t& used, const char* text) {
  const size_t room = sizeof g_terminateReason - 1 - used;
  const size_t n = std::min(std::strlen(text), room);
  std::memcpy(g_terminateReason + used, text, n);
  used += n;
  g_terminateReason[used] = '\0';
}

[[noreturn]] void OnTerminate() {
  size_t used = 0;
  if (std::exception_ptr current = std::current_exception()) {
    AppendReason(used, "uncaught exception ");
    const std::type_info* type = abi::__cxa_current_exception_type();
    int status = 0;
    char* readable = type ? abi::__cxa_demangle(type->name(), nullptr, nullptr, &status) : nullptr;
    AppendReason(used, readable != nullptr ? readable : (type ? type->name() : "?"));
    std::free(readable);
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      AppendReason(used, ": ");
      AppendReason(used, e.what());
    } catch (...) {
    }
  } else {
    AppendReason(used, "std::terminate without an exception");
  }
  std::abort();
}

// Copies `text` into `target` when it fits; else leaves it empty.
template <size_t N>
void Keep(char (&target)[N], const std::string& text) {
  const bool fits = text.size() < N;
  std::memcpy(target, text.data(), fits ? text.size() : 0);
  target[fits ? text.size() : 0] = '\0';
}

}  // namespace

void InstallCrashReport() {
  g_session = &AppSession::Instance();
  Keep(g_logFolder, LogFolder());
  Keep(g_logPath, LogFilePath());
  const time_t now = time(nullptr);
  tm local{};
  if (localtime_r(&now, &local) != nullptr) g_utcOffsetSeconds = local.tm_gmtoff;
  // The first backtrace loads the unwinder; that must not happen in a crash.
  void* warmUp[1];
  backtrace(warmUp, 1);

  stack_t altStack{};
  altStack.ss_sp = g_altStack;
  altStack.ss_size = sizeof g_altStack;
  ::sigaltstack(&altStack, nullptr);

  struct sigaction action {};
  action.sa_sigaction = OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int sig : kFatalSignals) sigaddset(&action.sa_mask, sig);
  for (int sig : kFatalSignals) ::sigaction(sig, &action, nullptr);
  std::set_terminate(OnTerminate);
}
