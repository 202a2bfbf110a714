#pragma once
// The download state of the logged-in student: the download documents (the
// unfinished pair "downloading"/"downloadingarr", the finished pair
// "downloaded"/"downloadedarr", in the user's folder), the finished lessons
// whose file is gone, the task lists (the lessons being transferred now, the
// newest first, and those queued behind them, in order) and how many may run
// at once.
//
// The download engine is the one that changes the task lists and moves
// lessons between the documents as their transfers report; the download
// requests enter new lessons; the pages only read. Reads return copies.
//
// Threads: any. One plain mutex guards everything here; it is held only
// inside these methods, which never call out (no window, no message box, no
// request), so a caller may hold its own lock while it calls in but never the
// other way round. A document change writes its pair under the mutex.
//
// A tree holds classid -> chapterid -> courseid -> leaf; its array holds the
// whole lesson records (store/lesson_record.h), one per lesson, the one added
// last at the end. A lesson is in a pair's tree exactly when it is in its
// array; a chapter or class left empty leaves its tree. Keys are the record's
// ids read as text (missing: ""). A document that is null or of the wrong
// kind counts as empty.

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <json/value.h>

#include "store/download_documents.h"
#include "store/download_tasks.h"

class DownloadStore {
 public:
  DownloadStore() = default;
  DownloadStore(const DownloadStore&) = delete;
  DownloadStore& operator=(const DownloadStore&) = delete;

  // --- The user's folder and documents (download_store.cpp) ---

  // The folder the documents are written to, ending in "/"; empty before the
  // first login: nothing is written then.
  void SetFolder(std::string folder);
  std::string Folder() const;
  // Reads the four documents from the folder, replacing what was known, and
  // completes the completions that the end of the program interrupted (see
  // FinishInterruptedCompletions). Reads the disk.
  void Load();
  // Empties the documents, the lost lessons and the held writes; their files
  // stay as last written. The task lists are the engine's to empty.
  void EmptyDocuments();

  // Transfers that may run at once (at least one counts).
  int TaskLimit() const;
  void SetTaskLimit(int limit);

  // --- What the pages read (download_tasks.cpp) ---

  // The state of the lesson `courseid` of chapter `chapterid` of class
  // `classid`; the first that holds wins: downloaded when the finished tree
  // has classid -> chapterid -> courseid (lost instead when its file was
  // found gone); running when a running task's courseid is `courseid`;
  // waiting when a waiting task's is; paused when the unfinished tree has
  // it; none otherwise.
  int LessonDownloadState(const std::string& courseid, const std::string& chapterid, const std::string& classid) const;
  // The same for the lesson of a lesson record (its ids read as text).
  int RecordDownloadState(const Json::Value& record) const;
  // The percentage downloaded, from "currentsize" and "totalsize" of the
  // lesson's unfinished leaf: current * 100 / total, truncated and clamped
  // to 0..100. nullopt when there is no leaf, either size is not a string of
  // a decimal 64-bit integer or the total is 0.
  std::optional<int> DownloadPercent(const std::string& courseid, const std::string& chapterid,
                                     const std::string& classid) const;
  // The file of a finished download: "saveas" of its finished leaf. nullopt
  // when the lesson is not downloaded or its leaf names no file (a lesson
  // played from it would then stream instead).
  std::optional<std::string> DownloadedFile(const std::string& courseid, const std::string& chapterid,
                                            const std::string& classid) const;
  // Whether the record's lesson is in the unfinished or the finished pair.
  bool IsUnfinished(const Json::Value& record) const;
  bool IsFinished(const Json::Value& record) const;
  // The records of the unfinished and the finished lessons, in their order
  // (an array, maybe empty).
  Json::Value UnfinishedRecords() const;
  Json::Value FinishedRecords() const;
  // The trees of the unfinished and the finished pair, as they are.
  Json::Value UnfinishedTree() const;
  Json::Value FinishedTree() const;
  // The course ids of the running tasks (the newest first) and of the
  // waiting ones (the next first).
  std::vector<std::string> RunningLessons() const;
  std::vector<std::string> WaitingLessons() const;

  // --- Document changes (download_documents.cpp) ---

  // Enters or refreshes an unfinished lesson: its leaf takes "currentsize",
  // "totalsize", "classname", "chaptername", "coursename" and "orders" of the
  // record (other members of an existing leaf stay), and the record moves to
  // the end of the unfinished array. Writes the unfinished pair.
  void AddDownloading(const Json::Value& record);
  // Enters or refreshes a finished lesson: its leaf takes "url0", "url1",
  // "url2", "clarity", "saveas", "classname", "chaptername", "coursename" and
  // "orders"; it is no longer lost. Writes the finished pair.
  void AddDownloaded(const Json::Value& record);
  // Take a lesson out of a pair and write the pair, also when it was not in it.
  void RemoveDownloading(const Json::Value& record);
  void RemoveDownloaded(const Json::Value& record);
  // A completion writes the finished pair (tree first) before it takes the
  // lesson out of the unfinished pair, so a program killed in between leaves
  // a finished lesson in both. Every lesson of the unfinished array that the
  // finished tree holds goes into the finished array if it is not there yet
  // and out of the unfinished pair; the pairs that changed are written.
  void FinishInterruptedCompletions();
  // Write a pair as it is in memory; nothing happens before the first login.
  void SaveDownloading();
  void SaveDownloaded();
  // Keeps the progress of an unfinished lesson in its leaf and in its running
  // task, in memory only (the next write of the pair saves it).
  void UpdateDownloadingSizes(const Json::Value& record, std::int64_t current, std::int64_t total);
  // The unfinished pair as it stands, with its folder, for a worker to write
  // later, also after the logout emptied the documents.
  DownloadingSnapshot SnapshotDownloading() const;

  // --- Lost files (download_store.cpp) ---

  // The finished records and the folder they belong to, for a look on disk.
  std::pair<std::string, Json::Value> FinishedRecordsOfFolder() const;
  // Applies what a look on disk found (each record, and whether its file is
  // there) when `folder` is still the folder; returns the records whose
  // finding changed.
  std::vector<Json::Value> ApplyFileFindings(const std::string& folder,
                                             const std::vector<std::pair<Json::Value, bool>>& found);

  // --- The task lists (download_store.cpp; the download engine's) ---

  enum class Queued { kAlready, kRunning, kWaiting };
  // Puts the lesson at the front of the running list or, when `respectLimit`
  // and every slot is taken, at the end of the waiting list; a lesson already
  // in either stays as it is.
  Queued Queue(const Json::Value& record, bool respectLimit);
  // Takes the lesson out of both lists; whether it was in one.
  bool Unqueue(const std::string& courseid);
  // The oldest running tasks beyond the limit go to the end of the waiting
  // list, then waiting tasks move to the front of the running list in order
  // while slots are free. Returns the records demoted and those promoted.
  struct Rebalanced {
    std::vector<Json::Value> demoted, promoted;
  };
  Rebalanced Balance();
  // Empties both lists.
  void ClearQueues();
  // The running task of that lesson, as it is now.
  std::optional<Json::Value> RunningTask(const std::string& courseid) const;
  // Sets a member of the running or waiting task of that lesson.
  void SetTaskMember(const std::string& courseid, const char* key, const std::string& value);

  // While one lives, changes of the unfinished pair are not written one by
  // one: the pair is written once when the last batch ends, if it changed.
  // For a request that enters many lessons at once. SaveDownloading still
  // writes at once.
  class WriteBatch {
   public:
    explicit WriteBatch(DownloadStore& store);
    ~WriteBatch();
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;

   private:
    DownloadStore& store_;
  };

 private:
  using TaskList = std::deque<Json::Value>;
  // Under mutex_.
  void SaveDownloadingLocked();
  void SaveDownloadedLocked();
  void ChangedDownloading();
  // The first task of `tasks` whose "courseid" reads as `courseid`, or end.
  template <typename Tasks>
  static auto TaskOf(Tasks& tasks, const std::string& courseid);
  bool HasTask(const TaskList& tasks, const std::string& courseid) const;
  Json::Value* FindTask(const std::string& courseid);
  // The course ids of `tasks`, in order; takes the mutex.
  std::vector<std::string> LessonsOf(const TaskList& tasks) const;

  mutable std::mutex mutex_;
  std::string folder_;
  Json::Value downloadedDoc_;   // "downloaded"
  Json::Value downloadedArr_;   // "downloadedarr"
  Json::Value downloadingDoc_;  // "downloading"
  Json::Value downloadingArr_;  // "downloadingarr"
  std::set<std::string> lost_;  // finished lessons (courseid) whose file is gone
  TaskList running_, waiting_;
  int taskLimit_ = 8;
  // Batches alive, and whether the unfinished pair is due when the last ends.
  int writesHeld_ = 0;
  bool writeDue_ = false;
};
