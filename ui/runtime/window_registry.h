#pragma once
// Internal to the runtime: the registry of live windows. It maps each handle
// to its window object, its host widget and its native state. UI thread only,
// except IsLiveHandle.

#include <QPointer>

#include <vector>

#include "ui/runtime/window.h"

class HostWidget;
struct ModalState;

struct WindowRecord {
  HWND handle = nullptr;
  CWindowWnd* owner = nullptr;
  QPointer<HostWidget> widget;
  HWND parent = nullptr;  // the parent of a child window, or the owner of a top-level one
  DWORD style = 0;
  ModalState* modal = nullptr;  // set while ShowModal runs for this window
  bool destroying = false;
};

class WindowRegistry {
 public:
  static WindowRecord* Find(HWND hWnd);
  static WindowRecord& Add(CWindowWnd* owner, HWND parent, DWORD style);
  // Forgets the window: kills its timers, ends its modal loop, clears the
  // object's handle. The record is gone afterwards.
  static void Remove(HWND hWnd);
  static std::vector<HWND> Handles();
  static std::vector<HWND> ChildrenOf(HWND hWnd);
  // Any thread: whether the handle named a live window a moment ago.
  static bool IsLiveHandle(HWND hWnd);
  // Tears a window and its child windows down without messages or virtual
  // calls (the object is being destroyed, or the runtime is).
  static void RemoveQuietly(HWND hWnd);
};

// The window procedure call every message goes through on the UI thread.
// Returns 0 when the window is gone.
LRESULT DeliverMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

// Destroys every remaining window quietly and deletes its widget at once
// (the runtime is shutting down).
void DestroyAllWindowsQuietly();
