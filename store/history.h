#pragma once
// The watch history: the last lessons the student started, at most one per
// lesson (course id), oldest first, in the session's historyDoc and its file
// "history" in userFolder. The play request adds to it; the history page
// lists it and removes from it.
//
// A history entry is an object whose members are all strings: "classid",
// "chapterid", "courseid", "classname", "chaptername", "coursename", "url0",
// "url1", "url2" and "time", the local date and time it was played as
// "YYYY-MM-DD HH:MM:SS".
//
// The changes read userFolder, so they run on the UI thread; each takes
// historyLock for the document and its file. A historyDoc that is not an array counts as
// empty; entries that are not objects match no course id.

#include <ctime>
#include <string>

#include <json/value.h>

#include "store/app_session.h"

// The most entries the history keeps.
inline constexpr unsigned kMaxHistoryEntries = 10;

// The entry for playing the lesson of `lessonRecord` (store/lesson_record.h)
// at `localTime`. A member missing or of the wrong type reads as
// store/json_read.h's ReadText says (missing: ""). Any thread.
Json::Value MakeHistoryEntry(const Json::Value& lessonRecord, const std::tm& localTime);

// "YYYY-MM-DD HH:MM:SS" of `localTime`, fields zero-padded. Any thread.
std::string HistoryTimeText(const std::tm& localTime);

// Removes the first entry with the entry's course id, appends the entry and
// drops the oldest ones beyond kMaxHistoryEntries; then writes the file. An
// entry that is no object changes nothing.
void AddHistoryEntry(AppSession& session, const Json::Value& entry);
// Removes the first entry with that course id, then writes the file.
void RemoveHistoryEntry(AppSession& session, const std::string& courseid);
// Empties the history (an empty array) and writes the file.
void ClearHistory(AppSession& session);

// A copy of the entries, oldest first: an empty array when the history is not
// an array. Any thread.
Json::Value HistoryEntries(AppSession& session);
