/*
 * Appends lines to a size-limited file, opening it at the first write and renaming it aside when
 * the next line would not fit. One mutex covers the whole write, including opening and rotation,
 * so lines from different threads don't mix. A descriptor of -1 means closed, and the next write
 * tries to open again.
 */
#include "core/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

bool MakePrivateFolders(const std::string& folder) {
  // For "/a/b/c" this makes "/a" and "/a/b". Failures are ignored because existing folders fail
  // too; the final stat decides.
  for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
    mkdir(folder.substr(0, slash).c_str(), 0700);
  mkdir(folder.c_str(), 0700);
  struct stat info {};
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

LogFile::LogFile(std::string folder, std::string name, long long maxBytes, int kept)
    : folder_(std::move(folder)), path_(folder_ + "/" + name), maxBytes_(maxBytes), kept_(kept) {}

LogFile::~LogFile() {
  if (fd_ >= 0) close(fd_);
}

bool LogFile::Write(std::string_view line) {
  std::lock_guard lock(mutex_);
  if (fd_ < 0 && !Open()) return false;
  // A line never splits across two files; an empty file takes any line.
  if (size_ > 0 && size_ + static_cast<long long>(line.size()) > maxBytes_) {
    // With a limit of 1048576, a file of 1048500 bytes and a line of 100 rotates first.
    Rotate();
    if (fd_ < 0 && !Open()) return false;
  }
  // A write may take only part of the line, so the loop goes on with the rest.
  while (!line.empty()) {
    const ssize_t n = write(fd_, line.data(), line.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    size_ += n;
    line.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool LogFile::Open() {
  if (!MakePrivateFolders(folder_)) return false;
  fd_ = open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) return false;
  struct stat info {};
  if (fstat(fd_, &info) != 0) {
    close(fd_);
    fd_ = -1;
    return false;
  }
  // A file made by an earlier version, or by hand, is closed to others too.
  if ((info.st_mode & 0077) != 0) fchmod(fd_, 0600);
  // Counting on from the existing size keeps the limit across restarts.
  size_ = info.st_size;
  return true;
}

void LogFile::Rotate() {
  close(fd_);
  fd_ = -1;
  // Oldest first: with two kept, .1 replaces .2 before the current file becomes .1. The reverse
  // order would overwrite .1 before it had moved.
  for (int i = kept_; i > 1; --i)
    std::rename((path_ + "." + std::to_string(i - 1)).c_str(), (path_ + "." + std::to_string(i)).c_str());
  if (kept_ > 0) {
    std::rename(path_.c_str(), (path_ + ".1").c_str());
  } else {
    unlink(path_.c_str());
  }
}
