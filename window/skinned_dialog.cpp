/*
 * Runs a skinned dialog in two stages: creating the window triggers OnCreate, which fills it from
 * the skin, and only then is it centred and run modally.
 */
#include "window/skinned_dialog.h"

#include "window/skin_assert.h"

SkinnedDialog::SkinnedDialog(std::string skinFile, std::string windowName, std::string unit, unsigned line)
    : WindowImplBase(std::move(skinFile)), m_windowName(std::move(windowName)), m_unit(std::move(unit)), m_line(line) {}

HWND SkinnedDialog::CreateDialogWindow(HWND parent) {
  return Create(parent, m_windowName.c_str(), 0, WS_EX_WINDOWEDGE);
}

UINT SkinnedDialog::ShowModalOver(HWND parent) {
  // A failed creation also yields 0, so callers can't tell it from a close with wParam 0.
  if (CreateDialogWindow(parent) == nullptr) return 0;
  CenterWindow();
  return ShowModal();
}

LRESULT SkinnedDialog::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return HandleWithoutHitTest(uMsg, wParam, lParam);
}

LRESULT SkinnedDialog::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
  m_PaintManager.Init(GetHWND());
  CDialogBuilder builder;
  CControlUI* root = builder.Create(SkinFileName(), nullptr, nullptr, &m_PaintManager);
  if (root == nullptr) {
    ReportSkinAssertion(m_unit, m_line, SkinFileName(), builder.GetLastError());
  } else {
    m_PaintManager.AttachDialog(root);
  }
  m_PaintManager.AddNotifier(this);
  // Zero lets creation go on even without a root; -1 would make Windows destroy the window.
  return 0;
}
