#pragma once
// The busy mark: what a page shows while the school takes long over a
// request the student waits on, and when that request failed. A mark starts
// unseen; only when no answer came within kBusyMarkDelayMs (a UI timer, so a
// quick answer shows nothing) does "正在加载…" show in a small panel centred
// over the page. A failure turns it into the page's message, a short text
// with "重试". A mark is a child window of its page ("busymark", skin
// "busy.xml"): it goes with the page, and its handle stays harmless once it
// went, so a page or a request keeps only the handle. UI thread only.

#include <functional>
#include <string>

#include "ui/runtime/win_types.h"

inline constexpr unsigned kBusyMarkDelayMs = 300;

enum class BusyCover {
  kPanel,  // only the panel: the page stays usable around it
  kPage,   // the whole page at once, in the page's colour: what the page
           // shows belongs to an earlier request (the class opened before)
};

// Starts a mark over `page`. `onShow` runs when the panel shows after the
// delay (a page that is hidden while it waits asks to be shown then).
// Returns the mark's handle (null when the window could not be made).
HWND BeginBusyMark(HWND page, BusyCover cover, std::function<void()> onShow = {});
// The answer came: the mark is hidden at once and its window goes.
// Nothing for a null handle or a mark that went.
void EndBusyMark(HWND mark);
// The request failed: the mark shows `text` and "重试" at once, whatever
// its delay; a click on "重试" ends the mark and runs `retry`.
void ShowBusyFailure(HWND mark, const std::string& text, std::function<void()> retry);
