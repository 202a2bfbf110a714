#pragma once
// The transfer component: copies one lesson video from an http(s) URL into a
// file, resumably, and reports to a callback.
//
// Each started transfer runs on a thread of its own that reads the file with
// the client's ranged reader (net/range_reader.h), with a helper thread that
// flushes the file behind it (so receiving never waits for the disk). A stop
// wakes the reader's wait at once, so DestroyTransfer returns promptly even
// while the server stalls, and it joins both threads: the file and its resume records
// are closed and consistent when it returns. The transfer knows no window:
// it hands its reports to the callback it was made with, on its own thread.
//
// Beside the target PATH it keeps "PATH.dl.cfg" (the URL, the server's
// validators, the total size) and "PATH.dl.ranges" (the bytes already on
// disk, written only after they were flushed), so that a later transfer of
// the same URL into the same path continues where this one stopped.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

using TransferHandle = std::uint32_t;  // 0: no transfer

// Why a transfer gave up.
enum class TransferFailure : std::uint8_t {
  kNone,               // it did not
  kNetwork,            // the server could not be reached or kept breaking off, after the retries
  kDiskFull,           // no space left on the disk, or in the user's quota
  kUnwritable,         // the file could not be made or written for another reason
  kNoVideo,            // the server has no such file: it refused the request
  kNotVideo,           // the server answered with something else than a video (its JSON error, a page, text)
  kUnconfirmedLength,  // the server never said the file's size, and would not confirm where it ends
};

// One report of a transfer. `total` is 0 until the server announced the
// size; `failure` says why a kTransferFailed report gave up.
struct TransferReport {
  std::int64_t total;
  std::int64_t received;
  TransferHandle handle;
  TransferFailure failure = TransferFailure::kNone;
};

enum TransferEvent : int {
  kTransferProgress = 1,  // sizes so far
  kTransferFinished = 2,  // the whole file is on disk, flushed and verified
  // The server's file is not the one the bytes on disk came from: they were
  // dropped and the transfer goes on from the first byte.
  kTransferStartedOver = 4,
  kTransferFailed = 16,  // given up; the file and resume records stay for a later resume
};

// Takes a transfer's reports, on the transfer's own thread: it must not wait
// for the UI thread (hand the report over with PostToUi). It is never called
// after DestroyTransfer of its transfer returned.
using TransferReporter = std::function<void(TransferEvent event, const TransferReport& report)>;

// Any thread. A transfer of `url` (http or https only, else 0) into the file
// `path` (UTF-8), reporting to `report`: progress at most ten times a second
// and once more with the final sizes, then exactly one kTransferFinished or
// kTransferFailed; kTransferStartedOver on the way whenever the bytes on
// disk had to be dropped.
TransferHandle CreateTransfer(const std::string& url, const std::string& path, TransferReporter report);
// Any thread. Begins the transfer; a handle that is 0, unknown or already
// started does nothing.
void StartTransfer(TransferHandle handle);
// Any thread but the UI thread (it waits for the transfer's threads and the
// disk), also while holding a lock that the UI thread takes: stops the
// transfer and all its file writes before it returns, without waiting for the
// UI thread, and sets *handle to 0. Its reporter is not called any more once
// it returned. 0 or an unknown handle is harmless.
void DestroyTransfer(TransferHandle* handle);

// What transfers left on disk of the file `path` to continue from: the
// bytes from its start and the size of the whole; nullopt when nothing there
// can be continued. Any thread; reads the disk.
struct HeldSizes {
  std::int64_t held = 0;
  std::int64_t total = 0;
};
std::optional<HeldSizes> HeldSizesOf(const std::string& path);

// Removes the file `path` and the resume records transfers keep beside it;
// missing files are no error. Any thread; waits for the disk.
void RemoveTransferFiles(const std::string& path);
