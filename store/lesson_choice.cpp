/*
 * Picks a lesson's stream and its playlist neighbour from the JSON records alone.
 */
#include "store/lesson_choice.h"

#include "store/json_read.h"

std::string ClarityUrlKey(const std::string& clarity, const std::string& defaultClarity) {
  const std::string& chosen = clarity == "-1" ? defaultClarity : clarity;
  // A default that is itself "-1" is not resolved again and gives the empty key.
  if (chosen == "0" || chosen == "1" || chosen == "2") return "url" + chosen;
  return {};
}

std::string DownloadClarity(const Json::Value& record, const std::string& preferred) {
  const auto streamOf = [&](const std::string& clarity) {
    // Passing the clarity as its own default keeps "-1" from resolving to a stream.
    return ReadString(record, ClarityUrlKey(clarity, clarity).c_str());
  };
  // A clarity that names no stream is left to the caller's own rule.
  if (ClarityUrlKey(preferred, preferred).empty() || !streamOf(preferred).empty()) return preferred;
  for (const char* clarity : {"1", "0", "2"}) {
    if (!streamOf(clarity).empty()) return clarity;
  }
  return preferred;
}

std::optional<Json::Value> NeighbourLesson(const Json::Value& playlist, const std::string& courseid, int step) {
  // Records without a "courseid" read as "", so an empty id would match the first of them.
  if (!playlist.isArray() || courseid.empty()) return std::nullopt;
  for (Json::ArrayIndex i = 0; i < playlist.size(); ++i) {
    if (ReadText(playlist[i], "courseid") != courseid) continue;
    // Signed 64-bit arithmetic makes index 0 with step -1 give -1, not a wrapped unsigned index.
    const long long neighbour = static_cast<long long>(i) + step;
    if (neighbour < 0 || neighbour >= static_cast<long long>(playlist.size())) return std::nullopt;
    return playlist[static_cast<Json::ArrayIndex>(neighbour)];
  }
  return std::nullopt;
}
