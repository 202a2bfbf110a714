#include "download/download_engine.h"

#include <exception>
#include <mutex>
#include <optional>

#include "core/log.h"
#include "store/app_session.h"
#include "store/download_documents.h"
#include "store/download_tasks.h"
#include "store/json_read.h"
#include "store/lesson_choice.h"
#include "store/lost_downloads.h"
#include "store/settings_keys.h"
#include "ui/runtime/ui_runtime.h"
#include "ui/runtime/ui_thread.h"

namespace {

using TaskList = std::deque<std::shared_ptr<Json::Value>>;

std::string CourseIdOf(const Json::Value& record) { return ReadText(record, "courseid"); }

// The first entry of `tasks` with this courseid, or end.
TaskList::iterator FindTask(TaskList& tasks, const std::string& courseid) {
  for (auto it = tasks.begin(); it != tasks.end(); ++it) {
    if (*it != nullptr && CourseIdOf(**it) == courseid) return it;
  }
  return tasks.end();
}

void KeepSizes(Json::Value& task, const TransferReport& report) {
  task["currentsize"] = std::to_string(report.received);
  task["totalsize"] = std::to_string(report.total);
}

DownloadNote NoteOfFailure(TransferFailure failure) {
  switch (failure) {
    case TransferFailure::kDiskFull: return DownloadNote::kDiskFull;
    case TransferFailure::kUnwritable: return DownloadNote::kUnwritable;
    case TransferFailure::kNoVideo: return DownloadNote::kNoVideo;
    case TransferFailure::kNetwork:
    case TransferFailure::kNone: break;
  }
  return DownloadNote::kNetworkLost;
}

}  // namespace

TransferEntries TransferEntries::Component() {
  return {[](const std::string& url, const std::string& path, TransferReporter report) {
            return CreateTransfer(url, path, std::move(report));
          },
          [](TransferHandle handle) { StartTransfer(handle); },
          [](TransferHandle* handle) { DestroyTransfer(handle); }};
}

const char* DownloadUrlKey(const std::string& clarity) {
  if (clarity == "0") return "url0";
  if (clarity == "1") return "url1";
  return "url2";
}

DownloadEngine::DownloadEngine(AppSession& session, TransferEntries entries)
    : session_(session), entries_(std::move(entries)) {}

DownloadEngine& DownloadEngine::Instance() {
  // Never destroyed: start workers may still finish while the process ends.
  static DownloadEngine* engine = new DownloadEngine(AppSession::Instance());
  return *engine;
}

DownloadEngine::~DownloadEngine() { alive_->store(false); }

void DownloadEngine::SetViews(DownloadViews views) { views_ = std::move(views); }

void DownloadEngine::ShowOnUi(std::function<void(const DownloadViews&)> show) {
  if (UiRuntime::IsUiThread()) {
    show(views_);
    return;
  }
  PostToUi(UiGuard::Always(), [this, show = std::move(show)] { show(views_); });
}

void DownloadEngine::Refresh(const Json::Value& record) {
  ShowOnUi([record](const DownloadViews& views) {
    if (views.refreshLesson) views.refreshLesson(record);
  });
}

void DownloadEngine::EnqueueTask(const Json::Value& record, bool respectLimit) {
  const std::string courseid = CourseIdOf(record);
  std::lock_guard lock(session_.taskLock);
  if (FindTask(session_.runningTasks, courseid) != session_.runningTasks.end() ||
      FindTask(session_.waitingTasks, courseid) != session_.waitingTasks.end()) {
    return;
  }
  notes_.erase(courseid);
  auto task = std::make_shared<Json::Value>(record);
  if (respectLimit && static_cast<int>(session_.runningTasks.size()) >= session_.maxDownloadTasks) {
    session_.waitingTasks.push_back(task);
  } else {
    StartTransferOf(task);
    session_.runningTasks.push_front(task);
  }
  Refresh(record);
}

void DownloadEngine::PauseTask(const Json::Value& record) {
  const std::string courseid = CourseIdOf(record);
  std::lock_guard lock(session_.taskLock);
  bool listed = false;
  for (TaskList* tasks : {&session_.runningTasks, &session_.waitingTasks}) {
    const auto it = FindTask(*tasks, courseid);
    if (it == tasks->end()) continue;
    tasks->erase(it);
    listed = true;
  }
  notes_.erase(courseid);
  if (!listed) return;
  StopTransfer(courseid);
  Refresh(record);
}

void DownloadEngine::GiveUp(const Json::Value& task, DownloadNote note) {
  // Under taskLock. A copy: pausing drops the running list's record.
  const Json::Value record = task;
  PauseTask(record);
  SetNote(record, note);
  BalanceTasks();
}

void DownloadEngine::SetNote(const Json::Value& record, DownloadNote note) {
  {
    std::lock_guard lock(session_.taskLock);
    notes_[CourseIdOf(record)] = note;
  }
  Refresh(record);
}

void DownloadEngine::CheckFinishedFiles() {
  // One check at a time.
  work_.Run("finished files", [this] {
    for (const Json::Value& record : CheckDownloadedFiles(session_)) Refresh(record);
  });
}

DownloadNote DownloadEngine::NoteOf(const std::string& courseid) {
  std::lock_guard lock(session_.taskLock);
  const auto found = notes_.find(courseid);
  return found == notes_.end() ? DownloadNote::kNone : found->second;
}

void DownloadEngine::BalanceTasks() {
  std::lock_guard lock(session_.taskLock);
  // A limit below one would stop every download for good.
  const size_t limit = static_cast<size_t>(std::max(session_.maxDownloadTasks, 1));
  TaskList& running = session_.runningTasks;
  TaskList& waiting = session_.waitingTasks;
  std::vector<Json::Value> changed;
  while (running.size() > limit) {
    auto task = running.back();
    running.pop_back();
    waiting.push_back(task);
    StopTransfer(CourseIdOf(*task));
    changed.push_back(*task);
  }
  while (running.size() < limit && !waiting.empty()) {
    auto task = waiting.front();
    waiting.pop_front();
    StartTransferOf(task);
    running.push_front(task);
    changed.push_back(*task);
  }
  if (changed.empty()) return;
  ShowOnUi([changed = std::move(changed)](const DownloadViews& views) {
    if (!views.refreshLesson) return;
    for (const Json::Value& record : changed) views.refreshLesson(record);
  });
}

void DownloadEngine::RemoveDownloading(const Json::Value& record) {
  std::lock_guard lock(session_.taskLock);
  StopTransfer(CourseIdOf(record));
  notes_.erase(CourseIdOf(record));
  ::RemoveDownloading(session_, record);
}

void DownloadEngine::StartTransferOf(const std::shared_ptr<Json::Value>& task) {
  // Under taskLock.
  const std::string courseid = CourseIdOf(*task);
  const std::uint64_t token = ++lastToken_;
  startTokens_[courseid] = token;
  work_.Run(courseid, [this, task, token] { RunStart(task, token); });
}

void DownloadEngine::RunStart(std::shared_ptr<Json::Value> task, std::uint64_t token) {
  std::string clarity;
  {
    std::lock_guard lock(session_.configLock);
    clarity = SettingText(session_.configDoc, Setting::DefaultClarity);
  }
  std::string courseid, url, path;
  {
    std::lock_guard lock(session_.taskLock);
    courseid = CourseIdOf(*task);
    const auto pending = startTokens_.find(courseid);
    if (pending == startTokens_.end() || pending->second != token) return;
    // A lesson without the default clarity's stream downloads the best one it has.
    clarity = DownloadClarity(*task, clarity);
    url = ReadString(*task, DownloadUrlKey(clarity));
    path = ReadString(*task, "saveas");
  }
  TransferHandle handle = 0;
  DownloadNote failed = DownloadNote::kNoVideo;  // no web address to fetch, or no file to write
  try {
    // Each report goes to the UI thread as it is; there the handle says whose it is.
    handle = entries_.create(url, path, [this, alive = alive_](TransferEvent event, const TransferReport& report) {
      PostToUi(UiGuard([alive] { return alive->load(); }), [this, event, report] { OnTransferReport(event, report); });
    });
  } catch (const std::exception& error) {
    Log(LogLevel::kError, "download", "lesson " + courseid + ": no transfer: " + error.what());
    failed = DownloadNote::kFailed;
  }
  std::lock_guard lock(session_.taskLock);
  const auto pending = startTokens_.find(courseid);
  if (pending == startTokens_.end() || pending->second != token) {
    // Paused, demoted, deleted or logged out meanwhile: this transfer is not wanted.
    if (handle != 0) entries_.destroy(&handle);
    return;
  }
  startTokens_.erase(pending);
  (*task)["clarity"] = clarity;
  if (handle == 0) {
    // Nothing to start: the lesson is paused and its slot goes to the next one.
    GiveUp(*task, failed);
    return;
  }
  transferHandles_[courseid] = handle;
  entries_.start(handle);
}

void DownloadEngine::StopTransfer(const std::string& courseid) {
  std::lock_guard lock(session_.taskLock);
  startTokens_.erase(courseid);
  const auto it = transferHandles_.find(courseid);
  if (it == transferHandles_.end()) return;
  TransferHandle handle = it->second;
  transferHandles_.erase(it);
  if (handle == 0) return;
  // Its reports are not applied from here on: the engine no longer knows the handle.
  work_.Run(courseid, [this, handle]() mutable { entries_.destroy(&handle); });
}

void DownloadEngine::StopAllTransfers() {
  std::lock_guard lock(session_.taskLock);
  startTokens_.clear();
  while (!transferHandles_.empty()) {
    const std::string courseid = transferHandles_.begin()->first;
    StopTransfer(courseid);
  }
}

void DownloadEngine::StopAndSaveDownloads(std::function<void()> then) {
  std::lock_guard lock(session_.taskLock);
  std::vector<std::string> stopped;
  for (const auto& [courseid, handle] : transferHandles_) stopped.push_back(courseid);
  StopAllTransfers();
  // After the stops of every lesson: what is on disk then is what a later transfer continues.
  work_.Run("", [this, snapshot = SnapshotDownloading(session_), stopped = std::move(stopped),
                 then = std::move(then)]() mutable {
    for (const std::string& courseid : stopped) work_.AwaitLesson(courseid);
    if (snapshot.records.isArray()) {
      for (Json::Value& record : snapshot.records) {
        const std::optional<HeldSizes> held = HeldSizesOf(ReadString(record, "saveas"));
        if (held) KeepSnapshotSizes(snapshot, record, held->held, held->total);
      }
    }
    WriteDownloadingSnapshot(snapshot);
    if (then) then();
  });
}

void DownloadEngine::AbandonTasks() {
  std::lock_guard lock(session_.taskLock);
  StopAllTransfers();
  session_.runningTasks.clear();
  session_.waitingTasks.clear();
  notes_.clear();
}

std::shared_ptr<Json::Value> DownloadEngine::RunningTaskOf(TransferHandle handle, std::string& courseid) {
  // Under taskLock.
  if (handle == 0) return nullptr;
  for (const auto& [id, known] : transferHandles_) {
    if (known != handle) continue;
    const auto it = FindTask(session_.runningTasks, id);
    if (it == session_.runningTasks.end()) return nullptr;
    courseid = id;
    return *it;
  }
  return nullptr;
}

void DownloadEngine::OnTransferReport(TransferEvent event, const TransferReport& report) {
  std::lock_guard lock(session_.taskLock);
  std::string courseid;
  const std::shared_ptr<Json::Value> task = RunningTaskOf(report.handle, courseid);
  if (task == nullptr) return;
  switch (event) {
    case kTransferProgress: {
      KeepSizes(*task, report);
      UpdateDownloadingSizes(session_, *task, report.received, report.total);
      if (views_.showProgress) views_.showProgress(*task, DownloadPercentOf(report.received, report.total));
      break;
    }
    case kTransferStartedOver: SetNote(*task, DownloadNote::kStartingOver); break;
    case kTransferFinished: {
      // A lesson video of no bytes is no video (the school answered with an
      // empty body): the lesson stays unfinished, paused as after a failure.
      if (report.received <= 0) {
        GiveUp(*task, DownloadNote::kNoVideo);
        break;
      }
      KeepSizes(*task, report);
      const Json::Value finished = *task;
      // The finished pair first: a crash before the unfinished pair is
      // written then leaves the lesson in both, never in neither.
      AddDownloaded(session_, finished);
      RemoveDownloading(finished);
      PauseTask(finished);
      if (views_.showFinished) views_.showFinished(finished);
      BalanceTasks();
      break;
    }
    case kTransferFailed: GiveUp(*task, NoteOfFailure(report.failure)); break;
  }
}

void DownloadEngine::DeleteLessonFiles(const std::string& courseid) {
  std::lock_guard lock(session_.taskLock);
  StopTransfer(courseid);
  // The files are named by the lesson id; anything else names no file of ours.
  if (!IsPositiveDecimalInt(courseid) || session_.userFolder.empty()) return;
  work_.Run(courseid, [path = session_.userFolder + courseid] { RemoveTransferFiles(path); });
}

size_t DownloadEngine::TransferCount() {
  std::lock_guard lock(session_.taskLock);
  size_t count = 0;
  for (const auto& [courseid, handle] : transferHandles_) count += handle != 0 ? 1 : 0;
  return count;
}

size_t DownloadEngine::PendingStarts() {
  std::lock_guard lock(session_.taskLock);
  return startTokens_.size();
}
