/*
 * Takes the finished records from the store, looks up the file each one names and hands the
 * findings back together with the folder they were read for.
 */
#include "store/lost_downloads.h"

#include <sys/stat.h>

#include <string>

#include "core/thread_role.h"
#include "store/download_store.h"
#include "store/json_read.h"

bool IsDownloadedFileThere(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a regular file counts too.
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::vector<Json::Value> CheckDownloadedFiles(DownloadStore& store) {
  RefuseOnUiThread("CheckDownloadedFiles");
  const auto [folder, finished] = store.FinishedRecordsOfFolder();
  std::vector<std::pair<Json::Value, bool>> found;  // each record, and whether its file is there
  for (const Json::Value& record : finished)
    found.emplace_back(record, IsDownloadedFileThere(ReadString(record, "saveas")));
  return store.ApplyFileFindings(folder, found);
}
