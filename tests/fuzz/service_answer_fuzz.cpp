// A service answer body through the readers the program judges answers with:
// the parse of SendServiceRequest, the success status of every answer (login,
// class list, course detail, download permission, purchase check, study
// log), the user id of a login answer, the lesson records of a course detail
// and the typed member readers on every member of every object in it.

#include <climits>
#include <cstring>
#include <string>

#include <json/value.h>

#include "login/accounts.h"
#include "net/service_requests.h"
#include "store/json_read.h"
#include "store/lesson_record.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// The readers agree with each other on the member `key` of `owner`.
void CheckMember(const Json::Value& owner, const char* key) {
  FUZZ_CHECK(FindMember(owner, key) != nullptr);
  const int number = ReadNumber(owner, key);
  const std::string text = ReadText(owner, key);
  const std::string string = ReadString(owner, key);
  if (const std::optional<int> id = ReadId(owner, key)) {
    FUZZ_CHECK(number == *id);
    FUZZ_CHECK(text == std::to_string(*id));
  }
  if (!string.empty()) FUZZ_CHECK(text == string);
  const Json::Value& array = ReadArray(owner, key);
  FUZZ_CHECK(array.isArray());
  if (owner[key].isArray()) FUZZ_CHECK(array.size() == owner[key].size());
}

void CheckEveryMember(const Json::Value& value) {
  if (value.isObject()) {
    for (const std::string& name : value.getMemberNames()) {
      // The program reads members by C string names, which hold no NUL.
      if (std::strlen(name.c_str()) == name.size()) CheckMember(value, name.c_str());
      CheckEveryMember(value[name]);
    }
  } else if (value.isArray()) {
    for (const Json::Value& item : value) CheckEveryMember(item);
  }
}

bool IsCountFromOne(const std::string& text) {
  if (text.empty() || text.size() > 10 || text[0] == '0') return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return std::stoll(text) <= INT_MAX;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size) {
  Json::Value answer;
  if (!ParseServiceAnswer(InputText(data, size), answer)) {
    FUZZ_CHECK(answer.isNull());
    return 0;
  }
  // The study log's verdict reads "s" as a number; both rules agree.
  const Json::Value* status = FindMember(answer, "s");
  FUZZ_CHECK(IsServiceSuccess(answer) ==
             (status != nullptr && status->isNumeric() && ReadNumber(answer, "s") == kServiceSuccess));

  if (const std::optional<std::string> userId = UserIdOfAnswer(answer)) FUZZ_CHECK(IsCountFromOne(*userId));

  const Json::Value records = ClassLessonRecords(answer, "folder/", "1");
  FUZZ_CHECK(records.isArray());
  for (const Json::Value& record : records) {
    FUZZ_CHECK(record.isObject());
    for (const std::string& name : record.getMemberNames()) FUZZ_CHECK(record[name].isString());
    FUZZ_CHECK(record["saveas"].asString() == "folder/" + record["courseid"].asString());
    // A row keeps the record as text and gets the same record back.
    const std::optional<Json::Value> reread = ParseLessonRecord(LessonRecordText(record));
    FUZZ_CHECK(reread && *reread == record);
  }
  CheckEveryMember(answer);
  return 0;
}
