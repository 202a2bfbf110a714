// Lesson-list figures: build 3,000 rows shaped like the catalogue's lesson
// rows, lay them out, paint the visible part once and remove them all.
// Reports the time of a whole pass and the resident memory per row.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/lesson_row.h"
#include "ui/base/window_impl_base.h"
#include "ui/runtime/native_host.h"
#include "ui/runtime/ui_runtime.h"

namespace {

constexpr int kRows = 3000;
constexpr int kWidth = 900;
constexpr int kHeight = 600;

// The index goes into both strings, so no two of the 3,000 rows carry the same text.
std::string LessonTitle(int index) { return "第" + std::to_string(index) + "讲 课程内容"; }
std::string LessonData(int index) { return "{\n   \"courseid\" : \"" + std::to_string(index) + "\"\n}\n"; }

class ListWindow : public WindowImplBase {
 protected:
  const char* GetWindowClassName() const override { return "benchlist"; }
  std::string GetSkinFolder() override { return ""; }
  std::string GetSkinFile() override { return "list.xml"; }
};

// The second field of statm counts resident pages, not bytes: 5,000 pages of 4,096 bytes give
// 20,480,000. An unreadable file gives 0.
long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// Members are destroyed in reverse order, so the window goes before the folder holding its skin
// and images. `list` is a borrowed pointer into the window's controls.
struct Fixture {
  QTemporaryDir dir;
  ListWindow window;
  CListUI* list = nullptr;

  Fixture() {
    QDir(dir.path()).mkpath("img");
    const char* images[] = {"c_chose_01",     "c_chose_02",     "f_download_01", "f_download_02", "c_complete",
                            "icon16_play_01", "icon16_play_02", "volume_on_mid", "d_download_mid"};
    for (const char* name : images) {
      QImage image(16, 16, QImage::Format_ARGB32);
      image.fill(0xFF7FAF41);
      image.save(dir.filePath(QString("img/") + name + ".png"));
    }
    // The temporary stream closes at the end of this statement, so the whole skin is on disk
    // before the window is created.
    std::ofstream(dir.filePath("list.xml").toStdString())
        << "<Window size=\"900,600\"><Font id=\"2\" name=\"WenQuanYi Micro Hei\" size=\"12\"/>"
           "<List name=\"wholelist\" childpadding=\"3\" bkcolor=\"#FF222429\"/></Window>";
    CPaintManagerUI::SetResourcePath(dir.path().toStdString() + "/");
    window.Create(nullptr, "bench", WS_OVERLAPPEDWINDOW, 0, 0, 0, kWidth, kHeight);
    // The name and control type must match the List element written above, as the cast checks
    // nothing at run time.
    list = static_cast<CListUI*>(window.PaintManager().FindControl("wholelist"));
  }

  void Fill() {
    for (int i = 0; i < kRows; ++i) list->Add(LessonRowWith(LessonTitle(i), LessonData(i)));
  }

  void LayOutAndPaint(QImage& target) {
    window.PaintManager().UpdateLayout();
    QPainter painter(&target);
    // The handler is called directly, so the request and painter on this stack stay valid until it
    // returns.
    PaintRequest request{&painter, RECT{0, 0, kWidth, kHeight}};
    LRESULT result = 0;
    window.PaintManager().MessageHandler(WM_PAINT, reinterpret_cast<WPARAM>(&request), 0, result);
  }

  // Ends each pass, so that the next Fill starts from an empty list and the timed figure includes
  // destroying the rows.
  void Empty() {
    list->RemoveAll();
    UiRuntime::ProcessPendingMessages();  // removed rows are destroyed here
  }
};

Fixture* g_fixture = nullptr;

void BM_LessonListPass(benchmark::State& state) {
  // Made outside the loop to keep its allocation out of the timing.
  QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    g_fixture->Fill();
    g_fixture->LayOutAndPaint(target);
    g_fixture->Empty();
  }
  state.counters["rows"] = kRows;
}
BENCHMARK(BM_LessonListPass)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Memory is measured once, before the timed passes: heap in use and resident
// size with 3,000 rows laid out and painted, minus before, per row. A few rows
// first warm the image cache and the fonts.
void ReportMemoryPerRow() {
  // Allocated and painted before the first readings: its 900 x 600 x 4 = 2,160,000 bytes would
  // otherwise add up to 720 resident bytes per row.
  QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  for (int i = 0; i < 10; ++i) g_fixture->list->Add(LessonRowWith(LessonTitle(i), LessonData(i)));
  g_fixture->LayOutAndPaint(target);
  g_fixture->Empty();
  const size_t heapBefore = mallinfo2().uordblks;
  const long residentBefore = ResidentBytes();
  g_fixture->Fill();
  g_fixture->LayOutAndPaint(target);
  // Read while the rows still exist; Empty comes after both readings.
  const size_t heapAfter = mallinfo2().uordblks;
  const long residentAfter = ResidentBytes();
  g_fixture->Empty();
  std::printf("per lesson row (%d rows): heap %.0f bytes, resident %.0f bytes\n", kRows,
              double(heapAfter - heapBefore) / kRows, double(residentAfter - residentBefore) / kRows);
}

}  // namespace

int main(int argc, char** argv) {
  // Must precede UiRuntime to take effect; a platform already set by the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  UiRuntime runtime(argc, argv);
  Fixture fixture;
  g_fixture = &fixture;
  // Runs ahead of the benchmarks because heap pages left resident by earlier passes could be
  // reused by Fill and hide its growth.
  ReportMemoryPerRow();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
