/*
 * Serves the MPRIS object on the session bus from a stored copy of what the player shows. Incoming
 * calls are brought to the object's thread, sorted by interface and member, and turned into calls
 * on MediaControls or into property values. Those controls do not alter the stored copy: it
 * changes only through Show, which compares old with new and signals the difference. The position
 * is the exception, since it is read from the controls on each request and its jumps have a signal
 * of their own.
 */
#include "desktop/media_player_bus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMetaObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "core/log.h"
#include "desktop/session_bus.h"

namespace {

constexpr char kBusName[] = "org.mpris.MediaPlayer2.orvikplayer";
constexpr char kObjectPath[] = "/org/mpris/MediaPlayer2";
constexpr char kRoot[] = "org.mpris.MediaPlayer2";
constexpr char kPlayer[] = "org.mpris.MediaPlayer2.Player";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
constexpr char kIntrospectable[] = "org.freedesktop.DBus.Introspectable";
// Errors the controls answer with: nothing to act on, and what the player never does.
constexpr char kNothingPlaying[] = "org.mpris.MediaPlayer2.orvikplayer.Error.NothingPlaying";
constexpr char kNotSupported[] = "org.freedesktop.DBus.Error.NotSupported";
constexpr char kUnknownMember[] = "org.freedesktop.DBus.Error.UnknownMethod";
constexpr char kUnknownProperty[] = "org.freedesktop.DBus.Error.UnknownProperty";
constexpr char kInvalidArgs[] = "org.freedesktop.DBus.Error.InvalidArgs";
// DBUS_NAME_FLAG_DO_NOT_QUEUE: one client per session owns the name.
constexpr uint kDoNotQueue = 4;

const char* StatusText(PlaybackStatus status) {
  // Without a default label the compiler can warn when a new status is added and not handled here.
  switch (status) {
    case PlaybackStatus::kPlaying: return "Playing";
    case PlaybackStatus::kPaused: return "Paused";
    case PlaybackStatus::kStopped: break;
  }
  return "Stopped";
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

QVariantMap MetadataOf(const NowPlaying& now) {
  QVariantMap metadata;
  // Without a track id there is no lesson to describe, and an empty map is how MPRIS says so.
  // Further down, an unknown length and a missing artist or picture are left out rather than sent
  // as 0 or empty text.
  if (now.trackId.empty()) return metadata;
  // MPRIS wants the id as a D-Bus object path, not as a string, so trackId must have the form of a
  // path.
  metadata["mpris:trackid"] = QVariant::fromValue(QDBusObjectPath(Text(now.trackId)));
  metadata["xesam:title"] = Text(now.title);
  metadata["xesam:album"] = Text(now.album);
  if (!now.artist.empty()) metadata["xesam:artist"] = QStringList{Text(now.artist)};
  // The cast fixes the D-Bus type to a 64-bit integer ("x"), as the introspection text declares
  // for Position too.
  if (now.lengthUs > 0) metadata["mpris:length"] = static_cast<qlonglong>(now.lengthUs);
  if (!now.artUrl.empty()) metadata["mpris:artUrl"] = Text(now.artUrl);
  return metadata;
}

// The interfaces as introspection shows them.
constexpr char kIntrospection[] = R"(
  <interface name="org.freedesktop.DBus.Introspectable">
    <method name="Introspect"><arg direction="out" name="xml" type="s"/></method>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get"><arg direction="in" name="interface" type="s"/><arg direction="in" name="name" type="s"/><arg direction="out" name="value" type="v"/></method>
    <method name="GetAll"><arg direction="in" name="interface" type="s"/><arg direction="out" name="properties" type="a{sv}"/></method>
    <method name="Set"><arg direction="in" name="interface" type="s"/><arg direction="in" name="name" type="s"/><arg direction="in" name="value" type="v"/></method>
    <signal name="PropertiesChanged"><arg name="interface" type="s"/><arg name="changed" type="a{sv}"/><arg name="invalidated" type="as"/></signal>
  </interface>
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg direction="in" name="Offset" type="x"/></method>
    <method name="SetPosition"><arg direction="in" name="TrackId" type="o"/><arg direction="in" name="Position" type="x"/></method>
    <method name="OpenUri"><arg direction="in" name="Uri" type="s"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="readwrite"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="readwrite"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
)";

}  // namespace

// The object at "/org/mpris/MediaPlayer2": answers every call on the UI
// thread, through the controls.
class MediaPlayerBus::Object : public QDBusVirtualObject {
 public:
  explicit Object(MediaControls& controls) : controls_(controls) {}

  const NowPlaying& Shown() const { return now_; }
  void SetShown(const NowPlaying& now) { now_ = now; }

  QString introspect(const QString&) const override { return kIntrospection; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    // Calls can arrive on the thread of Qt's bus connection, but now_ and the controls have no
    // lock and belong to the object's thread.
    if (QThread::currentThread() == thread()) {
      connection.send(Answer(message));
      return true;
    }
    // The bus's own thread: the answer is made where the player lives.
    message.setDelayedReply(true);
    // The lambda holds its own copies of the message and the connection, because it runs after
    // this function has returned. With `this` as context, Qt drops the step if the object is
    // destroyed first.
    QMetaObject::invokeMethod(
        this, [this, message, connection] { connection.send(Answer(message)); }, Qt::QueuedConnection);
    // True tells Qt the call is taken care of. With false it would send an error reply of its own
    // besides the later answer.
    return true;
  }

  // Every property of `interface` as the player shows them now.
  QVariantMap Properties(const QString& interface) {
    // The names here must match the introspection text, and Show looks up its changed values by
    // the same names. An interface that is neither of the two gives an empty map, on which
    // AnswerProperties relies to refuse unknown names.
    if (interface == kRoot) {
      return {{"CanQuit", true},
              {"CanRaise", true},
              {"HasTrackList", false},
              {"Identity", QString("Qelo网校")},
              {"DesktopEntry", QString("orvik-player")},
              {"SupportedUriSchemes", QStringList()},
              {"SupportedMimeTypes", QStringList()}};
    }
    if (interface != kPlayer) return {};
    return {{"PlaybackStatus", QString(StatusText(now_.status))},
            {"Metadata", MetadataOf(now_)},
            {"Position", static_cast<qlonglong>(now_.status == PlaybackStatus::kStopped ? 0 : controls_.PositionUs())},
            {"Rate", now_.rate},
            {"MinimumRate", now_.minimumRate},
            {"MaximumRate", now_.maximumRate},
            {"Volume", now_.volume},
            {"CanGoNext", now_.canGoNext},
            {"CanGoPrevious", now_.canGoPrevious},
            {"CanPlay", true},
            {"CanPause", true},
            {"CanSeek", true},
            {"CanControl", true}};
  }

 private:
  // The properties interface comes first as it serves both MPRIS interfaces: there the interface
  // meant is an argument of the call, not the one the call is addressed to.
  QDBusMessage Answer(const QDBusMessage& message) {
    const QString interface = message.interface();
    if (interface == kProperties) return AnswerProperties(message);
    if (interface == kIntrospectable && message.member() == "Introspect") {
      return message.createReply(QString(
                                     R"(<!DOCTYPE node PUBLIC "-//freedesktop//DTD D-BUS Object Introspection 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd">
<node>)") + kIntrospection + "</node>\n");
    }
    if (interface == kRoot) return AnswerRoot(message);
    if (interface == kPlayer) return AnswerPlayer(message);
    return message.createErrorReply(kUnknownMember, "no such method: " + message.member());
  }

  QDBusMessage AnswerRoot(const QDBusMessage& message) {
    const QString member = message.member();
    if (member == "Raise") {
      controls_.Raise();
    } else if (member == "Quit") {
      controls_.Quit();
    } else {
      return message.createErrorReply(kUnknownMember, "no such method: " + member);
    }
    return message.createReply();
  }

  QDBusMessage AnswerPlayer(const QDBusMessage& message) {
    const QString member = message.member();
    const QVariantList arguments = message.arguments();
    // Refused before the table and the stopped check, so the caller gets the same answer whether
    // or not a lesson is open.
    if (member == "OpenUri") return message.createErrorReply(kNotSupported, "只能播放网校课程");
    // The lambdas refer to locals of this function, which is fine as the chosen one runs before it
    // returns. Building the table calls no control. A missing argument reads as 0 or an empty
    // path, so a Seek without one aims at the present position.
    const std::map<QString, std::function<void()>> actions = {
        {"Play", [&] { controls_.Play(); }},
        {"Pause", [&] { controls_.Pause(); }},
        {"PlayPause", [&] { controls_.PlayPause(); }},
        {"Stop", [&] { controls_.Stop(); }},
        {"Next", [&] { controls_.ChangeLesson(+1); }},
        {"Previous", [&] { controls_.ChangeLesson(-1); }},
        {"Seek", [&] { Seek(arguments.value(0).toLongLong()); }},
        {"SetPosition",
         [&] { SetPosition(arguments.value(0).value<QDBusObjectPath>().path(), arguments.value(1).toLongLong()); }},
    };
    const auto action = actions.find(member);
    if (action == actions.end()) return message.createErrorReply(kUnknownMember, "no such method: " + member);
    // Comes after the lookup, so a misspelt method is reported as unknown even when nothing plays.
    // The controls' rule that they are asked only while a lesson is open rests on this line for
    // the actions in the table.
    if (now_.status == PlaybackStatus::kStopped) return message.createErrorReply(kNothingPlaying, "没有正在播放的课程");
    // Otherwise MPRIS wants no error: no lesson that way, or a position
    // outside the lesson, simply changes nothing.
    action->second();
    return message.createReply();
  }

  // MPRIS: a seek past the end is the next lesson; before the start, the start.
  void Seek(long long offsetUs) {
    // At 10 s, an offset of -15 s gives -5 s and so 0. At 55 s of a 60 s lesson, +10 s gives 65 s
    // and moves to the next lesson, as does landing on 60 s exactly. With no known length the
    // target goes to SeekTo without an upper limit.
    const long long target = std::max(0LL, controls_.PositionUs() + offsetUs);
    if (now_.lengthUs > 0 && target >= now_.lengthUs) {
      controls_.ChangeLesson(+1);
    } else {
      controls_.SeekTo(target);
    }
  }

  // MPRIS: only for the lesson playing and a time within it.
  void SetPosition(const QString& trackId, long long positionUs) {
    // A client may still hold the id of the lesson before; its request must not move the new one.
    // Unlike in Seek, a position equal to the length is passed on as a seek, and one beyond it is
    // dropped instead of changing the lesson.
    if (trackId.toStdString() != now_.trackId || positionUs < 0) return;
    if (now_.lengthUs > 0 && positionUs > now_.lengthUs) return;
    controls_.SeekTo(positionUs);
  }

  QDBusMessage AnswerProperties(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    const QString interface = arguments.value(0).toString();
    const QVariantMap properties = Properties(interface);
    const QString member = message.member();
    // Answered before a name is looked up, because GetAll has none. An unknown interface gets an
    // empty map here, not an error.
    if (member == "GetAll") return message.createReply(QVariant(properties));
    const QString name = arguments.value(1).toString();
    if (!properties.contains(name)) return message.createErrorReply(kUnknownProperty, "no such property: " + name);
    // The extra wrapping makes the reply a D-Bus variant ("v"), as Get declares; without it the
    // bare value would be sent under its own type.
    if (member == "Get") return message.createReply(QVariant::fromValue(QDBusVariant(properties.value(name))));
    if (member != "Set") return message.createErrorReply(kUnknownMember, "no such method: " + member);
    // The value of Set arrives wrapped the same way and is unwrapped before it is converted.
    const QVariant value = arguments.value(2).value<QDBusVariant>().variant();
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    // Only the two names declared "readwrite" get past here. A property that does not exist was
    // already refused above with a different error.
    if (interface != kPlayer || (name != "Rate" && name != "Volume")) {
      return message.createErrorReply(kInvalidArgs, "read-only property: " + name);
    }
    // std::clamp returns NaN unchanged, as every comparison with it is false, so it has to be
    // stopped before reaching the player.
    if (!isNumber || !std::isfinite(number)) return message.createErrorReply(kInvalidArgs, "not a number");
    if (name == "Rate") {
      // Values out of range are pulled to the nearest limit, not refused: a volume of 1.5 becomes
      // 1.0. std::clamp needs minimumRate to be no greater than maximumRate, which whoever fills
      // NowPlaying must keep. now_ is left alone, so the new rate is reported after the next Show.
      controls_.SetRate(std::clamp(number, now_.minimumRate, now_.maximumRate));
    } else {
      controls_.SetVolume(std::clamp(number, 0.0, 1.0));
    }
    return message.createReply();
  }

  MediaControls& controls_;
  NowPlaying now_;
};

// The object is made even when there is no bus, so Show can use object_ without a check.
MediaPlayerBus::MediaPlayerBus(MediaControls& controls) : object_(std::make_unique<Object>(controls)) {
  QDBusConnection bus = SessionBus();
  if (!bus.isConnected()) return;
  // Registered before the name is requested, so a client that sees the name appear finds the
  // object already answering. If this fails the name is not requested at all. SingleNode limits
  // the object to this one path, without the paths below it.
  if (!bus.registerVirtualObject(kObjectPath, object_.get(), QDBusConnection::SingleNode)) {
    Log(LogLevel::kWarning, "media keys", "cannot register /org/mpris/MediaPlayer2 on the session bus");
    return;
  }
  QDBusMessage request = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                        "org.freedesktop.DBus", "RequestName");
  request << QString(kBusName) << kDoNotQueue;
  CallWithoutWaiting(request, object_.get(), [](const QDBusMessage& answer) {
    // 1: the primary owner. Anything else leaves the desktop's controls without the player.
    if (!IsReply(answer) || answer.arguments().value(0).toUInt() != 1) {
      Log(LogLevel::kWarning, "media keys",
          std::string("the session bus did not give the name ") + kBusName + ": " +
              answer.errorMessage().toStdString());
    }
  });
}

MediaPlayerBus::~MediaPlayerBus() {
  QDBusConnection bus = SessionBus();
  // Runs before object_ is destroyed with the members, so the bus does not keep a pointer to a
  // deleted object.
  if (bus.isConnected()) bus.unregisterObject(kObjectPath);
}

void MediaPlayerBus::Show(const NowPlaying& now) {
  // Has to be a copy: Shown returns a reference to the very value SetShown overwrites, and every
  // comparison below would then find no difference.
  const NowPlaying before = object_->Shown();
  if (now == before) return;
  // Stored before the bus is checked and before Properties is called, since Properties builds its
  // values from the stored copy.
  object_->SetShown(now);
  QDBusConnection bus = SessionBus();
  if (!bus.isConnected()) return;
  const QVariantMap properties = object_->Properties(kPlayer);
  QVariantMap changed;
  // Takes the new value from the full map, so signals and Get answers agree. Going from playing to
  // paused with nothing else changed sends just PlaybackStatus, with "Paused". A field added to
  // NowPlaying needs a line here to be signalled.
  auto note = [&](bool differs, const char* name) {
    if (differs) changed[name] = properties.value(name);
  };
  note(now.status != before.status, "PlaybackStatus");
  // Metadata is one property, so a change to any of its fields sends the whole map again.
  note(now.trackId != before.trackId || now.title != before.title || now.album != before.album ||
           now.artist != before.artist || now.lengthUs != before.lengthUs || now.artUrl != before.artUrl,
       "Metadata");
  note(now.rate != before.rate, "Rate");
  note(now.minimumRate != before.minimumRate, "MinimumRate");
  note(now.maximumRate != before.maximumRate, "MaximumRate");
  note(now.volume != before.volume, "Volume");
  note(now.canGoNext != before.canGoNext, "CanGoNext");
  note(now.canGoPrevious != before.canGoPrevious, "CanGoPrevious");
  QDBusMessage signal = QDBusMessage::createSignal(kObjectPath, kProperties, "PropertiesChanged");
  // The empty list is for properties named as changed without a value; here the values are sent
  // along. Position is in neither, as clients work it out from the rate and the Seeked signal.
  signal << QString(kPlayer) << changed << QStringList();
  bus.send(signal);
}

// Without this signal a client would go on counting from the old position after a jump. Neither
// Show nor the Seek and SetPosition handlers send it, so it is for the player's side to call.
void MediaPlayerBus::SignalSeeked(long long positionUs) {
  QDBusConnection bus = SessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage signal = QDBusMessage::createSignal(kObjectPath, kPlayer, "Seeked");
  signal << static_cast<qlonglong>(positionUs);
  bus.send(signal);
}
