#pragma once
// The automation channel: a line protocol on a UNIX socket that lets
// end-to-end tests inspect and drive the windows of a running program
// (docs/automation.md). It runs on the UI thread; UiRuntime starts it when
// ORVIK_AUTOMATION names the socket path.

// Listens on `socketPath` (a stale socket file there is replaced; the new one
// is readable by the user only). Starting again moves the channel to the new path.
void StartAutomationServer(const char* socketPath);
// Closes every connection and removes the socket file; nothing when not started.
void StopAutomationServer();
