#pragma once
// The transfer component: copies one lesson video from an http(s) URL into a
// file, resumably, and reports to a window.
//
// Each started transfer runs on a thread of its own that drives libcurl's
// multi interface, with a helper thread that flushes the file behind it (so
// receiving never waits for the disk). A stop wakes the transfer's wait at
// once (curl_multi_wakeup), so DestroyTransfer returns promptly even while
// the server stalls, and it joins both threads: the file and its side files
// are closed and consistent when it returns. Neither thread waits for the UI
// thread; the reports go through PostToUi.
//
// Beside the target PATH it keeps "PATH.dl.cfg" (the URL, the server's
// validators, the total size) and "PATH.dl.ranges" (the bytes already on
// disk, written only after they were flushed), so that a later transfer of
// the same URL into the same path continues where this one stopped.

#include <cstdint>
#include <string>

#include "ui/runtime/win_types.h"

using TransferHandle = std::uint32_t;  // 0: no transfer

// Why a transfer gave up.
enum class TransferFailure : std::uint8_t {
  kNone,        // it did not
  kNetwork,     // the server could not be reached or kept breaking off, after the retries
  kDiskFull,    // no space left on the disk, or in the user's quota
  kUnwritable,  // the file could not be made or written for another reason
  kNoVideo,     // the server has no such file: it refused the request
};

// lParam of WM_DOWNLOAD_PROGRESS (window/messages.h), valid while the message
// is handled. `total` is 0 until the server announced the size; `failure`
// says why a kTransferFailed report gave up.
struct TransferReport {
  std::int64_t total;
  std::int64_t received;
  TransferHandle handle;
  TransferFailure failure = TransferFailure::kNone;
};

inline constexpr WPARAM kTransferProgress = 1;  // sizes so far
inline constexpr WPARAM kTransferFinished = 2;  // the whole file is on disk, flushed and verified
// The server's file is not the one the bytes on disk came from: they were
// dropped and the transfer goes on from the first byte.
inline constexpr WPARAM kTransferStartedOver = 4;
inline constexpr WPARAM kTransferFailed =
    16;  // given up after the retries; the file and side files stay for a later resume

// Any thread. A transfer of `url` (http or https only, else 0) into the file
// `path` (UTF-8), reporting to `notifyWindow`: progress at most ten times a
// second and once more with the final sizes, then exactly one
// kTransferFinished or kTransferFailed; kTransferStartedOver on the way
// whenever the bytes on disk had to be dropped. The last two arguments are always 1
// and 0; they are kept for the callers and not used.
TransferHandle CreateTransfer(const std::string& url, const std::string& path, HWND notifyWindow, int unusedPriority,
                              int reservedFlags);
// Any thread. Begins the transfer; a handle that is 0, unknown or already
// started does nothing.
void StartTransfer(TransferHandle handle);
// Any thread but the UI thread (it waits for the transfer's threads and the
// disk), also while holding a lock that the UI thread takes: stops the
// transfer and all its file writes before it returns, without waiting for the
// UI thread, and sets *handle to 0. No report of the transfer is applied
// after it returned (a report the UI thread is applying at that moment, when
// called from another thread, completes). 0 or an unknown handle is harmless.
void DestroyTransfer(TransferHandle* handle);
