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
[[noreturn]] void RunSchool(const char* program, const char* port, pid_t parent) {
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(127);  // the client ended before prctl
  // It prints where it listens and the demo account; the client knows both.
  const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (devNull >= 0) dup2(devNull, STDOUT_FILENO);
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

DemoSchool::~DemoSchool() { Stop(pid_); }

std::unique_ptr<DemoSchool> DemoSchool::StartIfSilent(const std::string& program, int port) {
  if (Answers(port)) return nullptr;
  if (access(program.c_str(), X_OK) != 0) {
    Log(LogLevel::kWarning, "demo school",
        "nothing answers on port " + std::to_string(port) + " and " + program +
            " is missing: the school cannot be reached");
    return nullptr;
  }
  const std::string portText = std::to_string(port);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    Log(LogLevel::kError, "demo school", "cannot start " + program);
    return nullptr;
  }
  if (pid == 0) RunSchool(program.c_str(), portText.c_str(), parent);

  // No wait for it to listen: the client's first request comes seconds
  // later, after the start window, and a school that failed shows there as
  // an unreachable school (its own reasons go to the inherited stderr).
  Log(LogLevel::kInfo, "demo school", "started " + program + " on port " + portText);
  return std::unique_ptr<DemoSchool>(new DemoSchool(pid));
}

std::unique_ptr<DemoSchool> StartDemoSchoolWhenNeeded(const std::string& executableFolder) {
  if (ApiHost() != kDemoServiceAddress) return nullptr;
  return DemoSchool::StartIfSilent((std::filesystem::path(executableFolder) / "orvik-school").string(),
                                   kDemoServicePort);
}
