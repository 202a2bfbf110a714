#pragma once
// Notifications from controls to their window, and the builder's callback.
// Sent and handled on the UI thread.

#include <string>

#include "ui/runtime/win_types.h"

class CControlUI;

// Notification type strings.
inline constexpr const char* DUI_MSGTYPE_CLICK = "click";
inline constexpr const char* DUI_MSGTYPE_SELECTCHANGED = "selectchanged";
inline constexpr const char* DUI_MSGTYPE_VALUECHANGED = "valuechanged";
inline constexpr const char* DUI_MSGTYPE_SETFOCUS = "setfocus";
inline constexpr const char* DUI_MSGTYPE_KILLFOCUS = "killfocus";
inline constexpr const char* DUI_MSGTYPE_WINDOWINIT = "windowinit";
inline constexpr const char* DUI_MSGTYPE_RETURN = "return";
inline constexpr const char* DUI_MSGTYPE_TEXTCHANGED = "textchanged";

struct TNotifyUI {
  std::string sType;
  CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;
  POINT ptMouse;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

class INotifyUI {
 public:
  virtual void Notify(TNotifyUI& msg) = 0;

 protected:
  ~INotifyUI() = default;
};

// Lets a window build controls of its own classes from skin tags.
class IDialogBuilderCallback {
 public:
  virtual CControlUI* CreateControl(const char* className) = 0;

 protected:
  ~IDialogBuilderCallback() = default;
};
