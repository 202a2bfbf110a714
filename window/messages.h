#pragma once
// Every window message number the program uses: the standard ones of the
// window runtime and the program's own, above WM_USER. The numbers are part
// of the interface between windows and must not change.
//
// A message that carries something names what beside its number
// (MessagePayload): the type of its wParam and, when it has one, of its
// lParam. window/typed_message.h sends, posts and reads them with those types
// only: text as a pointer to its characters, a window as its handle, any
// other value as a pointer to it. A sent value lives while the handler runs,
// a posted one is a copy the message owns; the handler copies what it keeps.

#include <string>

#include <json/value.h>

#include "ui/runtime/win_messages.h"
#include "ui/runtime/win_types.h"

// What message `Msg` carries, for the numbers that carry something.
template <UINT Msg>
struct MessagePayload;

// No lParam.
struct NoParam {};

template <class WParam, class LParam = NoParam>
struct Carries {
  using WParamType = WParam;
  using LParamType = LParam;
};

// To the main window.
constexpr UINT WM_FULLSCREEN_ENTER = 1035;
constexpr UINT WM_FULLSCREEN_EXIT = 1040;
constexpr UINT WM_FULLSCREEN_TOGGLE = 1106;       // a double click on the picture
constexpr UINT WM_DOWNLOAD_LIMIT_CHANGED = 1107;  // the settings changed how many transfers may run
constexpr UINT WM_SHOW_CLASS_LIST = 1075;
constexpr UINT WM_OPEN_CLASS = 1076;  // the class id
template <>
struct MessagePayload<WM_OPEN_CLASS> : Carries<std::string> {};
constexpr UINT WM_PLAY_LESSON = 1077;  // the lesson record
template <>
struct MessagePayload<WM_PLAY_LESSON> : Carries<Json::Value> {};
constexpr UINT WM_PLAYING_TITLE = 1078;  // the title; empty = no lesson
template <>
struct MessagePayload<WM_PLAYING_TITLE> : Carries<std::string> {};
constexpr UINT WM_SHOW_ABOUT = 1081;
constexpr UINT WM_SHOW_VERSION = 1082;
constexpr UINT WM_CONFIRM_DOWNLOAD = 1083;
constexpr UINT WM_STOP_PLAYBACK = 1084;
constexpr UINT WM_LOGOUT = 1085;
constexpr UINT WM_INIT_USER_DATA = 1100;       // from the program flow after each login
constexpr UINT WM_SHOW_CLASS_DETAIL = 1101;    // from the class page once an opened class is in
constexpr UINT WM_LOGGED_IN_ELSEWHERE = 1102;  // from the study log: the notice, then logout
// Download requests of the pages, which the main window hands to the
// download flows. lParam: the window over which the request's notices show.
constexpr UINT WM_DOWNLOAD_LESSON = 1103;  // one lesson record
template <>
struct MessagePayload<WM_DOWNLOAD_LESSON> : Carries<Json::Value, HWND> {};
constexpr UINT WM_DOWNLOAD_CHECKED = 1104;  // the array of the checked lessons' records
template <>
struct MessagePayload<WM_DOWNLOAD_CHECKED> : Carries<Json::Value, HWND> {};
constexpr UINT WM_PAUSE_DOWNLOADS = 1105;  // an array of lesson records
template <>
struct MessagePayload<WM_PAUSE_DOWNLOADS> : Carries<Json::Value, HWND> {};

// Between other windows.
constexpr UINT WM_PLAYER_RATE = 1032;  // to the control bar: the rate
template <>
struct MessagePayload<WM_PLAYER_RATE> : Carries<float> {};
constexpr UINT WM_PLAYER_CLARITY = 1034;  // to the control bar: the clarity text
template <>
struct MessagePayload<WM_PLAYER_CLARITY> : Carries<std::string> {};
constexpr UINT WM_TASKCOUNT_CHOSEN = 1095;  // to the settings window: the chosen count
template <>
struct MessagePayload<WM_TASKCOUNT_CHOSEN> : Carries<int> {};
