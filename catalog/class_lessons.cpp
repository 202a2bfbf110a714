/*
 * Builds a class's playlist from either a fresh service answer or the session's current document.
 * Both ways pass through one filter that gives an empty array unless some edition carries the
 * class id. Only the request itself runs on the worker; session state is read and the callback
 * called on the UI thread.
 */
#include "catalog/class_lessons.h"

#include <memory>

#include "flow/login_session.h"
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

Json::Value LessonListOf(const Json::Value& courseDetail, const std::string& classId) {
  if (!HoldsClass(courseDetail, classId)) return Json::Value(Json::arrayValue);
  const AppSession& session = AppSession::Instance();
  return ClassLessonRecords(courseDetail, session.userFolder, SessionSettingText(Setting::DefaultClarity));
}

}  // namespace

Json::Value LoadedClassLessonList(const std::string& classId) {
  return LessonListOf(AppSession::Instance().currentClassDoc, classId);
}

void RequestClassLessonList(const std::string& classId, UiGuard guard,
                            std::function<void(const Json::Value& playlist)> onList) {
  // The login ticket is taken here, before the worker starts, so a login that changes during the
  // request is noticed.
  const UiGuard handOver = guard.And(SessionGuard(CurrentSessionTicket()));
  const bool started = StartWorkerThread([classId, handOver, onList] {
    // Shared, because the posted closure reads the answer after the worker's own function has
    // returned.
    auto answer = std::make_shared<Json::Value>();
    SendServiceRequest(CourseDetailRequest(classId), *answer);
    PostToUi(handOver, [classId, answer, onList] {
      onList(IsServiceSuccess(*answer) ? LessonListOf(*answer, classId) : LoadedClassLessonList(classId));
    });
  });
  // Here the callback runs before this function returns, so a caller must be ready for that.
  if (!started) onList(LoadedClassLessonList(classId));
}
