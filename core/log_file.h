#pragma once
// A log file that keeps its size bounded: lines are appended to FOLDER/NAME,
// and a line that would take the file past `maxBytes` goes to a fresh one,
// the file before it kept as NAME.1 and that one as NAME.2 (`kept` files
// beside the one written); the oldest is dropped. The size is read when the
// file is opened, so a file left big by an earlier run is moved aside at the
// first line, never grown further. The folder is made private (0700) when
// it is missing and the files are the user's alone (0600): lines may name
// addresses. The program log (log.h) is one; tests make their own.
// Any thread: one lock around each line.

#include <mutex>
#include <string>
#include <string_view>

class LogFile {
 public:
  LogFile(std::string folder, std::string name, long long maxBytes, int kept);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Appends `line` (ending in '\n'); false when no file can be opened or
  // written, the line then is lost to the file.
  bool Write(std::string_view line);

  const std::string& folder() const { return folder_; }
  // FOLDER/NAME, the file written.
  const std::string& path() const { return path_; }

 private:
  bool Open();
  void Rotate();

  const std::string folder_;
  const std::string path_;
  const long long maxBytes_;
  const int kept_;
  std::mutex mutex_;
  int fd_ = -1;
  long long size_ = 0;  // of the open file
};

// Makes `folder` and the folders above it that are missing, each 0700.
// False when it is still no folder.
bool MakePrivateFolders(const std::string& folder);
