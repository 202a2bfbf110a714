/*
 * Runs the lesson downloads: the store decides which tasks run or wait, and the engine starts and
 * stops transfers to match. Changes are made under `mutex_` through Locked, which collects slow
 * work and view updates and lets Flush carry them out after unlocking. A start goes from
 * StartTransferLocked, which issues a token, to RunStart, which swaps the token for a transfer
 * handle. Reports come back through the UI thread to OnTransferReport, which finds the lesson by
 * that handle. A finished, failed or paused task gives up its slot, and BalanceLocked fills free
 * ones.
 */
#include "download/download_engine.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <optional>

#include "core/log.h"
#include "flow/login_session.h"
#include "store/app_session.h"
#include "store/download_store.h"
#include "store/json_read.h"
#include "store/lesson_choice.h"
#include "store/lost_downloads.h"
#include "store/settings_keys.h"
#include "ui/runtime/ui_runtime.h"
#include "ui/runtime/ui_thread.h"

namespace {

std::string CourseIdOf(const Json::Value& record) { return ReadText(record, "courseid"); }

// Sizes are kept in the record as decimal text, so 1048576 received bytes become "1048576".
void KeepSizes(Json::Value& task, const TransferReport& report) {
  task["currentsize"] = std::to_string(report.received);
  task["totalsize"] = std::to_string(report.total);
}

// A failure without a note of its own, kNone included, is told as a lost network.
DownloadNote NoteOfFailure(TransferFailure failure) {
  switch (failure) {
    case TransferFailure::kDiskFull: return DownloadNote::kDiskFull;
    case TransferFailure::kUnwritable: return DownloadNote::kUnwritable;
    case TransferFailure::kNoVideo: return DownloadNote::kNoVideo;
    case TransferFailure::kNotVideo: return DownloadNote::kNotVideo;
    case TransferFailure::kUnconfirmedLength: return DownloadNote::kUnconfirmedLength;
    case TransferFailure::kNetwork:
    case TransferFailure::kNone: break;
  }
  return DownloadNote::kNetworkLost;
}

}  // namespace

// The entries that Instance() works with; each forwards to the transfer function of the same
// purpose. The engine calls transfers only through such a set, so the constructor can be given
// another one.
TransferEntries TransferEntries::Component() {
  return {[](const std::string& url, const std::string& path, TransferReporter report) {
            return CreateTransfer(url, path, std::move(report));
          },
          [](TransferHandle handle) { StartTransfer(handle); },
          [](TransferHandle* handle) { DestroyTransfer(handle); }};
}

// Any value but "0" and "1", the empty text included, selects "url2".
const char* DownloadUrlKey(const std::string& clarity) {
  if (clarity == "0") return "url0";
  if (clarity == "1") return "url1";
  return "url2";
}

DownloadEngine::DownloadEngine(AppSession& session, TransferEntries entries)
    : session_(session), store_(session.downloads), entries_(std::move(entries)) {}

DownloadEngine& DownloadEngine::Instance() {
  // Never destroyed: start workers may still finish while the process ends.
  static DownloadEngine* engine = new DownloadEngine(AppSession::Instance());
  return *engine;
}

// The guards from HandOverGuard share this flag, so hand-overs still waiting for the UI thread are
// dropped instead of reaching a destroyed engine.
DownloadEngine::~DownloadEngine() { alive_->store(false); }

void DownloadEngine::SetViews(DownloadViews views) { views_ = std::move(views); }

// Passes only while the engine exists and the login session is the one current at this call. It
// therefore has to be made when the work is ordered, not when the work ends, or results of an
// earlier login would pass as the new one's.
UiGuard DownloadEngine::HandOverGuard() const {
  return UiGuard([alive = alive_] { return alive->load(); }).And(SessionGuard(CurrentSessionTicket()));
}

// Must be called without `mutex_` held: a view may ask the engine back, for example through
// NoteOf, which takes the mutex itself. Work is handed out first, then the views are told,
// directly on the UI thread or as one posted batch that keeps its order.
void DownloadEngine::Flush(Deferred deferred) {
  for (auto& [lesson, work] : deferred.work) work_.Run(lesson, std::move(work));
  if (deferred.shows.empty()) return;
  if (UiRuntime::IsUiThread()) {
    for (const auto& show : deferred.shows) show(views_);
    return;
  }
  PostToUi(HandOverGuard(), [this, shows = std::move(deferred.shows)] {
    for (const auto& show : shows) show(views_);
  });
}

// Keeps a copy of the record, since the view is told after the caller's record may have changed or
// gone.
void DownloadEngine::Deferred::Refresh(const Json::Value& record) {
  shows.push_back([record](const DownloadViews& views) {
    if (views.refreshLesson) views.refreshLesson(record);
  });
}

// The one way the engine changes its state. Methods ending in Locked expect the mutex to be held
// already and add to the caller's `deferred`, so several of them can form one step that no other
// thread sees half done.
template <typename Change>
void DownloadEngine::Locked(Change&& change) {
  Deferred deferred;
  {
    std::lock_guard lock(mutex_);
    change(deferred);
  }
  Flush(std::move(deferred));
}

// Returns the state the lesson had before, or nothing when `stillWanted` said no. That question is
// asked under the mutex, so the answer and the entry into the queue belong to one step.
std::optional<int> DownloadEngine::EnterLesson(const Json::Value& record, bool respectLimit,
                                               const std::function<bool()>& stillWanted) {
  std::optional<int> before;
  Locked([&](Deferred& deferred) {
    if (!stillWanted()) return;
    before = store_.RecordDownloadState(record);
    // Only a lesson that is unknown, paused or lost is entered; in any other state the record
    // stays as it is and the caller just learns that state.
    if (*before != kTaskNone && *before != kTaskPaused && *before != kTaskLost) return;
    Json::Value task = record;
    // A lost lesson is still listed as finished: that entry goes, and its received size returns to
    // "0" because it is fetched anew.
    if (*before == kTaskLost) {
      store_.RemoveDownloaded(record);
      task["currentsize"] = "0";
    }
    store_.AddDownloading(task);
    EnqueueLocked(task, respectLimit, deferred);
  });
  return before;
}

void DownloadEngine::EnqueueTask(const Json::Value& record, bool respectLimit) {
  Locked([&](Deferred& deferred) { EnqueueLocked(record, respectLimit, deferred); });
}

// A task already queued keeps its note and its transfer. Otherwise the old note goes, and the
// transfer starts only if the store gave the task a running slot; a waiting one is started later
// by BalanceLocked.
void DownloadEngine::EnqueueLocked(const Json::Value& record, bool respectLimit, Deferred& deferred) {
  const DownloadStore::Queued queued = store_.Queue(record, respectLimit);
  if (queued == DownloadStore::Queued::kAlready) return;
  notes_.erase(CourseIdOf(record));
  if (queued == DownloadStore::Queued::kRunning) StartTransferLocked(record, deferred);
  deferred.Refresh(record);
}

void DownloadEngine::PauseTask(const Json::Value& record) {
  Locked([&](Deferred& deferred) { PauseLocked(record, deferred); });
}

// The note is erased even if the task was not queued, but only a task that was queued has its
// transfer stopped and its view refreshed.
void DownloadEngine::PauseLocked(const Json::Value& record, Deferred& deferred) {
  const std::string courseid = CourseIdOf(record);
  notes_.erase(courseid);
  if (!store_.Unqueue(courseid)) return;
  StopTransferLocked(courseid, deferred);
  deferred.Refresh(record);
}

// The order matters: PauseLocked erases the note, so the new one is set after it. The refresh here
// covers a task that was no longer queued, for which PauseLocked asks for none. Balancing comes
// last, when the slot is free for the next task.
void DownloadEngine::GiveUpLocked(const Json::Value& task, DownloadNote note, Deferred& deferred) {
  PauseLocked(task, deferred);
  notes_[CourseIdOf(task)] = note;
  deferred.Refresh(task);
  deferred.shows.push_back([record = task, note](const DownloadViews& views) {
    if (views.showFailed) views.showFailed(record, note);
  });
  BalanceLocked(deferred);
}

void DownloadEngine::CheckFinishedFiles() {
  // One check at a time.
  work_.Run("finished files", [this, guard = HandOverGuard()] {
    std::vector<Json::Value> changed = CheckDownloadedFiles(store_);
    if (changed.empty()) return;
    PostToUi(guard, [this, changed = std::move(changed)] {
      for (const Json::Value& record : changed) {
        if (views_.refreshLesson) views_.refreshLesson(record);
      }
    });
  });
}

const char* DownloadNoteText(DownloadNote note) {
  switch (note) {
    case DownloadNote::kNetworkLost: return "网络中断，已暂停";
    case DownloadNote::kDiskFull: return "磁盘空间不足";
    case DownloadNote::kUnwritable: return "无法写入下载目录";
    case DownloadNote::kNoVideo: return "没有可下载的视频";
    case DownloadNote::kNotVideo: return "服务器返回的不是视频，请稍后重试";
    case DownloadNote::kUnconfirmedLength: return "服务器未给出视频大小，下载未完成，请重试";
    case DownloadNote::kFailed: return "下载失败，请重试";
    case DownloadNote::kStartingOver: return "服务器文件已改变，将重新下载";
    case DownloadNote::kNone: break;
  }
  return "";
}

// Takes the mutex, so it must not be called from inside Locked.
DownloadNote DownloadEngine::NoteOf(const std::string& courseid) {
  std::lock_guard lock(mutex_);
  const auto found = notes_.find(courseid);
  return found == notes_.end() ? DownloadNote::kNone : found->second;
}

void DownloadEngine::BalanceTasks() {
  Locked([&](Deferred& deferred) { BalanceLocked(deferred); });
}

// The store has already moved the tasks between its queues; the transfers follow here. The demoted
// come first, so their stops are handed out ahead of the new starts.
void DownloadEngine::BalanceLocked(Deferred& deferred) {
  const DownloadStore::Rebalanced moved = store_.Balance();
  for (const Json::Value& task : moved.demoted) {
    StopTransferLocked(CourseIdOf(task), deferred);
    deferred.Refresh(task);
  }
  for (const Json::Value& task : moved.promoted) {
    StartTransferLocked(task, deferred);
    deferred.Refresh(task);
  }
}

void DownloadEngine::RemoveDownloading(const Json::Value& record) {
  Locked([&](Deferred& deferred) { RemoveDownloadingLocked(record, deferred); });
}

// Drops the transfer, the note and the unfinished record, but leaves the files on disk;
// DeleteLessonFiles removes those.
void DownloadEngine::RemoveDownloadingLocked(const Json::Value& record, Deferred& deferred) {
  StopTransferLocked(CourseIdOf(record), deferred);
  notes_.erase(CourseIdOf(record));
  store_.RemoveDownloading(record);
}

// Each start gets a new token, and only the latest one for a lesson is valid. If start 7 is paused
// and the lesson resumed as 8, the work carrying 7 finds 8 or no entry and gives up. The start
// itself is deferred because it creates the transfer outside the mutex.
void DownloadEngine::StartTransferLocked(const Json::Value& task, Deferred& deferred) {
  const std::string courseid = CourseIdOf(task);
  const std::uint64_t token = ++lastToken_;
  startTokens_[courseid] = token;
  deferred.work.emplace_back(courseid, [this, task, token, guard = HandOverGuard()] { RunStart(task, token, guard); });
}

// Runs outside the mutex and checks the token twice: first to spare creating a transfer nobody
// wants, then again under the lock, because a pause may come while the transfer is being created.
void DownloadEngine::RunStart(const Json::Value& task, std::uint64_t token, const UiGuard& guard) {
  std::string clarity;
  {
    // This lock is released before `mutex_` is taken, so the two are never held together here.
    std::lock_guard lock(session_.configLock);
    clarity = SettingText(session_.configDoc, Setting::DefaultClarity);
  }
  const std::string courseid = CourseIdOf(task);
  {
    std::lock_guard lock(mutex_);
    const auto pending = startTokens_.find(courseid);
    if (pending == startTokens_.end() || pending->second != token) return;
  }
  // A lesson without the default clarity's stream downloads the best one it has.
  clarity = DownloadClarity(task, clarity);
  const std::string url = ReadString(task, DownloadUrlKey(clarity));
  const std::string path = ReadString(task, "saveas");
  // Stays 0 when no transfer came about, be it by the return value or by an exception; the locked
  // step below then gives the task up.
  TransferHandle handle = 0;
  DownloadNote failed = DownloadNote::kNoVideo;  // no web address to fetch, or no file to write
  try {
    // Each report goes to the UI thread as it is; there the handle says whose it is.
    handle = entries_.create(url, path, [this, guard](TransferEvent event, const TransferReport& report) {
      PostToUi(guard, [this, event, report] { OnTransferReport(event, report); });
    });
  } catch (const std::exception& error) {
    Log(LogLevel::kError, "download", "lesson " + courseid + ": no transfer: " + error.what());
    failed = DownloadNote::kFailed;
  }
  bool wanted = false;
  Locked([&](Deferred& deferred) {
    const auto pending = startTokens_.find(courseid);
    // Paused, demoted, deleted or logged out meanwhile: this transfer is not wanted.
    if (pending == startTokens_.end() || pending->second != token) return;
    wanted = true;
    // From here on the handle stands for the lesson instead of the token.
    startTokens_.erase(pending);
    // Records the clarity really fetched, which may differ from the default setting.
    store_.SetTaskMember(courseid, "clarity", clarity);
    if (handle == 0) {
      // Nothing to start: the lesson is paused and its slot goes to the next one.
      GiveUpLocked(task, failed, deferred);
      return;
    }
    // Entered before the start and under the same lock: OnTransferReport needs this entry, so even
    // the first report finds its lesson.
    transferHandles_[courseid] = handle;
    entries_.start(handle);
  });
  // A transfer that lost its token was never entered or started, so nobody else knows the handle
  // and it has to be destroyed here.
  if (!wanted && handle != 0) entries_.destroy(&handle);
}

void DownloadEngine::StopTransfer(const std::string& courseid) {
  Locked([&](Deferred& deferred) { StopTransferLocked(courseid, deferred); });
}

// Stops a lesson at either stage: erasing the token cancels a start still under way, and erasing
// the handle cuts off a transfer already entered. With neither there is nothing to do, so a second
// stop does no harm.
void DownloadEngine::StopTransferLocked(const std::string& courseid, Deferred& deferred) {
  startTokens_.erase(courseid);
  const auto it = transferHandles_.find(courseid);
  if (it == transferHandles_.end()) return;
  TransferHandle handle = it->second;
  transferHandles_.erase(it);
  if (handle == 0) return;
  // Its reports are not applied from here on: the engine no longer knows the handle.
  deferred.work.emplace_back(courseid, [this, handle]() mutable { entries_.destroy(&handle); });
}

void DownloadEngine::StopAllLocked(Deferred& deferred) {
  // Starts still under way have no handle yet, so the loop below would miss them.
  startTokens_.clear();
  while (!transferHandles_.empty()) {
    const std::string courseid = transferHandles_.begin()->first;  // a copy: the stop erases the entry
    StopTransferLocked(courseid, deferred);
  }
}

void DownloadEngine::StopAllTransfers() {
  Locked([&](Deferred& deferred) { StopAllLocked(deferred); });
}

// Stops everything and writes the unfinished list with the sizes found on disk. The snapshot is
// taken under the lock, at the moment of the stop; the waiting, the file sizes and the writing are
// left to the deferred work. `then` is called last, after the write.
void DownloadEngine::StopAndSaveDownloads(std::function<void()> then) {
  Locked([&](Deferred& deferred) {
    std::vector<std::string> stopped;
    // Collected first, because StopAllLocked empties the map.
    for (const auto& [courseid, handle] : transferHandles_) stopped.push_back(courseid);
    StopAllLocked(deferred);
    // After the stops of every lesson: what is on disk then is what a later transfer continues.
    deferred.work.emplace_back("", [this, snapshot = store_.SnapshotDownloading(), stopped = std::move(stopped),
                                    then = std::move(then)]() mutable {
      // Sizes read before a transfer has ended could still change.
      for (const std::string& courseid : stopped) work_.AwaitLesson(courseid);
      if (snapshot.records.isArray()) {
        for (Json::Value& record : snapshot.records) {
          const std::optional<HeldSizes> held = HeldSizesOf(ReadString(record, "saveas"));
          // A record whose file yields no sizes keeps the numbers from the snapshot.
          if (held) KeepSnapshotSizes(snapshot, record, held->held, held->total);
        }
      }
      WriteDownloadingSnapshot(snapshot);
      if (then) then();
    });
  });
}

// Goes further than StopAllTransfers: the queues and notes are emptied too, so no balancing starts
// these tasks again.
void DownloadEngine::AbandonTasks() {
  Locked([&](Deferred& deferred) {
    StopAllLocked(deferred);
    store_.ClearQueues();
    notes_.clear();
  });
}

// Runs on the UI thread, some time after the transfer sent the report. The lesson is found by the
// handle, not by its id: after a pause and a resume the lesson has another handle, and a late
// report of the old transfer matches nothing and is dropped.
void DownloadEngine::OnTransferReport(TransferEvent event, const TransferReport& report) {
  Locked([&](Deferred& deferred) {
    if (report.handle == 0) return;
    const auto known = std::find_if(transferHandles_.begin(), transferHandles_.end(),
                                    [&](const auto& entry) { return entry.second == report.handle; });
    if (known == transferHandles_.end()) return;
    const std::string courseid = known->first;
    // A copy of the record; a lesson without a running task ignores the report.
    std::optional<Json::Value> task = store_.RunningTask(courseid);
    if (!task) return;
    switch (event) {
      case kTransferProgress: {
        store_.UpdateDownloadingSizes(*task, report.received, report.total);
        // The store has the sizes already; this brings the copy handed to the views up to the same
        // numbers.
        KeepSizes(*task, report);
        deferred.shows.push_back(
            [record = *task, percent = DownloadPercentOf(report.received, report.total)](const DownloadViews& views) {
              if (views.showProgress) views.showProgress(record, percent);
            });
        break;
      }
      case kTransferStartedOver:
        // Only the note changes here; the transfer keeps its handle and its slot.
        notes_[courseid] = DownloadNote::kStartingOver;
        deferred.Refresh(*task);
        break;
      case kTransferFinished: {
        // A lesson video of no bytes is no video (the school answered with an
        // empty body): the lesson stays unfinished, paused as after a failure.
        if (report.received <= 0) {
          GiveUpLocked(*task, DownloadNote::kNoVideo, deferred);
          break;
        }
        // Before the copy goes to the finished list, so that it is stored there with its final
        // sizes.
        KeepSizes(*task, report);
        // The finished pair first: a crash before the unfinished pair is
        // written then leaves the lesson in both, never in neither.
        store_.AddDownloaded(*task);
        RemoveDownloadingLocked(*task, deferred);
        // The transfer is stopped by now; this call takes the task out of the queue and refreshes
        // its view. It has to precede BalanceLocked, which can only give away a slot that is free.
        PauseLocked(*task, deferred);
        deferred.shows.push_back([record = *task](const DownloadViews& views) {
          if (views.showFinished) views.showFinished(record);
        });
        BalanceLocked(deferred);
        break;
      }
      case kTransferFailed: GiveUpLocked(*task, NoteOfFailure(report.failure), deferred); break;
    }
  });
}

// The stop is queued under the lesson's id ahead of the removal, which uses the same id. A lesson
// whose id names no file still has its transfer stopped.
void DownloadEngine::DeleteLessonFiles(const std::string& courseid) {
  Locked([&](Deferred& deferred) {
    StopTransferLocked(courseid, deferred);
    const std::string folder = store_.Folder();
    // The files are named by the lesson id; anything else names no file of ours.
    if (!IsPositiveDecimalInt(courseid) || folder.empty()) return;
    // Nothing is put between the two parts, so the folder has to end with a separator: "/videos/"
    // and "123" give "/videos/123".
    deferred.work.emplace_back(courseid, [path = folder + courseid] { RemoveTransferFiles(path); });
  });
}

// Counts transfers that have been entered; a start still under way is counted by PendingStarts
// instead.
size_t DownloadEngine::TransferCount() {
  std::lock_guard lock(mutex_);
  size_t count = 0;
  for (const auto& [courseid, handle] : transferHandles_) count += handle != 0 ? 1 : 0;
  return count;
}

// Starts ordered but neither cancelled nor yet turned into a transfer or a failure by RunStart.
size_t DownloadEngine::PendingStarts() {
  std::lock_guard lock(mutex_);
  return startTokens_.size();
}
