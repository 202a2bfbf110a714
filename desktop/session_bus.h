#pragma once
// The session bus of the student's desktop, shared by the screen saver hold,
// the media player controls and the download announcements. Calls go out
// without waiting: their answers come back to the UI thread's event loop.
// Only desktop/ includes this header (it brings Qt DBus). UI thread only.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QObject>

#include <functional>

// The session bus, connected at the first call. Without one (no
// DBUS_SESSION_BUS_ADDRESS, or nothing listening there) it is not
// connected, which is logged once; every call then fails at once.
QDBusConnection SessionBus();

// Sends `call` and hands its answer (a reply or an error) to `onAnswer` on
// the UI thread; no answer within a few seconds is an error too. Nothing
// arrives once `owner` is gone. The watcher returned (a child of `owner`,
// gone after the answer) lets the program's end wait for the answer.
QDBusPendingCallWatcher* CallWithoutWaiting(const QDBusMessage& call, QObject* owner,
                                            std::function<void(const QDBusMessage& answer)> onAnswer);

// Whether `answer` is a reply, not an error.
inline bool IsReply(const QDBusMessage& answer) { return answer.type() == QDBusMessage::ReplyMessage; }
