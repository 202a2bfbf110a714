#pragma once
// A lesson's download state and the lookups of the download documents that
// need no lock: pure functions of their arguments. The state itself is read
// from the download store (store/download_store.h).

#include <cstdint>
#include <optional>
#include <string>

#include <json/value.h>

// A lesson's download state, in the order the pages rank them.
enum TaskState : int {
  kTaskNone = 0,        // never downloaded and not queued
  kTaskPaused = 1,      // partly downloaded ("downloading"), not queued
  kTaskWaiting = 2,     // queued behind the running transfers
  kTaskRunning = 3,     // being transferred
  kTaskDownloaded = 4,  // complete ("downloaded")
  kTaskLost = 5,        // complete once, but its file is gone from disk
};

// The entry document[classid][chapterid][courseid] of a download document,
// or nullptr; a null member counts as missing. Only reads: no member is added.
const Json::Value* FindLessonEntry(const Json::Value& document, const std::string& classid,
                                   const std::string& chapterid, const std::string& courseid);

// current * 100 / total, truncated and clamped to 0..100, without overflow
// for any 64-bit sizes; 0 when the total is 0.
int DownloadPercentOf(std::int64_t current, std::int64_t total);
