#pragma once
// Internal to the skin library: a walk over a control tree. UI thread only.

#include <type_traits>

#include "ui/skin/control.h"

// Visits every control of a tree, parents before children.
template <class Visit>
void ForEachControl(CControlUI* root, Visit&& visit) {
  root->FindControl(
      [](CControlUI* control, void* data) -> CControlUI* {
        (*static_cast<std::remove_reference_t<Visit>*>(data))(control);
        return nullptr;
      },
      &visit, UIFIND_ALL | UIFIND_ME_FIRST);
}
