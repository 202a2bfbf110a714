/*
 * Moves the process into a private data folder, so that relative paths opened later resolve there;
 * a start from any other folder is left alone.
 */
#include "app/work_folder.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/log.h"

namespace {

// HOME is not checked here: LeaveHomeFolder calls this only once it is known to be an absolute
// path.
std::filesystem::path DataFolder() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
    return std::filesystem::path(data) / "orvik-player";
  return std::filesystem::path(std::getenv("HOME")) / ".local" / "share" / "orvik-player";
}

}  // namespace

void LeaveHomeFolder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return;
  std::error_code failure;
  const std::filesystem::path here = std::filesystem::current_path(failure);
  if (failure) return;
  // Compares the folders themselves, not their spelling, so a home reached through a symbolic link
  // still matches.
  if (here != "/" && !std::filesystem::equivalent(here, home, failure)) return;

  const std::filesystem::path folder = DataFolder();
  std::filesystem::create_directories(folder, failure);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all, failure);
  // Each call resets `failure`, so a folder that could not be made shows up here, as a failed
  // change.
  std::filesystem::current_path(folder, failure);
  if (failure) Log(LogLevel::kWarning, "start", "cannot work in " + folder.string() + ": " + failure.message());
}
