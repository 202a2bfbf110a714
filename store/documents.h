#pragma once
// The program's JSON documents on disk: settings, saved service answers,
// download lists and history. Every file holds the styled JSON text passed
// through ScrambleText. A read or write of a document also removes the
// temporaries that killed writes of it left beside it (store/file_io.h).
// Any thread; the caller holds the lock of the document it reads or writes.

#include <functional>
#include <string>

#include <json/value.h>

// The text the program shows when a document could not be written.
inline constexpr const char* kWriteFailedText = "写文件异常！请关闭程序并重试!";

// Installs what WriteDocument does when a write fails; an empty function
// restores the default, a line on stderr naming the file. The handler runs on
// the writing thread, which may hold the settings or download lock, so it
// must not wait for another thread (the program posts its box and returns).
void SetWriteFailureHandler(std::function<void()> handler);

// Loads a scrambled JSON file into `value`. A missing file is created empty.
// Returns 0, or -1 when the file cannot be read or its text is not whole
// JSON (value unchanged). An unparsable file is copied to PATH.bad first, so
// the next write cannot destroy the only copy.
int ReadDocument(const std::string& path, Json::Value& value);
// As ReadDocument, for a saved service answer (UTF-8 text, converted to the
// program's code page).
int ReadResponseDocument(const std::string& path, Json::Value& value);
// Writes `value` as scrambled styled JSON. Always returns 0. The old file
// stays whole until the new one is on disk; a failed write is reported
// through the write failure handler.
int WriteDocument(const Json::Value& value, const std::string& path);
// Scrambles or unscrambles (the operation is its own inverse).
std::string ScrambleText(std::string text);

// The styled JSON text of `value` (three spaces per level, members sorted,
// non-ASCII bytes as they are).
std::string StyledText(const Json::Value& value);
// Parses JSON text into `value` only when the whole text is valid.
bool ParseDocumentText(const std::string& text, Json::Value& value);
// WriteDocument without the report: returns false when the file was not replaced.
bool StoreDocument(const Json::Value& value, const std::string& path);
