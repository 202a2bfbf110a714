#pragma once
// Web pages of the school open in the user's default browser. Any thread.

#include <string>

// Starts `xdg-open URL` directly, without a shell, so the URL is one argument
// and never a command line. Returns at once; the result is not awaited.
// Returns false for anything but an http or https URL (IsWebAddress, the
// scheme in any case) and when the opener could not be started.
bool OpenInBrowser(const std::string& url);
