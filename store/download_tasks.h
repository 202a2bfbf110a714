#pragma once
// What the download task store says about one lesson: its state and its
// progress, read from the download documents and task lists of the session.
// Only reads: no lookup adds a member to a document, and a document that is
// null or no object counts as empty.
// Any thread; each function takes taskLock itself (it is recursive, so a
// caller may already hold it).

#include <cstdint>
#include <optional>
#include <string>

#include <json/value.h>

class AppSession;

// A lesson's download state, in the order the pages rank them.
enum TaskState : int {
  kTaskNone = 0,        // never downloaded and not queued
  kTaskPaused = 1,      // partly downloaded ("downloading"), not queued
  kTaskWaiting = 2,     // queued behind the running transfers
  kTaskRunning = 3,     // being transferred
  kTaskDownloaded = 4,  // complete ("downloaded")
  kTaskLost = 5,        // complete once, but its file is gone from disk
};

// The state of the lesson `courseid` of chapter `chapterid` of class
// `classid`; the first that holds wins: downloaded when downloadedDoc has
// classid -> chapterid -> courseid (lost instead when lostDownloads holds
// it); running when a running task's courseid is `courseid`; waiting when a
// waiting task's is; paused when downloadingDoc has
// classid -> chapterid -> courseid; none otherwise. An entry that is null
// counts as missing; a task that is null, no object or without a courseid
// text matches no lesson.
int LessonDownloadState(AppSession& session, const std::string& courseid, const std::string& chapterid,
                        const std::string& classid);

// The entry document[classid][chapterid][courseid] of a download document,
// or nullptr; a null member counts as missing. The caller holds taskLock.
const Json::Value* FindLessonEntry(const Json::Value& document, const std::string& classid,
                                   const std::string& chapterid, const std::string& courseid);

// current * 100 / total, truncated and clamped to 0..100, without overflow
// for any 64-bit sizes; 0 when the total is 0.
int DownloadPercentOf(std::int64_t current, std::int64_t total);

// LessonDownloadState of the lesson of a lesson record (its "courseid",
// "chapterid" and "classid" read as text).
int RecordDownloadState(AppSession& session, const Json::Value& record);

// The percentage downloaded of that lesson, from "currentsize" and
// "totalsize" of its entry in downloadingDoc: current * 100 / total,
// truncated and clamped to 0..100. nullopt when there is no entry, either
// size is not a string of a decimal 64-bit integer or the total is 0.
std::optional<int> DownloadPercent(AppSession& session, const std::string& courseid, const std::string& chapterid,
                                   const std::string& classid);

// The file of a finished download: "saveas" of the lesson's entry in
// downloadedDoc. nullopt when the lesson is not downloaded or its entry names
// no file (a lesson played from it would then stream instead).
std::optional<std::string> DownloadedFile(AppSession& session, const std::string& courseid,
                                          const std::string& chapterid, const std::string& classid);
