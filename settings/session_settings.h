#pragma once
// The settings window's writes to the session's settings (configDoc): a
// setting changed in memory, where the player reads it at once, and the
// whole document written to "config.txt". UI thread only.

#include <string>

#include "store/settings_keys.h"

// Stores `text` under `key` in configDoc (under configLock).
void SetSessionSetting(Setting key, const std::string& text);

// Writes configDoc to "config.txt" in the working directory (under configLock).
void SaveSessionSettings();
