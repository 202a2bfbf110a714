#pragma once
// Which stream of a lesson plays, and which lesson comes before or after it
// in its class's playlist. Any thread; the functions keep no state.

#include <optional>
#include <string>

#include <json/value.h>

// The key of the lesson record's stream for a clarity: "0", "1" and "2" pick
// "url0", "url1" and "url2"; "-1" (a new lesson, or the popup's default entry)
// picks the settings' default clarity `defaultClarity` the same way. Any other
// text names no stream: empty.
std::string ClarityUrlKey(const std::string& clarity, const std::string& defaultClarity);

// The clarity a download of `record` takes: `preferred` (the settings'
// default) when the record has that stream or `preferred` names no clarity,
// else the best stream it has in the order the settings list them (超清 "1",
// 标清 "0", 流畅 "2"), else `preferred` (there is nothing to download).
std::string DownloadClarity(const Json::Value& record, const std::string& preferred);

// The lesson `step` places from the one whose "courseid" is `courseid` (the
// first such record of the playlist): -1 previous, +1 next. nullopt at either
// end of the list, for a lesson not in it, or a playlist that is no array.
std::optional<Json::Value> NeighbourLesson(const Json::Value& playlist, const std::string& courseid, int step);
