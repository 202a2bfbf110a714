// The handler runs in a signal context: it uses only async-signal-safe calls
// (open, write, read, close, clock_gettime, syscall, sigaction), plus
// backtrace, whose library is loaded before any crash, and
// backtrace_symbols_fd, which allocates nothing.
#include "app/crash_report.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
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
#include <typeinfo>

#include "store/app_session.h"

#ifndef ORVIK_VERSION
#define ORVIK_VERSION "unknown"
#endif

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

// Writing without the C library's buffers.
class ReportWriter {
 public:
  explicit ReportWriter(int fd) : fd_(fd) {}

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

 private:
  int fd_;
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

void WriteReport(int sig, const siginfo_t* info, const void* context) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  char path[4200];
  ReportPath(path, sizeof path, now.tv_sec < 0 ? 0 : static_cast<unsigned long long>(now.tv_sec));
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  ReportWriter out(fd);
  out << "Orvik Player " ORVIK_VERSION " crash report\n";
  out << "time: ";
  out.SignedDec(now.tv_sec) << "\nsignal: ";
  out.Dec(static_cast<unsigned>(sig)) << " (" << SignalName(sig) << ")\ncode: ";
  out.SignedDec(info != nullptr ? info->si_code : 0)
      << " (" << CodeName(sig, info ? info->si_code : 0) << ")\naddress: ";
  out.Hex(info != nullptr ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0) << "\nprocess: ";
  out.SignedDec(::getpid()) << "\nthread: ";
  out.SignedDec(::syscall(SYS_gettid)) << "\n";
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
}

void OnFatalSignal(int sig, siginfo_t* info, void* context) {
  if (g_reporting.exchange(true)) {
    // Another thread is writing its report and will end the process.
    for (;;) ::pause();
  }
  ::alarm(kReportTimeLimitSeconds);
  WriteReport(sig, info, context);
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

}  // namespace

void InstallCrashReport() {
  g_session = &AppSession::Instance();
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
