/*
 * Turns a JSON fixture into accounts, groups and course details, and answers questions about what
 * an account may see, play or download. FromJson does the checking: it expands the chapter rules,
 * verifies the shape of each course detail and then reads the accounts against the groups already
 * stored. The lookups rely on those checks and walk editions, teachers, chapters and lessons
 * without testing types again. They are const and change nothing, so a loaded school can be read
 * from several threads.
 */
#include "service/school.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>

#include "service/json_parse.h"

namespace {

// Text is refused even when it holds digits: 5 is an id, "5" and 0 are not.
bool IsClassId(const Json::Value& value) { return value.isInt() && value.asInt() > 0; }

// Copies `value`, placing every string that begins with "/" on `baseUrl`.
Json::Value WithBase(const Json::Value& value, const std::string& baseUrl) {
  if (value.isString()) {
    const std::string text = value.asString();
    return text.starts_with('/') ? Json::Value(baseUrl + text) : value;
  }
  Json::Value copy = value;
  if (value.isArray()) {
    for (Json::ArrayIndex i = 0; i < value.size(); ++i) copy[i] = WithBase(value[i], baseUrl);
  } else if (value.isObject()) {
    // Member values are rewritten at any depth, member names are left alone.
    for (const std::string& name : value.getMemberNames()) copy[name] = WithBase(value[name], baseUrl);
  }
  return copy;
}

// Every level of a course detail that the service walks is an array of objects.
bool ArrayOfObjects(const Json::Value& value) {
  if (!value.isArray()) return false;
  for (const Json::Value& item : value) {
    if (!item.isObject()) return false;
  }
  return true;
}

// Checks from the outside in, because indexing by name needs an object. A missing list reads as
// null, which is not an array, so "teacherDetail", "chapterList" and "detailList" are required at
// their levels, though each may be empty.
bool WellFormedEditions(const Json::Value& editions) {
  if (!ArrayOfObjects(editions)) return false;
  for (const Json::Value& edition : editions) {
    if (!ArrayOfObjects(edition["teacherDetail"])) return false;
    for (const Json::Value& teacher : edition["teacherDetail"]) {
      if (!ArrayOfObjects(teacher["chapterList"])) return false;
      for (const Json::Value& chapter : teacher["chapterList"]) {
        if (!ArrayOfObjects(chapter["detailList"])) return false;
      }
    }
  }
  return true;
}

// A teacher may stand for many chapters by a rule rather than list them all:
//   "generateChapters": {"chapters": C, "lessons": L, "firstChapterId": A,
//                        "firstLessonId": B, "lesson": {...}}
// appends C chapters of L lessons each to the teacher's "chapterList".
// Chapter A + i is "第<i+1>章"; its lesson B + i * L + j is
// "第<i+1>章 第<j+1>讲" with orders j + 1 and the members of "lesson" (its
// video URLs, say). The rule itself is not sent.
constexpr long long kMostGeneratedLessons = 100000;

// Returns false with a reason when the rule is unusable. With C = 3, L = 4, A = 10 and B = 100,
// the second chapter has id 11 and its lessons have ids 104 to 107.
bool ExpandChapters(Json::Value& teacher, const std::string& classKey, std::string& error) {
  // A copy, because the member is removed from the teacher on the next line while the rule is
  // still needed below.
  const Json::Value rule = teacher["generateChapters"];
  teacher.removeMember("generateChapters");
  const auto positive = [&rule](const char* name) { return rule[name].isInt() && rule[name].asInt() > 0; };
  if (!rule.isObject() || !positive("chapters") || !positive("lessons") || !positive("firstChapterId") ||
      !positive("firstLessonId") || !(rule["lesson"].isNull() || rule["lesson"].isObject())) {
    error = "class " + classKey +
            ": \"generateChapters\" needs positive integers \"chapters\", \"lessons\", \"firstChapterId\" and "
            "\"firstLessonId\", and \"lesson\" is an object";
    return false;
  }
  // Widened before multiplying: the product of two large ints would overflow int, and the limits
  // below could not be tested.
  const long long chapters = rule["chapters"].asInt(), lessons = rule["lessons"].asInt();
  const long long firstChapter = rule["firstChapterId"].asInt(), firstLesson = rule["firstLessonId"].asInt();
  // The last ids are first + count - 1, so an id equal to INT32_MAX is still accepted.
  if (chapters * lessons > kMostGeneratedLessons || firstChapter + chapters - 1 > INT32_MAX ||
      firstLesson + chapters * lessons - 1 > INT32_MAX) {
    error = "class " + classKey + ": \"generateChapters\" makes more than " + std::to_string(kMostGeneratedLessons) +
            " lessons or ids past the integer range";
    return false;
  }
  // Generated chapters follow those the fixture lists itself, if there are some.
  if (!teacher.isMember("chapterList")) teacher["chapterList"] = Json::Value(Json::arrayValue);
  Json::Value& chapterList = teacher["chapterList"];
  if (!chapterList.isArray()) return true;  // refused with the rest of a malformed course detail
  for (long long c = 0; c < chapters; ++c) {
    const std::string chapterName = "第" + std::to_string(c + 1) + "章";
    Json::Value chapter;
    chapter["id"] = static_cast<int>(firstChapter + c);
    chapter["chapterName"] = chapterName;
    Json::Value& detailList = chapter["detailList"] = Json::Value(Json::arrayValue);
    for (long long l = 0; l < lessons; ++l) {
      // The template is copied first and the generated members are set after it, so an id, subject
      // or order in "lesson" is overwritten.
      Json::Value lesson = rule["lesson"].isObject() ? rule["lesson"] : Json::Value(Json::objectValue);
      lesson["dCourseId"] = static_cast<int>(firstLesson + c * lessons + l);
      lesson["subject"] = chapterName + " 第" + std::to_string(l + 1) + "讲";
      lesson["orders"] = static_cast<int>(l + 1);
      detailList.append(std::move(lesson));
    }
    // detailList refers into this chapter, so the lessons have to be in place before the chapter
    // is moved away.
    chapterList.append(std::move(chapter));
  }
  return true;
}

// Applies the chapter rules of every teacher of a course detail.
bool ExpandRules(Json::Value& editions, const std::string& classKey, std::string& error) {
  // Wrong shapes are skipped here without an error; WellFormedEditions runs next and refuses them.
  // Only a bad rule makes this return false.
  if (!editions.isArray()) return true;
  for (Json::Value& edition : editions) {
    if (!edition.isObject() || !edition.isMember("teacherDetail") || !edition["teacherDetail"].isArray()) continue;
    for (Json::Value& teacher : edition["teacherDetail"]) {
      if (teacher.isObject() && teacher.isMember("generateChapters") && !ExpandChapters(teacher, classKey, error)) {
        return false;
      }
    }
  }
  return true;
}

// Fills `account` from one fixture object. Missing lists read as null and give no entries. An
// unknown group refuses the whole fixture, whereas an agreement or revoked entry that is no class
// id, or a machine code that is not text, is left out silently.
bool ReadAccount(const Json::Value& item, const Json::Value& groups, Account& account, std::string& error) {
  if (!item["username"].isString() || !item["password"].isString() || !item["userId"].isInt()) {
    error = "an account needs a text \"username\" and \"password\" and an integer \"userId\"";
    return false;
  }
  account.username = item["username"].asString();
  account.password = item["password"].asString();
  account.userId = item["userId"].asInt();
  for (const Json::Value& group : item["groups"]) {
    // This check lets ClassGroups and ClassesOf look a group up later without asking whether it
    // exists.
    if (!group.isString() || !groups.isMember(group.asString())) {
      error = "account \"" + account.username + "\" names an unknown group";
      return false;
    }
    account.groups.push_back(group.asString());
  }
  for (const Json::Value& id : item["agreements"]) {
    if (IsClassId(id)) account.agreements.insert(id.asInt());
  }
  for (const Json::Value& id : item["revoked"]) {
    if (IsClassId(id)) account.revoked.insert(id.asInt());
  }
  for (const Json::Value& code : item["machines"]) {
    if (code.isString()) account.machines.insert(code.asString());
  }
  return true;
}

}  // namespace

// Parse errors get the path in front; errors found by FromJson are passed on as they are.
std::optional<School> School::Load(const std::string& path, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  std::ostringstream text;
  text << file.rdbuf();
  const std::string bytes = text.str();
  Json::Value fixture;
  std::string parseError;
  if (!ParseJsonText(bytes, fixture, &parseError)) {
    error = path + ": " + parseError;
    return std::nullopt;
  }
  return FromJson(fixture, error);
}

// Builds the school in a local object, so a failure at some point leaves the caller with nothing
// rather than half a school.
std::optional<School> School::FromJson(const Json::Value& fixture, std::string& error) {
  School school;
  if (!fixture.isObject() || !fixture["accounts"].isArray() || !fixture["groups"].isObject() ||
      !fixture["courses"].isObject()) {
    error = "a fixture is an object with \"accounts\" (array), \"groups\" and \"courses\" (objects)";
    return std::nullopt;
  }
  school.groups_ = fixture["groups"];
  school.courses_ = fixture["courses"];
  for (const std::string& key : school.groups_.getMemberNames()) {
    if (!school.groups_[key].isObject()) {
      error = "group \"" + key + "\" is not an object";
      return std::nullopt;
    }
  }
  for (const std::string& key : school.courses_.getMemberNames()) {
    // Rules come before the shape check, so that generated chapters are checked together with the
    // listed ones.
    if (!ExpandRules(school.courses_[key], key, error)) return std::nullopt;
    if (!WellFormedEditions(school.courses_[key])) {
      error = "the course detail of class " + key + " is not an array of editions with teachers, chapters and lessons";
      return std::nullopt;
    }
  }
  // Accounts are read last because their group names are checked against groups_.
  for (const Json::Value& item : fixture["accounts"]) {
    Account account;
    if (!item.isObject() || !ReadAccount(item, school.groups_, account, error)) {
      // ReadAccount gives its own reason; an empty one means the item was not an object and
      // ReadAccount was not called.
      if (error.empty()) error = "an account is not an object";
      return std::nullopt;
    }
    // Names must be unique: FindAccount returns the first match, so a second account of that name
    // could not be reached.
    if (school.FindAccount(account.username)) {
      error = "account \"" + account.username + "\" appears twice";
      return std::nullopt;
    }
    school.accounts_.push_back(std::move(account));
  }
  return school;
}

// The pointer leads into accounts_ and holds as long as this school is neither moved nor
// destroyed. Null means an unknown name.
const Account* School::FindAccount(const std::string& username) const {
  for (const Account& account : accounts_) {
    if (account.username == username) return &account;
  }
  return nullptr;
}

Json::Value School::ClassGroups(const Account& account) const {
  Json::Value list(Json::arrayValue);
  for (const std::string& group : account.groups) list.append(groups_[group]);
  return list;
}

std::vector<int> School::ClassesOf(const std::string& group) const {
  std::vector<int> ids;
  const Json::Value& item = groups_[group];
  // A class list takes precedence over the group's own id, even when the list is empty. Entries
  // without a valid id are skipped.
  if (item["myClassList"].isArray()) {
    for (const Json::Value& entry : item["myClassList"]) {
      if (entry.isObject() && IsClassId(entry["myClassId"])) ids.push_back(entry["myClassId"].asInt());
    }
  } else if (IsClassId(item["myClassId"])) {
    ids.push_back(item["myClassId"].asInt());
  }
  return ids;
}

// Takes the id of a class that a group sells; unlike Owns, it does not accept the id of an
// edition. A class that is sold but has no course detail gives nothing.
std::optional<Json::Value> School::CourseDetail(const Account& account, int classId, const std::string& baseUrl) const {
  for (const std::string& group : account.groups) {
    for (const int id : ClassesOf(group)) {
      if (id == classId && courses_.isMember(std::to_string(id))) {
        return WithBase(courses_[std::to_string(id)], baseUrl);
      }
    }
  }
  return std::nullopt;
}

bool School::Owns(const Account& account, int classId) const {
  for (const std::string& group : account.groups) {
    for (const int id : ClassesOf(group)) {
      if (id == classId) return true;
      // A class without a course detail reads as null here, and the loop has no turns.
      for (const Json::Value& edition : courses_[std::to_string(id)]) {
        if (edition["myClassId"] == classId) return true;
      }
    }
  }
  return false;
}

// Looks at the revoked list alone, not at the account's groups, so callers check Owns as well.
bool School::Revoked(const Account& account, int classId) const {
  for (const int id : account.revoked) {
    if (id == classId) return true;
    for (const Json::Value& edition : courses_[std::to_string(id)]) {
      if (edition["myClassId"] == classId) return true;
    }
  }
  return false;
}

// Searches the editions of all courses by their own "myClassId", not by the course key. An account
// plays no part here; the caller checks ownership.
bool School::Downloadable(int editionId, int lessonId) const {
  for (const std::string& key : courses_.getMemberNames()) {
    for (const Json::Value& edition : courses_[key]) {
      if (edition["myClassId"] != editionId) continue;
      // Only an integer 0 forbids downloads; a missing or different value allows them. The refusal
      // ends the search at once, even if another edition with that id would follow.
      if (edition["downtf"].isInt() && edition["downtf"].asInt() == 0) return false;
      for (const Json::Value& teacher : edition["teacherDetail"]) {
        for (const Json::Value& chapter : teacher["chapterList"]) {
          for (const Json::Value& lesson : chapter["detailList"]) {
            if (lesson["dCourseId"] == lessonId) return true;
          }
        }
      }
    }
  }
  return false;
}
