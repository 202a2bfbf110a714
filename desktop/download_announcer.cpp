/*
 * Turns ended downloads into Notify calls and routes clicks on them back to the player or the
 * downloads page. The batch words each announcement; Notifications sends it, holding back a later
 * one of the same kind while an answer is due. The id in that answer serves twice: as the target
 * of the next replacement, and as the key under which a click finds what was offered.
 */
#include "desktop/download_announcer.h"

#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <map>
#include <optional>
#include <utility>

#include "core/log.h"
#include "desktop/announcement_batch.h"
#include "desktop/session_bus.h"

namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kApplication[] = "Qelo网校";
constexpr char kIcon[] = "orvik-player";  // the installed hicolor icon
constexpr char kPlayKey[] = "play";
constexpr char kViewKey[] = "view";

QDBusMessage NotificationsCall(const char* method) {
  return QDBusMessage::createMethodCall(kService, kPath, kService, method);
}

}  // namespace

// Sends the notifications and follows the server's answers. One notification
// of each kind is out at a time, so one that replaces the last knows its id.
class DownloadAnnouncer::Notifications : public QObject {
  Q_OBJECT

 public:
  Notifications(std::function<void(const Json::Value&)> play, std::function<void()> view)
      : play_(std::move(play)), view_(std::move(view)) {
    QDBusConnection bus = SessionBus();
    if (!bus.isConnected()) return;
    // SLOT matches by text at run time: a slot renamed or given other argument types still
    // compiles, but its signal no longer arrives.
    bus.connect(kService, kPath, kService, "ActionInvoked", this, SLOT(OnActionInvoked(uint, QString)));
    bus.connect(kService, kPath, kService, "NotificationClosed", this, SLOT(OnClosed(uint, uint)));
    CallWithoutWaiting(NotificationsCall("GetCapabilities"), this, [this](const QDBusMessage& answer) {
      // Until this answer comes actions_ stays false, so a notification sent earlier carries no
      // buttons. An error answer leaves it false as well.
      actions_ = IsReply(answer) && answer.arguments().value(0).toStringList().contains("actions");
    });
  }

  void Announce(Announcement said) {
    Sender& sender = senders_[said.kind];
    if (sender.sending) {
      // One place is enough within a batch: while the first lesson's call is under way, the text
      // for 2 lessons waits here, and the text for 3 overwrites it and counts both.
      sender.queued = std::move(said);
      return;
    }
    Send(sender, std::move(said));
  }

 private slots:
  void OnActionInvoked(uint id, const QString& key) {
    const auto shown = shown_.find(id);
    if (shown == shown_.end()) return;
    // A copy, because the function called below may lead to ForgetActions, which would destroy the
    // entry while its lesson is in use.
    const Announcement said = shown->second;
    if (key == kPlayKey && said.action == Announcement::Action::kPlay) {
      if (play_) play_(said.lesson);
    } else if (key == kViewKey || key == "default") {
      if (view_) view_();
    }
  }

  void OnClosed(uint id, uint) { shown_.erase(id); }

 public:
  // Leaves the notifications on screen. A later click finds no entry for its id and does nothing.
  void ForgetActions() { shown_.clear(); }

 private:
  struct Sender {
    uint lastId = 0;
    bool sending = false;
    std::optional<Announcement> queued;
  };

  void Send(Sender& sender, Announcement said) {
    QStringList actions;
    if (actions_) {
      const bool play = said.action == Announcement::Action::kPlay;
      actions << (play ? kPlayKey : kViewKey) << (play ? "播放" : "查看");
    }
    QDBusMessage call = NotificationsCall("Notify");
    // An id of 0 asks the server for a new notification, which is also what a replacement gets
    // when no earlier call of its kind succeeded. The final -1 leaves the display time to the
    // server.
    call << QString(kApplication) << (said.replacesLast ? sender.lastId : 0u) << QString(kIcon)
         << QString::fromStdString(said.summary) << QString::fromStdString(said.body) << actions
         << QVariantMap{{"desktop-entry", QString("orvik-player")}} << -1;
    sender.sending = true;
    // `said` is moved only now, after the call has taken its texts. Holding `sender` by reference
    // works because a std::map does not move its elements when others are added.
    CallWithoutWaiting(call, this, [this, &sender, said = std::move(said)](const QDBusMessage& answer) {
      sender.sending = false;
      if (IsReply(answer)) {
        sender.lastId = answer.arguments().value(0).toUInt();
        // A replacement normally keeps its id, so this overwrites the earlier offer: the single
        // lesson's "播放" gives way to the "查看" of the count.
        shown_[sender.lastId] = said;
      } else if (!toldNoServer_) {
        toldNoServer_ = true;
        Log(LogLevel::kWarning, "notifications",
            "no notification server answers: finished downloads are not announced (" +
                answer.errorMessage().toStdString() + ")");
      }
      // Runs after lastId is set, so a waiting replacement names the notification just shown. The
      // exchange empties the place before Send marks the sender busy again. A failed call also
      // gets here, so it does not block the ones behind it.
      if (sender.queued) Send(sender, *std::exchange(sender.queued, std::nullopt));
    });
  }

  std::function<void(const Json::Value&)> play_;
  std::function<void()> view_;
  bool actions_ = false;
  bool toldNoServer_ = false;
  std::map<Announcement::Kind, Sender> senders_;
  // What each notification on screen offers, by its id.
  std::map<uint, Announcement> shown_;
};

DownloadAnnouncer::DownloadAnnouncer(std::function<void(const Json::Value& lesson)> play, std::function<void()> view)
    : notifications_(std::make_unique<Notifications>(std::move(play), std::move(view))) {}

DownloadAnnouncer::~DownloadAnnouncer() = default;

void DownloadAnnouncer::Finished(const Json::Value& lesson) {
  notifications_->Announce(batch_.Finished(lesson, AnnouncementBatch::Clock::now()));
}

void DownloadAnnouncer::Failed(const Json::Value& lesson, const std::string& reason) {
  notifications_->Announce(batch_.Failed(lesson, reason, AnnouncementBatch::Clock::now()));
}

void DownloadAnnouncer::ForgetActions() { notifications_->ForgetActions(); }

#include "download_announcer.moc"
