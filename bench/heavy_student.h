#pragma once
// A heavy student for the load figures: 50 classes in 10 groups, of which the
// first is one class of 10,000 lessons (200 chapters of 50, made by the
// fixture's "generateChapters" rule), 2,000 finished and 500 unfinished
// downloads of that class and a full watch history: the demo school's
// fixture, and the documents the program itself would have written into the
// student's data folder.

#include <string>

#include <json/value.h>

inline constexpr const char* kHeavyUserName = "gaoyuan";
inline constexpr const char* kHeavyPassword = "load2024";
inline constexpr const char* kHeavyUserId = "30001";
inline constexpr int kHeavyClassId = 9100;  // the first class of the list
inline constexpr int kHeavyClasses = 50;
inline constexpr int kHeavyLessons = 10000;
inline constexpr int kHeavyFinished = 2000;
inline constexpr int kHeavyUnfinished = 500;

// The fixture of the demo school (docs/service.md) with this one student.
Json::Value HeavyFixture();

// Writes the student's download documents and watch history, as the program
// stores them, into `userFolder` (ending in "/", made if missing), for lessons
// of `bigClass` (a course detail answer).
void WriteHeavyUserDocuments(const Json::Value& bigClass, const std::string& userFolder);
