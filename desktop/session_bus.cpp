/*
 * Gives access to the session bus and sends calls on it whose answers arrive later through a
 * watcher. CallWithoutWaiting gets its connection from SessionBus, which warns once when there is
 * none.
 */
#include "desktop/session_bus.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <utility>

#include "core/log.h"

namespace {

// Long enough for a desktop service that starts on demand; a bound, never a wait.
constexpr int kAnswerLimitMs = 5000;

}  // namespace

QDBusConnection SessionBus() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  static bool told = false;
  if (!bus.isConnected() && !told) {
    told = true;
    Log(LogLevel::kWarning, "desktop",
        "no session bus: the media keys, the desktop's player controls and the notifications are off");
  }
  return bus;
}

QDBusPendingCallWatcher* CallWithoutWaiting(const QDBusMessage& call, QObject* owner,
                                            std::function<void(const QDBusMessage& answer)> onAnswer) {
  auto* watcher = new QDBusPendingCallWatcher(SessionBus().asyncCall(call, kAnswerLimitMs), owner);
  // The watcher is the connection's context and a child of `owner`, so deleting the owner also
  // ends the delivery.
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [onAnswer = std::move(onAnswer)](QDBusPendingCallWatcher* finished) {
                     // Deletion waits for the event loop, so the watcher is still valid while
                     // `onAnswer` runs.
                     finished->deleteLater();
                     if (onAnswer) onAnswer(finished->reply());
                   });
  return watcher;
}
