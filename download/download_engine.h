#pragma once
// The download engine: turns the unfinished lessons of the download documents
// into transfers of the transfer component. It keeps at most the store's task
// limit of transfers running (the newest at the front of the running list,
// the oldest demoted first), the rest waiting in order; it starts a transfer
// on a short-lived worker, stops transfers, applies the component's reports
// (progress, verified completion, failure) and deletes a lesson's files.
//
// It is the one that changes the task lists of the download store
// (store/download_store.h) and moves lessons between its documents as their
// transfers report; the pages read the store.
//
// Threads: any (the UI thread for the pages and the reports, the download
// request workers, its own workers). Its own plain mutex guards the transfers,
// the pending starts and the notes, and makes each method one step on the
// store; it is never held while a view, a window or a transfer's wait runs.
// What waits for a transfer's threads or the disk (making, starting and
// stopping a transfer, deleting files, the save on the way out) runs on the
// engine's workers (download/lesson_work.h), in order per lesson, so the UI
// thread never waits for it. What the pages show is handed to the UI thread
// (DownloadViews) under the engine's and the login session's guard, never done
// by a worker.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <json/value.h>

#include "download/lesson_work.h"
#include "download/transfer/transfer.h"
#include "ui/runtime/ui_thread.h"

class AppSession;
class DownloadStore;

// What a lesson's row says beside its task's state: why its download
// stopped, or that it starts again from the beginning.
enum class DownloadNote {
  kNone,
  kNetworkLost,        // the server could not be reached or kept breaking off
  kDiskFull,           // no space left for the file
  kUnwritable,         // the file could not be made or written for another reason
  kNoVideo,            // the lesson has no video to download, or the server has none
  kNotVideo,           // the server answered with something else than a video
  kUnconfirmedLength,  // the server never said the video's size: its end cannot be told from a cut
  kFailed,             // the transfer could not be made
  kStartingOver,       // the server's file changed: the bytes on disk were dropped
};

// What the row says for `note` ("" for kNone).
const char* DownloadNoteText(DownloadNote note);

// What the engine asks the pages to show. Set once, by ConnectDownloadViews; each
// runs on the UI thread, with no lock of the engine held, so it may call in.
struct DownloadViews {
  // Show the lesson's state and progress in every row that shows it, read
  // afresh from the store.
  std::function<void(const Json::Value& record)> refreshLesson;
  // The lesson's transfer reached `percent` (0..100).
  std::function<void(const Json::Value& record, int percent)> showProgress;
  // The lesson is finished: its rows show it downloaded.
  std::function<void(const Json::Value& record)> showFinished;
  // The lesson's download stopped for good (paused, its slot freed) for `why`.
  std::function<void(const Json::Value& record, DownloadNote why)> showFailed;
};

// The transfer component's entries, replaceable by tests.
struct TransferEntries {
  std::function<TransferHandle(const std::string& url, const std::string& path, TransferReporter report)> create;
  std::function<void(TransferHandle handle)> start;
  std::function<void(TransferHandle* handle)> destroy;
  // The real component.
  static TransferEntries Component();
};

// The URL member a download takes for the default-clarity setting: "0" and
// "1" pick "url0" and "url1", anything else "url2".
const char* DownloadUrlKey(const std::string& clarity);

class DownloadEngine {
 public:
  explicit DownloadEngine(AppSession& session, TransferEntries entries = TransferEntries::Component());
  // Its reports still on their way to the UI thread are dropped; waits for
  // its workers.
  ~DownloadEngine();
  DownloadEngine(const DownloadEngine&) = delete;
  DownloadEngine& operator=(const DownloadEngine&) = delete;

  // The process's engine, on the process's session.
  static DownloadEngine& Instance();

  // UI thread, before the first task: what the pages show.
  void SetViews(DownloadViews views);

  // Enters the lesson in the unfinished documents and queues it as
  // EnqueueTask does, unless it is waiting, running or downloaded already
  // (with its file); a finished lesson whose file is gone leaves the finished
  // documents and starts again from the first byte. Returns its state
  // before, or nullopt when `stillWanted` (asked first, under the engine's
  // mutex) says the request is no longer wanted.
  std::optional<int> EnterLesson(const Json::Value& record, bool respectLimit,
                                 const std::function<bool()>& stillWanted);
  // Puts an unfinished lesson in the running list (starting its transfer) or,
  // when `respectLimit` and every slot is taken, at the end of the waiting
  // list. A lesson already running or waiting stays as it is.
  void EnqueueTask(const Json::Value& record, bool respectLimit);
  // Takes the lesson out of both lists, stopping its transfer, and forgets
  // its note; it stays in the unfinished documents, so it is paused.
  void PauseTask(const Json::Value& record);
  // Demotes the oldest running tasks beyond the task limit to the end of
  // the waiting list, then starts waiting tasks in order while slots are free.
  void BalanceTasks();
  // Takes an unfinished lesson out of its documents and stops its transfer.
  void RemoveDownloading(const Json::Value& record);

  // Stops the lesson's transfer, if it has one (on a worker).
  void StopTransfer(const std::string& courseid);
  // Stops every transfer (on workers); the lists stay as they are.
  void StopAllTransfers();
  // Every way out of a session (close, logout): stops every transfer and,
  // on a worker once they stopped, writes the unfinished pair as it is now,
  // with the sizes that are on disk then, into the folder of now; then runs
  // `then` there. The lists stay as they are.
  void StopAndSaveDownloads(std::function<void()> then = {});
  // Logout: stops every transfer, empties both lists and forgets the notes.
  void AbandonTasks();

  // Looks on a worker for the files of the finished lessons; the rows of a
  // lesson whose file went missing, or came back, are refreshed.
  void CheckFinishedFiles();

  // What the lesson's row says beside its state. Any thread.
  DownloadNote NoteOf(const std::string& courseid);

  // Applies one report of the component (UI thread; the engine's transfers
  // hand theirs over to it): progress moves the bars and keeps the sizes; a
  // verified completion moves the lesson to the finished documents and
  // starts the next waiting task; a failure, or a completion of no bytes,
  // pauses the lesson and frees its slot. A report of a transfer the engine
  // no longer knows changes nothing.
  void OnTransferReport(TransferEvent event, const TransferReport& report);

  // Deletes the lesson's file and the component's resume records beside it, on
  // a worker after its transfer stopped.
  void DeleteLessonFiles(const std::string& courseid);

  // How many transfers the component has now, and how many starts are on
  // their way (tests).
  size_t TransferCount();
  size_t PendingStarts();
  // Waits until the workers asked so far are done (tests, the program's end).
  void AwaitWork() { work_.AwaitAll(); }

 private:
  // What a step on the state leaves to do once the engine's mutex is free:
  // work for the workers, in the order asked, and what the pages show.
  struct Deferred {
    std::vector<std::pair<std::string, std::function<void()>>> work;
    std::vector<std::function<void(const DownloadViews&)>> shows;
    void Refresh(const Json::Value& record);
  };
  // Runs `change(deferred)` under the mutex, then the deferred work and views.
  template <typename Change>
  void Locked(Change&& change);
  void Flush(Deferred deferred);
  // Holds while the engine lives and the login session of now is current.
  UiGuard HandOverGuard() const;

  // Under mutex_.
  void EnqueueLocked(const Json::Value& record, bool respectLimit, Deferred& deferred);
  void PauseLocked(const Json::Value& record, Deferred& deferred);
  void BalanceLocked(Deferred& deferred);
  void RemoveDownloadingLocked(const Json::Value& record, Deferred& deferred);
  void StartTransferLocked(const Json::Value& task, Deferred& deferred);
  void StopTransferLocked(const std::string& courseid, Deferred& deferred);
  void StopAllLocked(Deferred& deferred);
  // Pauses the task, frees its slot and notes why it stopped.
  void GiveUpLocked(const Json::Value& task, DownloadNote note, Deferred& deferred);

  // A start worker: makes the transfer and starts it, unless the start was
  // overtaken meanwhile (a start that finds another token, or none).
  void RunStart(const Json::Value& task, std::uint64_t token, const UiGuard& guard);

  AppSession& session_;
  DownloadStore& store_;
  TransferEntries entries_;
  DownloadViews views_;  // UI thread
  // Cleared when the engine goes: its reports on their way are dropped.
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
  std::mutex mutex_;
  // Under mutex_: the transfer of each lesson that has one, the start each
  // running lesson is waiting for, and the notes (kNone is never kept).
  std::map<std::string, TransferHandle> transferHandles_;
  std::map<std::string, std::uint64_t> startTokens_;
  std::uint64_t lastToken_ = 0;
  std::map<std::string, DownloadNote> notes_;
  // Last: destroyed first, it waits for the workers that use the rest.
  LessonWork work_;
};
