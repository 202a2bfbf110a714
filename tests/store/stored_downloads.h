#pragma once
// A download store whose documents are given as they would be on disk: each
// is written into a fresh folder and read by the store as a login reads it.

#include <json/value.h>

#include "store/documents.h"
#include "store/download_store.h"
#include "tests/store/temp_folder.h"

namespace store_test {

struct StoredDownloads {
  explicit StoredDownloads(const Json::Value& finishedTree, const Json::Value& unfinishedTree = Json::Value(),
                           const Json::Value& finishedRecords = Json::Value(),
                           const Json::Value& unfinishedRecords = Json::Value()) {
    WriteDocument(finishedTree, folder / "downloaded");
    WriteDocument(unfinishedTree, folder / "downloading");
    WriteDocument(finishedRecords, folder / "downloadedarr");
    WriteDocument(unfinishedRecords, folder / "downloadingarr");
    store.SetFolder(folder.path());
    store.Load();
  }

  TempFolder folder;
  DownloadStore store;
};

}  // namespace store_test
