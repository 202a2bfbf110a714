#include "store/lost_downloads.h"

#include <sys/stat.h>

#include <mutex>
#include <string>

#include "core/thread_role.h"
#include "store/app_session.h"
#include "store/json_read.h"

bool IsDownloadedFileThere(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::vector<Json::Value> CheckDownloadedFiles(AppSession& session) {
  RefuseOnUiThread("CheckDownloadedFiles");
  Json::Value finished;
  std::string folder;
  {
    std::lock_guard lock(session.taskLock);
    finished = session.downloadedArr;
    folder = session.userFolder;
  }
  if (!finished.isArray()) return {};
  std::vector<std::pair<Json::Value, bool>> found;  // each record, and whether its file is there
  for (const Json::Value& record : finished)
    found.emplace_back(record, IsDownloadedFileThere(ReadString(record, "saveas")));

  std::vector<Json::Value> changed;
  std::lock_guard lock(session.taskLock);
  // A logout or another user's login meanwhile: these findings are not theirs.
  if (session.userFolder != folder) return {};
  for (const auto& [record, present] : found) {
    const std::string courseid = ReadText(record, "courseid");
    const bool wasLost = session.lostDownloads.contains(courseid);
    if (present == !wasLost) continue;
    if (present) {
      session.lostDownloads.erase(courseid);
    } else {
      session.lostDownloads.insert(courseid);
    }
    changed.push_back(record);
  }
  return changed;
}
