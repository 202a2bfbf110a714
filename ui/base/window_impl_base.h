#pragma once
// WindowImplBase: a native window that shows a skin. The standard creation
// (WM_CREATE) initialises the paint manager, builds GetSkinFolder() +
// GetSkinFile() (by default: the skin file given at construction, in the
// resource folder) with the window as builder callback, attaches the tree and
// registers the window as notifier. Messages go to the On* handlers below, then
// to HandleCustomMessage, then to the paint manager, then to the default procedure.

#include <string>
#include <utility>

#include "ui/runtime/window.h"
#include "ui/skin/controls.h"

class WindowImplBase : public CWindowWnd, public INotifyUI, public IDialogBuilderCallback {
 public:
  explicit WindowImplBase(std::string skinFile = {}) : m_skinFile(std::move(skinFile)) {}
  ~WindowImplBase() override = default;

  // Called once the skin is attached.
  virtual void InitWindow() {}
  void Notify(TNotifyUI& msg) override {}
  CControlUI* CreateControl(const char* className) override { return nullptr; }

  CPaintManagerUI& PaintManager() { return m_PaintManager; }

 protected:
  virtual std::string GetSkinFolder() { return ""; }
  virtual std::string GetSkinFile() { return m_skinFile; }
  const std::string& SkinFileName() const { return m_skinFile; }

  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  // A narrower window procedure for windows that are not dragged by their
  // caption: WM_CREATE, WM_CLOSE, WM_DESTROY and the frame messages go to
  // their handlers; everything else, and what they leave unhandled, to the
  // paint manager and then the default procedure.
  LRESULT HandleWithoutHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam);
  virtual LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);

  virtual LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnNcActivate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnNcCalcSize(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnNcPaint(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  // HTCAPTION inside the skin's caption rectangle, except over buttons,
  // options, texts and edits; HTCLIENT elsewhere.
  virtual LRESULT OnNcHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnKillFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnSetFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnKeyDown(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);

  CPaintManagerUI m_PaintManager;

 private:
  std::string m_skinFile;

  // WM_CREATE, WM_CLOSE, WM_DESTROY and the frame messages to their handlers;
  // false when the message is not one of them or its handler left it.
  bool RouteLifeAndFrameMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& result);
};
