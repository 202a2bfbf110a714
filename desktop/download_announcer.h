#pragma once
// Desktop notifications of downloads (org.freedesktop.Notifications): a
// lesson that finished ("下载完成", the lesson and its class) or failed for
// good ("下载失败", with the reason its row shows), several close together
// as one notification that replaces the earlier (desktop/announcement_batch.h).
// Where the notification server lists the "actions" capability, a
// notification of one finished lesson offers "播放", the others "查看" (the
// downloads page); the answer comes back through the functions given.
// Without a notification server nothing is shown, nothing breaks and the
// log says so once. UI thread only.

#include <functional>
#include <memory>
#include <string>

#include <json/value.h>

#include "desktop/announcement_batch.h"

class DownloadAnnouncer {
 public:
  // `play` plays a finished lesson (its download record), `view` opens the
  // downloads page; both on the UI thread.
  DownloadAnnouncer(std::function<void(const Json::Value& lesson)> play, std::function<void()> view);
  ~DownloadAnnouncer();
  DownloadAnnouncer(const DownloadAnnouncer&) = delete;
  DownloadAnnouncer& operator=(const DownloadAnnouncer&) = delete;

  void Finished(const Json::Value& lesson);
  void Failed(const Json::Value& lesson, const std::string& reason);
  // The notifications shown so far offer nothing any more (a logout).
  void ForgetActions();

 private:
  class Notifications;
  AnnouncementBatch batch_;
  std::unique_ptr<Notifications> notifications_;
};
