// SIGTERM and SIGINT through a self-pipe: the handler writes the signal's
// number as one byte, a socket notifier reads it on the UI thread.
#include "ui/runtime/termination_request.h"

#include <QObject>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "core/log.h"
#include "core/thread_role.h"

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};

// Made once and never closed: a handler may still write to it on any thread
// while the runtime ends, and a closed number could name another file by then.
int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_writeEnd = -1;

// UI thread only.
std::unique_ptr<QSocketNotifier> g_notifier;
std::function<void()> g_onRequest;
bool g_installed = false;
struct sigaction g_previous[std::size(kSignals)];

void OnSignal(int sig) {
  const int savedErrno = errno;
  const unsigned char byte = static_cast<unsigned char>(sig);
  // A full pipe already holds a request: nothing is lost by dropping this one.
  [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &byte, 1);
  errno = savedErrno;
}

// Empties the pipe; the number of the last signal in it, or 0.
int DrainPipe() {
  int last = 0;
  unsigned char bytes[64];
  ssize_t n = 0;
  while ((n = ::read(g_pipe[0], bytes, sizeof bytes)) > 0) last = bytes[n - 1];
  return last;
}

const char* SignalName(int sig) { return sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : "a signal"; }

void DeliverRequest() {
  const int sig = DrainPipe();
  if (sig == 0) return;
  if (!g_onRequest) {
    Log(LogLevel::kInfo, "ui", std::string(SignalName(sig)) + " ignored: the program is already ending");
    return;
  }
  Log(LogLevel::kInfo, "ui", std::string(SignalName(sig)) + ": the program ends");
  const std::function<void()> onRequest = std::exchange(g_onRequest, nullptr);
  const UiWorkScope work;
  onRequest();
}

bool Install() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int sig : kSignals) sigaddset(&action.sa_mask, sig);
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    if (::sigaction(kSignals[i], &action, &g_previous[i]) != 0) {
      for (size_t j = 0; j < i; ++j) ::sigaction(kSignals[j], &g_previous[j], nullptr);
      return false;
    }
  }
  return true;
}

}  // namespace

void OnTerminationRequest(std::function<void()> onRequest) {
  if (!onRequest) {
    StopTerminationRequests();
    if (g_installed) {
      for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
      g_installed = false;
    }
    return;
  }
  if (g_pipe[0] < 0) {
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
      Log(LogLevel::kError, "ui", "no pipe for SIGTERM and SIGINT: " + std::string(std::strerror(errno)));
      return;
    }
    g_writeEnd = g_pipe[1];
  }
  // What came while no request was taken was ignored then.
  if (!g_onRequest) DrainPipe();
  g_onRequest = std::move(onRequest);
  if (!g_notifier) {
    g_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(g_notifier.get(), &QSocketNotifier::activated, [] { DeliverRequest(); });
  }
  if (!g_installed) {
    g_installed = Install();
    if (!g_installed)
      Log(LogLevel::kError, "ui", "cannot take SIGTERM and SIGINT: " + std::string(std::strerror(errno)));
  }
}

void StopTerminationRequests() {
  g_notifier.reset();
  g_onRequest = nullptr;
  if (g_pipe[0] >= 0) DrainPipe();
}
