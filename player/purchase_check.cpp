/*
 * Asks the service on a worker thread and does nothing on success; otherwise the consequences are
 * posted to the UI thread.
 */
#include "player/purchase_check.h"

#include <json/value.h>

#include "flow/login_session.h"
#include "net/service_requests.h"
#include "ui/runtime/message_box.h"
#include "ui/runtime/ui_thread.h"
#include "ui/runtime/window.h"
#include "window/messages.h"

void StartPurchaseCheck(HWND video, const std::string& classId, std::function<void()> stopLesson) {
  // The session ticket is taken before the worker starts, so a late refusal belongs to the login
  // that asked, not to a newer one.
  const UiGuard guard = UiGuard::ForWindow(video).And(SessionGuard(CurrentSessionTicket()));
  StartWorkerThread([guard, video, classId, stopLesson = std::move(stopLesson)] {
    Json::Value answer;  // fresh: no answer at all is a refusal
    SendServiceRequest(PlayVerifyRequest(classId), answer);
    if (IsServiceSuccess(answer)) return;
    PostToUi(guard, [video, stopLesson] {
      stopLesson();
      const HWND mainWindow = ::GetParent(video);
      ::SendMessage(mainWindow, WM_LOGOUT);  // the logout comes before the box
      MessageBox(mainWindow, kNoRightToWatchText);
    });
  });
}
