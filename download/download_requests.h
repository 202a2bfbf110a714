#pragma once
// How lessons become download tasks. A lesson is downloaded only when its
// edition allows it (the record's "downtf" is not "0"; a record without it
// is allowed) and the school grants the download to this machine, named by
// the hardware address of its first network adapter.
//
// The school is asked on a worker, never on the UI thread; the notices are
// shown on the UI thread, the store changes are made on the worker (through
// the download engine) and the rows follow through the engine's views. A worker of a
// login session that has ended changes nothing and shows nothing.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <json/value.h>

#include "ui/runtime/win_types.h"

using MachineAddress = std::array<std::uint8_t, 6>;

// One network adapter as the system lists it.
struct NetworkAdapter {
  bool loopback = false;
  std::vector<std::uint8_t> address;  // its hardware address
};

// The address of the first adapter, in list order, that is no loopback and
// has a 6-byte hardware address; 01 01 01 01 01 01 when there is none.
MachineAddress MachineAddressOf(const std::vector<NetworkAdapter>& adapters);
// This machine's adapters (empty when the list cannot be read).
std::vector<NetworkAdapter> SystemNetworkAdapters();
// 12 upper-case hexadecimal digits, two per byte in address order.
std::string MachineCodeText(const MachineAddress& address);

// The school's word on a download: granted, refused (its answer says no), or
// no answer that reads (no connection, no byte in time, a broken body).
enum class DownloadPermission { kGranted, kRefused, kNoAnswer };

// Asks the school whether this machine may download the lesson of `record`
// (its "courseid" and "classid"). Blocks for the request: workers only.
DownloadPermission AskDownloadPermission(const Json::Value& record);
// The same, true only when granted. Workers only.
bool CheckDownloadPermission(const Json::Value& record);

// One lesson (a row's download button, the control bar's): a lesson whose
// edition is not downloadable gets the CDays7 notice over `parent`; else the
// school is asked on a worker, under a busy mark over `parent`, and, when it
// grants it, a lesson that is neither downloaded, waiting nor running starts
// at once. When it was in no list, the main window is told
// (WM_CONFIRM_DOWNLOAD). A refusal, or no answer, shows CDownloadFail0
// saying which over `parent`. UI thread.
void RequestSingleDownload(const Json::Value& record, HWND parent, HWND mainWindow);

// The checked lessons of the class page, in list order, queued behind the
// running ones: one CDays7 notice for the lessons that may not be
// downloaded, one question to the school for the rest (a refusal shows
// CDownloadFail0 once and creates no task), one WM_CONFIRM_DOWNLOAD to
// `mainWindow` when a lesson was new. The notices are owned by `panel`.
// Returns false, doing nothing, while another request runs
// (downloadRequestBusy). UI thread.
bool StartDownloadRequest(Json::Value records, HWND panel, HWND mainWindow);
// The checked tasks of the download page: those paused are queued again
// after one question to the school (a refusal shows CDownloadFail0 once).
// Returns false while another request runs. UI thread.
bool StartCheckedRequest(Json::Value records, HWND panel);
