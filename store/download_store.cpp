/*
 * Loads and empties the download documents, tracks finished lessons whose file is gone, and moves
 * lesson records between the running and the waiting list. New tasks enter the running list at its
 * front, so its back is the oldest, while the waiting list is served from its front. Each public
 * method takes the mutex once and hands out copies; the private helpers TaskOf, HasTask and
 * FindTask expect it to be held already.
 */
#include "store/download_store.h"

#include <algorithm>

#include "store/documents.h"
#include "store/json_read.h"

void DownloadStore::SetFolder(std::string folder) {
  std::lock_guard lock(mutex_);
  folder_ = std::move(folder);
}

std::string DownloadStore::Folder() const {
  std::lock_guard lock(mutex_);
  return folder_;
}

void DownloadStore::Load() {
  {
    // The inner scope releases the mutex before FinishInterruptedCompletions locks it again;
    // std::mutex is not recursive, so holding it would deadlock.
    std::lock_guard lock(mutex_);
    ReadDocument(folder_ + "downloaded", downloadedDoc_);
    ReadDocument(folder_ + "downloadedarr", downloadedArr_);
    ReadDocument(folder_ + "downloading", downloadingDoc_);
    ReadDocument(folder_ + "downloadingarr", downloadingArr_);
    lost_.clear();
  }
  FinishInterruptedCompletions();
}

void DownloadStore::EmptyDocuments() {
  std::lock_guard lock(mutex_);
  for (Json::Value* document : {&downloadedDoc_, &downloadedArr_, &downloadingDoc_, &downloadingArr_}) {
    *document = Json::Value();
  }
  lost_.clear();
  // Emptied documents are never due to be written over the files.
  writeDue_ = false;
}

int DownloadStore::TaskLimit() const {
  std::lock_guard lock(mutex_);
  return taskLimit_;
}

void DownloadStore::SetTaskLimit(int limit) {
  std::lock_guard lock(mutex_);
  taskLimit_ = limit;
}

// Returns both under one lock, so the caller can look on disk unlocked and later hand the same
// folder to ApplyFileFindings as proof of whose records they were.
std::pair<std::string, Json::Value> DownloadStore::FinishedRecordsOfFolder() const {
  std::lock_guard lock(mutex_);
  return {folder_, downloadedArr_.isArray() ? downloadedArr_ : Json::Value(Json::arrayValue)};
}

std::vector<Json::Value> DownloadStore::ApplyFileFindings(const std::string& folder,
                                                          const std::vector<std::pair<Json::Value, bool>>& found) {
  std::vector<Json::Value> changed;
  std::lock_guard lock(mutex_);
  // A logout or another user's login meanwhile: these findings are not theirs.
  if (folder_ != folder) return {};
  for (const auto& [record, present] : found) {
    const std::string courseid = ReadText(record, "courseid");
    // Skips findings that match what is known. A present file whose lesson is in lost_ gives true
    // == false, so it goes on and is reported as changed.
    if (present == !lost_.contains(courseid)) continue;
    if (present) {
      lost_.erase(courseid);
    } else {
      lost_.insert(courseid);
    }
    changed.push_back(record);
  }
  return changed;
}

// Works on const and mutable lists, the iterator following the list's kind. Its return type is
// deduced, so this definition must stay above its uses; other source files go through HasTask or
// FindTask.
template <typename Tasks>
auto DownloadStore::TaskOf(Tasks& tasks, const std::string& courseid) {
  return std::find_if(tasks.begin(), tasks.end(),
                      [&](const Json::Value& task) { return ReadText(task, "courseid") == courseid; });
}

bool DownloadStore::HasTask(const TaskList& tasks, const std::string& courseid) const {
  return !courseid.empty() && TaskOf(tasks, courseid) != tasks.end();
}

// The pointer leads into a list, so it is valid only while the caller holds the mutex and leaves
// that task in place.
Json::Value* DownloadStore::FindTask(const std::string& courseid) {
  for (TaskList* tasks : {&running_, &waiting_}) {
    if (const auto it = TaskOf(*tasks, courseid); it != tasks->end()) return &*it;
  }
  return nullptr;
}

// The duplicate check and the insert share one lock, so two threads cannot both queue the same
// lesson.
DownloadStore::Queued DownloadStore::Queue(const Json::Value& record, bool respectLimit) {
  const std::string courseid = ReadText(record, "courseid");
  std::lock_guard lock(mutex_);
  if (HasTask(running_, courseid) || HasTask(waiting_, courseid)) return Queued::kAlready;
  if (respectLimit && static_cast<int>(running_.size()) >= taskLimit_) {
    waiting_.push_back(record);
    return Queued::kWaiting;
  }
  running_.push_front(record);
  return Queued::kRunning;
}

bool DownloadStore::Unqueue(const std::string& courseid) {
  std::lock_guard lock(mutex_);
  bool listed = false;
  for (TaskList* tasks : {&running_, &waiting_}) {
    const auto it = TaskOf(*tasks, courseid);
    if (it == tasks->end()) continue;
    tasks->erase(it);
    listed = true;
  }
  return listed;
}

// Running [D, C, B, A] with limit 2 and waiting [E] becomes running [D, C] and waiting [E, A, B].
// Running [A] with limit 3 and waiting [E, F, G] becomes [F, E, A] and [G]. Demoting stops exactly
// at the limit, so one call never does both.
DownloadStore::Rebalanced DownloadStore::Balance() {
  std::lock_guard lock(mutex_);
  // A limit below one would stop every download for good.
  const size_t limit = static_cast<size_t>(std::max(taskLimit_, 1));
  Rebalanced moved;
  while (running_.size() > limit) {
    moved.demoted.push_back(running_.back());
    waiting_.push_back(running_.back());
    running_.pop_back();
  }
  while (running_.size() < limit && !waiting_.empty()) {
    moved.promoted.push_back(waiting_.front());
    running_.push_front(waiting_.front());
    waiting_.pop_front();
  }
  return moved;
}

void DownloadStore::ClearQueues() {
  std::lock_guard lock(mutex_);
  running_.clear();
  waiting_.clear();
}

// Looks in the running list alone; a waiting task gives nullopt.
std::optional<Json::Value> DownloadStore::RunningTask(const std::string& courseid) const {
  std::lock_guard lock(mutex_);
  const auto it = TaskOf(running_, courseid);
  if (it == running_.end()) return std::nullopt;
  return *it;
}

void DownloadStore::SetTaskMember(const std::string& courseid, const char* key, const std::string& value) {
  std::lock_guard lock(mutex_);
  if (Json::Value* task = FindTask(courseid)) (*task)[key] = value;
}
