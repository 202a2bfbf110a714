#pragma once
// The unfinished pair of the download documents as a worker writes it after
// the fact: a snapshot taken under the store's lock (store/download_store.h),
// its sizes brought up to date from the disk, then written into the folder it
// belongs to.

#include <cstdint>
#include <string>

#include <json/value.h>

// The unfinished pair as it stood, with the folder it belongs to.
struct DownloadingSnapshot {
  std::string folder;  // empty: nothing to write
  Json::Value tree;
  Json::Value records;
};
// Keeps the sizes of the record's lesson in the snapshot's record and leaf.
void KeepSnapshotSizes(DownloadingSnapshot& snapshot, Json::Value& record, std::int64_t current, std::int64_t total);
// Writes the snapshot's pair into its folder, tree first. Any thread.
void WriteDownloadingSnapshot(const DownloadingSnapshot& snapshot);
