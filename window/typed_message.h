#pragma once
// Sends, posts and reads the values a program message carries with the types
// its number names (MessagePayload, beside the number in window/messages.h),
// so the compiler holds sender and receiver to them. UI thread only, as
// every sent or posted message.

#include <concepts>
#include <cstdint>
#include <string>
#include <utility>

#include "ui/runtime/ui_thread.h"
#include "ui/runtime/window.h"
#include "window/messages.h"

// How a value of type T travels in a message parameter: as a pointer to the
// sender's value, which lives while the handler runs.
template <class T>
struct MessageParam {
  using Received = const T*;  // nullptr when the message carries none
  static std::uintptr_t Encode(const T& value) { return reinterpret_cast<std::uintptr_t>(&value); }
  static Received Decode(std::uintptr_t param) { return reinterpret_cast<Received>(param); }
};

// Text: a pointer to its characters, ended by a NUL.
template <>
struct MessageParam<std::string> {
  using Received = const char*;  // nullptr when the message carries none
  static std::uintptr_t Encode(const std::string& text) { return reinterpret_cast<std::uintptr_t>(text.c_str()); }
  static Received Decode(std::uintptr_t param) { return reinterpret_cast<Received>(param); }
};

// A window: its handle.
template <>
struct MessageParam<HWND> {
  using Received = HWND;
  static std::uintptr_t Encode(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }
  static Received Decode(std::uintptr_t param) { return reinterpret_cast<Received>(param); }
};

template <UINT Msg>
using WParamType = typename MessagePayload<Msg>::WParamType;
template <UINT Msg>
using LParamType = typename MessagePayload<Msg>::LParamType;
template <UINT Msg>
concept CarriesLParam = !std::same_as<LParamType<Msg>, NoParam>;

// Sends the message with `value` (and `second` in lParam, for a message that
// carries one) and returns the handler's answer, 0 when the window is gone.
// The values need live only for the call.
template <UINT Msg>
requires(!CarriesLParam<Msg>) LRESULT SendTyped(HWND window, const WParamType<Msg>& value) {
  return ::SendMessage(window, Msg, MessageParam<WParamType<Msg>>::Encode(value));
}
template <UINT Msg>
requires CarriesLParam<Msg> LRESULT SendTyped(HWND window, const WParamType<Msg>& value,
                                              const LParamType<Msg>& second) {
  return ::SendMessage(window, Msg, MessageParam<WParamType<Msg>>::Encode(value),
                       static_cast<LPARAM>(MessageParam<LParamType<Msg>>::Encode(second)));
}

// Posts the message with copies of `value` (and `second`), which it owns: the
// message reaches the window after the work queued before it, as a posted
// message does, with the copies alive until the handler returned; when the
// window went meanwhile, the copies go with the undelivered message. False
// when the runtime takes no more work.
template <UINT Msg>
requires(!CarriesLParam<Msg>) bool PostTyped(HWND window, WParamType<Msg> value) {
  return PostToUi(UiGuard::ForWindow(window), [window, value = std::move(value)] { SendTyped<Msg>(window, value); });
}
template <UINT Msg>
requires CarriesLParam<Msg>
bool PostTyped(HWND window, WParamType<Msg> value, LParamType<Msg> second) {
  return PostToUi(UiGuard::ForWindow(window), [window, value = std::move(value), second = std::move(second)] {
    SendTyped<Msg>(window, value, second);
  });
}

// What a received message carries in its wParam.
template <UINT Msg>
typename MessageParam<WParamType<Msg>>::Received PayloadOf(WPARAM wParam) {
  return MessageParam<WParamType<Msg>>::Decode(wParam);
}

// What a received message carries in its lParam.
template <UINT Msg>
requires CarriesLParam<Msg>
typename MessageParam<LParamType<Msg>>::Received LParamOf(LPARAM lParam) {
  return MessageParam<LParamType<Msg>>::Decode(static_cast<std::uintptr_t>(lParam));
}
