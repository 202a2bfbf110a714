/*
 * Connects the control bar to the desktop in both directions. Connect builds the helpers and has
 * the bar call Follow whenever it shows a state; Follow then reads the bar and the video window
 * and passes the result to the screen saver hold and the player bus. Requests from the desktop
 * come back through BarControls, which looks up the bar anew for each call. Download notices take
 * a separate path through Announcing and the announcer. Until Connect has run the helpers are
 * null.
 */
#include "mainwnd/desktop_link.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "desktop/download_announcer.h"
#include "desktop/media_player_bus.h"
#include "desktop/now_playing.h"
#include "desktop/screen_saver_hold.h"
#include "flow/program_flow.h"
#include "mainwnd/playback_host.h"
#include "player/choice_popups.h"
#include "player/control_bar.h"
#include "player/media_window.h"
#include "store/app_session.h"
#include "store/settings_keys.h"
#include "ui/runtime/single_instance.h"
#include "ui/runtime/ui_thread.h"
#include "window/messages.h"

namespace {

constexpr long long kUsPerMs = 1000;
// A position this far from where playing on would have taken it is a seek.
constexpr long long kSeekJumpMs = 1500;
// The cover the class page downloads for the edition it shows.
constexpr char kCoverFile[] = "teacherphoto";

PlaybackStatus StatusOf(CPlayerBar::State state) {
  switch (state) {
    case CPlayerBar::State::kPlaying: return PlaybackStatus::kPlaying;
    case CPlayerBar::State::kPaused: return PlaybackStatus::kPaused;
    case CPlayerBar::State::kStopped: break;
  }
  return PlaybackStatus::kStopped;
}

}  // namespace

// The desktop's requests, through the control bar as its buttons and keys.
class DesktopLink::BarControls : public MediaControls {
 public:
  explicit BarControls(const DesktopHost& host) : host_(host) {}

  void Raise() override { BringWindowsToFront(); }
  // After the answer to the call: the end may wait for the bus itself.
  void Quit() override {
    PostToUi(UiGuard::Always(), [] { EndProgramOnRequest(); });
  }
  void Play() override {
    if (Bar()) Bar()->Play();
  }
  void Pause() override {
    if (Bar()) Bar()->Pause();
  }
  void PlayPause() override {
    if (Bar()) Bar()->TogglePause();
  }
  void Stop() override { ::SendMessage(host_.mainWnd, WM_STOP_PLAYBACK); }  // as "目录" does
  void ChangeLesson(int step) override {
    if (Bar()) Bar()->ChangeLesson(step);
  }
  void SeekTo(long long positionUs) override {
    if (Bar()) Bar()->SeekTo(positionUs / kUsPerMs);
  }
  // The engine counts in milliseconds and the bus in microseconds, hence the factor. Without a
  // player the position is 0.
  long long PositionUs() override {
    CMediaDlg* video = host_.playback ? host_.playback->Video() : nullptr;
    return video != nullptr && video->HasPlayer() ? video->Engine().Time() * kUsPerMs : 0;
  }
  void SetRate(double rate) override {
    if (Bar()) Bar()->ApplyRate(static_cast<float>(rate));
  }
  void SetVolume(double volume) override {
    // The desktop's 1.0 is the bar's 100. Rounding matters because 0.29 * 100 comes out just below
    // 29 and a plain cast would give 28.
    if (Bar()) Bar()->SetVolume(static_cast<int>(std::lround(volume * 100)));
  }

 private:
  CPlayerBar* Bar() const { return host_.playback ? host_.playback->Bar() : nullptr; }

  // Refers to the link's own host_, which Connect fills before it makes this object.
  const DesktopHost& host_;
};

// Constructor and destructor are defined here because the unique_ptr members need complete types,
// and the header only declares them.
DesktopLink::DesktopLink() = default;

DesktopLink::~DesktopLink() = default;

void DesktopLink::Connect(DesktopHost host) {
  host_ = std::move(host);
  hold_ = std::make_unique<ScreenSaverHold>();
  controls_ = std::make_unique<BarControls>(host_);
  bus_ = std::make_unique<MediaPlayerBus>(*controls_);
  announcer_ = std::make_unique<DownloadAnnouncer>(
      [this](const Json::Value& lesson) {
        BringWindowsToFront();
        if (host_.playback) host_.playback->Play(lesson);
      },
      [this] {
        BringWindowsToFront();
        if (host_.showDownloads) host_.showDownloads();
      });
  if (CPlayerBar* bar = host_.playback ? host_.playback->Bar() : nullptr) bar->SetOnStateShown([this] { Follow(); });
  // Shows the present state once, without waiting for the bar's first change.
  Follow();
}

void DesktopLink::Follow() {
  CPlayerBar* bar = host_.playback ? host_.playback->Bar() : nullptr;
  CMediaDlg* video = host_.playback ? host_.playback->Video() : nullptr;
  const CPlayerBar::State state = bar ? bar->ShownState() : CPlayerBar::State::kStopped;
  hold_->SetPlaying(state == CPlayerBar::State::kPlaying);

  NowPlaying now;
  // A state other than stopped implies that there is a bar, so `bar` is used below without a test.
  // When stopped, the lesson fields keep their defaults and no seek is looked for.
  if (state != CPlayerBar::State::kStopped && video != nullptr) {
    // This copies the remembered part; length, neighbours, rate and volume change while a lesson
    // plays and are set on the copy each time.
    now = LessonPart(video->CurrentLesson());
    now.lengthUs = video->Engine().Length() * kUsPerMs;
    now.canGoPrevious = bar->HasLesson(-1);
    now.canGoNext = bar->HasLesson(+1);
    NoteSeek(now.trackId, video->Engine().Time(), bar->Rate(), state == CPlayerBar::State::kPlaying);
  }
  now.status = StatusOf(state);
  // kPlayRates runs from the fastest down.
  now.minimumRate = kPlayRates[std::size(kPlayRates) - 1];
  now.maximumRate = kPlayRates[0];
  now.rate = bar ? bar->Rate() : 1.0;
  now.volume = bar ? bar->Volume() / 100.0 : 1.0;
  bus_->Show(now);
}

const NowPlaying& DesktopLink::LessonPart(const Json::Value& lesson) {
  // Follow can run many times for one lesson, so the part is made again only when the lesson
  // record differs from the one it was made from.
  if (!lessonPart_ || lesson != lessonPartOf_) {
    const AppSession& session = *host_.session;
    lessonPart_ = std::make_unique<NowPlaying>(LessonShown(
        lesson, session.currentClassDoc, session.userFolder.empty() ? std::string() : session.userFolder + kCoverFile));
    lessonPartOf_ = lesson;
  }
  return *lessonPart_;
}

// Compares the position with where playing on would have led since the last call. From 10000 ms, 4
// seconds at rate 1.5 lead to 16000: a position of 16400 is ordinary drift, while 30000 is
// signalled as a seek. When not playing, the position is expected to stay where it was. A
// different track is only noted, as its start is no jump.
void DesktopLink::NoteSeek(const std::string& trackId, long long positionMs, double rate, bool playing) {
  const auto now = std::chrono::steady_clock::now();
  if (trackId == seekTrack_) {
    const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(now - seekSeenAt_).count();
    const long long expected = seekPositionMs_ + (playing ? std::llround(static_cast<double>(elapsedMs) * rate) : 0);
    if (std::llabs(positionMs - expected) > kSeekJumpMs) bus_->SignalSeeked(positionMs * kUsPerMs);
  }
  seekTrack_ = trackId;
  seekPositionMs_ = positionMs;
  seekSeenAt_ = now;
}

// Without a downloadsInView function the page counts as not in view, so the notice is shown.
bool DesktopLink::Announcing() const {
  return announcer_ && SessionSettingText(Setting::DownloadNotice) == "1" &&
         !(host_.downloadsInView && host_.downloadsInView());
}

void DesktopLink::DownloadFinished(const Json::Value& lesson) {
  if (Announcing()) announcer_->Finished(lesson);
}

void DesktopLink::DownloadFailed(const Json::Value& lesson, const std::string& reason) {
  if (Announcing()) announcer_->Failed(lesson, reason);
}

void DesktopLink::ForgetUser() {
  if (announcer_) announcer_->ForgetActions();
}

void DesktopLink::LetGo() {
  if (hold_) hold_->LetGoNow();
}
