#include "mainwnd/main_dlg.h"

CMainDlg::CMainDlg() : SkinnedDialog("main.xml", "Qelo网校", "MainDlg") {}

LRESULT CMainDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}
