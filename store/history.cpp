#include "store/history.h"

#include <cstdio>
#include <mutex>

#include "store/documents.h"
#include "store/json_read.h"

namespace {

constexpr const char* kEntryKeys[] = {"classid",    "chapterid", "courseid", "classname", "chaptername",
                                      "coursename", "url0",      "url1",     "url2"};

bool HasCourseId(const Json::Value& entry, const std::string& courseid) {
  return entry.isObject() && ReadText(entry, "courseid") == courseid;
}

// The history without the first entry of that course id.
Json::Value WithoutCourse(const Json::Value& history, const std::string& courseid) {
  Json::Value kept(Json::arrayValue);
  bool removed = false;
  if (!history.isArray()) return kept;
  for (const Json::Value& entry : history) {
    if (!removed && HasCourseId(entry, courseid)) {
      removed = true;
      continue;
    }
    kept.append(entry);
  }
  return kept;
}

// Stores the new history in the session and its file; the caller holds historyLock.
void Replace(AppSession& session, Json::Value history) {
  session.historyDoc = std::move(history);
  // Before a login there is no user folder: the file would land in the
  // working folder, shared by every account.
  if (session.userFolder.empty()) return;
  WriteDocument(session.historyDoc, session.userFolder + "history");
}

}  // namespace

std::string HistoryTimeText(const std::tm& localTime) {
  char text[64];
  // Plain numbers rather than strftime: a field out of its range prints as
  // it is instead of depending on the C library.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", localTime.tm_year + 1900, localTime.tm_mon + 1,
                localTime.tm_mday, localTime.tm_hour, localTime.tm_min, localTime.tm_sec);
  return text;
}

Json::Value MakeHistoryEntry(const Json::Value& lessonRecord, const std::tm& localTime) {
  Json::Value entry(Json::objectValue);
  for (const char* key : kEntryKeys) entry[key] = ReadText(lessonRecord, key);
  entry["time"] = HistoryTimeText(localTime);
  return entry;
}

void AddHistoryEntry(AppSession& session, const Json::Value& entry) {
  if (!entry.isObject()) return;
  std::lock_guard lock(session.historyLock);
  Json::Value history = WithoutCourse(session.historyDoc, ReadText(entry, "courseid"));
  history.append(entry);
  while (history.size() > kMaxHistoryEntries) {
    Json::Value removed;
    history.removeIndex(0, &removed);
  }
  Replace(session, std::move(history));
}

void RemoveHistoryEntry(AppSession& session, const std::string& courseid) {
  std::lock_guard lock(session.historyLock);
  Replace(session, WithoutCourse(session.historyDoc, courseid));
}

void ClearHistory(AppSession& session) {
  std::lock_guard lock(session.historyLock);
  Replace(session, Json::Value(Json::arrayValue));
}

Json::Value HistoryEntries(AppSession& session) {
  std::lock_guard lock(session.historyLock);
  return session.historyDoc.isArray() ? session.historyDoc : Json::Value(Json::arrayValue);
}
