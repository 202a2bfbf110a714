/*
 * Answers the pages' questions about a lesson: its state, its percentage, its file, and the lists
 * it appears in. Lookups walk a tree through FindLessonEntry by class, chapter and course id,
 * while the task lists are matched by course id alone. Answers are computed or copied under the
 * store's mutex, so no pointer into a document leaves a DownloadStore method.
 */
#include "store/download_tasks.h"

#include <charconv>
#include <cstdint>
#include <mutex>

#include "store/download_store.h"
#include "store/json_read.h"

namespace {

// The member `key` of `owner` by its full text (a key may hold any byte). A
// null member counts as missing: it says nothing about a lesson.
const Json::Value* FindKey(const Json::Value& owner, const std::string& key) {
  // Checked first because jsoncpp's find accepts only an object or null; a tree of another kind
  // counts as empty here.
  if (!owner.isObject()) return nullptr;
  const Json::Value* member = owner.find(key.data(), key.data() + key.size());
  return member != nullptr && !member->isNull() ? member : nullptr;
}

// Accepts a string that is a whole decimal number and nothing else: "100" gives 100, while "", "12
// ", "+5" and a number beyond 64 bits give nullopt, as does a JSON number.
std::optional<int64_t> SizeOf(const Json::Value& entry, const char* key) {
  const Json::Value* member = FindMember(entry, key);
  if (member == nullptr || !member->isString()) return std::nullopt;
  const std::string text = member->asString();
  int64_t size = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
  // from_chars stops at the first character it cannot use without calling that an error, so the
  // end must be compared as well.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return size;
}

}  // namespace

// Returns a pointer into `document`, valid only while that is unchanged, so the store's methods
// call it with the mutex held. A null at any level ends the walk; an empty object as leaf still
// counts as an entry.
const Json::Value* FindLessonEntry(const Json::Value& document, const std::string& classid,
                                   const std::string& chapterid, const std::string& courseid) {
  const Json::Value* chapters = FindKey(document, classid);
  const Json::Value* lessons = chapters != nullptr ? FindKey(*chapters, chapterid) : nullptr;
  return lessons != nullptr ? FindKey(*lessons, courseid) : nullptr;
}

// Truncates, so 999 of 1000 gives 99 and 100 appears only when current reaches total. 150 of 100
// is clamped to 100, and -5 of 100 to 0.
int DownloadPercentOf(int64_t current, int64_t total) {
  if (total == 0) return 0;
  // 128 bits: current * 100 of any 64-bit size, and the quotient, fit without overflow.
  __extension__ typedef __int128 Wide;
  const Wide percent = static_cast<Wide>(current) * 100 / total;
  return static_cast<int>(percent < 0 ? 0 : percent > 100 ? 100 : percent);
}

int DownloadStore::LessonDownloadState(const std::string& courseid, const std::string& chapterid,
                                       const std::string& classid) const {
  // One lock covers all the lookups, so a lesson moving between lists and documents cannot slip
  // through between two of them.
  std::lock_guard lock(mutex_);
  // The finished tree is asked first because a completed lesson can still be in the unfinished
  // pair or a task list. lost_ matters only within this branch.
  if (FindLessonEntry(downloadedDoc_, classid, chapterid, courseid) != nullptr) {
    return lost_.contains(courseid) ? kTaskLost : kTaskDownloaded;
  }
  if (HasTask(running_, courseid)) return kTaskRunning;
  if (HasTask(waiting_, courseid)) return kTaskWaiting;
  // Paused is what remains: known as unfinished, but with no task in either list.
  if (FindLessonEntry(downloadingDoc_, classid, chapterid, courseid) != nullptr) return kTaskPaused;
  return kTaskNone;
}

// Must not take the mutex, since LessonDownloadState locks it; the ids come from the caller's own
// record.
int DownloadStore::RecordDownloadState(const Json::Value& record) const {
  return LessonDownloadState(ReadText(record, "courseid"), ReadText(record, "chapterid"), ReadText(record, "classid"));
}

std::optional<int> DownloadStore::DownloadPercent(const std::string& courseid, const std::string& chapterid,
                                                  const std::string& classid) const {
  // The sizes are parsed inside the lock because `entry` points into the document; the arithmetic
  // needs just the two numbers.
  std::optional<int64_t> current, total;
  {
    std::lock_guard lock(mutex_);
    const Json::Value* entry = FindLessonEntry(downloadingDoc_, classid, chapterid, courseid);
    if (entry == nullptr) return std::nullopt;
    current = SizeOf(*entry, "currentsize");
    total = SizeOf(*entry, "totalsize");
  }
  // A zero total is answered as unknown here, before DownloadPercentOf would turn it into 0
  // percent.
  if (!current || !total || *total == 0) return std::nullopt;
  return DownloadPercentOf(*current, *total);
}

// Does not consult lost_, so a path returned here does not prove that the file still exists.
std::optional<std::string> DownloadStore::DownloadedFile(const std::string& courseid, const std::string& chapterid,
                                                         const std::string& classid) const {
  std::lock_guard lock(mutex_);
  const Json::Value* entry = FindLessonEntry(downloadedDoc_, classid, chapterid, courseid);
  if (entry == nullptr) return std::nullopt;
  std::string path = ReadString(*entry, "saveas");
  if (path.empty()) return std::nullopt;
  return path;
}

bool DownloadStore::IsUnfinished(const Json::Value& record) const {
  std::lock_guard lock(mutex_);
  return FindLessonEntry(downloadingDoc_, ReadText(record, "classid"), ReadText(record, "chapterid"),
                         ReadText(record, "courseid")) != nullptr;
}

bool DownloadStore::IsFinished(const Json::Value& record) const {
  std::lock_guard lock(mutex_);
  return FindLessonEntry(downloadedDoc_, ReadText(record, "classid"), ReadText(record, "chapterid"),
                         ReadText(record, "courseid")) != nullptr;
}

// A null document, as after EmptyDocuments, comes back as an empty array, so callers can iterate
// without checking.
Json::Value DownloadStore::UnfinishedRecords() const {
  std::lock_guard lock(mutex_);
  return downloadingArr_.isArray() ? downloadingArr_ : Json::Value(Json::arrayValue);
}

Json::Value DownloadStore::FinishedRecords() const {
  std::lock_guard lock(mutex_);
  return downloadedArr_.isArray() ? downloadedArr_ : Json::Value(Json::arrayValue);
}

// Returned as it stands, so unlike the records it can be null.
Json::Value DownloadStore::UnfinishedTree() const {
  std::lock_guard lock(mutex_);
  return downloadingDoc_;
}

Json::Value DownloadStore::FinishedTree() const {
  std::lock_guard lock(mutex_);
  return downloadedDoc_;
}

// `tasks` refers to running_ or waiting_ itself, and its content is read only after the lock is
// taken. Callers must not hold the mutex.
std::vector<std::string> DownloadStore::LessonsOf(const TaskList& tasks) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> ids;
  for (const Json::Value& task : tasks) ids.push_back(ReadText(task, "courseid"));
  return ids;
}

std::vector<std::string> DownloadStore::RunningLessons() const { return LessonsOf(running_); }

std::vector<std::string> DownloadStore::WaitingLessons() const { return LessonsOf(waiting_); }
