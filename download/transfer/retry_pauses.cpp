/*
 * Keeps the first retry pause as an atomic count of milliseconds, so any thread may read it while
 * another sets it.
 */
#include "download/transfer/retry_pauses.h"

#include <atomic>

namespace {

std::atomic<std::chrono::milliseconds::rep> firstRetryPauseMs{1000};

}  // namespace

std::chrono::milliseconds FirstRetryPause() { return std::chrono::milliseconds(firstRetryPauseMs.load()); }

void SetFirstRetryPause(std::chrono::milliseconds pause) { firstRetryPauseMs = pause.count(); }
