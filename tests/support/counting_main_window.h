#pragma once
// Stands in for the main window: counts the messages of one number it is
// sent and answers them 0 without handling them further, so a counted
// WM_CLOSE leaves it open. UI thread only.

#include "ui/runtime/window.h"

class CountingMainWindow : public CWindowWnd {
 public:
  explicit CountingMainWindow(UINT counted) : counted_(counted) {}

  int count = 0;

 protected:
  const char* GetWindowClassName() const override { return "mainstandin"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg != counted_) return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    ++count;
    return 0;
  }

 private:
  const UINT counted_;
};
