/*
 * Turns lesson records into download tasks: a worker asks the school for permission, enters the
 * lesson through DownloadEngine and has the engine balance its tasks. The two checked-list entry
 * points share one loop and the busy flag in AppSession, which admits one run at a time; the
 * single-lesson path does not touch that flag and covers its parent with a busy mark instead. The
 * session ticket is taken before the worker starts, so a worker that outlives its login session
 * can be told apart from a current one. Notices and the main window's confirmation go back through
 * the UI thread.
 */
#include "download/download_requests.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>

#include "core/log.h"
#include "download/download_engine.h"
#include "download/download_notices.h"
#include "flow/login_session.h"
#include "net/service_requests.h"
#include "store/app_session.h"
#include "store/download_store.h"
#include "store/json_read.h"
#include "ui/runtime/ui_thread.h"
#include "ui/runtime/window.h"
#include "window/busy_mark.h"
#include "window/messages.h"

namespace {

constexpr MachineAddress kNoAdapterAddress = {1, 1, 1, 1, 1, 1};

bool IsDownloadable(const Json::Value& record) { return ReadText(record, "downtf") != "0"; }

int StateOf(const Json::Value& record) { return AppSession::Instance().downloads.RecordDownloadState(record); }

// Shows a notice of type Notice over `owner` and waits until it is closed.
template <class Notice>
void ShowNotice(HWND owner, SessionTicket ticket) {
  // The notice is built inside the call, so the window object is created and closed on the UI
  // thread while the worker waits.
  CallOnUi(SessionGuard(ticket).And(UiGuard::ForWindow(owner)), [owner] {
    Notice notice;
    notice.ShowModalOver(owner);
  });
}

void PostConfirmation(HWND mainWindow, SessionTicket ticket) {
  PostToUi(SessionGuard(ticket), [mainWindow] { PostMessage(mainWindow, WM_CONFIRM_DOWNLOAD, 0, 0); });
}

// Enters the lesson and queues it (DownloadEngine::EnterLesson) while the
// session it was asked for lasts. Returns its state before, or nullopt when
// that session has ended.
std::optional<int> QueueLesson(const Json::Value& record, bool respectLimit, SessionTicket ticket) {
  // The ticket is compared when the engine runs this check, not when the worker was started, so a
  // logout during the permission request still counts.
  return DownloadEngine::Instance().EnterLesson(record, respectLimit,
                                                [ticket] { return CurrentSessionTicket() == ticket; });
}

// The checked lessons of a page, one after the other (a worker).
void RunCheckedRequest(const Json::Value& records, HWND panel, HWND mainWindow, bool fromClassPage,
                       SessionTicket ticket) {
  // The answer for the first lesson holds for the whole run: with five checked lessons and a
  // refusal, one request is sent and all five are skipped.
  std::optional<bool> permitted;  // asked once, for the first lesson that needs it
  bool daysShown = false, failShown = false, confirmPosted = false;
  // The lessons entered one after the other are written together; never
  // held while a notice waits for the student.
  std::optional<DownloadStore::WriteBatch> batch;
  for (const Json::Value& record : records) {
    if (fromClassPage && !IsDownloadable(record)) {
      // Ends the open batch before the notice blocks; the next granted lesson opens a new one.
      batch.reset();
      if (!daysShown) ShowNotice<CDays7>(panel, ticket);
      daysShown = true;
      continue;
    }
    // The download page only starts tasks that are paused.
    if (!fromClassPage && StateOf(record) > kTaskPaused) continue;
    if (!permitted) permitted = CheckDownloadPermission(record);
    if (!*permitted) {
      // No batch can be open here, because one is opened only after permission was granted and the
      // answer does not change during the run.
      if (!failShown) ShowNotice<CDownloadFail0>(panel, ticket);
      failShown = true;
      continue;
    }
    if (!batch) batch.emplace(AppSession::Instance().downloads);
    const std::optional<int> before = QueueLesson(record, true, ticket);
    // The session has ended, so the remaining lessons are dropped and the tasks are not balanced.
    if (!before) return;
    if (fromClassPage && (*before == kTaskNone || *before == kTaskLost) && !confirmPosted) {
      PostConfirmation(mainWindow, ticket);
      confirmPosted = true;
    }
  }
  // Once for the whole run, after the last lesson; a batch still open ends after this, when the
  // function returns.
  DownloadEngine::Instance().BalanceTasks();
}

bool StartRequest(Json::Value records, HWND panel, HWND mainWindow, bool fromClassPage) {
  // exchange returns the old value, so testing and setting the flag are one step and only the
  // caller that finds it false goes on.
  AppSession& session = AppSession::Instance();
  // Set here, on the UI thread, so a second click cannot start a second request.
  if (session.downloadRequestBusy.exchange(true)) return false;
  const SessionTicket ticket = CurrentSessionTicket();
  const bool started = StartWorkerThread([records = std::move(records), panel, mainWindow, fromClassPage, ticket] {
    if (records.isArray()) RunCheckedRequest(records, panel, mainWindow, fromClassPage, ticket);
    // Cleared on every normal way out of the run, including records that are no array and a
    // session that ended midway.
    AppSession::Instance().downloadRequestBusy = false;
  });
  // Without a worker nothing else would clear the flag, and later requests would be turned away.
  if (!started) session.downloadRequestBusy = false;
  return started;
}

}  // namespace

MachineAddress MachineAddressOf(const std::vector<NetworkAdapter>& adapters) {
  for (const NetworkAdapter& adapter : adapters) {
    // The size test also protects the copy below, which writes into an array of exactly 6 bytes.
    if (adapter.loopback || adapter.address.size() != 6) continue;
    MachineAddress address;
    std::copy(adapter.address.begin(), adapter.address.end(), address.begin());
    return address;
  }
  return kNoAdapterAddress;
}

std::vector<NetworkAdapter> SystemNetworkAdapters() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return {};
  // Frees the system's list however the function is left; the entries are copied into vectors
  // before that.
  const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owner(list, freeifaddrs);
  std::vector<NetworkAdapter> adapters;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    // getifaddrs lists an interface once per address, and ifa_addr may be null; only the AF_PACKET
    // entries carry the hardware address.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET) continue;
    const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
    // sll_halen is the length the system reports, while sll_addr holds 8 bytes, so the smaller of
    // the two bounds the read.
    const size_t length = std::min<size_t>(link->sll_halen, sizeof link->sll_addr);
    adapters.push_back(
        {(entry->ifa_flags & IFF_LOOPBACK) != 0, std::vector<std::uint8_t>(link->sll_addr, link->sll_addr + length)});
  }
  return adapters;
}

std::string MachineCodeText(const MachineAddress& address) {
  std::string text;
  for (const std::uint8_t byte : address) {
    // Two digits and the terminating zero; byte 0x0A gives "0A", so the code keeps its fixed
    // length.
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", byte);
    text += digits;
  }
  return text;
}

DownloadPermission AskDownloadPermission(const Json::Value& record) {
  const std::string code = MachineCodeText(MachineAddressOf(SystemNetworkAdapters()));
  Json::Value answer;
  SendServiceRequest(DownloadPermissionRequest(code, ReadText(record, "courseid"), ReadText(record, "classid")),
                     answer);
  if (IsServiceSuccess(answer)) return DownloadPermission::kGranted;
  // An answer that reads but is no success counts as a refusal; the rest is taken as no answer, so
  // that the notice can tell the two apart.
  const bool refused = IsServiceAnswer(answer);
  Log(LogLevel::kWarning, "download",
      "permission for lesson " + ReadText(record, "courseid") + ": " +
          (refused ? "refused, s=" + ReadText(answer, "s") : "no answer that reads"));
  return refused ? DownloadPermission::kRefused : DownloadPermission::kNoAnswer;
}

bool CheckDownloadPermission(const Json::Value& record) {
  return AskDownloadPermission(record) == DownloadPermission::kGranted;
}

void RequestSingleDownload(const Json::Value& record, HWND parent, HWND mainWindow) {
  if (!IsDownloadable(record)) {
    CDays7 notice;
    notice.ShowModalOver(parent);
    return;
  }
  const SessionTicket ticket = CurrentSessionTicket();
  const HWND mark = BeginBusyMark(parent, BusyCover::kPanel);
  const bool started = StartWorkerThread([record, parent, mark, mainWindow, ticket] {
    const DownloadPermission permission = AskDownloadPermission(record);
    // The mark ends whatever the answer; only the session that asked hears of a refusal.
    PostToUi(UiGuard::ForWindow(parent), [parent, mark, permission, session = SessionGuard(ticket)] {
      EndBusyMark(mark);
      if (permission == DownloadPermission::kGranted || !session.Holds()) return;
      CDownloadFail0 notice(permission == DownloadPermission::kRefused ? CDownloadFail0::kRefused
                                                                       : CDownloadFail0::kNoAnswer);
      notice.ShowModalOver(parent);
    });
    if (permission != DownloadPermission::kGranted) return;
    // Passes false for the limit where the checked run passes true, since this one lesson is to
    // start at once.
    const std::optional<int> before = QueueLesson(record, false, ticket);
    if (!before) return;
    DownloadEngine::Instance().BalanceTasks();
    // Tests the state from before the lesson was entered; afterwards it would no longer show that
    // the lesson was new.
    if (*before == kTaskNone || *before == kTaskLost) PostConfirmation(mainWindow, ticket);
  });
  // The mark is otherwise ended by the worker's post, which never comes when no worker started.
  if (!started) EndBusyMark(mark);
}

bool StartDownloadRequest(Json::Value records, HWND panel, HWND mainWindow) {
  return StartRequest(std::move(records), panel, mainWindow, true);
}

// The null main window is never used: with fromClassPage false the loop posts no confirmation. The
// "downtf" check is skipped as well.
bool StartCheckedRequest(Json::Value records, HWND panel) { return StartRequest(std::move(records), panel, 0, false); }
