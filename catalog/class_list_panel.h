#pragma once
// The class list ("我的课程"): the classes the student bought, by group with
// the group's expiry date. A class row's play button opens the class
// (WM_OPEN_CLASS to the main window); a class of a group whose agreement id
// is 0 opens only when the service says its agreement is accepted, otherwise
// the agreement notice shows; the service is asked on a worker, one check at
// a time, under the page's busy mark. A check without an answer that reads
// leaves its failure with "重试" over the list. UI thread only.

#include <string>

#include "window/child_panel.h"

class CListUI;

class ClassPanel0 : public ChildPanel {
 public:
  ClassPanel0() : ChildPanel("class0.xml") {}

  // Rebuilds the whole list from the session's class list (classesDoc).
  void BuildClassList();
  void Notify(TNotifyUI& msg) override;

 protected:
  const char* GetWindowClassName() const override { return "class0"; }

 private:
  // Asks the main window to open the class, after the agreement check when
  // the group asks for one.
  void OpenClass(const std::string& classId, const std::string& agreementId);
  void SendOpenClass(const std::string& classId);
  // The check of `classId` got no answer: its message and "重试" over the list.
  void ShowCheckFailure(const std::string& classId);
  CListUI* List();

  bool m_checkingAgreement = false;  // an agreement check runs on a worker
  HWND m_busyMark = nullptr;         // the latest check's, kept until it went
};
