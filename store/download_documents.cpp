#include "store/download_documents.h"

#include <algorithm>
#include <initializer_list>
#include <mutex>
#include <string>

#include "store/app_session.h"
#include "store/documents.h"
#include "store/download_tasks.h"
#include "store/json_read.h"

namespace {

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
  Json::Value& member = owner[key];
  if (!member.isObject()) member = Json::Value(Json::objectValue);
  return member;
}

// The member `key` of `owner` when both are objects, else nullptr.
Json::Value* FindObject(Json::Value& owner, const std::string& key) {
  if (!owner.isObject() || !owner.isMember(key)) return nullptr;
  Json::Value& member = owner[key];
  return member.isObject() ? &member : nullptr;
}

void SetLeaf(Json::Value& tree, const LessonKeys& keys, const Json::Value& record,
             std::initializer_list<const char*> members) {
  Json::Value& leaf = ObjectMember(ObjectMember(ObjectMember(tree, keys.classid), keys.chapterid), keys.courseid);
  for (const char* member : members) {
    const Json::Value* value = FindMember(record, member);
    leaf[member] = value != nullptr ? *value : Json::Value();
  }
}

void RemoveLeaf(Json::Value& tree, const LessonKeys& keys) {
  Json::Value* chapters = FindObject(tree, keys.classid);
  Json::Value* lessons = chapters != nullptr ? FindObject(*chapters, keys.chapterid) : nullptr;
  if (lessons == nullptr) return;
  lessons->removeMember(keys.courseid);
  if (!lessons->empty()) return;
  chapters->removeMember(keys.chapterid);
  if (chapters->empty()) tree.removeMember(keys.classid);
}

// Drops the first record of `records` with this courseid.
void RemoveRecord(Json::Value& records, const std::string& courseid) {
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

void SavePair(AppSession& session, const Json::Value& tree, const char* treeFile, const Json::Value& records,
              const char* recordsFile) {
  if (session.userFolder.empty()) return;
  WriteDocument(tree, session.userFolder + treeFile);
  WriteDocument(records, session.userFolder + recordsFile);
}

// The sizes in the lesson's leaf of an unfinished tree; nothing when it has none.
void SetLeafSizes(Json::Value& tree, const LessonKeys& keys, std::int64_t current, std::int64_t total) {
  Json::Value* chapters = FindObject(tree, keys.classid);
  Json::Value* lessons = chapters != nullptr ? FindObject(*chapters, keys.chapterid) : nullptr;
  Json::Value* leaf = lessons != nullptr ? FindObject(*lessons, keys.courseid) : nullptr;
  if (leaf == nullptr) return;
  (*leaf)["currentsize"] = std::to_string(current);
  (*leaf)["totalsize"] = std::to_string(total);
}

// The unfinished pair after a change: written now, or when the batches end.
void ChangedDownloading(AppSession& session) {
  if (session.downloadingWritesHeld > 0) {
    session.downloadingWriteDue = true;
    return;
  }
  SaveDownloading(session);
}

}  // namespace

void AddDownloading(AppSession& session, const Json::Value& record) {
  const LessonKeys keys = KeysOf(record);
  std::lock_guard lock(session.taskLock);
  SetLeaf(session.downloadingDoc, keys, record,
          {"currentsize", "totalsize", "classname", "chaptername", "coursename", "orders"});
  RemoveRecord(session.downloadingArr, keys.courseid);
  session.downloadingArr.append(record);
  ChangedDownloading(session);
}

void AddDownloaded(AppSession& session, const Json::Value& record) {
  const LessonKeys keys = KeysOf(record);
  std::lock_guard lock(session.taskLock);
  RemoveRecord(session.downloadedArr, keys.courseid);
  session.downloadedArr.append(record);
  session.lostDownloads.erase(keys.courseid);
  SetLeaf(session.downloadedDoc, keys, record,
          {"url0", "url1", "url2", "clarity", "saveas", "classname", "chaptername", "coursename", "orders"});
  SaveDownloaded(session);
}

void RemoveDownloading(AppSession& session, const Json::Value& record) {
  const LessonKeys keys = KeysOf(record);
  std::lock_guard lock(session.taskLock);
  RemoveLeaf(session.downloadingDoc, keys);
  RemoveRecord(session.downloadingArr, keys.courseid);
  ChangedDownloading(session);
}

void RemoveDownloaded(AppSession& session, const Json::Value& record) {
  const LessonKeys keys = KeysOf(record);
  std::lock_guard lock(session.taskLock);
  RemoveLeaf(session.downloadedDoc, keys);
  RemoveRecord(session.downloadedArr, keys.courseid);
  session.lostDownloads.erase(keys.courseid);
  SaveDownloaded(session);
}

void FinishInterruptedCompletions(AppSession& session) {
  std::lock_guard lock(session.taskLock);
  // A copy: the loop takes records out of the array.
  const Json::Value unfinished = session.downloadingArr.isArray() ? session.downloadingArr : Json::Value();
  bool finishedChanged = false, unfinishedChanged = false;
  for (const Json::Value& record : unfinished) {
    const LessonKeys keys = KeysOf(record);
    if (FindLessonEntry(session.downloadedDoc, keys.classid, keys.chapterid, keys.courseid) == nullptr) continue;
    const Json::Value& finished = session.downloadedArr;
    const bool listed =
        finished.isArray() && std::any_of(finished.begin(), finished.end(), [&](const Json::Value& done) {
          return ReadText(done, "courseid") == keys.courseid;
        });
    if (!listed) {
      if (!session.downloadedArr.isArray()) session.downloadedArr = Json::Value(Json::arrayValue);
      session.downloadedArr.append(record);
      finishedChanged = true;
    }
    RemoveLeaf(session.downloadingDoc, keys);
    RemoveRecord(session.downloadingArr, keys.courseid);
    unfinishedChanged = true;
  }
  if (finishedChanged) SaveDownloaded(session);
  if (unfinishedChanged) SaveDownloading(session);
}

void SaveDownloading(AppSession& session) {
  std::lock_guard lock(session.taskLock);
  session.downloadingWriteDue = false;
  SavePair(session, session.downloadingDoc, "downloading", session.downloadingArr, "downloadingarr");
}

void SaveDownloaded(AppSession& session) {
  std::lock_guard lock(session.taskLock);
  SavePair(session, session.downloadedDoc, "downloaded", session.downloadedArr, "downloadedarr");
}

void UpdateDownloadingSizes(AppSession& session, const Json::Value& record, std::int64_t current, std::int64_t total) {
  std::lock_guard lock(session.taskLock);
  SetLeafSizes(session.downloadingDoc, KeysOf(record), current, total);
}

DownloadingSnapshot SnapshotDownloading(AppSession& session) {
  std::lock_guard lock(session.taskLock);
  return {session.userFolder, session.downloadingDoc, session.downloadingArr};
}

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

DownloadingWriteBatch::DownloadingWriteBatch(AppSession& session) : session_(session) {
  std::lock_guard lock(session_.taskLock);
  ++session_.downloadingWritesHeld;
}

DownloadingWriteBatch::~DownloadingWriteBatch() {
  std::lock_guard lock(session_.taskLock);
  if (--session_.downloadingWritesHeld == 0 && session_.downloadingWriteDue) SaveDownloading(session_);
}
