/*
 * Holds the positions in memory, ordered by when each was last recorded, and stores them as a JSON
 * array. Record changes the list and leaves a full copy with its path in unsaved_; Save takes that
 * copy out and writes it without holding lock_, so recording does not wait for the disk. Open with
 * a non-empty folder has to come first, because Record drops everything while folder_ is empty.
 */
#include "store/play_positions.h"

#include <algorithm>
#include <cstdio>

#include <json/value.h>

#include "store/documents.h"
#include "store/json_read.h"

namespace {

constexpr const char* kFileName = "positions";
constexpr std::int64_t kEndSeconds = 10;  // the last seconds that count as watched to the end
constexpr std::int64_t kEndPercent = 5;   // the last share of the lesson that counts the same

std::optional<std::int64_t> ReadSeconds(const Json::Value& entry, const char* key) {
  const Json::Value* value = FindMember(entry, key);
  if (value == nullptr || !value->isInt64() || value->asInt64() < 0) return std::nullopt;
  return value->asInt64();
}

}  // namespace

bool IsWorthResuming(const PlayPosition& position) {
  const std::int64_t length = position.lengthSeconds;
  const std::int64_t at = position.positionSeconds;
  if (length <= 0 || at <= 0) return false;
  // Both limits must hold, and from 200 s up the percentage is the stricter. For 2700 s the first
  // allows up to 2689 and the second up to 2564 (256400 < 256500), so 2565 is not offered.
  return at < length - kEndSeconds && at * 100 < length * (100 - kEndPercent);
}

std::string MinutesText(std::int64_t seconds) {
  char text[32];
  const std::int64_t clamped = std::max<std::int64_t>(seconds, 0);
  std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(clamped / 60),
                static_cast<long long>(clamped % 60));
  return text;
}

std::string WatchedText(const PlayPosition& position) {
  return "已看 " + MinutesText(position.positionSeconds) + " / " + MinutesText(position.lengthSeconds);
}

void PlayPositions::Open(const std::string& userFolder) {
  Json::Value document;
  // Before the read: the file is the leaving user's until the new one is known.
  const bool read = !userFolder.empty() && ReadDocument(userFolder + kFileName, document) == 0;
  std::vector<Entry> entries;
  if (read && document.isArray()) {
    for (const Json::Value& item : document) {
      const std::string courseId = ReadString(item, "courseid");
      const auto at = ReadSeconds(item, "position");
      const auto length = ReadSeconds(item, "length");
      if (courseId.empty() || !at || !length) continue;
      // A course id that occurs twice keeps its later entry, at the later place in the order.
      std::erase_if(entries, [&](const Entry& e) { return e.courseId == courseId; });
      entries.push_back({courseId, {*at, *length}});
    }
    // The oldest stand in front, so the surplus is cut there: 1003 entries lose the first 3.
    if (entries.size() > kMaxPlayPositions)
      entries.erase(entries.begin(), entries.end() - static_cast<std::ptrdiff_t>(kMaxPlayPositions));
  }
  std::lock_guard lock(lock_);
  folder_ = userFolder;
  entries_ = std::move(entries);
}

void PlayPositions::Close() {
  std::lock_guard lock(lock_);
  folder_.clear();
  entries_.clear();
}

void PlayPositions::Record(const std::string& courseId, PlayPosition position) {
  if (courseId.empty() || position.positionSeconds < 0) return;
  std::lock_guard lock(lock_);
  if (folder_.empty()) return;
  // Removing and appending again moves the lesson to the newest end, which keeps the oldest one at
  // the front for the limit below.
  std::erase_if(entries_, [&](const Entry& e) { return e.courseId == courseId; });
  entries_.push_back({courseId, position});
  if (entries_.size() > kMaxPlayPositions) entries_.erase(entries_.begin());
  unsaved_ = Snapshot{folder_ + kFileName, entries_};
}

std::optional<PlayPosition> PlayPositions::Find(const std::string& courseId) const {
  std::lock_guard lock(lock_);
  const auto found =
      std::find_if(entries_.rbegin(), entries_.rend(), [&](const Entry& e) { return e.courseId == courseId; });
  if (found == entries_.rend()) return std::nullopt;
  return found->position;
}

void PlayPositions::Save() {
  // Taken before the snapshot is: otherwise a save holding an older snapshot could write after a
  // newer one and leave old positions in the file.
  std::lock_guard writing(writeLock_);
  std::optional<Snapshot> snapshot;
  {
    std::lock_guard lock(lock_);
    snapshot.swap(unsaved_);
  }
  if (!snapshot) return;
  Json::Value document(Json::arrayValue);
  for (const Entry& entry : snapshot->entries) {
    Json::Value item(Json::objectValue);
    item["courseid"] = entry.courseId;
    item["position"] = static_cast<Json::Int64>(entry.position.positionSeconds);
    item["length"] = static_cast<Json::Int64>(entry.position.lengthSeconds);
    document.append(std::move(item));
  }
  WriteDocument(document, snapshot->path);
}
