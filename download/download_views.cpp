/*
 * Connects the download engine to the screens by packing the callers' functions into one
 * DownloadViews and handing it to the engine. An event goes to the class page's row first and then
 * to the download page, with the page and the optional functions tested before use. The page is
 * held as a plain pointer, so it must outlive the views. The pause helper for a list of records
 * goes to the engine directly.
 */
#include "download/download_views.h"

#include <utility>

#include "download/download_engine.h"
#include "download/download_panel.h"
#include "store/json_read.h"

void ConnectDownloadViews(DownloadEngine& engine, CDownloadPanel* downloadPage, LessonRowViews classRows,
                          std::function<bool()> downloadPageShown, DownloadEndings endings) {
  DownloadViews views;
  views.refreshLesson = [downloadPage, refreshRow = std::move(classRows.refresh)](const Json::Value& record) {
    const std::string courseid = ReadText(record, "courseid");
    const std::string chapterid = ReadText(record, "chapterid");
    const std::string classid = ReadText(record, "classid");
    if (refreshRow) refreshRow(courseid, chapterid, classid);
    if (downloadPage) downloadPage->RefreshTaskRow(courseid, chapterid, classid);
  };
  views.showProgress = [downloadPage, showRowProgress = std::move(classRows.showProgress)](const Json::Value& record,
                                                                                           int percent) {
    const std::string courseid = ReadText(record, "courseid");
    if (showRowProgress) showRowProgress(courseid, percent);
    if (downloadPage) downloadPage->ShowTaskProgress(courseid, percent);
  };
  // Takes a copy of refreshLesson, which must itself stay in views for the engine.
  views.showFinished = [downloadPage, shown = std::move(downloadPageShown), refresh = views.refreshLesson,
                        finished = std::move(endings.finished)](const Json::Value& record) {
    // Rows are refreshed first, then the download page moves the lesson between its lists, and the
    // caller's ending runs last, when both are done.
    refresh(record);
    if (downloadPage) downloadPage->OnLessonFinished(record, shown && shown());
    if (finished) finished(record);
  };
  // Without a failure handler showFailed stays unset instead of wrapping an empty function, which
  // would throw when called.
  if (endings.failed) {
    views.showFailed = [failed = std::move(endings.failed)](const Json::Value& record, DownloadNote why) {
      failed(record, DownloadNoteText(why));
    };
  }
  engine.SetViews(std::move(views));
}

void PauseDownloads(const Json::Value& records) {
  // Only waiting and running lessons are listed; the engine refreshes their rows.
  DownloadEngine& engine = DownloadEngine::Instance();
  for (const Json::Value& record : records) engine.PauseTask(record);
  // Balanced once, after the whole list has been passed to PauseTask, not between two lessons of
  // it.
  engine.BalanceTasks();
}
