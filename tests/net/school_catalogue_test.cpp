// The demo school's catalogue: the chapter rule that makes a big class out of
// a few fixture lines, and the default fixture and media as orvik-school
// serves them, which hold every case the client's catalogue pages and its
// player meet.
#include <gtest/gtest.h>

#include <httplib.h>
#include <json/reader.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "service/school_service.h"

namespace {

Json::Value Parse(const std::string& text) {
  Json::Value value;
  Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  if (!reader->parse(text.data(), text.data() + text.size(), &value, nullptr)) return Json::Value("unparsable");
  return value;
}

// A fixture of one account that bought class 1, whose only teacher carries `rule`.
Json::Value FixtureWithRule(const std::string& rule) {
  return Parse(R"({"accounts": [{"username": "u", "password": "p", "userId": 1, "groups": ["g"]}],
                   "groups": {"g": {"myClassName": "组", "endDateTime": "2030-01-01", "xieyiId": 1,
                                    "myClassId": 1, "teacher": "甲"}},
                   "courses": {"1": [{"myClassId": 1, "downtf": 1, "teacherDetail": [
                     {"teacherId": 7, "teacherName": "甲", "chapterList": [
                       {"id": 5, "chapterName": "导论", "detailList": [{"dCourseId": 99, "subject": "开课"}]}],
                      "generateChapters": )" +
               rule + "}]}]}}");
}

TEST(SchoolChapterRule, AppendsNumberedChaptersAfterTheListedOnes) {
  std::string error;
  const std::optional<School> school =
      School::FromJson(FixtureWithRule(R"({"chapters": 3, "lessons": 4, "firstChapterId": 50, "firstLessonId": 1000,
                          "lesson": {"chaoqingUrl": "/media/x.mp4", "duration": 4}})"),
                       error);
  ASSERT_TRUE(school) << error;
  const std::optional<Json::Value> detail = school->CourseDetail(school->Accounts()[0], 1, "http://h");
  ASSERT_TRUE(detail);
  const Json::Value& teacher = (*detail)[0]["teacherDetail"][0];
  EXPECT_FALSE(teacher.isMember("generateChapters"));
  const Json::Value& chapters = teacher["chapterList"];
  ASSERT_EQ(chapters.size(), 4u);
  EXPECT_EQ(chapters[0]["chapterName"].asString(), "导论");
  int lessonId = 1000;
  for (Json::ArrayIndex c = 1; c < chapters.size(); ++c) {
    EXPECT_EQ(chapters[c]["id"].asInt(), static_cast<int>(49 + c));
    EXPECT_EQ(chapters[c]["chapterName"].asString(), "第" + std::to_string(c) + "章");
    const Json::Value& lessons = chapters[c]["detailList"];
    ASSERT_EQ(lessons.size(), 4u);
    for (Json::ArrayIndex l = 0; l < lessons.size(); ++l) {
      EXPECT_EQ(lessons[l]["dCourseId"].asInt(), lessonId++);
      EXPECT_EQ(lessons[l]["orders"].asInt(), static_cast<int>(l + 1));
      EXPECT_EQ(lessons[l]["subject"].asString(), "第" + std::to_string(c) + "章 第" + std::to_string(l + 1) + "讲");
      EXPECT_EQ(lessons[l]["chaoqingUrl"].asString(), "http://h/media/x.mp4");
      EXPECT_EQ(lessons[l]["duration"].asInt(), 4);
    }
  }
  // Generated lessons are lessons of their edition like any other.
  EXPECT_TRUE(school->Downloadable(1, 1011));
  EXPECT_FALSE(school->Downloadable(1, 1012));
}

TEST(SchoolChapterRule, MalformedRulesAreRefusedAtLoad) {
  const struct {
    const char* rule;
    bool loads;
  } cases[] = {
      {R"({"chapters": 1, "lessons": 1, "firstChapterId": 1, "firstLessonId": 1})", true},
      {R"(5)", false},
      {R"({"chapters": 0, "lessons": 1, "firstChapterId": 1, "firstLessonId": 1})", false},
      {R"({"chapters": 1, "firstChapterId": 1, "firstLessonId": 1})", false},
      {R"({"chapters": 1, "lessons": 1, "firstChapterId": 1, "firstLessonId": "1"})", false},
      {R"({"chapters": 1, "lessons": 1, "firstChapterId": 1, "firstLessonId": 1, "lesson": []})", false},
      {R"({"chapters": 1000, "lessons": 1000, "firstChapterId": 1, "firstLessonId": 1})", false},
      {R"({"chapters": 2, "lessons": 1000, "firstChapterId": 1, "firstLessonId": 2147483000})", false},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(School::FromJson(FixtureWithRule(c.rule), error).has_value(), c.loads) << c.rule;
    if (!c.loads) {
      EXPECT_NE(error.find("generateChapters"), std::string::npos) << c.rule << ": " << error;
    }
  }
}

// Width and height of a PNG or JPEG picture; {0, 0} for anything else.
std::pair<int, int> PictureSize(const std::string& bytes) {
  const auto byte = [&bytes](size_t at) { return static_cast<unsigned char>(bytes[at]); };
  const auto big16 = [&byte](size_t at) { return byte(at) << 8 | byte(at + 1); };
  if (bytes.size() >= 24 && bytes.starts_with("\x89PNG\r\n\x1a\n") && bytes.compare(12, 4, "IHDR") == 0) {
    return {big16(16) << 16 | big16(18), big16(20) << 16 | big16(22)};
  }
  if (bytes.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return {0, 0};
  for (size_t at = 2; at + 9 < bytes.size(); at += 2 + big16(at + 2)) {
    if (byte(at) != 0xFF) return {0, 0};
    const int marker = byte(at + 1);
    const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (startOfFrame) return {big16(at + 7), big16(at + 5)};
  }
  return {0, 0};
}

// What the player needs of an MP4 clip: its top-level boxes in order (the
// index, "moov", before the media data, "mdat", lets it start streaming at
// once), the frame size of its video track, whether it has a sound track, and
// its length.
struct ClipFacts {
  std::string boxes;  // "ftyp moov free mdat"
  int width = 0, height = 0;
  bool sound = false;
  double seconds = 0;
};

class Mp4Reader {
 public:
  explicit Mp4Reader(const std::string& bytes) : bytes_(bytes) {}

  ClipFacts Read() {
    ClipFacts facts;
    Walk(0, bytes_.size(), [&](const std::string& type, size_t begin, size_t end) {
      facts.boxes += (facts.boxes.empty() ? "" : " ") + type;
      if (type == "moov") ReadMovie(begin, end, facts);
    });
    return facts;
  }

 private:
  std::uint64_t Big(size_t at, int length) const {
    std::uint64_t value = 0;
    for (int i = 0; i < length; ++i) value = value << 8 | static_cast<unsigned char>(bytes_[at + i]);
    return value;
  }

  // Calls visit(type, payload begin, payload end) for each box in [begin, end).
  template <typename Visit>
  void Walk(size_t begin, size_t end, Visit visit) const {
    for (size_t at = begin; at + 8 <= end;) {
      std::uint64_t size = Big(at, 4);
      size_t header = 8;
      if (size == 1 && at + 16 <= end) {
        size = Big(at + 8, 8);
        header = 16;
      } else if (size == 0) {
        size = end - at;
      }
      if (size < header || size > end - at) return;
      visit(bytes_.substr(at + 4, 4), at + header, at + size);
      at += size;
    }
  }

  void ReadMovie(size_t begin, size_t end, ClipFacts& facts) const {
    Walk(begin, end, [&](const std::string& type, size_t from, size_t to) {
      if (type == "mvhd" && to - from >= 32) {
        const bool wide = bytes_[from] == 1;
        const std::uint64_t scale = wide ? Big(from + 20, 4) : Big(from + 12, 4);
        const std::uint64_t duration = wide ? Big(from + 24, 8) : Big(from + 16, 4);
        if (scale > 0) facts.seconds = static_cast<double>(duration) / static_cast<double>(scale);
      } else if (type == "trak") {
        ReadTrack(from, to, facts);
      }
    });
  }

  // A track's handler ("vide", "soun") is in trak/mdia/hdlr; its frame size,
  // 16.16 fixed point, ends its trak/tkhd.
  void ReadTrack(size_t begin, size_t end, ClipFacts& facts) const {
    std::string handler;
    int width = 0, height = 0;
    Walk(begin, end, [&](const std::string& type, size_t from, size_t to) {
      if (type == "tkhd" && to - from >= 84) {
        width = static_cast<int>(Big(to - 8, 4) >> 16);
        height = static_cast<int>(Big(to - 4, 4) >> 16);
      } else if (type == "mdia") {
        Walk(from, to, [&](const std::string& inner, size_t at, size_t stop) {
          if (inner == "hdlr" && stop - at >= 12) handler = bytes_.substr(at + 8, 4);
        });
      }
    });
    if (handler == "vide") {
      facts.width = width;
      facts.height = height;
    }
    if (handler == "soun") facts.sound = true;
  }

  const std::string& bytes_;
};

// orvik-school as a developer starts it: the default fixture and media.
class DemoSchool : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    std::optional<School> school = School::Load(SCHOOL_DATA "fixtures/school.json", error);
    MediaLibrary media;
    ASSERT_TRUE(school) << error;
    ASSERT_TRUE(media.Load(SCHOOL_DATA "media", error)) << error;
    service_ = new SchoolService(std::move(*school), std::move(media));
    port_ = service_->Start("127.0.0.1", 0);
    ASSERT_GT(port_, 0);
  }
  static void TearDownTestSuite() {
    delete service_;
    service_ = nullptr;
  }

  DemoSchool() : client("127.0.0.1", port_) {}

  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Logs in; the session cookie ("ORVIKSID=...").
  std::string Login(const std::string& name, const std::string& password) {
    const auto result =
        client.Get("/account/login", httplib::Params{{"username", name}, {"pwd", password}}, httplib::Headers{});
    if (!result) return "";
    const std::string cookie = result->get_header_value("Set-Cookie");
    return cookie.substr(0, cookie.find(';'));
  }

  Json::Value Get(const std::string& path, const std::string& cookie) {
    const auto result = client.Get(path, {{"Cookie", cookie}});
    return result ? Parse(result->body) : Json::Value();
  }

  // Every lesson of every edition of the account's classes, with its class id.
  std::vector<std::pair<int, Json::Value>> Lessons(const std::string& cookie) {
    std::vector<std::pair<int, Json::Value>> lessons;
    const Json::Value groups = Get("/study/course/courseList", cookie)["list"];
    for (const Json::Value& group : groups) {
      Json::Value classes = group["myClassList"];
      if (!group.isMember("myClassList")) classes.append(group);
      for (const Json::Value& item : classes) {
        const int classId = item["myClassId"].asInt();
        const Json::Value editions = Get("/study/course/detail/" + std::to_string(classId), cookie)["list"];
        for (const Json::Value& edition : editions) {
          for (const Json::Value& teacher : edition["teacherDetail"]) {
            for (const Json::Value& chapter : teacher["chapterList"]) {
              for (const Json::Value& lesson : chapter["detailList"]) lessons.emplace_back(classId, lesson);
            }
          }
        }
      }
    }
    return lessons;
  }

  // The clip behind a URL of the service, fetched with a range as a player does.
  std::optional<ClipFacts> Clip(const std::string& url, std::string* contentType = nullptr) {
    const std::string path = url.starts_with(Base()) ? url.substr(Base().size()) : url;
    const auto result = client.Get(path, {{"Range", "bytes=0-"}});
    if (!result || result->status != 206) return std::nullopt;
    if (contentType) *contentType = result->get_header_value("Content-Type");
    return Mp4Reader(result->body).Read();
  }

  static SchoolService* service_;
  static int port_;
  httplib::Client client;
};

constexpr const char* kClarityKeys[] = {"freelistenUrl", "chaoqingUrl", "liuchangUrl"};

SchoolService* DemoSchool::service_ = nullptr;
int DemoSchool::port_ = -1;

// The kinds of groups in zhangsan's class list, in its order: the classes of a
// group ("-" for none), or "self N" for a group that is itself class N.
TEST_F(DemoSchool, ZhangsanSeesEveryKindOfGroupAndClass) {
  const std::string cookie = Login("zhangsan", "qelo2024");
  const Json::Value classes = Get("/study/course/courseList", cookie);
  ASSERT_EQ(classes["s"].asInt(), 10006);
  const struct {
    const char* classes;
    const char* endDateTime;
    int xieyiId;
  } groups[] = {
      {"3011 3012 3013", "2025-09-30", 7},
      {"4021 4022", "2025-12-31", 0},
      {"self 5001", "2025-05-31", 3},
      {"6011 6012 6013 6014 6015", "2026-06-30", 5},
      {"-", "2026-09-30", 2},
      {"self 7001", "2016-12-31", 4},
      {"self 8001", "2026-11-30", 6},
  };
  ASSERT_EQ(classes["list"].size(), std::size(groups));
  for (Json::ArrayIndex i = 0; i < std::size(groups); ++i) {
    const Json::Value& group = classes["list"][i];
    std::string ids;
    if (!group.isMember("myClassList")) ids = "self " + std::to_string(group["myClassId"].asInt());
    for (const Json::Value& item : group["myClassList"]) ids += (ids.empty() ? "" : " ") + item["myClassId"].asString();
    if (group.isMember("myClassList") && ids.empty()) ids = "-";
    EXPECT_EQ(ids, groups[i].classes) << i;
    EXPECT_EQ(group["endDateTime"].asString(), groups[i].endDateTime) << i;
    EXPECT_EQ(group["xieyiId"].asInt(), groups[i].xieyiId) << i;
  }

  // Each class: the answer of its course detail and the teachers of each edition.
  const struct {
    int classId;
    int status;
    const char* teachers;
  } details[] = {
      {3011, 10006, "2 3"}, {4021, 10006, "2"}, {5001, 10006, "3"}, {6011, 10006, "4 0 1"}, {6012, 10006, "1 2 1 1"},
      {6013, 10006, "2"},   {6014, 10006, ""},  {6015, 10005, ""},  {7001, 10006, "1"},     {8001, 10006, "1"},
  };
  for (const auto& d : details) {
    const Json::Value answer = Get("/study/course/detail/" + std::to_string(d.classId), cookie);
    EXPECT_EQ(answer["s"].asInt(), d.status) << d.classId;
    std::string teachers;
    for (const Json::Value& edition : answer["list"]) {
      teachers += (teachers.empty() ? "" : " ") + std::to_string(edition["teacherDetail"].size());
    }
    EXPECT_EQ(teachers, d.teachers) << d.classId;
  }
}

TEST_F(DemoSchool, TheAgreementGateAnswersAsEachAccountAccepted) {
  const struct {
    const char* name;
    const char* password;
    int classId;
    int status;
  } cases[] = {
      {"zhangsan", "qelo2024", 4021, 10006},  // accepted
      {"zhangsan", "qelo2024", 4022, 10004},  // refused
      {"王小明", "xm@2024", 4021, 10004},     // not bought
      {"lisi", "123456", 5001, 10004},        // bought, never accepted
  };
  for (const auto& c : cases) {
    const std::string cookie = Login(c.name, c.password);
    EXPECT_EQ(Get("/study/isprotocol?myclassid=" + std::to_string(c.classId), cookie)["s"].asInt(), c.status)
        << c.name << " " << c.classId;
  }
}

TEST_F(DemoSchool, CoversAreServedAsPicturesOfTheirSize) {
  const struct {
    const char* cover;  // as in the fixture
    int status;
    const char* contentType;
    int width, height;
  } covers[] = {
      {"/media/cover1.jpg", 200, "image/jpeg", 410, 260},
      {"/media/cover2.jpg", 200, "image/jpeg", 410, 260},
      {"/media/cover3.jpg", 200, "image/jpeg", 410, 260},
      {"/media/cover-square.png", 200, "image/png", 300, 300},
      {"/media/cover-small.jpg", 200, "image/jpeg", 205, 130},
      {"/media/cover-large.jpg", 200, "image/jpeg", 820, 520},
      {"/media/cover-missing.jpg", 404, "", 0, 0},
  };
  for (const auto& c : covers) {
    const auto result = client.Get(c.cover);
    ASSERT_TRUE(result) << c.cover;
    EXPECT_EQ(result->status, c.status) << c.cover;
    if (c.status != 200) continue;
    EXPECT_EQ(result->get_header_value("Content-Type"), c.contentType) << c.cover;
    EXPECT_EQ(result->get_header_value("Content-Length"), std::to_string(result->body.size())) << c.cover;
    EXPECT_EQ(PictureSize(result->body), std::make_pair(c.width, c.height)) << c.cover;
  }

  // Every cover of zhangsan's editions is one of those, or none ("") at all,
  // and each kind of cover is there.
  const std::string cookie = Login("zhangsan", "qelo2024");
  std::map<std::string, int> seen;
  const Json::Value groups = Get("/study/course/courseList", cookie)["list"];
  for (const Json::Value& group : groups) {
    Json::Value classes = group["myClassList"];
    if (!group.isMember("myClassList")) classes.append(group);
    for (const Json::Value& item : classes) {
      const Json::Value editions = Get("/study/course/detail/" + item["myClassId"].asString(), cookie)["list"];
      for (const Json::Value& edition : editions) {
        if (!edition["coverPic"].isString()) continue;  // the edition of wrong-typed members
        std::string cover = edition["coverPic"].asString();
        if (cover.starts_with(Base())) cover.erase(0, Base().size());
        ++seen[cover];
      }
    }
  }
  EXPECT_EQ(seen.count(""), 1u);
  for (const auto& c : covers) EXPECT_GE(seen[c.cover], 1) << c.cover;
  EXPECT_EQ(seen.size(), std::size(covers) + 1);
}

TEST_F(DemoSchool, TheBigClassHasItsThousandsOfLessonsInOrder) {
  const std::string cookie = Login("zhangsan", "qelo2024");
  const Json::Value detail = Get("/study/course/detail/8001", cookie);
  ASSERT_EQ(detail["list"].size(), 1u);
  ASSERT_EQ(detail["list"][0]["teacherDetail"].size(), 1u);
  const Json::Value& chapters = detail["list"][0]["teacherDetail"][0]["chapterList"];
  ASSERT_EQ(chapters.size(), 100u);
  int chapterId = 9001, lessonId = 700001, lessonCount = 0;
  for (const Json::Value& chapter : chapters) {
    EXPECT_EQ(chapter["id"].asInt(), chapterId++);
    ASSERT_EQ(chapter["detailList"].size(), 30u);
    int orders = 1;
    for (const Json::Value& lesson : chapter["detailList"]) {
      ASSERT_EQ(lesson["dCourseId"].asInt(), lessonId++);
      ASSERT_EQ(lesson["orders"].asInt(), orders++);
      ASSERT_EQ(lesson["chaoqingUrl"].asString(), Base() + "/media/lesson1-1.mp4");
      ++lessonCount;
    }
  }
  EXPECT_EQ(lessonCount, 3000);
  // The last of them may be downloaded like any lesson of a downloadable edition.
  EXPECT_EQ(Get("/study/downlog?machine=pc&code=AABBCCDDEEFF&dcourseid=703000&myclassid=8001", cookie)["s"].asInt(),
            10006);
  EXPECT_EQ(client.Get("/media/lesson1-1.mp4")->status, 200);
}

// Every video a lesson of zhangsan names is an MP4 the player can stream:
// served in ranges as video/mp4, the index first, a picture and a sound
// track, as long as the lesson says. The clarities of a lesson are files of
// their own in different frame sizes, so that a change of clarity shows.
TEST_F(DemoSchool, EveryVideoOfZhangsansLessonsIsAStreamableClip) {
  const std::string cookie = Login("zhangsan", "qelo2024");
  std::map<std::string, ClipFacts> clips;
  int lessonsWithThreeClarities = 0;
  for (const auto& [classId, lesson] : Lessons(cookie)) {
    const std::string name = std::to_string(classId) + "/" + lesson["dCourseId"].asString();
    std::set<std::string> urls;
    std::set<std::pair<int, int>> sizes;
    for (const char* key : kClarityKeys) {
      if (!lesson[key].isString() || lesson[key].asString().empty()) continue;  // a lesson without that clarity
      const std::string url = lesson[key].asString();
      if (!clips.contains(url)) {
        std::string contentType;
        const std::optional<ClipFacts> clip = Clip(url, &contentType);
        ASSERT_TRUE(clip) << name << " " << url;
        EXPECT_EQ(contentType, "video/mp4") << url;
        EXPECT_TRUE(clip->boxes.starts_with("ftyp moov")) << url << ": " << clip->boxes;
        EXPECT_NE(clip->boxes.find("mdat"), std::string::npos) << url << ": " << clip->boxes;
        EXPECT_GT(clip->width, 0) << url;
        EXPECT_TRUE(clip->sound) << url;
        clips[url] = *clip;
      }
      const ClipFacts& clip = clips[url];
      urls.insert(url);
      sizes.emplace(clip.width, clip.height);
      if (lesson["duration"].isInt()) {
        EXPECT_NEAR(clip.seconds, lesson["duration"].asInt(), 0.5) << name << " " << url;
      }
    }
    const bool allThree = std::all_of(std::begin(kClarityKeys), std::end(kClarityKeys), [&lesson](const char* key) {
      return lesson[key].isString() && !lesson[key].asString().empty();
    });
    if (!allThree) continue;
    ++lessonsWithThreeClarities;
    EXPECT_EQ(urls.size(), 3u) << name;
    EXPECT_EQ(sizes.size(), 3u) << name;
  }
  EXPECT_GT(lessonsWithThreeClarities, 0);
  EXPECT_GE(clips.size(), 24u);  // the three clarities of lesson1-3, long, hd and short1-3
}

// The clips made for playback, and the lessons of 3011 and 6011 that name
// them: a long one for elapsed and total times, a 720p one at 25 frames a
// second for CPU and memory figures, short ones for the end of a lesson.
TEST_F(DemoSchool, PlaybackClipsHaveTheirSizesAndLengths) {
  const struct {
    const char* stem;
    double seconds;
    std::pair<int, int> sizes[3];  // of clarity 0, 1, 2
  } clips[] = {
      {"lesson1", 4, {{480, 270}, {640, 360}, {320, 180}}}, {"lesson2", 4, {{480, 270}, {640, 360}, {320, 180}}},
      {"lesson3", 4, {{480, 270}, {640, 360}, {320, 180}}}, {"long", 100, {{480, 270}, {640, 360}, {320, 180}}},
      {"hd", 20, {{480, 270}, {1280, 720}, {320, 180}}},    {"short1", 2, {{480, 270}, {640, 360}, {320, 180}}},
      {"short2", 3, {{480, 270}, {640, 360}, {320, 180}}},  {"short3", 2, {{480, 270}, {640, 360}, {320, 180}}},
  };
  for (const auto& c : clips) {
    for (int clarity = 0; clarity < 3; ++clarity) {
      const std::string url = "/media/" + std::string(c.stem) + "-" + std::to_string(clarity) + ".mp4";
      const std::optional<ClipFacts> clip = Clip(url);
      ASSERT_TRUE(clip) << url;
      EXPECT_EQ(std::make_pair(clip->width, clip->height), c.sizes[clarity]) << url;
      EXPECT_NEAR(clip->seconds, c.seconds, 0.5) << url;
    }
  }

  const struct {
    int classId, lessonId;
    const char* stem;
  } lessons[] = {
      {3011, 52001, "long"},   {3011, 52002, "hd"},     {3011, 52003, "short1"}, {3011, 52004, "short2"},
      {3011, 52005, "short3"}, {6011, 53001, "short1"}, {6011, 53002, "short2"}, {6011, 53003, "short3"},
      {6011, 53004, "long"},   {6011, 53005, "hd"},
  };
  std::map<int, Json::Value> found;
  for (const auto& [classId, lesson] : Lessons(Login("zhangsan", "qelo2024"))) {
    if (lesson["dCourseId"].isInt()) found[lesson["dCourseId"].asInt()] = lesson;
  }
  for (const auto& l : lessons) {
    ASSERT_TRUE(found.contains(l.lessonId)) << l.lessonId;
    for (int clarity = 0; clarity < 3; ++clarity) {
      EXPECT_EQ(found[l.lessonId][kClarityKeys[clarity]].asString(),
                Base() + "/media/" + l.stem + "-" + std::to_string(clarity) + ".mp4")
          << l.lessonId;
    }
  }
}

// The purchase check before playing: bought classes and their editions pass;
// zhangsan's purchase of 3013 was revoked, though the class is still listed
// with its lessons.
TEST_F(DemoSchool, ThePurchaseCheckAnswersPerClass) {
  const struct {
    const char* name;
    const char* password;
    const char* classId;
    int status;
  } cases[] = {
      {"zhangsan", "qelo2024", "3011", 10006}, {"zhangsan", "qelo2024", "3001", 10006},  // an older edition
      {"zhangsan", "qelo2024", "3012", 10006}, {"zhangsan", "qelo2024", "6011", 10006},
      {"zhangsan", "qelo2024", "6211", 10006}, {"zhangsan", "qelo2024", "8001", 10006},
      {"zhangsan", "qelo2024", "3013", 10004},                                        // revoked
      {"zhangsan", "qelo2024", "9999", 10004},                                        // not bought
      {"zhangsan", "qelo2024", "x", 10007},    {"王小明", "xm@2024", "3013", 10006},  // his purchase holds
      {"lisi", "123456", "3011", 10004},       {"lisi", "123456", "5001", 10006},
  };
  for (const auto& c : cases) {
    const std::string cookie = Login(c.name, c.password);
    EXPECT_EQ(Get(std::string("/study/study/isbuy?myclassid=") + c.classId, cookie)["s"].asInt(), c.status)
        << c.name << " " << c.classId;
  }

  const std::string cookie = Login("zhangsan", "qelo2024");
  const Json::Value detail = Get("/study/course/detail/3013", cookie);
  EXPECT_EQ(detail["s"].asInt(), 10006);
  const Json::Value& lesson = detail["list"][0]["teacherDetail"][0]["chapterList"][0]["detailList"][0];
  EXPECT_EQ(lesson["dCourseId"].asInt(), 52021);
  EXPECT_TRUE(Clip(lesson["chaoqingUrl"].asString()));
}

}  // namespace
