#pragma once
// Internal to the automation channel: windows and controls as JSON objects.

#include <QJsonObject>

#include "ui/runtime/win_types.h"

class CControlUI;

// {"class","title","visible","enabled","x","y","width","height"}, the
// rectangle in screen coordinates.
QJsonObject DescribeWindow(HWND window);

// {"class","name","x","y","width","height","visible","enabled","text","children"}
// for the control and everything below it; `visible` is the control's own state
// (false below a hidden container). An edit in password mode reports its text
// as one "*" per character and has "password": true.
QJsonObject DescribeTree(const CControlUI& control);

// {"class","name","text","visible","enabled","selected","value","userdata",
// "x","y","width","height"}; `visible` only when the control, every parent
// and the window are visible; "password" and the masked text as in DescribeTree.
QJsonObject DescribeControl(HWND window, const CControlUI& control);
