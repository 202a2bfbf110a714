#include "store/lesson_choice.h"

#include "store/json_read.h"

std::string ClarityUrlKey(const std::string& clarity, const std::string& defaultClarity) {
  const std::string& chosen = clarity == "-1" ? defaultClarity : clarity;
  if (chosen == "0" || chosen == "1" || chosen == "2") return "url" + chosen;
  return {};
}

std::optional<Json::Value> NeighbourLesson(const Json::Value& playlist, const std::string& courseid, int step) {
  if (!playlist.isArray() || courseid.empty()) return std::nullopt;
  for (Json::ArrayIndex i = 0; i < playlist.size(); ++i) {
    if (ReadText(playlist[i], "courseid") != courseid) continue;
    const long long neighbour = static_cast<long long>(i) + step;
    if (neighbour < 0 || neighbour >= static_cast<long long>(playlist.size())) return std::nullopt;
    return playlist[static_cast<Json::ArrayIndex>(neighbour)];
  }
  return std::nullopt;
}
