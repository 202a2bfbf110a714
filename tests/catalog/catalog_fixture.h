#pragma once
// The catalogue's pages as the main window hosts them: children of a
// stand-in for the main window that records what they ask of it. They are
// made once for all tests (destroying a page ends the message loops).

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <json/value.h>

#include "store/app_session.h"
#include "store/documents.h"
#include "ui/runtime/window.h"
#include "ui/skin/controls.h"
#include "window/messages.h"
#include "window/typed_message.h"

// Records the catalogue's messages to the main window.
class MainStandIn : public CWindowWnd {
 public:
  std::vector<std::string> openedClasses;  // WM_OPEN_CLASS
  std::vector<Json::Value> playedLessons;  // WM_PLAY_LESSON
  // WM_DOWNLOAD_LESSON, WM_DOWNLOAD_CHECKED, WM_PAUSE_DOWNLOADS: the message
  // and its records (an array of one for a single lesson).
  std::vector<std::pair<UINT, Json::Value>> downloadRequests;
  int classDetailShown = 0;  // WM_SHOW_CLASS_DETAIL
  int classListAsked = 0;    // WM_SHOW_CLASS_LIST

  void Forget() {
    openedClasses.clear();
    playedLessons.clear();
    downloadRequests.clear();
    classDetailShown = classListAsked = 0;
  }

 protected:
  const char* GetWindowClassName() const override { return "mainstandin"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    switch (uMsg) {
      case WM_OPEN_CLASS: openedClasses.emplace_back(PayloadOf<WM_OPEN_CLASS>(wParam)); return 0;
      case WM_PLAY_LESSON: playedLessons.push_back(*PayloadOf<WM_PLAY_LESSON>(wParam)); return 0;
      case WM_DOWNLOAD_LESSON: {
        Json::Value records(Json::arrayValue);
        records.append(*PayloadOf<WM_DOWNLOAD_LESSON>(wParam));
        downloadRequests.emplace_back(uMsg, records);
        return 0;
      }
      case WM_DOWNLOAD_CHECKED: downloadRequests.emplace_back(uMsg, *PayloadOf<WM_DOWNLOAD_CHECKED>(wParam)); return 0;
      case WM_PAUSE_DOWNLOADS: downloadRequests.emplace_back(uMsg, *PayloadOf<WM_PAUSE_DOWNLOADS>(wParam)); return 0;
      case WM_SHOW_CLASS_DETAIL: ++classDetailShown; return 0;
      case WM_SHOW_CLASS_LIST: ++classListAsked; return 0;
      default: return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    }
  }
};

// The main window stand-in and one page of type Panel inside it.
template <class Panel>
class PageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CPaintManagerUI::SetResourcePath(ORVIK_SKIN_DIR);
    main_ = new MainStandIn;
    main_->Create(nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 0, 1030, 650);
    page_ = new Panel;
    page_->CreatePanel(*main_, 100, 38);
    page_->ShowWindow(true, false);
  }
  void SetUp() override { main_->Forget(); }

  static CControlUI* Control(const char* name) { return page_->PaintManager().FindControl(name); }
  static CListUI* List() { return dynamic_cast<CListUI*>(Control("wholelist")); }
  // The number of rows of the list, made or not.
  static int Rows() {
    const ListRowSource* source = List()->GetRowSource();
    return source ? source->RowCount() : List()->GetCount();
  }
  // The named control of a list row; a list that makes its rows scrolls it
  // into view first, as a student would.
  static CControlUI* InRow(int row, const char* name) {
    page_->PaintManager().UpdateLayout();
    CControlUI* control = List()->GetRowSource() ? List()->ScrollRowIntoView(row) : List()->GetItemAt(row);
    auto* container = dynamic_cast<CContainerUI*>(control);
    return container ? container->FindSubControl(name) : nullptr;
  }

  static MainStandIn* main_;
  static Panel* page_;
};

template <class Panel>
MainStandIn* PageTest<Panel>::main_ = nullptr;
template <class Panel>
Panel* PageTest<Panel>::page_ = nullptr;

inline Json::Value ParseJson(const char* text) {
  Json::Value value;
  EXPECT_TRUE(ParseDocumentText(text, value)) << text;
  return value;
}
