#pragma once
// Basic window types of the runtime: handles, rectangles, message parameters.
// They keep the shapes the window code is written against.

#include <cstdint>

using UINT = unsigned int;
using DWORD = std::uint32_t;
using BOOL = int;
using BYTE = std::uint8_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// A window handle is an opaque number, never a pointer to live memory: a handle
// outlives its window and then simply names nothing (messages to it are dropped).
struct HWND__;
using HWND = HWND__*;

struct RECT {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  friend bool operator==(const RECT&, const RECT&) = default;
};

struct POINT {
  int x = 0;
  int y = 0;
  friend bool operator==(const POINT&, const POINT&) = default;
};

struct SIZE {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const SIZE&, const SIZE&) = default;
};

// Mouse coordinates travel packed in LPARAM as two signed 16-bit halves.
inline LPARAM MakeLParam(int low, int high) {
  return static_cast<LPARAM>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(low))) |
                             (static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16));
}
inline int GetXLParam(LPARAM lp) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(lp & 0xFFFF)); }
inline int GetYLParam(LPARAM lp) { return static_cast<std::int16_t>(static_cast<std::uint16_t>((lp >> 16) & 0xFFFF)); }
inline int GetWheelDelta(WPARAM wp) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>((wp >> 16) & 0xFFFF));
}
