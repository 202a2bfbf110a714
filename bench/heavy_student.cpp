/*
 * Builds two halves of one load scenario that have to agree: the fixture the demo school serves
 * and the files in the student's folder. Both take their ids and counts from the constants in the
 * header. The fixture describes the big class by a rule, while WriteHeavyUserDocuments needs that
 * class as a full course detail answer, from which it picks lessons by index for the downloads and
 * the history.
 */
#include "bench/heavy_student.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include "store/app_session.h"
#include "store/download_store.h"
#include "store/history.h"
#include "store/lesson_record.h"
#include "store/user_folder.h"

namespace {

constexpr int kGroups = 10;
constexpr int kChapters = 200;
// 10000 / 200 = 50. The lesson count must stay a multiple of the chapters, or the class would hold
// fewer lessons than its "courseNum" says.
constexpr int kLessonsPerChapter = kHeavyLessons / kChapters;
constexpr const char* kClarity = "1";
constexpr const char* kSubjects[] = {"建设工程经济", "建设工程项目管理", "建设工程法规及相关知识",
                                     "市政公用工程管理与实务", "机电工程管理与实务"};

// Counts from 1: g = 0 gives "group1". The account lists its groups by these keys, so both uses
// must go through here.
std::string GroupKey(int g) { return "group" + std::to_string(g + 1); }

// The big class: one edition, one teacher of 200 generated chapters of 50 lessons.
Json::Value BigClassEditions() {
  Json::Value lesson;
  lesson["freelistenUrl"] = "/media/lesson1-0.mp4";
  lesson["chaoqingUrl"] = "/media/lesson1-1.mp4";
  lesson["liuchangUrl"] = "/media/lesson1-2.mp4";
  lesson["duration"] = 4;
  // One sample lesson and the counts stand in for 10,000 written-out records, which keeps the
  // fixture small.
  Json::Value rule;
  rule["chapters"] = kChapters;
  rule["lessons"] = kLessonsPerChapter;
  rule["firstChapterId"] = 910001;
  rule["firstLessonId"] = 8000001;
  rule["lesson"] = lesson;
  Json::Value teacher;
  teacher["teacherId"] = 901;
  teacher["teacherName"] = "梅世强";
  teacher["generateChapters"] = rule;
  Json::Value edition;
  edition["myClassId"] = kHeavyClassId;
  edition["myClassName"] = "2024年一级建造师 建设工程经济 全程班";
  edition["yearTh"] = 2024;
  edition["coverPic"] = "/media/cover1.jpg";
  edition["courseNum"] = kHeavyLessons;
  edition["courseExercise"] = "/exercise/" + std::to_string(kHeavyClassId);
  edition["teacher"] = "梅世强";
  edition["downtf"] = 1;
  edition["teacherDetail"].append(teacher);
  Json::Value editions(Json::arrayValue);
  editions.append(edition);
  return editions;
}

}  // namespace

Json::Value HeavyFixture() {
  Json::Value fixture;
  Json::Value account;
  account["username"] = kHeavyUserName;
  account["password"] = kHeavyPassword;
  account["userId"] = std::atoi(kHeavyUserId);
  account["agreements"] = Json::Value(Json::arrayValue);
  account["machines"].append("*");
  const int perGroup = kHeavyClasses / kGroups;
  for (int g = 0; g < kGroups; ++g) {
    Json::Value group;
    // The years cycle through 2024, 2023 and 2022: g = 4 gives 2024 - 1 = 2023.
    group["myClassName"] = std::to_string(2024 - g % 3) + "年一级建造师 第" + std::to_string(g + 1) + "期";
    group["endDateTime"] = "2027-09-30";
    group["xieyiId"] = 7;
    for (int c = 0; c < perGroup; ++c) {
      Json::Value item;
      // Ids run without gaps from 9100 to 9149: g = 2, c = 3 gives 9100 + 10 + 3 = 9113.
      item["myClassId"] = kHeavyClassId + g * perGroup + c;
      item["myClassName"] = kSubjects[c % std::size(kSubjects)] + std::string(" 全程班");
      item["teacher"] = "梅世强";
      group["myClassList"].append(item);
    }
    fixture["groups"][GroupKey(g)] = group;
    account["groups"].append(GroupKey(g));
  }
  fixture["accounts"].append(account);
  // Only the first class gets course details; the other 49 exist just as entries of the list.
  fixture["courses"][std::to_string(kHeavyClassId)] = BigClassEditions();
  return fixture;
}

// `bigClass` must yield at least kHeavyLessons records, since the lessons below are indexed
// without a check.
void WriteHeavyUserDocuments(const Json::Value& bigClass, const std::string& userFolder) {
  MakePrivateFolder(userFolder, true);
  const Json::Value lessons = ClassLessonRecords(bigClass, userFolder, kClarity);
  // Entered in memory first (no folder: nothing is written), then each pair
  // written once, as the program leaves them after many downloads.
  AppSession session;
  for (int i = 0; i < kHeavyFinished + kHeavyUnfinished; ++i) {
    Json::Value record = DownloadRecordOf(lessons[i], userFolder, kClarity);
    const bool finished = i < kHeavyFinished;
    // Unfinished sizes stay below the total: the largest is 1024 * 199 = 203776 of 283648, and
    // every 200th lesson has 0, as if not begun.
    record["currentsize"] = finished ? "283648" : std::to_string(1024 * (i % 200));
    record["totalsize"] = "283648";
    if (finished) {
      session.downloads.AddDownloaded(record);
    } else {
      session.downloads.AddDownloading(record);
    }
  }
  session.SetUserFolder(userFolder);
  session.downloads.SaveDownloaded();
  session.downloads.SaveDownloading();
  // The history keeps the latest lessons played, some of them downloaded.
  std::tm played{};
  // std::tm counts years from 1900 and months from 0, so 11 is December.
  played.tm_year = 2026 - 1900;
  played.tm_mon = 11;
  played.tm_mday = 1;
  // Two entries more than the history keeps, so it ends up full and its limit is put to use.
  for (unsigned i = 0; i < kMaxHistoryEntries + 2; ++i) {
    played.tm_hour = 8 + static_cast<int>(i);
    // Steps of 997 spread the entries over the class: 0, 997 and 1994 are finished downloads, 2991
    // is not downloaded. As 997 and 10000 share no factor, no lesson repeats within 10,000 steps.
    AddHistoryEntry(session, MakeHistoryEntry(lessons[i * 997 % kHeavyLessons], played));
  }
}
