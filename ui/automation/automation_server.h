#pragma once
// The automation channel: a line protocol on a UNIX socket that lets
// end-to-end tests inspect and drive the windows of a running program
// (docs/automation.md). It runs on the UI thread; the program opens it
// (AutomationChannel) when ORVIK_AUTOMATION names the socket path.

// Listens on `socketPath` (a stale socket file there is replaced; the new one
// is readable by the user only). Starting again moves the channel to the new path.
void StartAutomationServer(const char* socketPath);
// Closes every connection and removes the socket file; nothing when not started.
void StopAutomationServer();

// The channel for as long as this lives, when ORVIK_AUTOMATION names a
// socket path; made on the UI thread after the UI runtime.
class AutomationChannel {
 public:
  AutomationChannel();
  ~AutomationChannel();
  AutomationChannel(const AutomationChannel&) = delete;
  AutomationChannel& operator=(const AutomationChannel&) = delete;

 private:
  bool open_ = false;
};
