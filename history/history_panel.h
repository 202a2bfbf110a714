#pragma once
// The watch history page ("观看历史"): the lessons of the session's history,
// the newest first. A row's "btn0" plays its lesson again (WM_PLAY_LESSON to
// the main window, online only), its "btn1" removes it from the list and the
// history; "shanchu" empties both. UI thread only.

#include "window/child_panel.h"

class CListUI;

class CHistoryPanel : public ChildPanel {
 public:
  CHistoryPanel() : ChildPanel("history.xml") {}

  // Rebuilds the whole list from the session's history (historyDoc); the play
  // buttons are enabled only when the student logged in online.
  void BuildHistoryList();
  void Notify(TNotifyUI& msg) override;

 protected:
  const char* GetWindowClassName() const override { return "history"; }

 private:
  void PlayRow(const CControlUI* row);
  void RemoveRow(CListUI* list, CControlUI* row);
  void RemoveAllRows();
  CListUI* List();
};
