#pragma once
// The changes of the download documents: the unfinished pair (downloadingDoc
// with its file "downloading", downloadingArr with "downloadingarr") and the
// finished pair (downloadedDoc, "downloaded"; downloadedArr, "downloadedarr"),
// all in userFolder.
//
// A tree holds classid -> chapterid -> courseid -> leaf; its array holds the
// whole lesson records (store/lesson_record.h), one per lesson, the one added
// last at the end. A lesson is in a pair's tree exactly when it is in its
// array; a chapter or class left empty leaves its tree. Each change writes
// its pair, tree first. Keys are the record's ids read as text (missing: "").
// A document that is null or of the wrong kind counts as empty.
//
// Any thread; each function takes taskLock itself (it is recursive, so a
// caller may already hold it), and the folder is read under it.

#include <cstdint>
#include <string>

#include <json/value.h>

class AppSession;

// Enters or refreshes an unfinished lesson: its leaf takes "currentsize",
// "totalsize", "classname", "chaptername", "coursename" and "orders" of the
// record (other members of an existing leaf stay), and the record moves to
// the end of downloadingArr. Writes the unfinished pair.
void AddDownloading(AppSession& session, const Json::Value& record);
// Enters or refreshes a finished lesson: its leaf takes "url0", "url1",
// "url2", "clarity", "saveas", "classname", "chaptername", "coursename" and
// "orders". Writes the finished pair.
void AddDownloaded(AppSession& session, const Json::Value& record);
// Take a lesson out of a pair and write the pair, also when it was not in it.
void RemoveDownloading(AppSession& session, const Json::Value& record);
void RemoveDownloaded(AppSession& session, const Json::Value& record);

// Completes the completions that the end of the program interrupted, after
// the documents were read: a completion writes the finished pair (tree
// first) before it takes the lesson out of the unfinished pair, so a program
// killed in between leaves a finished lesson in both, where it would stay
// an unfinished download that nothing continues. Every lesson of
// downloadingArr that the finished tree holds goes into the finished array
// if it is not there yet and out of the unfinished pair; the pairs that
// changed are written.
void FinishInterruptedCompletions(AppSession& session);

// Write a pair as it is in memory; nothing happens before the first login.
void SaveDownloading(AppSession& session);
void SaveDownloaded(AppSession& session);

// While one lives, changes of the unfinished pair (on any thread) are not
// written one by one: the pair is written once when the last batch ends, if
// it changed. For a request that enters many lessons at once, where one
// flushed write per lesson would keep the student waiting for seconds.
// SaveDownloading still writes at once.
class DownloadingWriteBatch {
 public:
  explicit DownloadingWriteBatch(AppSession& session);
  ~DownloadingWriteBatch();
  DownloadingWriteBatch(const DownloadingWriteBatch&) = delete;
  DownloadingWriteBatch& operator=(const DownloadingWriteBatch&) = delete;

 private:
  AppSession& session_;
};

// Keeps the progress of an unfinished lesson in its leaf, in memory only (the
// next write of the pair saves it); nothing when the lesson has no leaf.
void UpdateDownloadingSizes(AppSession& session, const Json::Value& record, std::int64_t current, std::int64_t total);

// The unfinished pair as it stands, with the folder it belongs to, so that a
// worker can write it later, also after the logout emptied the documents.
struct DownloadingSnapshot {
  std::string folder;  // empty: nothing to write
  Json::Value tree;
  Json::Value records;
};
DownloadingSnapshot SnapshotDownloading(AppSession& session);
// Keeps the sizes of the record's lesson in the snapshot's record and leaf.
void KeepSnapshotSizes(DownloadingSnapshot& snapshot, Json::Value& record, std::int64_t current, std::int64_t total);
// Writes the snapshot's pair into its folder, tree first. Any thread.
void WriteDownloadingSnapshot(const DownloadingSnapshot& snapshot);
