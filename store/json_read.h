#pragma once
// Reading members of the service's answers and of the program's documents
// whatever they hold: each reader turns a member of the wrong type into a
// fixed result instead of throwing (JsonCpp's const operator[] and asInt()
// throw on the wrong kind of value). An owner that is no object, a missing
// member and a null member all give the empty result.
// Any thread; the caller holds the lock of the document it reads.

#include <optional>
#include <string>

#include <json/value.h>

// The member `key` of `owner`, or nullptr when `owner` is no object or has no
// such member. Never adds a member.
const Json::Value* FindMember(const Json::Value& owner, const char* key);

// The member as an int: an integer clamped to [INT_MIN, INT_MAX]; a real
// truncated toward zero and clamped the same way, NaN and infinities 0; a
// boolean 0 or 1; anything else (missing, null, string, array, object) 0.
int ReadNumber(const Json::Value& owner, const char* key);

// The member as text: a string is itself; an integer its full decimal text
// (64-bit values included, never clamped); a real the decimal text of its
// value truncated toward zero (3.0 and 3.9 give "3", -0.5 gives "0"), NaN and
// infinities ""; a boolean "true" or "false"; anything else "".
std::string ReadText(const Json::Value& owner, const char* key);

// The member when it is a JSON string, otherwise "".
std::string ReadString(const Json::Value& owner, const char* key);

// The member when it is an array, otherwise a shared empty array that lives
// as long as the process.
const Json::Value& ReadArray(const Json::Value& owner, const char* key);

// The member as an id: an integer within the int range, or a real whose value
// truncated toward zero is within it. Anything else, booleans and numbers out
// of range included, gives nullopt, so callers can skip entries without an id.
std::optional<int> ReadId(const Json::Value& owner, const char* key);
