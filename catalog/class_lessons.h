#pragma once
// The playlist of a class. UI thread only.

#include <string>

#include <json/value.h>

// Every lesson of every edition and teacher of the class, in document order
// (edition, teacher, chapter, lesson), as lesson records without the
// download flag. Asks the service for the class's course detail first,
// blocking for the request within the HTTP client's bounded waits; a
// successful answer replaces currentClassDoc. When none comes, the lessons
// come from currentClassDoc if one of its editions is this class, otherwise
// the list is empty: another class's lessons never stand in.
Json::Value BuildClassLessonList(const std::string& classId);
