/*
 * Works out the data root from the environment, tells which ids may name a folder, and creates
 * folders. One that exists already keeps the mode it has; only a folder made here is set to 0700.
 */
#include "store/user_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr const char* kRootName = "playerQelouserfiles918/";
constexpr size_t kMaxUserIdDigits = 20;  // any 64-bit id

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return entry->pw_dir;
  }
  return ".";
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool MakeOne(const std::string& folder) {
  if (IsDirectory(folder)) return true;
  // mkdir also fails when another process has just made the folder, so a directory found there now
  // still counts as success.
  if (::mkdir(folder.c_str(), 0700) != 0) return IsDirectory(folder);
  ::chmod(folder.c_str(), 0700);  // exact, whatever the umask
  return true;
}

}  // namespace

std::string DefaultDataRoot() {
  // Only an absolute XDG_DATA_HOME counts; a relative one is ignored.
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  std::string base = dataHome != nullptr && dataHome[0] == '/' ? dataHome : HomeFolder() + "/.local/share";
  if (base.back() != '/') base += '/';
  return base + kRootName;
}

bool IsDecimalUserId(const std::string& userId) {
  return !userId.empty() && userId.size() <= kMaxUserIdDigits &&
         std::all_of(userId.begin(), userId.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool MakePrivateFolder(const std::string& folder, bool withParents) {
  if (folder.empty()) return false;
  if (withParents) {
    // Starting at 1 passes over the leading slash, and a trailing one ends the loop: "/a/b/" makes
    // "/a" here and leaves "/a/b" to the last call.
    for (size_t slash = folder.find('/', 1); slash != std::string::npos && slash + 1 < folder.size();
         slash = folder.find('/', slash + 1)) {
      MakeOne(folder.substr(0, slash));
    }
  }
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return MakeOne(path);
}
