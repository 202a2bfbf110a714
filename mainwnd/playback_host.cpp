/*
 * Puts the video window, the control bar and the backdrop into the main window and moves them
 * between the normal layout and full screen. A lesson starts from a JSON record: the previous one
 * is stopped, the windows appear, the video plays, and the playlist follows, at once offline or
 * through a callback online. Create comes first, as the other methods work on the windows it made.
 * fullScreen_ pairs entering with leaving: the saved rectangles count only while it is set.
 */
#include "mainwnd/playback_host.h"

#include <string>

#include "catalog/class_lessons.h"
#include "mainwnd/child_windows.h"
#include "mainwnd/page_panel.h"
#include "player/control_bar.h"
#include "player/media_window.h"
#include "store/app_session.h"
#include "store/json_read.h"
#include "ui/runtime/ui_thread.h"

namespace {

// Where the child windows sit in the main window's client area.
constexpr POINT kVideoOrigin{0, 38};
constexpr POINT kControlBarOrigin{0, 595};
constexpr POINT kBackdropOrigin{0, 0};

}  // namespace

void PlaybackHost::Create(HWND mainWnd) {
  mainWnd_ = mainWnd;
  video_ = CreateChild(new CMediaDlg, mainWnd, kVideoOrigin);
  backdrop_ = CreateChild(new PagePanel("playerbarplus", "playerbarplus.xml"), mainWnd, kBackdropOrigin);
  bar_ = CreateChild(new CPlayerBar, mainWnd, kControlBarOrigin);
  if (video_ && bar_) bar_->SetVideoWindow(video_);
}

void PlaybackHost::ResetSession() {
  if (bar_) bar_->ResetSession();
}

void PlaybackHost::Play(const Json::Value& record) {
  if (video_ == nullptr) return;
  // Stops the previous lesson and restores the normal layout, so a new lesson does not start in
  // full screen.
  Hide();
  ShowChild(video_, true);
  ShowChild(bar_, true);
  ::SetFocus(video_->GetHWND());  // the player's keys work at once
  const bool online = AppSession::Instance().loginMode == "zaixian";
  if (bar_) bar_->ResetBar(online);
  // The lesson plays at once; previous and next wait for the class's lessons.
  video_->SetPlaylist(Json::Value(Json::arrayValue));
  video_->PlayRequest(&record, "-1");
  if (bar_) bar_->AfterPlayRequest();
  const std::string classId = ReadText(record, "classid");
  if (!online) {
    video_->SetPlaylist(LoadedClassLessonList(classId));
    return;
  }
  // The callback holds the video window itself, not this host, and its guard is made from the same
  // window.
  CMediaDlg* video = video_;
  RequestClassLessonList(classId, UiGuard::ForWindow(video->GetHWND()),
                         [video](const Json::Value& playlist) { video->SetPlaylist(playlist); });
}

void PlaybackHost::Hide() {
  LeaveFullScreen();  // full screen ends with the lesson
  if (video_) video_->StopPlayback();
  ShowChild(video_, false);
  ShowChild(bar_, false);
}

bool PlaybackHost::Shown() const { return video_ && ::IsWindowVisible(video_->GetHWND()); }

void PlaybackHost::HandleKey(PlayerKey key) {
  if (key == PlayerKey::kNone || !Shown()) return;
  if (key == PlayerKey::kToggleFullScreen) {
    fullScreen_ ? LeaveFullScreen() : EnterFullScreen();
  } else if (key == PlayerKey::kLeaveFullScreen) {
    LeaveFullScreen();
  } else if (bar_) {
    bar_->HandlePlayerKey(key);
  }
}

void PlaybackHost::EnterFullScreen() {
  // Entering twice would save the full-screen rectangles over the normal ones, and leaving could
  // no longer restore them.
  if (video_ == nullptr || bar_ == nullptr || fullScreen_) return;
  fullScreen_ = true;
  ShowChild(backdrop_, true);
  ::GetWindowRect(mainWnd_, &savedMainRect_);
  ::GetClientRect(*video_, &savedVideoRect_);
  ::GetClientRect(*bar_, &savedBarRect_);
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  const int barWidth = savedBarRect_.right - savedBarRect_.left;
  const int barHeight = savedBarRect_.bottom - savedBarRect_.top;
  // On a 1920 by 1080 screen with a bar of 1000 by 60, the video gets 1920 by 1020 and the bar
  // stands at x 460, y 1020.
  const int videoHeight = height - barHeight;
  // Without SWP_NOZORDER the nullptr passed below would mean HWND_TOP and raise each window.
  const UINT keepOrder = SWP_NOZORDER | SWP_NOACTIVATE;
  ::SetWindowPos(mainWnd_, nullptr, 0, 0, width, height, keepOrder);
  ::SetWindowPos(*video_, nullptr, 0, 0, width, videoHeight, keepOrder);
  ::SetWindowPos(*bar_, nullptr, (width - barWidth) / 2, videoHeight, barWidth, barHeight, keepOrder);
  if (backdrop_) ::SetWindowPos(*backdrop_, nullptr, 0, videoHeight, width, barHeight, keepOrder);
  bar_->ShowFullScreenButtons(true);
  video_->CentreLogo(width, videoHeight);
}

void PlaybackHost::LeaveFullScreen() {
  // The flag is set only when video_ and bar_ exist, so both are used below without a check.
  if (!fullScreen_) return;
  ShowChild(backdrop_, false);
  const UINT keepOrder = SWP_NOZORDER | SWP_NOACTIVATE;
  const RECT& main = savedMainRect_;
  const RECT& video = savedVideoRect_;
  const RECT& bar = savedBarRect_;
  // Client rectangles start at 0,0 and so hold sizes only; the positions are rebuilt from
  // kVideoOrigin. A video 557 high puts the bar back at 557 + 38 = 595, the y of
  // kControlBarOrigin.
  const int videoHeight = video.bottom - video.top;
  ::SetWindowPos(mainWnd_, nullptr, main.left, main.top, main.right - main.left, main.bottom - main.top, keepOrder);
  ::SetWindowPos(*video_, nullptr, video.left, video.top + kVideoOrigin.y, video.right - video.left, videoHeight,
                 keepOrder);
  ::SetWindowPos(*bar_, nullptr, bar.left, bar.top + videoHeight + kVideoOrigin.y, bar.right - bar.left,
                 bar.bottom - bar.top, keepOrder);
  if (backdrop_) ::SetWindowPos(*backdrop_, nullptr, 0, 0, 10, 10, keepOrder);
  video_->ResetLogo();
  bar_->ShowFullScreenButtons(false);
  fullScreen_ = false;
}

void PlaybackHost::SavePositionNow() {
  if (video_) video_->SavePositionNow();
}

HWND PlaybackHost::VideoWindow() const { return video_ ? video_->GetHWND() : nullptr; }
