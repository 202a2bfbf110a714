#include "app/demo_school.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/log.h"
#include "net/service_hosts.h"

namespace {

// Whether something accepts a connection on 127.0.0.1:port. A refusal on the
// loopback comes back at once, so this never waits on a network.
bool Answers(int port) {
  const int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (sock < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool accepted = connect(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(sock);
  return accepted;
}

// The child's side of the fork: only async-signal-safe calls until exec.
// It prints where it listens and the demo account into `output`.
[[noreturn]] void RunSchool(const char* program, const char* port, pid_t parent, int output) {
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(127);  // the client ended before prctl
  if (output >= 0) dup2(output, STDOUT_FILENO);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  const char* argv[] = {program, "--host", "127.0.0.1", "--port", port, nullptr};
  execv(program, const_cast<char* const*>(argv));
  _exit(127);
}

void Stop(pid_t pid) {
  kill(pid, SIGTERM);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

std::optional<DemoAccount> DemoAccountOf(const std::string& line) {
  constexpr std::string_view kMark = "demo account: ";
  constexpr std::string_view kBetween = " / ";
  if (!line.starts_with(kMark)) return std::nullopt;
  const std::string rest = line.substr(kMark.size());
  const size_t between = rest.find(kBetween);
  if (between == std::string::npos || between == 0 || between + kBetween.size() == rest.size()) return std::nullopt;
  return DemoAccount{rest.substr(0, between), rest.substr(between + kBetween.size())};
}

DemoSchool::DemoSchool(pid_t pid, int output) : pid_(pid) {
  if (output < 0) return;
  try {
    reader_ = std::thread(&DemoSchool::ReadOutput, this, output);
  } catch (const std::system_error&) {
    close(output);  // the school's output then goes nowhere; the login window names no account
  }
}

DemoSchool::~DemoSchool() {
  Stop(pid_);
  if (reader_.joinable()) reader_.join();  // the school's end closed its output
}

void DemoSchool::ReadOutput(int output) {
  std::string pending;
  char chunk[512];
  for (;;) {
    const ssize_t n = read(output, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(chunk, static_cast<size_t>(n));
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      const std::optional<DemoAccount> account = DemoAccountOf(pending.substr(0, end));
      if (!account) continue;
      std::function<void(const DemoAccount&)> onKnown;
      {
        std::lock_guard lock(mutex_);
        account_ = account;
        onKnown = std::exchange(onKnown_, nullptr);
      }
      if (onKnown) onKnown(*account);
    }
    // A line longer than a chunk names no account: dropped, so the buffer never grows.
    if (pending.size() > sizeof chunk) pending.clear();
  }
  close(output);
}

void DemoSchool::WhenAccountKnown(std::function<void(const DemoAccount&)> onKnown) {
  std::optional<DemoAccount> known;
  {
    std::lock_guard lock(mutex_);
    if (!account_) {
      onKnown_ = std::move(onKnown);
      return;
    }
    known = account_;
  }
  onKnown(*known);
}

std::unique_ptr<DemoSchool> DemoSchool::StartIfSilent(const std::string& program, int port) {
  if (Answers(port)) return nullptr;
  if (access(program.c_str(), X_OK) != 0) {
    Log(LogLevel::kWarning, "demo school",
        "nothing answers on port " + std::to_string(port) + " and " + program +
            " is missing: the school cannot be reached");
    return nullptr;
  }
  const std::string portText = std::to_string(port);
  int output[2] = {-1, -1};
  if (pipe2(output, O_CLOEXEC) != 0) output[0] = output[1] = -1;
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    Log(LogLevel::kError, "demo school", "cannot start " + program);
    for (const int end : output) {
      if (end >= 0) close(end);
    }
    return nullptr;
  }
  if (pid == 0) RunSchool(program.c_str(), portText.c_str(), parent, output[1]);
  if (output[1] >= 0) close(output[1]);

  // No wait for it to listen: the client's first request comes seconds
  // later, after the start window, and a school that failed shows there as
  // an unreachable school (its own reasons go to the inherited stderr).
  Log(LogLevel::kInfo, "demo school", "started " + program + " on port " + portText);
  return std::unique_ptr<DemoSchool>(new DemoSchool(pid, output[0]));
}

std::unique_ptr<DemoSchool> StartDemoSchoolWhenNeeded(const std::string& executableFolder) {
  if (ApiHost() != kDemoServiceAddress) return nullptr;
  return DemoSchool::StartIfSilent((std::filesystem::path(executableFolder) / "orvik-school").string(),
                                   kDemoServicePort);
}
