/*
 * Gives out numeric handles for transfers and keeps their jobs in one map guarded by registryLock.
 * CreateTransfer adds a job that stays idle until StartTransfer, and DestroyTransfer takes it out
 * and ends it. HeldSizesOf and RemoveTransferFiles go by the path alone and never look at the map.
 */
#include "download/transfer/transfer.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "core/thread_role.h"
#include "download/transfer/target_file.h"
#include "download/transfer/transfer_job.h"
#include "net/web_address.h"

namespace {

// The transfers not destroyed yet. A job is destroyed outside the lock, so
// stopping one never holds up the others.
std::mutex registryLock;
std::map<TransferHandle, std::unique_ptr<TransferJob>> transfers;  // under registryLock
TransferHandle lastHandle = 0;                                     // under registryLock

}  // namespace

TransferHandle CreateTransfer(const std::string& url, const std::string& path, TransferReporter report) {
  if (!IsWebAddress(url) || path.empty()) return 0;
  const std::lock_guard<std::mutex> hold(registryLock);
  do {
    // After 4294967295 the counter wraps to 0, which means no transfer and is skipped, as is a
    // handle still in the map.
    ++lastHandle;
  } while (lastHandle == 0 || transfers.contains(lastHandle));
  transfers.emplace(lastHandle, std::make_unique<TransferJob>(lastHandle, url, path, std::move(report)));
  return lastHandle;
}

void StartTransfer(TransferHandle handle) {
  const std::lock_guard<std::mutex> hold(registryLock);
  const auto found = transfers.find(handle);
  // Started under the lock, so DestroyTransfer cannot take the job away in the middle of the call.
  if (found != transfers.end()) found->second->Start();
}

void DestroyTransfer(TransferHandle* handle) {
  if (!handle) return;
  RefuseOnUiThread("DestroyTransfer");
  std::unique_ptr<TransferJob> job;
  {
    const std::lock_guard<std::mutex> hold(registryLock);
    const auto found = transfers.find(*handle);
    if (found != transfers.end()) {
      // Once the entry is out of the map, a second call with the same handle finds nothing, and
      // the job is ended only once.
      job = std::move(found->second);
      transfers.erase(found);
    }
  }
  *handle = 0;
  job.reset();  // stops the transfer and waits for its thread
}

std::optional<HeldSizes> HeldSizesOf(const std::string& path) {
  const std::optional<HeldBytes> held = ReadHeldBytes(path);
  if (!held) return std::nullopt;
  return HeldSizes{held->fromStart, held->origin.total};
}

void RemoveTransferFiles(const std::string& path) {
  // The empty suffix names the file itself.
  for (const char* suffix : {"", kOriginSuffix, kRangesSuffix}) std::remove((path + suffix).c_str());
}
