#pragma once
// The login window: shown by the program flow after the start window and
// again after each logout, never destroyed. Online login runs on a worker
// thread; offline login lets in an account that once logged in online here,
// with the same password. Its close button, and the system's close of the
// window, end the program at once. UI thread only.

#include <string>

#include "window/skinned_dialog.h"

class CButtonUI;
class CCheckBoxUI;
class CEditUI;
struct OnlineLogin;
struct TypedAccount;

class CLogin : public SkinnedDialog {
 public:
  CLogin();
  void Notify(TNotifyUI& msg) override;
  // Shows the demo school's account under the buttons: "演示账号：NAME　密码：PASSWORD".
  // Only for the demo school the client started itself.
  void ShowDemoAccount(const std::string& name, const std::string& password);

 protected:
  const char* GetWindowClassName() const override { return "login"; }
  // The dialogs' procedure, except that key presses go nowhere and the
  // system's close ends the program.
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  // The skin, the controls, the focus in the account and the remembered account.
  LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

 private:
  // Reads the inputs and disables them before the worker starts, so a second
  // click cannot start a second login.
  void StartOnlineLogin();
  // The worker's outcome, back on the UI thread.
  void FinishOnlineLogin(OnlineLogin login);
  void OfflineLogin();
  void PrefillRememberedAccount();

  TypedAccount ReadInputs() const;
  void EnableInputs(bool enable);
  void ShowFailure(bool show, const char* text = nullptr);

  CEditUI* m_accountEdit = nullptr;
  CEditUI* m_passwordEdit = nullptr;
  CCheckBoxUI* m_rememberBox = nullptr;
  CControlUI* m_failureMark = nullptr;
  CControlUI* m_failureText = nullptr;
  CButtonUI* m_loginButton = nullptr;
  CButtonUI* m_offlineButton = nullptr;
};
