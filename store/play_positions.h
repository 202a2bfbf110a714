#pragma once
// Where the student stopped in each lesson, per user: course id → position
// and length in whole seconds, so that playing a lesson again continues there.
// Kept in the file "positions" beside "history" in userFolder, an array of
// {"courseid", "position", "length"} objects, oldest first; at most
// kMaxPlayPositions lessons, the oldest dropped.
//
// Recording only changes memory and keeps a snapshot for the file; Save
// writes the newest snapshot, so the player records on the UI thread and
// saves on a worker. A snapshot keeps the folder it was taken for: a save
// that runs after the logout still writes the leaving user's file.
// Every method may run on any thread.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

inline constexpr size_t kMaxPlayPositions = 1000;

struct PlayPosition {
  std::int64_t positionSeconds = 0;
  std::int64_t lengthSeconds = 0;
};

// Whether playing from `position` is worth offering: a known length, a
// position past the start and neither within the last 10 s nor the last 5 %.
bool IsWorthResuming(const PlayPosition& position);

// "mm:ss" of a time in whole seconds, minutes not wrapped ("75:00").
std::string MinutesText(std::int64_t seconds);
// What the history shows of a lesson left at `position`: "已看 12:30 / 45:00".
std::string WatchedText(const PlayPosition& position);

class PlayPositions {
 public:
  // Loads the file of `userFolder` (ending in "/"), replacing what was known.
  // A file that does not parse is kept aside as every document is and counts
  // as empty; entries that are not whole are skipped.
  void Open(const std::string& userFolder);
  // Forgets the positions; Record does nothing until the next Open.
  void Close();

  // Records where the lesson stands; a negative position or an empty course
  // id records nothing.
  void Record(const std::string& courseId, PlayPosition position);
  std::optional<PlayPosition> Find(const std::string& courseId) const;

  // Writes the newest recorded snapshot, if one is not yet written.
  void Save();

 private:
  struct Entry {
    std::string courseId;
    PlayPosition position;
  };
  struct Snapshot {
    std::string path;
    std::vector<Entry> entries;
  };

  mutable std::mutex lock_;
  std::string folder_;               // under lock_; empty: closed
  std::vector<Entry> entries_;       // under lock_; oldest first
  std::optional<Snapshot> unsaved_;  // under lock_
  std::mutex writeLock_;             // one write at a time, the newest last
};
