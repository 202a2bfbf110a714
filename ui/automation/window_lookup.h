#pragma once
// Internal to the automation channel: how a request names a window and a control.

#include <string>

#include "ui/runtime/win_types.h"

class CControlUI;

// "CLASS" names the first visible window of that class (creation order), or the
// first one when none is visible; "CLASS#N" names the N-th (from 0) of that class.
// Returns nullptr and sets `error` when there is no such window.
HWND FindWindowByAddress(const std::string& address, std::string& error);

// The root of the window's skin, laid out for its current size; nullptr and
// `error` when the window shows no skin.
CControlUI* LaidOutRoot(HWND window, const std::string& address, std::string& error);

// The control named `name` in the window's skin, laid out; "NAME#N" names the
// N-th (from 0) control of that name in the order of the skin tree (rows built
// in code share their controls' names), "NAME" the first. The rows of a list
// that makes its rows count as if all were made; the row of the control found
// there is scrolled into view. nullptr and `error` when there is none.
CControlUI* FindNamedControl(HWND window, const std::string& address, const std::string& name, std::string& error);
