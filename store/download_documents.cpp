/*
 * Keeps the unfinished and the finished lessons as a tree and an array each, and writes them to
 * the user's folder. Adding or removing a lesson changes its leaf and its record under the store's
 * mutex, then SavePair writes the tree file before the array file. FinishInterruptedCompletions
 * relies on that order to repair a completion cut short. Adding or removing an unfinished lesson
 * goes through ChangedDownloading, which a live WriteBatch can defer, while a snapshot carries
 * copies that can be written without the store's lock.
 */
#include "store/download_documents.h"

#include <algorithm>
#include <initializer_list>
#include <mutex>
#include <string>

#include "store/documents.h"
#include "store/download_store.h"
#include "store/json_read.h"

namespace {

// A lesson's path in a tree, outermost key first. KeysOf fills it by position, so reordering the
// fields would swap ids.
struct LessonKeys {
  std::string classid, chapterid, courseid;
};

LessonKeys KeysOf(const Json::Value& record) {
  return {ReadText(record, "classid"), ReadText(record, "chapterid"), ReadText(record, "courseid")};
}

// The object member `key` of `owner`, made an object if it is none, `owner`
// too.
Json::Value& ObjectMember(Json::Value& owner, const std::string& key) {
  if (!owner.isObject()) owner = Json::Value(Json::objectValue);
  // operator[] inserts a null member when the key is missing, which the next line turns into an
  // object.
  Json::Value& member = owner[key];
  if (!member.isObject()) member = Json::Value(Json::objectValue);
  return member;
}

// The member `key` of `owner` when both are objects, else nullptr.
Json::Value* FindObject(Json::Value& owner, const std::string& key) {
  // isMember comes first because operator[] would add the missing key, so a mere lookup would
  // leave a null entry in the tree.
  if (!owner.isObject() || !owner.isMember(key)) return nullptr;
  Json::Value& member = owner[key];
  return member.isObject() ? &member : nullptr;
}

// Creates the path to the leaf where needed, then overwrites just the listed members.
void SetLeaf(Json::Value& tree, const LessonKeys& keys, const Json::Value& record,
             std::initializer_list<const char*> members) {
  Json::Value& leaf = ObjectMember(ObjectMember(ObjectMember(tree, keys.classid), keys.chapterid), keys.courseid);
  for (const char* member : members) {
    const Json::Value* value = FindMember(record, member);
    // A member the record lacks becomes null, so no value from an earlier entry of the lesson
    // survives.
    leaf[member] = value != nullptr ? *value : Json::Value();
  }
}

// Prunes upwards: with {"1": {"3": {"7": leaf}}}, removing lesson 7 empties chapter 3, which
// empties class 1, and the tree ends as {}. If class 1 also had chapter 4, the class would stay.
void RemoveLeaf(Json::Value& tree, const LessonKeys& keys) {
  Json::Value* chapters = FindObject(tree, keys.classid);
  Json::Value* lessons = chapters != nullptr ? FindObject(*chapters, keys.chapterid) : nullptr;
  if (lessons == nullptr) return;
  lessons->removeMember(keys.courseid);
  if (!lessons->empty()) return;
  // This destroys the object `lessons` points to, so the pointer must not be used from here on.
  chapters->removeMember(keys.chapterid);
  if (chapters->empty()) tree.removeMember(keys.classid);
}

// Drops the first record of `records` with this courseid.
void RemoveRecord(Json::Value& records, const std::string& courseid) {
  // A document of another kind becomes an empty array, so callers can append right after this
  // call.
  if (!records.isArray()) {
    records = Json::Value(Json::arrayValue);
    return;
  }
  for (Json::ArrayIndex i = 0; i < records.size(); ++i) {
    if (ReadText(records[i], "courseid") != courseid) continue;
    Json::Value removed;
    records.removeIndex(i, &removed);
    return;
  }
}

void SavePair(const std::string& folder, const Json::Value& tree, const char* treeFile, const Json::Value& records,
              const char* recordsFile) {
  // No folder is set before the first login; without this check the files would land in the
  // working directory.
  if (folder.empty()) return;
  WriteDocument(tree, folder + treeFile);
  WriteDocument(records, folder + recordsFile);
}

// The sizes in the lesson's leaf of an unfinished tree; nothing when it has none.
void SetLeafSizes(Json::Value& tree, const LessonKeys& keys, std::int64_t current, std::int64_t total) {
  Json::Value* chapters = FindObject(tree, keys.classid);
  Json::Value* lessons = chapters != nullptr ? FindObject(*chapters, keys.chapterid) : nullptr;
  Json::Value* leaf = lessons != nullptr ? FindObject(*lessons, keys.courseid) : nullptr;
  // The leaf is not created here, so a late progress report cannot bring back a lesson already
  // taken out of the tree.
  if (leaf == nullptr) return;
  (*leaf)["currentsize"] = std::to_string(current);
  (*leaf)["totalsize"] = std::to_string(total);
}

}  // namespace

// Called with mutex_ held after each change of the unfinished pair. While a batch lives it just
// notes that a write is due, and the last batch to end does the write.
void DownloadStore::ChangedDownloading() {
  if (writesHeld_ > 0) {
    writeDue_ = true;
    return;
  }
  SaveDownloadingLocked();
}

void DownloadStore::SaveDownloadingLocked() {
  // Cleared on a direct save too, since that write already holds every change made so far; a batch
  // ending later writes again only after a new change.
  writeDue_ = false;
  SavePair(folder_, downloadingDoc_, "downloading", downloadingArr_, "downloadingarr");
}

void DownloadStore::SaveDownloadedLocked() {
  SavePair(folder_, downloadedDoc_, "downloaded", downloadedArr_, "downloadedarr");
}

void DownloadStore::AddDownloading(const Json::Value& record) {
  const LessonKeys keys = KeysOf(record);
  std::lock_guard lock(mutex_);
  SetLeaf(downloadingDoc_, keys, record,
          {"currentsize", "totalsize", "classname", "chaptername", "coursename", "orders"});
  // Dropping the old record before the append keeps one record per lesson and moves a re-entered
  // lesson to the end.
  RemoveRecord(downloadingArr_, keys.courseid);
  downloadingArr_.append(record);
  ChangedDownloading();
}

void DownloadStore::AddDownloaded(const Json::Value& record) {
  const LessonKeys keys = KeysOf(record);
  std::lock_guard lock(mutex_);
  RemoveRecord(downloadedArr_, keys.courseid);
  downloadedArr_.append(record);
  lost_.erase(keys.courseid);
  SetLeaf(downloadedDoc_, keys, record,
          {"url0", "url1", "url2", "clarity", "saveas", "classname", "chaptername", "coursename", "orders"});
  SaveDownloadedLocked();
}

void DownloadStore::RemoveDownloading(const Json::Value& record) {
  const LessonKeys keys = KeysOf(record);
  std::lock_guard lock(mutex_);
  RemoveLeaf(downloadingDoc_, keys);
  RemoveRecord(downloadingArr_, keys.courseid);
  ChangedDownloading();
}

void DownloadStore::RemoveDownloaded(const Json::Value& record) {
  const LessonKeys keys = KeysOf(record);
  std::lock_guard lock(mutex_);
  RemoveLeaf(downloadedDoc_, keys);
  RemoveRecord(downloadedArr_, keys.courseid);
  lost_.erase(keys.courseid);
  SaveDownloadedLocked();
}

// Takes the mutex itself, so the caller must not hold it. If a kill fell between the two finished
// files, the tree has the lesson but the array does not, and the unfinished record fills the gap.
void DownloadStore::FinishInterruptedCompletions() {
  std::lock_guard lock(mutex_);
  // A copy: the loop takes records out of the array.
  const Json::Value unfinished = downloadingArr_.isArray() ? downloadingArr_ : Json::Value();
  bool finishedChanged = false, unfinishedChanged = false;
  for (const Json::Value& record : unfinished) {
    const LessonKeys keys = KeysOf(record);
    // Not in the finished tree means the lesson is still really unfinished, so it stays where it
    // is.
    if (FindLessonEntry(downloadedDoc_, keys.classid, keys.chapterid, keys.courseid) == nullptr) continue;
    const bool listed = downloadedArr_.isArray() &&
                        std::any_of(downloadedArr_.begin(), downloadedArr_.end(), [&](const Json::Value& done) {
                          return ReadText(done, "courseid") == keys.courseid;
                        });
    if (!listed) {
      if (!downloadedArr_.isArray()) downloadedArr_ = Json::Value(Json::arrayValue);
      downloadedArr_.append(record);
      finishedChanged = true;
    }
    RemoveLeaf(downloadingDoc_, keys);
    RemoveRecord(downloadingArr_, keys.courseid);
    unfinishedChanged = true;
  }
  // The finished pair goes first, as in a completion: if the program dies between these writes,
  // the lesson is still in the unfinished files and the next load repeats the repair.
  if (finishedChanged) SaveDownloadedLocked();
  if (unfinishedChanged) SaveDownloadingLocked();
}

void DownloadStore::SaveDownloading() {
  std::lock_guard lock(mutex_);
  SaveDownloadingLocked();
}

void DownloadStore::SaveDownloaded() {
  std::lock_guard lock(mutex_);
  SaveDownloadedLocked();
}

void DownloadStore::UpdateDownloadingSizes(const Json::Value& record, std::int64_t current, std::int64_t total) {
  const LessonKeys keys = KeysOf(record);
  std::lock_guard lock(mutex_);
  SetLeafSizes(downloadingDoc_, keys, current, total);
  // The leaf and the task are updated independently, so a lesson missing from either still gets
  // its sizes in the other.
  if (Json::Value* task = FindTask(keys.courseid)) {
    (*task)["currentsize"] = std::to_string(current);
    (*task)["totalsize"] = std::to_string(total);
  }
}

// Folder and both documents are copied under one lock, so they belong to the same user and the
// same moment.
DownloadingSnapshot DownloadStore::SnapshotDownloading() const {
  std::lock_guard lock(mutex_);
  return {folder_, downloadingDoc_, downloadingArr_};
}

// `record` is meant to be an element of snapshot.records; its ids lead to the leaf in the
// snapshot's tree, so both halves get the same sizes. The store itself is not touched.
void KeepSnapshotSizes(DownloadingSnapshot& snapshot, Json::Value& record, std::int64_t current, std::int64_t total) {
  record["currentsize"] = std::to_string(current);
  record["totalsize"] = std::to_string(total);
  SetLeafSizes(snapshot.tree, KeysOf(record), current, total);
}

void WriteDownloadingSnapshot(const DownloadingSnapshot& snapshot) {
  if (snapshot.folder.empty()) return;
  WriteDocument(snapshot.tree, snapshot.folder + "downloading");
  WriteDocument(snapshot.records, snapshot.folder + "downloadingarr");
}

// Batches may overlap, as writesHeld_ counts them. The mutex is held just for the count, so the
// store stays usable while the batch lives.
DownloadStore::WriteBatch::WriteBatch(DownloadStore& store) : store_(store) {
  std::lock_guard lock(store_.mutex_);
  ++store_.writesHeld_;
}

DownloadStore::WriteBatch::~WriteBatch() {
  std::lock_guard lock(store_.mutex_);
  // With two batches alive the first to end brings the count from 2 to 1 and writes nothing; the
  // second brings it to 0 and writes if a change was noted.
  if (--store_.writesHeld_ == 0 && store_.writeDue_) store_.SaveDownloadingLocked();
}
