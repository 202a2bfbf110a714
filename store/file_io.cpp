#include "store/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <memory>
#include <vector>

#include "store/unique_fd.h"

// A write fills its temporary under an exclusive flock and holds it until the
// temporary is renamed over the target. Whoever later finds a temporary of the
// same file that it can lock at once knows that no write fills it any more:
// its writer was killed (the system drops a dead process's locks), so it is
// removed. flock, unlike fcntl's record locks, belongs to the open file and
// not to the process, so this holds between threads of one process as well as
// between processes, and no age limit is needed, which would be wrong for a
// slow write and would keep a killed one's litter for a while. A cleaner may
// lock and remove a temporary in the moment between its creation and its
// writer's lock; the writer sees then that its file has no name any more and
// takes another.

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Makes the rename itself durable; a folder that cannot be synced is no failure
// of the write.
void SyncFolder(const std::string& folder) {
  const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

// Where a file lies: its folder ("" for the working directory, else ending
// in "/") and its name.
struct Place {
  std::string folder;
  std::string name;
};

Place PlaceOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// The temporaries of a write of NAME are ".NAME." and six characters of mkostemp.
constexpr size_t kTemporarySuffix = 6;

std::string TemporaryPrefix(const Place& place) { return "." + place.name + "."; }

bool IsTemporaryOf(const Place& place, const std::string& entry) {
  const std::string prefix = TemporaryPrefix(place);
  return entry.size() == prefix.size() + kTemporarySuffix && entry.compare(0, prefix.size(), prefix) == 0 &&
         std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(prefix.size()), entry.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Removes the file at `path` when nobody holds its lock and the name still
// belongs to the file this call locked.
void RemoveIfUnlocked(const std::string& path) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return;
  struct stat held {};
  struct stat named {};
  if (::fstat(fd.get(), &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
      held.st_ino == named.st_ino) {
    ::unlink(path.c_str());
  }
}

// A cleaner (another writer or reader of the file) may remove a new
// temporary between its creation and its lock; the write then takes another.
// On a loaded machine a handful of attempts can all lose that race.
constexpr int kTemporaryAttempts = 100;

// A new temporary of the write, locked and still named; its path in `temp`.
UniqueFd CreateLockedTemporary(const Place& place, std::string& temp) {
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    const std::string pattern = place.folder + TemporaryPrefix(place) + std::string(kTemporarySuffix, 'X');
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    UniqueFd fd(::mkostemp(name.data(), O_CLOEXEC));  // owner-only
    if (!fd.valid()) return fd;
    ::flock(fd.get(), LOCK_EX);  // waits only for a cleaner that is about to remove it
    struct stat info {};
    if (::fstat(fd.get(), &info) == 0 && info.st_nlink > 0) {
      temp = name.data();
      return fd;
    }
  }
  return UniqueFd();
}

}  // namespace

void RemoveStaleTemporaries(const std::string& path) {
  const Place place = PlaceOf(path);
  const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(place.folder.empty() ? "." : place.folder.c_str()),
                                                   ::closedir);
  if (!folder) return;
  while (const dirent* entry = ::readdir(folder.get())) {
    if (IsTemporaryOf(place, entry->d_name)) RemoveIfUnlocked(place.folder + entry->d_name);
  }
}

bool ReadOrCreateFile(const std::string& path, std::string& bytes) {
  RemoveStaleTemporaries(path);
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600));
  if (!fd.valid()) return false;
  std::string text;
  struct stat info {};
  if (::fstat(fd.get(), &info) == 0 && info.st_size > 0) text.reserve(static_cast<size_t>(info.st_size));
  char buffer[64 * 1024];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  if (ok) bytes = std::move(text);
  return ok;
}

bool ReplaceFileSafely(const std::string& path, std::string_view bytes) {
  RemoveStaleTemporaries(path);
  // The temporary lies beside the target, so the rename never crosses file systems.
  const Place place = PlaceOf(path);
  std::string temp;
  UniqueFd fd = CreateLockedTemporary(place, temp);
  if (!fd.valid()) return false;
  // The same open file: its lock lasts through the rename after `fd` is closed.
  const UniqueFd lock(::dup(fd.get()));
  bool ok = WriteAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
  ok = fd.close() && ok;
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  SyncFolder(place.folder.empty() ? "." : place.folder);
  return true;
}
