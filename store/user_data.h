#pragma once
// The data part of the main window's initialisation after each login: the
// per-user folder, the setting defaults and the per-user documents.
// UI thread only.

#include "store/app_session.h"

// Derives userFolder from the settings' root ("yonghulujing", the default
// root when unset) and userId, creates both folders, applies the setting
// defaults and loads the per-user documents. A userId that is not a decimal
// number names no folder: userFolder is cleared, nothing is loaded and the
// result is false.
bool InitUserData(AppSession& session);
