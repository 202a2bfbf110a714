#pragma once
// Moving the data root ("genggaimulu" of the settings window). The new root
// takes effect at the next start, so a confirmed change ends the program the
// way the main window's close button does: the unfinished downloads are saved
// and the transfers stopped first. UI thread only.

#include "ui/runtime/win_types.h"

// Asks for a folder with the folder picker, starting at the current root.
// A cancelled picker changes nothing; a path that is not ASCII, or a folder
// that cannot be created or written, is refused with a message box over
// `settingsWnd`; otherwise ChangeDir asks over `settingsWnd`. Once confirmed,
// the old root is noted for removal at the next start, the new one (the
// folder followed by "/") is stored in "config.txt" and WM_CLOSE is sent to
// `mainWnd` (may be null). Returns whether the root changed.
bool ChangeDataFolder(HWND settingsWnd, HWND mainWnd);
