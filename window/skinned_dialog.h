#pragma once
// Dialogs: top-level skinned windows shown modally over the window that opens
// them (the login window shares their message handling but is not modal).
// They load their skin themselves on WM_CREATE and have no system frame.
// UI thread only.

#include <string>

#include "ui/base/window_impl_base.h"

class SkinnedDialog : public WindowImplBase {
 public:
  // `unit` and the caller's line name the dialog when its skin fails to load
  // (__builtin_LINE: clang 14 has no std::source_location with this library).
  SkinnedDialog(std::string skinFile, std::string windowName, std::string unit, unsigned line = __builtin_LINE());

  // Creates the dialog over `parent` (style 0, edge), centres it and runs it
  // modally; returns the wParam of the WM_CLOSE that ended it (1 = confirmed).
  UINT ShowModalOver(HWND parent);
  // Creates the window without showing it (for windows that are not modal).
  HWND CreateDialogWindow(HWND parent);

 protected:
  // No caption drag: WM_CREATE and the frame messages, then the paint
  // manager, then the default procedure.
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  // Loads the skin itself, without builder callback, and reports a skin that
  // does not load naming the dialog's unit and line.
  LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

 private:
  std::string m_windowName;
  std::string m_unit;
  unsigned m_line;
};
