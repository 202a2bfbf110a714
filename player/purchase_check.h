#pragma once
// The purchase check of a streamed lesson: the school is asked once whether
// the account bought the class. A refusal, and no answer at all, stops the
// lesson, logs out and says so. UI thread only.

#include <functional>
#include <string>

#include "ui/runtime/win_types.h"

// The text shown when the school refuses the purchase check.
inline constexpr const char* kNoRightToWatchText = "您没有权限观看本节课程！";

// Asks the school on a worker whether the account bought class `classId`,
// for the lesson the video window `video` starts playing. On a refusal, on
// the UI thread while the window and the login session live: `stopLesson`,
// then the main window's logout, then the notice.
void StartPurchaseCheck(HWND video, const std::string& classId, std::function<void()> stopLesson);
