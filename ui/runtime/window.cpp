// Window objects and their handles: creation, destruction, the window
// procedure's messages, timers and modal loops.
#include "ui/runtime/window.h"

#include <QEventLoop>
#include <QWindow>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

#include "core/thread_role.h"
#include "ui/runtime/host_widget.h"
#include "ui/runtime/message_queue.h"
#include "ui/runtime/native_host.h"
#include "ui/runtime/stall_monitor.h"
#include "ui/runtime/window_registry.h"

// The state of a running ShowModal: its loop and the answer of its WM_CLOSE.
struct ModalState {
  QEventLoop loop;
  // Stays 0 when the window is destroyed without a WM_CLOSE.
  UINT result = 0;
  bool ended = false;  // the window is gone
};

namespace {

// Handles come from a counter that never repeats; the map keeps creation order.
std::uintptr_t g_nextHandle = 0x1000;
std::map<std::uintptr_t, std::unique_ptr<WindowRecord>> g_windows;

// The live handles, readable from any thread.
std::mutex g_liveMutex;
// Kept beside g_windows because that map has no lock: IsLiveHandle reads only this set, so other
// threads never touch the records.
std::unordered_set<HWND> g_live;

std::uintptr_t KeyOf(HWND hWnd) { return reinterpret_cast<std::uintptr_t>(hWnd); }

}  // namespace

// ---------------------------------------------------------------------------
// Registry

WindowRecord* WindowRegistry::Find(HWND hWnd) {
  // The record lives until Remove erases it. Code that dispatches a message must call Find again
  // afterwards, as the handler may have destroyed the window.
  const auto it = g_windows.find(KeyOf(hWnd));
  return it == g_windows.end() ? nullptr : it->second.get();
}

WindowRecord& WindowRegistry::Add(CWindowWnd* owner, HWND parent, DWORD style) {
  auto record = std::make_unique<WindowRecord>();
  record->handle = reinterpret_cast<HWND>(g_nextHandle++);
  record->owner = owner;
  record->parent = parent;
  record->style = style;
  // The owner knows its handle before the first message, so a WM_CREATE handler can already use
  // m_hWnd.
  owner->m_hWnd = record->handle;
  {
    std::lock_guard lock(g_liveMutex);
    g_live.insert(record->handle);
  }
  // Taken before the move: the record itself stays at its address when the map takes over the
  // pointer.
  WindowRecord& added = *record;
  g_windows.emplace(KeyOf(added.handle), std::move(record));
  return added;
}

void WindowRegistry::Remove(HWND hWnd) {
  const auto it = g_windows.find(KeyOf(hWnd));
  if (it == g_windows.end()) return;
  WindowRecord& record = *it->second;
  // The widget outlives its record until deleteLater takes effect, so its timers are stopped here.
  if (record.widget) record.widget->StopAllTimers();
  if (record.modal) {
    record.modal->ended = true;
    // Lets the ShowModal that runs this loop return; ended covers the case where the loop has not
    // started yet.
    record.modal->loop.exit();
  }
  // Writes into the owner, so the object must still exist here. A handle it has since replaced is
  // left alone.
  if (record.owner->m_hWnd == hWnd) record.owner->m_hWnd = nullptr;
  {
    std::lock_guard lock(g_liveMutex);
    g_live.erase(hWnd);
  }
  g_windows.erase(it);
}

// Returns a copy, so callers can remove windows while they walk through it.
std::vector<HWND> WindowRegistry::Handles() {
  std::vector<HWND> handles;
  handles.reserve(g_windows.size());
  for (const auto& [key, record] : g_windows) handles.push_back(record->handle);
  return handles;
}

// Finds both WS_CHILD windows and owned top-level ones, since both name their parent in the
// record; callers tell them apart by style.
std::vector<HWND> WindowRegistry::ChildrenOf(HWND hWnd) {
  std::vector<HWND> children;
  for (const auto& [key, record] : g_windows)
    if (record->parent == hWnd) children.push_back(record->handle);
  return children;
}

bool WindowRegistry::IsLiveHandle(HWND hWnd) {
  std::lock_guard lock(g_liveMutex);
  return g_live.count(hWnd) != 0;
}

// Sends neither WM_DESTROY nor the final message. The destructor needs that, because the derived
// part of the object is already gone by then.
void WindowRegistry::RemoveQuietly(HWND hWnd) {
  WindowRecord* record = Find(hWnd);
  if (!record) return;
  // Child windows live inside this widget and go with it; owned top-level
  // windows stay, without owner.
  for (HWND child : ChildrenOf(hWnd)) {
    WindowRecord* childRecord = Find(child);
    if (childRecord->style & WS_CHILD)
      RemoveQuietly(child);
    else
      childRecord->parent = nullptr;
  }
  // Copied out because Remove destroys the record. The QPointer turns null if the widget is
  // deleted meanwhile.
  const QPointer<HostWidget> widget = record->widget;
  Remove(hWnd);
  if (widget) {
    widget->hide();
    widget->deleteLater();
  }
}

LRESULT DeliverMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  WindowRecord* record = WindowRegistry::Find(hWnd);
  if (!record) return 0;
  // Saved before the dispatch, since the handler may destroy the window and its record with it.
  if (uMsg == WM_CLOSE && record->modal) record->modal->result = static_cast<UINT>(wParam);
  NoteUiActivity(record->owner->WindowClassName(), uMsg);
  const UiWorkScope work;
  // Nothing may use the record after this call: the handler can remove the window or delete its
  // owner.
  return record->owner->DispatchWindowMessage(uMsg, wParam, lParam);
}

void DestroyAllWindowsQuietly() {
  // Handles that already went with their parent are still in the copied list; RemoveQuietly finds
  // no record for them and returns.
  for (HWND hWnd : WindowRegistry::Handles()) WindowRegistry::RemoveQuietly(hWnd);
}

// ---------------------------------------------------------------------------
// CWindowWnd

CWindowWnd::CWindowWnd() = default;

CWindowWnd::~CWindowWnd() {
  // After a normal DestroyWindow m_hWnd is null already, so this acts only on an object deleted
  // while its window lives.
  if (IsWindow(m_hWnd)) WindowRegistry::RemoveQuietly(m_hWnd);
}

HWND CWindowWnd::Create(HWND hwndParent, const char* name, DWORD style, DWORD exStyle, int x, int y, int cx, int cy) {
  // Works on the UI thread only, and one object has at most one live window at a time.
  if (!IsMessageQueueThread() || IsWindow(m_hWnd)) return nullptr;
  QWidget* parentWidget = NativeWidgetOf(hwndParent);
  const bool child = (style & WS_CHILD) != 0;
  if ((hwndParent || child) && !parentWidget) return nullptr;

  // Registered first because the widget is constructed with the handle. The record has no widget
  // until the line after the construction.
  const HWND hWnd = WindowRegistry::Add(this, hwndParent, style).handle;
  HostWidget* widget = child ? new HostWidget(hWnd, parentWidget, Qt::Widget)
                             : new HostWidget(hWnd, nullptr, Qt::Window | Qt::FramelessWindowHint);
  WindowRegistry::Find(hWnd)->widget = widget;
  if (!child && parentWidget) {
    // An owned window stays above its owner. It is not a Qt child of the
    // owner's widget, so disabling the owner leaves it enabled.
    QWidget* ownerWindow = parentWidget->window();
    // winId forces Qt to create the native window; before that windowHandle may be null and there
    // is nothing to link.
    ownerWindow->winId();
    widget->winId();
    widget->windowHandle()->setTransientParent(ownerWindow->windowHandle());
  }
  widget->setWindowTitle(QString::fromUtf8(name ? name : ""));
  // The position counts only when both coordinates are given; for the size each part falls back on
  // its own.
  if (x != CW_USEDEFAULT && y != CW_USEDEFAULT) widget->move(x, y);
  widget->resize(cx != CW_USEDEFAULT ? cx : 100, cy != CW_USEDEFAULT ? cy : 100);
  if (style & WS_DISABLED) widget->setEnabled(false);

  // Delivered after the widget has its title, size and enabled state, so the handler sees them,
  // but before the window is shown.
  if (DeliverMessage(hWnd, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(hWnd);
    return nullptr;
  }
  // The handler may have destroyed the window without answering -1. From here on only the local
  // handle is used, as the object may be gone too.
  if (!IsWindow(hWnd)) return nullptr;
  if (style & WS_VISIBLE) ::ShowWindow(hWnd, SW_SHOWNORMAL);
  return hWnd;
}

void CWindowWnd::DispatchFinalMessage(HWND hWnd) { OnFinalMessage(hWnd); }

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // Copied because DestroyWindow clears m_hWnd and may lead to the object's deletion.
  const HWND hWnd = m_hWnd;
  switch (uMsg) {
    case WM_CLOSE: DestroyWindow(hWnd); return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_MINIMIZE: ::ShowWindow(hWnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ::ShowWindow(hWnd, SW_SHOWMAXIMIZED); break;
        case SC_RESTORE: ::ShowWindow(hWnd, SW_RESTORE); break;
        case SC_CLOSE: ::SendMessage(hWnd, WM_CLOSE); break;
        default: break;
      }
      return 0;
    case WM_NCHITTEST: return HTCLIENT;
    case WM_NCLBUTTONDBLCLK: {
      const WindowRecord* record = WindowRegistry::Find(hWnd);
      if (wParam == static_cast<WPARAM>(HTCAPTION) && record && (record->style & WS_MAXIMIZEBOX))
        ::ShowWindow(hWnd, IsZoomed(hWnd) ? SW_RESTORE : SW_SHOWMAXIMIZED);
      return 0;
    }
    default: return 0;
  }
}

UINT CWindowWnd::ShowModal() {
  const HWND hWnd = m_hWnd;
  WindowRecord* record = WindowRegistry::Find(hWnd);
  // Refuses a window that is already modal, since the record holds a single state, and starts no
  // new loop once a quit was requested.
  if (!record || record->modal || QuitRequested()) return 0;
  const HWND parent = record->parent;
  ModalState state;
  // Points at a local variable, so it must not outlast this call: it is cleared after the loop,
  // unless the record went first.
  record->modal = &state;
  EnableWindow(parent, FALSE);
  ::ShowWindow(hWnd, SW_SHOWNORMAL);
  std::optional<int> quitCode;
  // Showing the window may already have destroyed it. The exit from Remove would then have come
  // before the loop ran and had no effect, so the loop must not start.
  if (!state.ended) quitCode = RunUiLoop(state.loop);
  if (WindowRecord* still = WindowRegistry::Find(hWnd)) still->modal = nullptr;
  EnableWindow(parent, TRUE);
  if (IsWindowVisible(parent)) ::SetFocus(parent);
  // Uses locals only, as the object may have been deleted during the loop. A quit gives 0 even if
  // a WM_CLOSE left an answer.
  return quitCode ? 0 : state.result;
}

// Posted, so the caller's handler finishes before the window closes. Close(IDOK) makes ShowModal
// return 1.
void CWindowWnd::Close(UINT ret) { ::PostMessage(m_hWnd, WM_CLOSE, ret); }

LRESULT CWindowWnd::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return ::SendMessage(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::PostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return ::PostMessage(m_hWnd, uMsg, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Handles

namespace {

// Debug and test builds stop a worker that sends or posts a window message:
// it hands a guarded step to the UI thread instead (ui_thread.h).
void RefuseWorker(const char* routine, UINT uMsg) {
  if (IsMessageQueueThread()) return;
  RefuseOffUiThread((std::string(routine) + " of message " + std::to_string(uMsg)).c_str());
}

}  // namespace

LRESULT SendMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // On the UI thread the handler runs inside this call, ahead of anything queued.
  if (IsMessageQueueThread()) return DeliverMessage(hWnd, uMsg, wParam, lParam);
  RefuseWorker("SendMessage", uMsg);
  // Release builds: a worker's message still runs on the UI thread, and it waits.
  LRESULT result = 0;
  // The captures by reference hold because this call waits; if the message is never run, the
  // result stays 0.
  CallOnUiThread([&] { result = DeliverMessage(hWnd, uMsg, wParam, lParam); });
  return result;
}

BOOL PostMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  RefuseWorker("PostMessage", uMsg);
  if (!WindowRegistry::IsLiveHandle(hWnd)) return FALSE;
  // Everything is copied, as the caller does not wait. The window may go before the task runs;
  // DeliverMessage then finds no record and drops the message.
  return PostUiTask([=] { DeliverMessage(hWnd, uMsg, wParam, lParam); });
}

void PostQuitMessage(int exitCode) {
  // Queued rather than requested at once, so messages posted earlier are handled before the quit.
  PostUiTask([exitCode] { RequestQuit(exitCode); });
}

BOOL DestroyWindow(HWND hWnd) {
  WindowRecord* record = WindowRegistry::Find(hWnd);
  // A WM_DESTROY handler that calls DestroyWindow on the same window gets FALSE here instead of
  // recursing.
  if (!record || record->destroying) return FALSE;
  record->destroying = true;
  if (record->widget) record->widget->hide();
  DeliverMessage(hWnd, WM_DESTROY, 0, 0);
  // The parent hears WM_DESTROY while its children still exist. Owned top-level windows are
  // destroyed here too, whereas RemoveQuietly keeps them.
  for (HWND child : WindowRegistry::ChildrenOf(hWnd)) DestroyWindow(child);
  record = WindowRegistry::Find(hWnd);
  if (!record) return TRUE;  // its object went away while handling WM_DESTROY
  CWindowWnd* owner = record->owner;
  const QPointer<HostWidget> widget = record->widget;
  // Comes before the final message, so the handle is dead and m_hWnd cleared by the time
  // OnFinalMessage runs.
  WindowRegistry::Remove(hWnd);
  owner->DispatchFinalMessage(hWnd);  // the object may delete itself here
  // Later: the destruction may have started inside one of the widget's own handlers.
  if (widget) widget->deleteLater();
  return TRUE;
}

BOOL IsWindow(HWND hWnd) { return WindowRegistry::IsLiveHandle(hWnd); }

CWindowWnd* WindowFromHandle(HWND hWnd) {
  const WindowRecord* record = WindowRegistry::Find(hWnd);
  return record ? record->owner : nullptr;
}

std::vector<HWND> GetAllWindows() { return WindowRegistry::Handles(); }

UINT_PTR SetTimer(HWND hWnd, UINT_PTR id, UINT elapseMs) {
  const WindowRecord* record = WindowRegistry::Find(hWnd);
  // 0 reports failure, so a caller that checks the result needs a nonzero id.
  if (!record || !record->widget) return 0;
  record->widget->StartTimer(id, elapseMs);
  return id;
}

BOOL KillTimer(HWND hWnd, UINT_PTR id) {
  const WindowRecord* record = WindowRegistry::Find(hWnd);
  // False as well when the window or its widget is already gone, so a late call does no harm.
  return record && record->widget && record->widget->StopTimer(id);
}
