#pragma once
// Times of the control bar. Any thread; no state.

#include <cstdint>
#include <string>

// "HH:MM:SS" of a time in milliseconds; hours are not wrapped (100:00:00).
std::string FormatPlayTime(std::int64_t ms);
// The time played at `thousandths` of a media of `lengthMs` milliseconds.
std::int64_t PlayedMs(int thousandths, std::int64_t lengthMs);
