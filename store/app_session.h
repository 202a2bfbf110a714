#pragma once
// The process-wide session: settings, the service's answers, who is logged in
// and the per-user documents. One object for the whole process, created before
// any window and never destroyed, so worker threads may use it until the end.
//
// Each field says who writes it and how it is guarded. "UI thread" fields are
// written and read on the UI thread only; a worker that needs one takes a copy
// when it is started.

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include <json/value.h>

#include "store/play_positions.h"

class AppSession {
 public:
  // The process's session, created on first use.
  static AppSession& Instance();

  AppSession() = default;
  AppSession(const AppSession&) = delete;
  AppSession& operator=(const AppSession&) = delete;

  // "config.txt": settings and remembered accounts (keys: store/settings_keys.h).
  // Any thread, under configLock: loaded by the start window, changed by the
  // login worker, the data initialisation and the settings window.
  Json::Value configDoc;
  std::mutex configLock;

  // The login's answers and who is logged in. UI thread; written only when
  // the program flow commits a login (flow/program_flow.h: CommitLogin).
  Json::Value userDoc;     // "user.txt": the login answer
  Json::Value classesDoc;  // "classes.txt": the class list
  std::string userName;    // the account name as typed
  std::string userId;      // the user's numeric id in decimal
  std::string loginMode;   // "zaixian" online, "lixian" offline

  // Later answers of the service. UI thread; written by the feature that
  // asks for them, from the answer its worker hands over.
  Json::Value currentClassDoc;  // "currentclass.txt": the open class's detail
  Json::Value studyLogDoc;      // "userverify.txt": the last study-log answer

  // The per-user data folder, ending in "/"; empty before the first login.
  // Written by the data initialisation after each login through
  // SetUserFolder (UI thread, under taskLock), so crash reports follow it.
  // Read freely on the UI thread, under taskLock on any other.
  std::string userFolder;

  // Per-user documents, loaded from userFolder after each login and emptied
  // at logout. Any thread, under taskLock.
  Json::Value downloadedDoc;   // "downloaded"
  Json::Value downloadedArr;   // "downloadedarr"
  Json::Value downloadingDoc;  // "downloading"
  Json::Value downloadingArr;  // "downloadingarr"
  Json::Value historyDoc;      // "history"
  // The finished lessons (courseid) whose file was found gone from disk
  // (store/lost_downloads.h). Any thread, under taskLock; emptied with the
  // documents.
  std::set<std::string> lostDownloads;
  // Where each lesson was left ("positions"); its own lock, never taskLock.
  PlayPositions playPositions;
  // Transfers that may run at once. Any thread, under taskLock.
  int maxDownloadTasks = 8;
  // The download tasks: lesson records (store/lesson_record.h) being
  // transferred now and those queued behind them, matched by the text of
  // their "courseid". Any thread, under taskLock; changed by the download
  // engine, read by the pages that show a lesson's state.
  std::deque<std::shared_ptr<Json::Value>> runningTasks;
  std::deque<std::shared_ptr<Json::Value>> waitingTasks;
  // Set while a download request runs; meanwhile the buttons that change
  // tasks do nothing. Any thread, without a lock.
  std::atomic<bool> downloadRequestBusy{false};
  // Guards the download documents and the download lists; recursive.
  std::recursive_mutex taskLock;
  // Writes of the unfinished pair held back by DownloadingWriteBatch, and
  // whether one is due when the last batch ends. Under taskLock.
  int downloadingWritesHeld = 0;
  bool downloadingWriteDue = false;

  // Empties the per-user documents in memory (under taskLock); their files
  // stay as last written.
  void EmptyUserDocuments();

  void SetUserFolder(std::string folder);
  // userFolder as a crash handler may read it: async-signal-safe, never null.
  const char* CrashFolder() const noexcept;

 private:
  // Two copies: a change fills the one not in use, then switches to it.
  static constexpr size_t kMaxCrashFolder = 4096;
  std::array<std::array<char, kMaxCrashFolder>, 2> crashFolders_{};
  std::atomic<int> crashFolderIndex_{0};
};
