// Catalogue figures, with the built skins: the class page of one edition with
// 3,000 lessons (one teacher, 100 chapters of 30) from ShowEdition to the
// first painted page; switching teacher (and back) with 3,000 rows; the
// class list of 200 classes in 20 groups from BuildClassList to its first
// paint. Prints the resident memory the 3,000-row page adds.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QImage>
#include <QPainter>
#include <string>

#include "bench/bench_support.h"
#include "catalog/class_detail_panel.h"
#include "catalog/class_list_panel.h"
#include "store/app_session.h"
#include "ui/runtime/native_host.h"
#include "ui/runtime/ui_runtime.h"
#include "ui/skin/controls.h"

namespace {

constexpr int kChapters = 100;
constexpr int kLessonsPerChapter = 30;

// Holds the pages as the main window does.
class Host : public CWindowWnd {
 protected:
  const char* GetWindowClassName() const override { return "benchhost"; }
};

Json::Value Teacher(const char* name, int id, int chapters) {
  Json::Value teacher;
  teacher["teacherName"] = name;
  teacher["teacherId"] = id;
  Json::Value& chapterList = teacher["chapterList"] = Json::Value(Json::arrayValue);
  for (int c = 0; c < chapters; ++c) {
    Json::Value chapter;
    chapter["id"] = id * 1000 + c;
    chapter["chapterName"] = "第" + std::to_string(c + 1) + "章 建设工程经济";
    Json::Value& lessons = chapter["detailList"] = Json::Value(Json::arrayValue);
    for (int l = 0; l < kLessonsPerChapter; ++l) {
      Json::Value lesson;
      lesson["dCourseId"] = id * 100000 + c * kLessonsPerChapter + l;
      lesson["subject"] = "第" + std::to_string(l + 1) + "讲 资金的时间价值";
      lesson["orders"] = l + 1;
      lesson["chaoqingUrl"] = "http://127.0.0.1/media/lesson.mp4";
      lessons.append(lesson);
    }
    chapterList.append(chapter);
  }
  return teacher;
}

// One edition: a teacher of 100 chapters of 30 lessons and a second, small one.
Json::Value LargeClass() {
  Json::Value edition;
  edition["myClassId"] = 9001;
  edition["myClassName"] = "2024年一级建造师 建设工程经济";
  edition["yearTh"] = 2024;
  edition["courseNum"] = kChapters * kLessonsPerChapter;
  edition["teacher"] = "梅世强";
  edition["downtf"] = 1;
  edition["teacherDetail"].append(Teacher("梅世强", 1, kChapters));
  edition["teacherDetail"].append(Teacher("龙炎飞", 2, 1));
  Json::Value answer;
  answer["s"] = 10006;
  answer["list"].append(edition);
  return answer;
}

Json::Value ClassList() {
  Json::Value answer;
  answer["s"] = 10006;
  for (int g = 0; g < 20; ++g) {
    Json::Value group;
    group["myClassName"] = "2024年一级建造师 第" + std::to_string(g + 1) + "组";
    group["endDateTime"] = "2025-09-30";
    group["xieyiId"] = 7;
    for (int c = 0; c < 10; ++c) {
      Json::Value item;
      item["myClassId"] = g * 100 + c;
      item["myClassName"] = "建设工程项目管理 " + std::to_string(c + 1);
      item["teacher"] = "龙炎飞";
      group["myClassList"].append(item);
    }
    answer["list"].append(group);
  }
  return answer;
}

void Paint(WindowImplBase& page) {
  static QImage target(930, 612, QImage::Format_ARGB32_Premultiplied);
  page.PaintManager().UpdateLayout();
  QPainter painter(&target);
  PaintRequest request{&painter, RECT{0, 0, 930, 612}};
  LRESULT result = 0;
  page.PaintManager().MessageHandler(WM_PAINT, reinterpret_cast<WPARAM>(&request), 0, result);
}

Host* g_host = nullptr;
ClassPanel1* g_classPage = nullptr;
ClassPanel0* g_listPage = nullptr;

void BM_ShowEditionOf3000Lessons(benchmark::State& state) {
  for (auto _ : state) {
    g_classPage->ShowEdition(0);
    Paint(*g_classPage);
    UiRuntime::ProcessPendingMessages();  // removed rows are destroyed here
  }
}
BENCHMARK(BM_ShowEditionOf3000Lessons)->Unit(benchmark::kMillisecond);

void BM_SwitchTeacherWith3000Rows(benchmark::State& state) {
  g_classPage->ShowEdition(0);
  for (auto _ : state) {
    g_classPage->BuildLessonTree("龙炎飞");
    Paint(*g_classPage);
    g_classPage->BuildLessonTree("梅世强");
    Paint(*g_classPage);
    UiRuntime::ProcessPendingMessages();
  }
  state.counters["switches"] = benchmark::Counter(2, benchmark::Counter::kIsIterationInvariant);
}
BENCHMARK(BM_SwitchTeacherWith3000Rows)->Unit(benchmark::kMillisecond);

void BM_ClassListOf200Classes(benchmark::State& state) {
  for (auto _ : state) {
    g_listPage->BuildClassList();
    Paint(*g_listPage);
    UiRuntime::ProcessPendingMessages();
  }
}
BENCHMARK(BM_ClassListOf200Classes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  UiRuntime runtime(argc, argv);
  CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath());  // the skins beside the program
  AppSession& session = AppSession::Instance();
  session.currentClassDoc = LargeClass();
  session.classesDoc = ClassList();
  session.SetUserFolder("/tmp/");
  g_host = new Host;  // the pages live until the process ends, as in the program
  g_host->Create(nullptr, "bench", WS_OVERLAPPEDWINDOW, 0, 0, 0, 1030, 650);
  g_classPage = new ClassPanel1;
  g_classPage->CreatePanel(*g_host, 100, 38);
  g_listPage = new ClassPanel0;
  g_listPage->CreatePanel(*g_host, 100, 38);

  // Resident memory that the 3,000-row page adds, measured once.
  g_classPage->BuildLessonTree("龙炎飞");
  Paint(*g_classPage);
  UiRuntime::ProcessPendingMessages();
  const long before = ProcessMemoryBytes(getpid(), "VmRSS");
  g_classPage->ShowEdition(0);
  Paint(*g_classPage);
  std::printf("class page with %d lessons: resident memory +%.1f MB\n", kChapters * kLessonsPerChapter,
              double(ProcessMemoryBytes(getpid(), "VmRSS") - before) / (1024 * 1024));

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
