// Reading members of whatever type: every reader gives its fixed result for a
// member of the wrong type and never throws.
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <optional>
#include <string>

#include "store/documents.h"
#include "store/json_read.h"

namespace {

// One owner object at a time is given to ReadNumber, ReadText, ReadString, ReadId and ReadArray,
// and each result is compared with a fixed expectation. kMembers supplies members as JSON text
// that Parse reads, while BuiltValues makes its members directly in C++. The remaining tests cover
// owners that are not objects and FindMember, which returns a pointer to the member, or nullptr
// when there is none.
Json::Value Parse(const std::string& text) {
  Json::Value value;
  EXPECT_TRUE(ParseDocumentText(text, value)) << text;
  return value;
}

// A row holds what each reader must give for the same member. The text column converts numbers and
// booleans, whereas the string column is filled just for members that are JSON strings.
struct MemberCase {
  const char* member;  // JSON text of the member "v"; nullptr: no such member
  // Numbers beyond the range of int are clamped to its nearest limit; members that are neither
  // number nor boolean give 0.
  int number;
  const char* text;
  const char* string;
  // An id is never clamped: a number outside int gives no id, and neither do booleans or digits in
  // a string.
  std::optional<int> id;
  int arraySize;  // -1: no array, so the shared empty one
};

// Fractions are cut off before the range is checked, so 2147483647.9 still gives the id INT_MAX,
// while 2147483648.0 gives none. Cutting -0.5 must yield the text "0", without a sign.
const MemberCase kMembers[] = {
    {nullptr, 0, "", "", std::nullopt, -1},
    {"null", 0, "", "", std::nullopt, -1},
    {"52", 52, "52", "", 52, -1},
    {"0", 0, "0", "", 0, -1},
    {"-7", -7, "-7", "", -7, -1},
    {"2147483647", INT_MAX, "2147483647", "", INT_MAX, -1},
    {"-2147483648", INT_MIN, "-2147483648", "", INT_MIN, -1},
    {"2147483648", INT_MAX, "2147483648", "", std::nullopt, -1},
    {"-2147483649", INT_MIN, "-2147483649", "", std::nullopt, -1},
    {"18446744073709551615", INT_MAX, "18446744073709551615", "", std::nullopt, -1},
    {"-9223372036854775808", INT_MIN, "-9223372036854775808", "", std::nullopt, -1},
    {"3.9", 3, "3", "", 3, -1},
    {"-3.9", -3, "-3", "", -3, -1},
    {"3.0", 3, "3", "", 3, -1},
    {"-0.5", 0, "0", "", 0, -1},
    {"2147483647.9", INT_MAX, "2147483647", "", INT_MAX, -1},
    {"2147483648.0", INT_MAX, "2147483648", "", std::nullopt, -1},
    {"1e20", INT_MAX, "100000000000000000000", "", std::nullopt, -1},
    {"-1e20", INT_MIN, "-100000000000000000000", "", std::nullopt, -1},
    {"true", 1, "true", "", std::nullopt, -1},
    {"false", 0, "false", "", std::nullopt, -1},
    {R"("12")", 0, "12", "12", std::nullopt, -1},
    {R"("")", 0, "", "", std::nullopt, -1},
    {R"("课程")", 0, "课程", "课程", std::nullopt, -1},
    {"[]", 0, "", "", std::nullopt, 0},
    {"[1, 2]", 0, "", "", std::nullopt, 2},
    {R"({"v": 1})", 0, "", "", std::nullopt, -1},
};

TEST(JsonRead, MembersOfEveryType) {
  for (const MemberCase& c : kMembers) {
    // For the missing member the owner still holds another one, "w", so the lookup itself has to
    // fail rather than meet an empty object.
    const Json::Value owner =
        Parse(c.member == nullptr ? std::string("{\"w\": 1}") : "{\"v\": " + std::string(c.member) + "}");
    const std::string label = c.member == nullptr ? "missing" : c.member;
    EXPECT_EQ(ReadNumber(owner, "v"), c.number) << label;
    EXPECT_EQ(ReadText(owner, "v"), c.text) << label;
    EXPECT_EQ(ReadString(owner, "v"), c.string) << label;
    EXPECT_EQ(ReadId(owner, "v"), c.id) << label;
    const Json::Value& array = ReadArray(owner, "v");
    ASSERT_TRUE(array.isArray()) << label;
    // A size of 0 stands for a member that is an empty array and must be returned itself; -1
    // stands for an empty array that comes from elsewhere.
    if (c.arraySize < 0) {
      EXPECT_EQ(array.size(), 0u) << label;
    } else {
      EXPECT_EQ(&array, owner.find("v", "v" + 1)) << label;  // the member itself, not a copy
      EXPECT_EQ(array.size(), static_cast<Json::ArrayIndex>(c.arraySize)) << label;
    }
  }
}

// Values the parser never makes, built directly: unsigned integers and reals
// that are not finite.
TEST(JsonRead, BuiltValues) {
  // The largest double is finite, so it clamps to INT_MAX and its text has all 309 digits with no
  // exponent. Infinity is not clamped: it reads as 0 and as empty text, just like NaN.
  const struct {
    const char* label;
    Json::Value member;
    int number;
    const char* text;
    std::optional<int> id;
  } cases[] = {
      {"unsigned 5", Json::Value(Json::UInt64(5)), 5, "5", 5},
      {"unsigned 2^31", Json::Value(Json::UInt64(2147483648u)), INT_MAX, "2147483648", std::nullopt},
      {"NaN", Json::Value(std::numeric_limits<double>::quiet_NaN()), 0, "", std::nullopt},
      {"+inf", Json::Value(std::numeric_limits<double>::infinity()), 0, "", std::nullopt},
      {"-inf", Json::Value(-std::numeric_limits<double>::infinity()), 0, "", std::nullopt},
      {"largest double", Json::Value(std::numeric_limits<double>::max()), INT_MAX,
       "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878171540458953"
       "514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133942304583236"
       "903222948165808559332123348274797826204144723168738177180919299881250404026184124858368",
       std::nullopt},
  };
  for (const auto& c : cases) {
    Json::Value owner(Json::objectValue);
    owner["v"] = c.member;
    EXPECT_EQ(ReadNumber(owner, "v"), c.number) << c.label;
    EXPECT_EQ(ReadText(owner, "v"), c.text) << c.label;
    EXPECT_EQ(ReadId(owner, "v"), c.id) << c.label;
    EXPECT_EQ(ReadString(owner, "v"), "") << c.label;
  }
}

TEST(JsonRead, OwnersThatAreNoObjectGiveTheEmptyResults) {
  // The array holds an object that has "v", and one text equals the key itself; neither may count
  // as having the member.
  for (const char* text : {"null", R"([{"v": 1}])", "5", "2.5", R"("v")", "true", "[]"}) {
    const Json::Value owner = Parse(text);
    // JsonCpp's own lookup by key throws on most of these owners, so the readers must check the
    // type first.
    EXPECT_EQ(FindMember(owner, "v"), nullptr) << text;
    EXPECT_EQ(ReadNumber(owner, "v"), 0) << text;
    EXPECT_EQ(ReadText(owner, "v"), "") << text;
    EXPECT_EQ(ReadString(owner, "v"), "") << text;
    EXPECT_EQ(ReadId(owner, "v"), std::nullopt) << text;
    EXPECT_TRUE(ReadArray(owner, "v").isArray()) << text;
    EXPECT_EQ(ReadArray(owner, "v").size(), 0u) << text;
  }
}

TEST(JsonRead, FindMemberSeesNullMembersAndAddsNothing) {
  const Json::Value owner = Parse(R"({"a": null, "b": 1})");
  const Json::Value* a = FindMember(owner, "a");
  // The next line follows the pointer, so the test has to stop here if it is null.
  ASSERT_NE(a, nullptr);
  // A null member gives a pointer to a null value and a missing one gives nullptr. The other
  // readers return the same result for both, so this is where the two can be told apart.
  EXPECT_TRUE(a->isNull());
  EXPECT_EQ(FindMember(owner, "c"), nullptr);
  // The size shows that looking for "c" did not insert it, as JsonCpp's operator[] does on an
  // object that can be changed.
  EXPECT_EQ(owner.size(), 2u);
}

}  // namespace
