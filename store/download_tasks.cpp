#include "store/download_tasks.h"

#include <charconv>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "store/app_session.h"
#include "store/json_read.h"

namespace {

// The member `key` of `owner` by its full text (a key may hold any byte). A
// null member counts as missing: it says nothing about a lesson.
const Json::Value* FindKey(const Json::Value& owner, const std::string& key) {
  if (!owner.isObject()) return nullptr;
  const Json::Value* member = owner.find(key.data(), key.data() + key.size());
  return member != nullptr && !member->isNull() ? member : nullptr;
}

bool HasTask(const std::deque<std::shared_ptr<Json::Value>>& tasks, const std::string& courseid) {
  for (const auto& task : tasks) {
    if (task == nullptr) continue;
    const std::string id = ReadText(*task, "courseid");
    if (!id.empty() && id == courseid) return true;
  }
  return false;
}

std::optional<int64_t> SizeOf(const Json::Value& entry, const char* key) {
  const Json::Value* member = FindMember(entry, key);
  if (member == nullptr || !member->isString()) return std::nullopt;
  const std::string text = member->asString();
  int64_t size = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return size;
}

}  // namespace

const Json::Value* FindLessonEntry(const Json::Value& document, const std::string& classid,
                                   const std::string& chapterid, const std::string& courseid) {
  const Json::Value* chapters = FindKey(document, classid);
  const Json::Value* lessons = chapters != nullptr ? FindKey(*chapters, chapterid) : nullptr;
  return lessons != nullptr ? FindKey(*lessons, courseid) : nullptr;
}

int DownloadPercentOf(int64_t current, int64_t total) {
  if (total == 0) return 0;
  // 128 bits: current * 100 of any 64-bit size, and the quotient, fit without overflow.
  __extension__ typedef __int128 Wide;
  const Wide percent = static_cast<Wide>(current) * 100 / total;
  return static_cast<int>(percent < 0 ? 0 : percent > 100 ? 100 : percent);
}

int LessonDownloadState(AppSession& session, const std::string& courseid, const std::string& chapterid,
                        const std::string& classid) {
  std::lock_guard lock(session.taskLock);
  if (FindLessonEntry(session.downloadedDoc, classid, chapterid, courseid) != nullptr) {
    return session.lostDownloads.contains(courseid) ? kTaskLost : kTaskDownloaded;
  }
  if (HasTask(session.runningTasks, courseid)) return kTaskRunning;
  if (HasTask(session.waitingTasks, courseid)) return kTaskWaiting;
  if (FindLessonEntry(session.downloadingDoc, classid, chapterid, courseid) != nullptr) return kTaskPaused;
  return kTaskNone;
}

int RecordDownloadState(AppSession& session, const Json::Value& record) {
  return LessonDownloadState(session, ReadText(record, "courseid"), ReadText(record, "chapterid"),
                             ReadText(record, "classid"));
}

std::optional<int> DownloadPercent(AppSession& session, const std::string& courseid, const std::string& chapterid,
                                   const std::string& classid) {
  std::optional<int64_t> current, total;
  {
    std::lock_guard lock(session.taskLock);
    const Json::Value* entry = FindLessonEntry(session.downloadingDoc, classid, chapterid, courseid);
    if (entry == nullptr) return std::nullopt;
    current = SizeOf(*entry, "currentsize");
    total = SizeOf(*entry, "totalsize");
  }
  if (!current || !total || *total == 0) return std::nullopt;
  return DownloadPercentOf(*current, *total);
}

std::optional<std::string> DownloadedFile(AppSession& session, const std::string& courseid,
                                          const std::string& chapterid, const std::string& classid) {
  std::lock_guard lock(session.taskLock);
  const Json::Value* entry = FindLessonEntry(session.downloadedDoc, classid, chapterid, courseid);
  if (entry == nullptr) return std::nullopt;
  std::string path = ReadString(*entry, "saveas");
  if (path.empty()) return std::nullopt;
  return path;
}
