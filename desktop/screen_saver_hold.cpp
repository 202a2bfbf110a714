#include "desktop/screen_saver_hold.h"

#include <QDBusObjectPath>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <cstdlib>
#include <optional>
#include <string>

#include "core/log.h"
#include "desktop/session_bus.h"

namespace {

constexpr char kApplication[] = "Qelo网校";
constexpr char kReason[] = "正在播放课程";
// Nothing played for this long: the hold goes. Longer than a lesson switch
// or a clarity change takes to start the next player, well under a second.
constexpr int kLetGoDelayMs = 400;
// How often the X screen saver's idle clock is reset while a lesson plays.
constexpr int kXResetIntervalMs = 30'000;
// The portal's flag for "the session may not go idle".
constexpr uint kPortalIdleFlag = 8;
// A release at the program's end waits no longer than this for the desktop.
constexpr int kEndReleaseLimitMs = 500;

const char* WayText(HoldWay way) {
  switch (way) {
    case HoldWay::kScreenSaver: return "org.freedesktop.ScreenSaver";
    case HoldWay::kPortal: return "the desktop portal's Inhibit";
    case HoldWay::kXReset: return "resetting the X screen saver every 30 s";
    case HoldWay::kNothing: break;
  }
  return "nothing";
}

bool HasXDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0' && !QStandardPaths::findExecutable("xdg-screensaver").isEmpty();
}

}  // namespace

HoldWay FirstHoldWay(bool sessionBus, bool xDisplay) {
  if (sessionBus) return HoldWay::kScreenSaver;
  return xDisplay ? HoldWay::kXReset : HoldWay::kNothing;
}

HoldWay NextHoldWay(HoldWay refused, bool xDisplay) {
  switch (refused) {
    case HoldWay::kScreenSaver: return HoldWay::kPortal;
    case HoldWay::kPortal: return xDisplay ? HoldWay::kXReset : HoldWay::kNothing;
    case HoldWay::kXReset:
    case HoldWay::kNothing: break;
  }
  return HoldWay::kNothing;
}

// One hold at a time: `held` while the desktop has it, `asking` while the
// request is out. A hold granted after the lesson stopped goes back at once.
struct ScreenSaverHold::State {
  // What the desktop gave for the hold, to give it back with.
  struct Held {
    HoldWay way = HoldWay::kNothing;
    uint cookie = 0;  // the screen saver's
    QString handle;   // the portal's request
  };

  QObject context;  // parent of the timers and of the calls that are out
  QTimer letGo;
  QTimer xReset;
  bool xDisplay = HasXDisplay();
  HoldWay way = FirstHoldWay(SessionBus().isConnected(), xDisplay);
  bool wanted = false;
  bool ending = false;
  QDBusPendingCallWatcher* asking = nullptr;
  std::optional<Held> held;
  bool wayLogged = false;

  State() {
    letGo.setSingleShot(true);
    letGo.setInterval(kLetGoDelayMs);
    QObject::connect(&letGo, &QTimer::timeout, &context, [this] {
      wanted = false;
      LetGo();
    });
    xReset.setInterval(kXResetIntervalMs);
    QObject::connect(&xReset, &QTimer::timeout, &context, [] { ResetXScreenSaver(); });
  }

  static void ResetXScreenSaver() { QProcess::startDetached("xdg-screensaver", {"reset"}); }

  void LogWayOnce() {
    if (wayLogged) return;
    wayLogged = true;
    if (way == HoldWay::kNothing) {
      Log(LogLevel::kWarning, "screen saver", "nothing can hold the screen saver off while a lesson plays");
    } else {
      Log(way == HoldWay::kScreenSaver ? LogLevel::kInfo : LogLevel::kWarning, "screen saver",
          std::string("held off while a lesson plays through ") + WayText(way));
    }
  }

  void Ask() {
    switch (way) {
      case HoldWay::kScreenSaver: {
        QDBusMessage call = QDBusMessage::createMethodCall(
            "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "Inhibit");
        call << QString(kApplication) << QString(kReason);
        AskOnBus(call, [](const QDBusMessage& reply) {
          return Held{HoldWay::kScreenSaver, reply.arguments().value(0).toUInt(), {}};
        });
        return;
      }
      case HoldWay::kPortal: {
        QDBusMessage call =
            QDBusMessage::createMethodCall("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                           "org.freedesktop.portal.Inhibit", "Inhibit");
        call << QString() << kPortalIdleFlag << QVariantMap{{"reason", QString(kReason)}};
        AskOnBus(call, [](const QDBusMessage& reply) {
          return Held{HoldWay::kPortal, 0, reply.arguments().value(0).value<QDBusObjectPath>().path()};
        });
        return;
      }
      case HoldWay::kXReset:
        LogWayOnce();
        ResetXScreenSaver();
        xReset.start();
        held = Held{HoldWay::kXReset, 0, {}};
        return;
      case HoldWay::kNothing: LogWayOnce(); return;
    }
  }

  template <typename HeldOf>
  void AskOnBus(const QDBusMessage& call, HeldOf heldOf) {
    asking = CallWithoutWaiting(call, &context, [this, heldOf](const QDBusMessage& answer) {
      asking = nullptr;
      if (!IsReply(answer)) {
        Log(LogLevel::kDebug, "screen saver",
            std::string(WayText(way)) + " refused: " + answer.errorMessage().toStdString());
        way = NextHoldWay(way, xDisplay);
        if (wanted) Ask();
        return;
      }
      LogWayOnce();
      held = heldOf(answer);
      if (!wanted) LetGo();
    });
  }

  // Gives the hold back, if there is one; at the program's end before returning.
  void LetGo() {
    if (!held) return;
    const Held giving = *std::exchange(held, std::nullopt);
    QDBusMessage call;
    switch (giving.way) {
      case HoldWay::kScreenSaver:
        call = QDBusMessage::createMethodCall("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                              "org.freedesktop.ScreenSaver", "UnInhibit");
        call << giving.cookie;
        break;
      case HoldWay::kPortal:
        call = QDBusMessage::createMethodCall("org.freedesktop.portal.Desktop", giving.handle,
                                              "org.freedesktop.portal.Request", "Close");
        break;
      case HoldWay::kXReset: xReset.stop(); return;
      case HoldWay::kNothing: return;
    }
    if (ending) {
      SessionBus().call(call, QDBus::Block, kEndReleaseLimitMs);
    } else {
      CallWithoutWaiting(call, &context, nullptr);
    }
  }
};

ScreenSaverHold::ScreenSaverHold() : state_(std::make_unique<State>()) {}

ScreenSaverHold::~ScreenSaverHold() = default;

void ScreenSaverHold::SetPlaying(bool playing) {
  State& state = *state_;
  if (playing) {
    state.letGo.stop();
    state.wanted = true;
    if (!state.held && state.asking == nullptr) state.Ask();
  } else if (state.wanted && !state.letGo.isActive()) {
    state.letGo.start();
  }
}

void ScreenSaverHold::LetGoNow() {
  State& state = *state_;
  state.letGo.stop();
  state.wanted = false;
  state.ending = true;
  // Its answer comes now, and a hold it brings goes back at once.
  if (state.asking) state.asking->waitForFinished();
  state.LetGo();
}
