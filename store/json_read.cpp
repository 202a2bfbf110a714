/*
 * Turns members of JsonCpp values into plain C++ values by switching on the stored type before
 * converting, so a conversion that would throw is not reached. The readers look their member up
 * through FindMember and treat nullptr as missing; a null member is found, but then lands in a
 * default branch or fails the type test. ReadNumber and ReadId share RealToInt and part on numbers
 * out of range: the first clamps, the second gives nothing.
 */
#include "store/json_read.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

int ClampToInt(Json::LargestInt value) {
  if (value < INT_MIN) return INT_MIN;
  if (value > INT_MAX) return INT_MAX;
  return static_cast<int>(value);
}

// The truncated value of a finite real, when it is within the int range.
std::optional<int> RealToInt(double value) {
  // NaN compares false with both limits below, so without this test it would reach the cast, which
  // is undefined for it.
  if (!std::isfinite(value)) return std::nullopt;
  // Truncating before the range test keeps 2147483647.9, which becomes INT_MAX instead of being
  // rejected.
  const double whole = std::trunc(value);
  if (whole < static_cast<double>(INT_MIN) || whole > static_cast<double>(INT_MAX)) return std::nullopt;
  return static_cast<int>(whole);
}

}  // namespace

const Json::Value* FindMember(const Json::Value& owner, const char* key) {
  if (!owner.isObject()) return nullptr;
  return owner.find(key, key + std::strlen(key));
}

int ReadNumber(const Json::Value& owner, const char* key) {
  const Json::Value* member = FindMember(owner, key);
  if (member == nullptr) return 0;
  switch (member->type()) {
    case Json::intValue: return ClampToInt(member->asLargestInt());
    // For an unsigned value isInt() is a range test: 3000000000 fails it and gives INT_MAX, where
    // asInt() would throw.
    case Json::uintValue: return member->isInt() ? member->asInt() : INT_MAX;
    case Json::realValue: {
      const double value = member->asDouble();
      // RealToInt also gives nullopt for infinities, so they must leave here or the last line
      // would clamp them.
      if (!std::isfinite(value)) return 0;
      if (const std::optional<int> whole = RealToInt(value)) return *whole;
      return value < 0 ? INT_MIN : INT_MAX;
    }
    case Json::booleanValue: return member->asBool() ? 1 : 0;
    default: return 0;
  }
}

std::string ReadText(const Json::Value& owner, const char* key) {
  const Json::Value* member = FindMember(owner, key);
  if (member == nullptr) return {};
  switch (member->type()) {
    case Json::stringValue: return member->asString();
    case Json::intValue: return std::to_string(member->asLargestInt());
    case Json::uintValue: return std::to_string(member->asLargestUInt());
    case Json::realValue: {
      const double value = member->asDouble();
      if (!std::isfinite(value)) return {};
      const double whole = std::trunc(value);
      // Negative fractions truncate to -0, which has no sign in text.
      if (whole == 0) return "0";
      // Enough for every finite double written without exponent.
      char text[DBL_MAX_10_EXP + 3];
      // to_chars writes no terminating zero, so the text ends at written.ptr; 1e20 gives
      // "100000000000000000000".
      const auto written = std::to_chars(text, text + sizeof text, whole, std::chars_format::fixed, 0);
      return std::string(text, written.ptr);
    }
    case Json::booleanValue: return member->asBool() ? "true" : "false";
    default: return {};
  }
}

std::string ReadString(const Json::Value& owner, const char* key) {
  const Json::Value* member = FindMember(owner, key);
  return member != nullptr && member->isString() ? member->asString() : std::string();
}

const Json::Value& ReadArray(const Json::Value& owner, const char* key) {
  // Never destroyed, so a reference handed out stays valid during static destruction.
  static const Json::Value* const kEmptyArray = new Json::Value(Json::arrayValue);
  const Json::Value* member = FindMember(owner, key);
  // Both branches are lvalues, so nothing is copied: the reference points into `owner` and lasts
  // only while that member does.
  return member != nullptr && member->isArray() ? *member : *kEmptyArray;
}

std::optional<int> ReadId(const Json::Value& owner, const char* key) {
  const Json::Value* member = FindMember(owner, key);
  if (member == nullptr) return std::nullopt;
  switch (member->type()) {
    case Json::intValue:
    case Json::uintValue:
      if (member->isInt()) return member->asInt();
      return std::nullopt;
    case Json::realValue: return RealToInt(member->asDouble());
    default: return std::nullopt;
  }
}
