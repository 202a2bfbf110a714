#include "ui/automation/automation_server.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include "ui/automation/requests.h"
#include "ui/runtime/ui_runtime.h"

namespace {

// A longer line without its end is dropped along with its client.
constexpr qsizetype kMaxLineBytes = 1 << 20;
// How often a running request looks whether its input opened a modal loop.
constexpr int kNestedLoopCheckMs = 10;

// Calls `onNestedLoop` once, from inside the loop, when an event loop starts
// while the watch lives: input that opens a modal window returns only when
// the window is closed, and the client must get its answer before that to
// be able to close it.
class NestedLoopWatch {
 public:
  explicit NestedLoopWatch(std::function<void()> onNestedLoop) : level_(QThread::currentThread()->loopLevel()) {
    QObject::connect(&timer_, &QTimer::timeout, [this, onNestedLoop = std::move(onNestedLoop)] {
      if (QThread::currentThread()->loopLevel() <= level_) return;
      timer_.stop();
      onNestedLoop();
    });
    timer_.start(kNestedLoopCheckMs);
  }

 private:
  const int level_;
  QTimer timer_;
};

// One client: requests are read line by line and answered in order.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  explicit Connection(QLocalSocket* socket) : socket_(socket) {}
  ~Connection() {
    if (socket_ == nullptr) return;
    QObject::disconnect(socket_, nullptr, nullptr, nullptr);
    socket_->abort();
    socket_->deleteLater();
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Serves from a queued call rather than inside readyRead, which the socket
  // does not emit again while a handler of it runs (a modal loop in a request).
  void Receive() {
    if (socket_ == nullptr || serveQueued_) return;
    serveQueued_ = true;
    QMetaObject::invokeMethod(
        socket_,
        [weak = weak_from_this()] {
          if (const auto self = weak.lock()) {
            self->serveQueued_ = false;
            self->Serve();
          }
        },
        Qt::QueuedConnection);
  }

 private:
  void Serve();
  void Run(AutomationReply reply);
  void Send(const QJsonObject& answer);

  QPointer<QLocalSocket> socket_;
  QByteArray buffer_;
  bool busy_ = false;  // a request runs; it serves the lines that follow
  bool serveQueued_ = false;
};

void Connection::Serve() {
  if (busy_) return;
  const auto self = shared_from_this();  // the client may leave while a request runs
  while (socket_ != nullptr) {
    buffer_ += socket_->readAll();
    const qsizetype end = buffer_.indexOf('\n');
    if (end < 0) {
      if (buffer_.size() > kMaxLineBytes) {
        Send(QJsonObject{{"error", "request line too long"}});
        buffer_.clear();
        socket_->disconnectFromServer();
      }
      return;
    }
    QByteArray line = buffer_.left(end);
    buffer_.remove(0, end + 1);
    if (line.endsWith('\r')) line.chop(1);
    busy_ = true;
    Run(HandleAutomationRequest(line));
    busy_ = false;
  }
}

// Delivers the request's input, lets the work it posted run, then answers;
// when a modal loop starts on the way, answers from inside it and serves the
// next requests there.
void Connection::Run(AutomationReply reply) {
  bool answered = false;
  const auto answer = [&] {
    if (answered) return;
    answered = true;
    Send(reply.answer);
  };
  NestedLoopWatch watch([&] {
    answer();
    busy_ = false;
    Serve();
  });
  if (reply.input) reply.input();
  UiRuntime::ProcessPendingMessages();
  answer();
}

void Connection::Send(const QJsonObject& answer) {
  if (socket_ == nullptr) return;
  socket_->write(QJsonDocument(answer).toJson(QJsonDocument::Compact) + '\n');
  socket_->flush();
}

class Server {
 public:
  bool Listen(const QString& path);

 private:
  void Accept();

  QLocalServer server_;
  // Declared after the server: connections let go of their sockets first.
  std::vector<std::shared_ptr<Connection>> connections_;
};

bool Server::Listen(const QString& path) {
  QLocalServer::removeServer(path);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_.listen(path)) {
    std::fprintf(stderr, "automation: cannot listen on %s: %s\n", qPrintable(path), qPrintable(server_.errorString()));
    return false;
  }
  ::chmod(QFile::encodeName(path).constData(), 0600);
  QObject::connect(&server_, &QLocalServer::newConnection, [this] { Accept(); });
  return true;
}

void Server::Accept() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    auto connection = std::make_shared<Connection>(socket);
    connections_.push_back(connection);
    const std::weak_ptr<Connection> weak = connection;
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [weak] {
      if (const auto c = weak.lock()) c->Receive();
    });
    QObject::connect(socket, &QLocalSocket::disconnected, socket,
                     [this, weak] { std::erase_if(connections_, [&](const auto& c) { return c == weak.lock(); }); });
  }
}

std::unique_ptr<Server> g_server;

}  // namespace

void StartAutomationServer(const char* socketPath) {
  StopAutomationServer();
  if (socketPath == nullptr || *socketPath == '\0') return;
  auto server = std::make_unique<Server>();
  if (server->Listen(QFileInfo(QString::fromLocal8Bit(socketPath)).absoluteFilePath())) {
    g_server = std::move(server);
  }
}

void StopAutomationServer() { g_server.reset(); }

AutomationChannel::AutomationChannel() {
  const char* socketPath = std::getenv("ORVIK_AUTOMATION");
  if (socketPath == nullptr || *socketPath == '\0') return;
  StartAutomationServer(socketPath);
  open_ = true;
}

AutomationChannel::~AutomationChannel() {
  if (open_) StopAutomationServer();
}
