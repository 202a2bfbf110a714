#pragma once
// The pauses between a transfer's attempts: a broken fetch is tried again
// kTransferRetries times, after a pause that starts at the first retry pause
// and doubles each time. Any thread.

#include <chrono>

inline constexpr int kTransferRetries = 5;

std::chrono::milliseconds FirstRetryPause();
// For tests, which shorten it; 1 s by default.
void SetFirstRetryPause(std::chrono::milliseconds pause);
