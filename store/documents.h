#pragma once
// The program's JSON documents on disk: settings, saved service answers,
// download lists and history. Every file holds the styled JSON text passed
// through ScrambleText.

#include <string>

#include <json/value.h>

// Loads a scrambled JSON file into `value`. A missing file is created empty.
// Returns 0, or -1 when the file cannot be read (value unchanged).
int ReadDocument(const std::string& path, Json::Value& value);
// As ReadDocument, for a saved service answer (UTF-8 text, converted to the
// program's code page).
int ReadResponseDocument(const std::string& path, Json::Value& value);
// Writes `value` as scrambled styled JSON. Always returns 0.
int WriteDocument(const Json::Value& value, const std::string& path);
// Scrambles or unscrambles (the operation is its own inverse).
std::string ScrambleText(std::string text);
