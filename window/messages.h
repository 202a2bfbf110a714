#pragma once
// Every window message number the program uses: the standard ones of the
// window runtime and the program's own, above WM_USER. The numbers are part
// of the interface between windows and must not change.
//
// Pointer parameters are sent (SendMessage), never posted, so they stay valid
// while the handler runs; the handler copies what it keeps.

#include "ui/runtime/win_messages.h"

// To the main window.
constexpr UINT WM_FULLSCREEN_ENTER = 1035;
constexpr UINT WM_FULLSCREEN_EXIT = 1040;
constexpr UINT WM_FULLSCREEN_TOGGLE = 1106;       // a double click on the picture
constexpr UINT WM_DOWNLOAD_LIMIT_CHANGED = 1107;  // the settings changed how many transfers may run
constexpr UINT WM_SHOW_CLASS_LIST = 1075;
constexpr UINT WM_OPEN_CLASS = 1076;     // wParam: class id text
constexpr UINT WM_PLAY_LESSON = 1077;    // wParam: const Json::Value* lesson record; 0 = nothing
constexpr UINT WM_PLAYING_TITLE = 1078;  // wParam: title text; empty = no lesson
constexpr UINT WM_SHOW_ABOUT = 1081;
constexpr UINT WM_SHOW_VERSION = 1082;
constexpr UINT WM_CONFIRM_DOWNLOAD = 1083;
constexpr UINT WM_STOP_PLAYBACK = 1084;
constexpr UINT WM_LOGOUT = 1085;
constexpr UINT WM_INIT_USER_DATA = 1100;       // from the program flow after each login
constexpr UINT WM_SHOW_CLASS_DETAIL = 1101;    // from the class page once an opened class is in
constexpr UINT WM_LOGGED_IN_ELSEWHERE = 1102;  // from the study log: the notice, then logout
// Download requests of the pages, which the main window hands to the
// download flows. lParam: the window that owns the notices.
constexpr UINT WM_DOWNLOAD_LESSON = 1103;   // wParam: const Json::Value* lesson record
constexpr UINT WM_DOWNLOAD_CHECKED = 1104;  // wParam: const Json::Value* array of the checked lessons' records
constexpr UINT WM_PAUSE_DOWNLOADS = 1105;   // wParam: const Json::Value* array of lesson records

// Between other windows.
constexpr UINT WM_PLAYER_RATE = 1032;       // to the control bar; wParam: float* rate
constexpr UINT WM_PLAYER_CLARITY = 1034;    // to the control bar; wParam: std::string* clarity text
constexpr UINT WM_TASKCOUNT_CHOSEN = 1095;  // to the settings window; wParam: chosen count
