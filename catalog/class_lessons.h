#pragma once
// The playlist of a class: every lesson of every edition and teacher of the
// class, in document order (edition, teacher, chapter, lesson), as lesson
// records without the download flag.

#include <functional>
#include <string>

#include <json/value.h>

#include "ui/runtime/ui_thread.h"

// Asks the service for the class's course detail on a worker and hands the
// playlist to `onList` on the UI thread, while `guard` and the login session
// of the call hold. When no answer comes, the lessons come from
// currentClassDoc if one of its editions is this class, otherwise the list is
// empty: another class's lessons never stand in. currentClassDoc itself is
// left as it is, since the class page shows it. UI thread only.
void RequestClassLessonList(const std::string& classId, UiGuard guard,
                            std::function<void(const Json::Value& playlist)> onList);

// The playlist from what is at hand, without asking: the lessons of
// currentClassDoc when it holds the class, else an empty list. UI thread only.
Json::Value LoadedClassLessonList(const std::string& classId);
