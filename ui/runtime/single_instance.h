#pragma once
// One running instance of a program per user: the first start holds a lock
// and listens on a local socket named after the program, the user and the
// runtime folder; a later start asks it to bring its windows to the front
// and ends instead of opening a second set of windows.

#include <memory>
#include <string>

// The socket path of `program` for this user: in $XDG_RUNTIME_DIR (one per
// user and session), or, when that is unset, in the user's own state folder
// ($XDG_STATE_HOME/PROGRAM or ~/.local/state/PROGRAM, made 0700), never in a
// folder other users share; the user id is in the name either way. Empty
// when there is no such folder (Claim then runs without the guard). Any thread.
std::string SingleInstancePath(const std::string& program);

// Restores and raises every visible top-level window in creation order, then
// activates the newest, so a dialog stays above its owner: what a later
// start asks for. UI thread only.
void BringWindowsToFront();

enum class InstanceRole {
  kFirst,        // no other instance: this one listens and the program goes on
  kShownOther,   // another instance answered and shows its windows: end with 0
  kOtherSilent,  // another instance holds the lock but did not answer in time
};

class SingleInstance {
 public:
  explicit SingleInstance(std::string path);
  // Stops listening and releases the lock.
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Takes the lock beside the socket path and listens there (a socket file
  // left by a crashed instance is replaced), or, when another instance holds
  // the lock, asks it to show its windows. A lock or socket file of another
  // user is no instance of this user's: kFirst, without the guard. Call it on the thread that runs
  // the windows (the UI thread, after UiRuntime): the "show" requests of
  // later starts are served there, between other events. A socket or lock
  // that cannot be made never keeps the program from running: kFirst.
  InstanceRole Claim();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
