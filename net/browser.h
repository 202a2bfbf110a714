#pragma once
// Web pages of the school open in the user's default browser, and folders
// of the program in the file manager, both through xdg-open. Any thread.

#include <string>

// Starts `xdg-open URL` directly, without a shell, so the URL is one argument
// and never a command line. Returns at once; the result is not awaited.
// Returns false for anything but an http or https URL (IsWebAddress, the
// scheme in any case) and when the opener could not be started.
bool OpenInBrowser(const std::string& url);

// Starts `xdg-open FOLDER` the same way. Returns false for anything but an
// absolute path (nothing the opener could take for an option or an
// address) and when the opener could not be started.
bool OpenFolder(const std::string& folder);
