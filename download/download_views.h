#pragma once
// Where the pages meet the download engine, as the main window connects
// them: the engine's views (DownloadViews) in the download page and in the
// class page's lesson rows, and the pause of lessons the class page asks
// for. The class page is no part of download/: the main window hands in what
// its rows do. UI thread only.

#include <functional>
#include <string>

#include <json/value.h>

class CDownloadPanel;
class DownloadEngine;

// What the class page's lesson rows show of the downloads; either may be empty.
struct LessonRowViews {
  // Shows the lesson's state in its row, read afresh from the store.
  std::function<void(const std::string& courseid, const std::string& chapterid, const std::string& classid)> refresh;
  // The lesson's transfer reached `percent` (0..100).
  std::function<void(const std::string& courseid, int percent)> showProgress;
};

// What happens beside the pages when a lesson's download ends: it finished,
// or it failed for good with `reason`, the text its row shows. Either may be
// empty.
struct DownloadEndings {
  std::function<void(const Json::Value& record)> finished;
  std::function<void(const Json::Value& record, const std::string& reason)> failed;
};

// Sets the engine's views: every change of a lesson shows in its rows of
// `downloadPage` (none when null) and of `classRows`; a finished lesson's row
// comes into the download page's finished list at once when
// `downloadPageShown` answers true; `endings` hear of each end.
void ConnectDownloadViews(DownloadEngine& engine, CDownloadPanel* downloadPage, LessonRowViews classRows,
                          std::function<bool()> downloadPageShown, DownloadEndings endings = {});

// Pauses the lessons of `records` the class page asks for (WM_PAUSE_DOWNLOADS)
// and lets the waiting ones take the slots freed.
void PauseDownloads(const Json::Value& records);
