#include "catalog/class_lessons.h"

#include "net/service_requests.h"
#include "store/app_session.h"
#include "store/json_read.h"
#include "store/lesson_record.h"
#include "store/settings_keys.h"

namespace {

bool HoldsClass(const Json::Value& courseDetail, const std::string& classId) {
  for (const Json::Value& edition : ReadArray(courseDetail, "list")) {
    const std::optional<int> id = ReadId(edition, "myClassId");
    if (id && std::to_string(*id) == classId) return true;
  }
  return false;
}

}  // namespace

Json::Value BuildClassLessonList(const std::string& classId) {
  AppSession& session = AppSession::Instance();
  Json::Value answer;
  SendServiceRequest(CourseDetailRequest(classId), answer);
  if (IsServiceSuccess(answer)) session.currentClassDoc = std::move(answer);
  if (!HoldsClass(session.currentClassDoc, classId)) return Json::Value(Json::arrayValue);
  return ClassLessonRecords(session.currentClassDoc, session.userFolder, SessionSettingText(Setting::DefaultClarity));
}
