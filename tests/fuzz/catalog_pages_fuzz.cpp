// A class list and a course detail answer as the catalogue's pages read them:
// the class list page builds its group and class rows, the class page shows
// each edition with its teachers and lesson tree. Every class row opens a
// class by an id the list held, and every lesson row, checked, hands over a
// lesson record that reads back.

#include <cstdlib>
#include <optional>
#include <string>

#include <json/value.h>

#include "catalog/class_detail_panel.h"
#include "catalog/class_list_panel.h"
#include "net/service_requests.h"
#include "store/app_session.h"
#include "store/documents.h"
#include "store/json_read.h"
#include "store/lesson_record.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/qt_leaks.h"
#include "ui/runtime/ui_runtime.h"
#include "ui/runtime/window.h"
#include "ui/skin/controls.h"
#include "window/lesson_rows.h"
#include "window/messages.h"
#include "window/typed_message.h"

namespace {

// The main window the pages live in; it keeps the records of the checked
// lessons the class page asks to download and answers nothing else.
class MainStandIn : public CWindowWnd {
 public:
  Json::Value checkedLessons;

 protected:
  const char* GetWindowClassName() const override { return "mainstandin"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_DOWNLOAD_CHECKED) checkedLessons = *PayloadOf<WM_DOWNLOAD_CHECKED>(wParam);
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  }
};

// Made once and kept for the life of the process (destroying a page ends the
// message loops).
UiRuntime* g_runtime = nullptr;
MainStandIn* g_main = nullptr;
ClassPanel0* g_classList = nullptr;
ClassPanel1* g_classPage = nullptr;

CListUI* WholeList(WindowImplBase& page) {
  return dynamic_cast<CListUI*>(page.PaintManager().FindControl("wholelist"));
}

// The class rows the list must show: one per member with an id, a group
// without a list of members being its own one member.
int ExpectedClassRows(const Json::Value& classes) {
  int rows = 0;
  for (const Json::Value& group : ReadArray(classes, "list")) {
    if (!group.isObject()) continue;
    const Json::Value* members = FindMember(group, "myClassList");
    if (members == nullptr || !members->isArray()) {
      rows += ReadId(group, "myClassId") ? 1 : 0;
      continue;
    }
    for (const Json::Value& item : *members) rows += ReadId(item, "myClassId") ? 1 : 0;
  }
  return rows;
}

void CheckClassList(const Json::Value& classes) {
  AppSession::Instance().classesDoc = classes;
  g_classList->BuildClassList();
  CListUI* list = WholeList(*g_classList);
  int classRows = 0;
  for (int i = 0; i < list->GetCount(); ++i) {
    const std::string userData = list->GetItemAt(i)->GetUserData();
    if (userData.empty()) continue;  // a group row
    ++classRows;
    Json::Value data;
    FUZZ_CHECK(ParseDocumentText(userData, data));
    FUZZ_CHECK(!ReadString(data, "id").empty() && !ReadString(data, "xieyiid").empty());
  }
  FUZZ_CHECK(classRows == ExpectedClassRows(classes));
}

void CheckClassPage(Json::Value detail) {
  // A cover is fetched from the network, which the fuzzer leaves out.
  if (const Json::Value* editions = FindMember(detail, "list"); editions != nullptr && editions->isArray()) {
    for (Json::Value& edition : detail["list"]) {
      if (edition.isObject()) edition.removeMember("coverPic");
    }
  }
  AppSession::Instance().currentClassDoc = std::move(detail);
  for (int edition = 0; edition < 3; ++edition) {
    g_classPage->ShowEdition(edition);
    CListUI* list = WholeList(*g_classPage);
    const ListRowSource* tree = list->GetRowSource();
    FUZZ_CHECK(tree != nullptr);
    int lessonRows = 0;
    for (int i = 0; i < tree->RowCount(); ++i) lessonRows += tree->RowKind(i) == LessonTree::kLessonRow;
    CPaintManagerUI& manager = g_classPage->PaintManager();
    manager.SendNotify(manager.FindControl("quanxuan"), DUI_MSGTYPE_CLICK);  // checks every lesson
    g_main->checkedLessons = Json::Value();
    manager.SendNotify(manager.FindControl("quedingxiazai"), DUI_MSGTYPE_CLICK);
    FUZZ_CHECK(g_main->checkedLessons.size() == static_cast<Json::ArrayIndex>(lessonRows));
    for (const Json::Value& record : g_main->checkedLessons) {
      FUZZ_CHECK(ParseLessonRecord(LessonRecordText(record)));
      const int row = g_classPage->LessonRowIndex(record["courseid"].asString());
      FUZZ_CHECK(row >= 0 && IsLessonRow(list->ScrollRowIntoView(row)));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  unsetenv("ORVIK_AUTOMATION");
  g_runtime = new UiRuntime(*argc, *argv);
  CPaintManagerUI::SetResourcePath(ORVIK_SKIN_DIR);
  g_main = new MainStandIn;
  FUZZ_CHECK(g_main->Create(nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 0, 1030, 650) != nullptr);
  g_classList = new ClassPanel0;
  g_classList->CreatePanel(*g_main, 100, 38);
  g_classPage = new ClassPanel1;
  g_classPage->CreatePanel(*g_main, 100, 38);
  FUZZ_CHECK(WholeList(*g_classList) != nullptr && WholeList(*g_classPage) != nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size) {
  Json::Value answer;
  if (!ParseServiceAnswer(InputText(data, size), answer)) return 0;
  CheckClassList(answer);
  CheckClassPage(std::move(answer));
  UiRuntime::ProcessPendingMessages();
  return 0;
}
