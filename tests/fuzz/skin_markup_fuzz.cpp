// Skin markup text to a control tree (CDialogBuilder), laid out and painted
// offscreen as a window would. A build gives a root exactly when it reports
// no error.

#include <cstdlib>
#include <memory>
#include <string>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/qt_leaks.h"
#include "tests/store/temp_folder.h"
#include "ui/runtime/native_host.h"
#include "ui/runtime/win_messages.h"
#include "ui/skin/controls.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

QApplication* g_application = nullptr;  // kept for the life of the process
std::unique_ptr<TempFolder> g_images;   // the resource path: no image in it

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  g_application = new QApplication(*argc, *argv);
  g_images = std::make_unique<TempFolder>();
  std::atexit([] { g_images.reset(); });
  CPaintManagerUI::SetResourcePath(g_images->path());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size) {
  const std::string xml = InputText(data, size);
  // Image names are paths; the painting must never read a device or a
  // process's files that never end.
  for (const char* system : {"/dev", "/proc", "/sys"}) {
    if (xml.find(system) != std::string::npos) return 0;
  }
  CPaintManagerUI manager;
  CDialogBuilder builder;
  CControlUI* root = builder.CreateFromText(xml, nullptr, &manager);
  FUZZ_CHECK((root != nullptr) == builder.GetLastError().empty());
  if (root == nullptr) return 0;
  FUZZ_CHECK(manager.AttachDialog(root));
  LRESULT result = 0;
  manager.MessageHandler(WM_SIZE, 0, MakeLParam(kWidth, kHeight), result);
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  PaintRequest request{&painter, {0, 0, kWidth, kHeight}};
  manager.MessageHandler(WM_PAINT, reinterpret_cast<WPARAM>(&request), 0, result);
  return 0;
}
