#pragma once
// The program's message box: a modal box with the text and an OK button.

#include <functional>
#include <string>

#include "ui/runtime/win_types.h"

// Shows the box modally over `owner` (may be null) and returns IDOK when it
// is dismissed. Callable from any thread: a worker waits until the box closes.
int MessageBox(HWND owner, const std::string& text, const std::string& caption = {});
// Shows the box on the UI thread without making the caller wait (any thread).
void PostMessageBox(const std::string& text, const std::string& caption = {});

// Tests replace the box: while a hook is set no box is shown and the hook
// receives text and caption (on the UI thread). Pass an empty function to clear.
void SetMessageBoxHook(std::function<void(const std::string& text, const std::string& caption)> hook);
