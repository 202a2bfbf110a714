// Lesson-list figures: build 3,000 rows shaped like the catalogue's lesson
// rows, lay them out, paint the visible part once and remove them all.
// Reports the time of a whole pass and the resident memory per row.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <string>
#include <malloc.h>
#include <unistd.h>

#include "ui/base/window_impl_base.h"
#include "ui/runtime/native_host.h"
#include "ui/runtime/ui_runtime.h"

namespace {

constexpr int kRows = 3000;
constexpr int kWidth = 900;
constexpr int kHeight = 600;

class ListWindow : public WindowImplBase {
 protected:
  const char* GetWindowClassName() const override { return "benchlist"; }
  std::string GetSkinFolder() override { return ""; }
  std::string GetSkinFile() override { return "list.xml"; }
};

CControlUI* MakeLessonRow(int index) {
  auto* row = new CHorizontalLayoutUI;
  row->SetFixedHeight(40);
  row->SetBkColor(0xFF323335);
  auto* check = new CCheckBoxUI;
  check->SetName("check0");
  check->SetNormalImage("img/c_chose_01.png");
  check->SetSelectedImage("img/c_chose_02.png");
  check->SetAttribute("width", "15");
  check->SetAttribute("height", "15");
  check->SetPadding({10, 12, 0, 12});
  row->Add(check);
  auto* label = new CLabelUI;
  label->SetName("label0");
  label->SetText("第" + std::to_string(index) + "讲 课程内容");
  label->SetTextColor(0xFFAAAAAA);
  label->SetPadding({20, 0, 0, 0});
  label->SetAttribute("font", "2");
  row->Add(label);
  const struct {
    const char* name;
    const char* image;
    const char* width;
    const char* height;
    const char* pos;
  } buttons[] = {{"downloadBtn", "img/f_download_01.png", "70", "30", "700,5,0,0"},
                 {"downloadedBtn", "img/c_complete.png", "79", "30", "695,5,0,0"},
                 {"goBtn", "img/icon16_play_01.png", "16", "16", "848,12,0,0"}};
  for (const auto& b : buttons) {
    auto* button = new CButtonUI;
    button->SetName(b.name);
    button->SetBkImage(b.image);
    button->SetHotImage(b.image);
    button->SetAttribute("width", b.width);
    button->SetAttribute("height", b.height);
    button->SetFloat(true);
    button->SetAttribute("pos", b.pos);
    row->Add(button);
  }
  auto* progress = new CProgressUI;
  progress->SetName("progress0");
  progress->SetBkImage("img/volume_on_mid.png");
  progress->SetForeImage("img/d_download_mid.png");
  progress->SetAttribute("width", "100");
  progress->SetAttribute("height", "4");
  progress->SetFloat(true);
  progress->SetAttribute("pos", "680,18,0,0");
  progress->SetAttribute("value", std::to_string(index % 100).c_str());
  row->Add(progress);
  row->SetUserData("{\n   \"courseid\" : \"" + std::to_string(index) + "\"\n}\n");
  return row;
}

long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

struct Fixture {
  QTemporaryDir dir;
  ListWindow window;
  CListUI* list = nullptr;

  Fixture() {
    QDir(dir.path()).mkpath("img");
    const char* images[] = {"c_chose_01", "c_chose_02", "f_download_01", "c_complete",
                            "icon16_play_01", "volume_on_mid", "d_download_mid"};
    for (const char* name : images) {
      QImage image(16, 16, QImage::Format_ARGB32);
      image.fill(0xFF7FAF41);
      image.save(dir.filePath(QString("img/") + name + ".png"));
    }
    std::ofstream(dir.filePath("list.xml").toStdString())
        << "<Window size=\"900,600\"><Font id=\"2\" name=\"WenQuanYi Micro Hei\" size=\"12\"/>"
           "<List name=\"wholelist\" childpadding=\"3\" bkcolor=\"#FF222429\"/></Window>";
    CPaintManagerUI::SetResourcePath(dir.path().toStdString() + "/");
    window.Create(nullptr, "bench", WS_OVERLAPPEDWINDOW, 0, 0, 0, kWidth, kHeight);
    list = static_cast<CListUI*>(window.PaintManager().FindControl("wholelist"));
  }

  void Fill() {
    for (int i = 0; i < kRows; ++i) list->Add(MakeLessonRow(i));
  }

  void LayOutAndPaint(QImage& target) {
    window.PaintManager().UpdateLayout();
    QPainter painter(&target);
    PaintRequest request{&painter, RECT{0, 0, kWidth, kHeight}};
    LRESULT result = 0;
    window.PaintManager().MessageHandler(WM_PAINT, reinterpret_cast<WPARAM>(&request), 0, result);
  }

  void Empty() {
    list->RemoveAll();
    UiRuntime::ProcessPendingMessages();  // removed rows are destroyed here
  }
};

Fixture* g_fixture = nullptr;

void BM_LessonListPass(benchmark::State& state) {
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
  QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  for (int i = 0; i < 10; ++i) g_fixture->list->Add(MakeLessonRow(i));
  g_fixture->LayOutAndPaint(target);
  g_fixture->Empty();
  const size_t heapBefore = mallinfo2().uordblks;
  const long residentBefore = ResidentBytes();
  g_fixture->Fill();
  g_fixture->LayOutAndPaint(target);
  const size_t heapAfter = mallinfo2().uordblks;
  const long residentAfter = ResidentBytes();
  g_fixture->Empty();
  std::printf("per lesson row (%d rows): heap %.0f bytes, resident %.0f bytes\n", kRows,
              double(heapAfter - heapBefore) / kRows, double(residentAfter - residentBefore) / kRows);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  UiRuntime runtime(argc, argv);
  Fixture fixture;
  g_fixture = &fixture;
  ReportMemoryPerRow();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
