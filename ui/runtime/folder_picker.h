#pragma once
// The folder picker: the system's dialog to choose a directory, which tests
// replace with an answer of their own. UI thread only.

#include <functional>
#include <string>

// Shows the directory dialog titled "请选择目录", starting at `start` (UTF-8),
// folders only. Returns the chosen folder (UTF-8), or "" when cancelled or
// when the quit message ends the dialog.
std::string ChooseFolder(const std::string& start);

// Replaces the dialog: ChooseFolder returns what `picker` answers for the
// start folder. Pass an empty function to restore the dialog.
void SetFolderPicker(std::function<std::string(const std::string& start)> picker);
