#include "app/orvik_player_app.h"

#include <cstdlib>
#include <string>

#include "app/crash_report.h"
#include "app/resource_folder.h"
#include "app/start_window.h"
#include "flow/program_flow.h"
#include "store/documents.h"
#include "store/pending_removal.h"
#include "ui/runtime/folder_picker.h"
#include "ui/runtime/message_box.h"
#include "ui/runtime/termination_request.h"
#include "ui/skin/paint_manager.h"

namespace {

// End-to-end tests cannot drive the system's folder dialog: with
// ORVIK_TEST_FOLDER_CHOICE set, the picker answers that folder instead.
void AnswerFolderPickerForTests() {
  const char* choice = std::getenv("ORVIK_TEST_FOLDER_CHOICE");
  if (choice == nullptr) return;
  SetFolderPicker([answer = std::string(choice)](const std::string&) { return answer; });
}

}  // namespace

BOOL COrvikPlayerApp::InitInstance() {
  // The desktop session's end, kill and Ctrl+C end the program as closing its window does.
  OnTerminationRequest(EndProgramOnRequest);
  InstallCrashReport();
  SetWriteFailureHandler([] { PostMessageBox(kWriteFailedText); });  // the writer may hold a lock: never wait
  // Every skin is loaded from beside the executable, or from the installed data folder.
  CPaintManagerUI::SetResourcePath(FindResourceFolder(CPaintManagerUI::GetInstancePath()));

  RemoveNotedFolders();  // data folders left by a change of the data root, if empty
  AnswerFolderPickerForTests();

  auto* start = new CStart(demoSchool_);  // never destroyed: its loop is the program's
  start->Create(nullptr, "Qelo网校", WS_OVERLAPPEDWINDOW | WS_VISIBLE, WS_EX_WINDOWEDGE);
  start->CenterWindow();
  start->ShowModal();
  return FALSE;
}
