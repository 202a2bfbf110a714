#include "ui/runtime/single_instance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "core/log.h"
#include "core/log_file.h"
#include "ui/runtime/native_host.h"
#include "ui/runtime/window.h"

namespace {

constexpr char kShowRequest[] = "show\n";
constexpr char kShownAnswer[] = "shown\n";
constexpr qint64 kLongestLine = 64;
// The lock holder listens a moment after it took the lock, and its UI thread
// may be busy for a while: bounds on waiting for it, never a measure.
constexpr auto kListenPatience = std::chrono::seconds(5);
constexpr int kAnswerPatienceMs = 10000;

void Warn(const std::string& what) { std::fprintf(stderr, "%s\n", what.c_str()); }

// Answers one "show" request of a later start, then closes the connection.
void ServeConnection(QLocalSocket* connection) {
  QObject::connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
  QObject::connect(connection, &QLocalSocket::readyRead, connection, [connection] {
    if (!connection->canReadLine()) {
      if (connection->bytesAvailable() > kLongestLine) connection->abort();
      return;
    }
    if (connection->readLine(kLongestLine + 1) == kShowRequest) {
      BringWindowsToFront();
      connection->write(kShownAnswer);
      connection->flush();
    }
    connection->disconnectFromServer();
  });
}

// Asks the instance listening at `path` to show its windows; true once it
// answered. Waits for it to listen, as it may have only just taken the lock.
bool AskToShow(const QString& path) {
  const auto deadline = std::chrono::steady_clock::now() + kListenPatience;
  QLocalSocket socket;
  for (;;) {
    socket.connectToServer(path);
    if (socket.waitForConnected(1000)) break;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  socket.write(kShowRequest);
  if (!socket.waitForBytesWritten(kAnswerPatienceMs)) return false;
  while (!socket.canReadLine()) {
    if (!socket.waitForReadyRead(kAnswerPatienceMs)) return false;
  }
  return socket.readLine(kLongestLine + 1) == kShownAnswer;
}

}  // namespace

void BringWindowsToFront() {
  std::vector<HWND> shown;
  for (HWND window : GetAllWindows()) {
    const QWidget* widget = NativeWidgetOf(window);
    if (widget != nullptr && widget->isWindow() && widget->isVisible()) shown.push_back(window);
  }
  for (HWND window : shown) {
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  if (!shown.empty()) ShowWindow(shown.back(), SW_SHOW);
}

namespace {

// Whether `path` is there and belongs to another user (a link is judged itself).
bool OwnedByAnother(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && info.st_uid != ::getuid();
}

// The user's own state folder for `program` (core/log.h's StateFolder), made
// 0700; empty when it is not a folder of the user's that only the user can
// enter.
std::string PrivateStateFolder(const std::string& program) {
  const std::string folder = StateFolder() + "/" + program;
  MakePrivateFolders(folder);
  ::chmod(folder.c_str(), 0700);  // exact, whatever the folder had
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
      (info.st_mode & 077) != 0) {
    return {};
  }
  return folder;
}

}  // namespace

std::string SingleInstancePath(const std::string& program) {
  const std::string name = "/" + program + "-" + std::to_string(::getuid()) + ".socket";
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0') return runtime + name;
  // Not the shared temporary folder, where another user could take the names first.
  const std::string folder = PrivateStateFolder(program);
  return folder.empty() ? std::string() : folder + name;
}

struct SingleInstance::Impl {
  std::string path;
  int lock = -1;
  QLocalServer server;
};

SingleInstance::SingleInstance(std::string path) : impl_(std::make_unique<Impl>()) { impl_->path = std::move(path); }

SingleInstance::~SingleInstance() {
  impl_->server.close();
  if (impl_->lock >= 0) ::close(impl_->lock);
}

InstanceRole SingleInstance::Claim() {
  if (impl_->path.empty()) {
    Warn("no private folder for the single-instance guard: running without it");
    return InstanceRole::kFirst;
  }
  const std::string lockPath = impl_->path + ".lock";
  // The lock, not the socket file, says whether an instance runs: the system
  // releases it when its holder ends in any way, a crash included.
  impl_->lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (impl_->lock < 0) {
    Warn("cannot open " + lockPath + ": running without the single-instance guard");
    return InstanceRole::kFirst;
  }
  // Another user's lock or socket says nothing of this user's instance.
  struct stat lockInfo {};
  if (::fstat(impl_->lock, &lockInfo) != 0 || lockInfo.st_uid != ::getuid() || OwnedByAnother(impl_->path)) {
    Warn(lockPath + " or its socket belongs to another user: running without the single-instance guard");
    ::close(impl_->lock);
    impl_->lock = -1;
    return InstanceRole::kFirst;
  }
  const QString socketPath = QString::fromStdString(impl_->path);
  if (::flock(impl_->lock, LOCK_EX | LOCK_NB) != 0) {
    ::close(impl_->lock);
    impl_->lock = -1;
    return AskToShow(socketPath) ? InstanceRole::kShownOther : InstanceRole::kOtherSilent;
  }
  QLocalServer::removeServer(socketPath);  // left by an instance that crashed
  impl_->server.setSocketOptions(QLocalServer::UserAccessOption);
  QObject::connect(&impl_->server, &QLocalServer::newConnection, &impl_->server, [server = &impl_->server] {
    while (QLocalSocket* connection = server->nextPendingConnection()) ServeConnection(connection);
  });
  if (!impl_->server.listen(socketPath)) {
    Warn("cannot listen on " + impl_->path + ": " + impl_->server.errorString().toStdString());
  }
  return InstanceRole::kFirst;
}
