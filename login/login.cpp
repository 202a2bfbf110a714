/*
 * Runs the login window's two ways in, which both hand a LoginOutcome to CommitLogin. The online
 * way copies the inputs, disables them, logs in on a worker and posts the result back to the UI
 * thread; the offline way checks the stored accounts directly on the UI thread. OnCreate looks the
 * controls up once, and a pointer stays null when the skin lacks that control, so later uses check
 * for it. The settings document is read here only under configLock.
 */
#include "login/login.h"

#include <initializer_list>
#include <mutex>
#include <optional>

#include "flow/program_flow.h"
#include "login/accounts.h"
#include "login/online_login.h"
#include "store/app_session.h"
#include "ui/runtime/ui_thread.h"
#include "ui/skin/controls.h"

namespace {
constexpr const char* kLoginFailedText = "登陆失败，请重新尝试！";

template <class T>
T* Find(CPaintManagerUI& manager, const char* name) {
  // Null both when no control has the name and when the control is of another type.
  return dynamic_cast<T*>(manager.FindControl(name));
}
}  // namespace

CLogin::CLogin() : SkinnedDialog("login.xml", "Qelo网校", "Login") {}

LRESULT CLogin::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // Nothing else is on screen while the login window is: closing it by the
  // window system (Alt+F4, the taskbar) ends the program as "closebtn" does.
  if (uMsg == WM_CLOSE) {
    EndProgram();
    return 0;
  }
  return SkinnedDialog::HandleMessage(uMsg, wParam, lParam);
}

LRESULT CLogin::OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  // The base call loads the skin, so it must come before the lookups, which would otherwise find
  // no controls.
  const LRESULT result = SkinnedDialog::OnCreate(uMsg, wParam, lParam, bHandled);
  m_accountEdit = Find<CEditUI>(m_PaintManager, "accountedit");
  m_passwordEdit = Find<CEditUI>(m_PaintManager, "pwdedit");
  m_rememberBox = Find<CCheckBoxUI>(m_PaintManager, "jizhumima");
  m_failureMark = m_PaintManager.FindControl("warn0");
  m_failureText = m_PaintManager.FindControl("warn1");
  m_loginButton = Find<CButtonUI>(m_PaintManager, "denglu");
  m_offlineButton = Find<CButtonUI>(m_PaintManager, "lixiandenglu");
  if (m_accountEdit) m_accountEdit->SetFocus();
  PrefillRememberedAccount();
  return result;
}

void CLogin::ShowDemoAccount(const std::string& name, const std::string& password) {
  CControlUI* label = m_PaintManager.FindControl("demoaccount");
  if (label == nullptr) return;
  label->SetText("演示账号：" + name + "\u3000密码：" + password);  // a full-width space between
  label->SetVisible(true);
}

void CLogin::PrefillRememberedAccount() {
  AppSession& session = AppSession::Instance();
  std::optional<RememberedAccount> remembered;
  {
    // The lock covers only the copy out of the document; the controls are filled after it is
    // released.
    std::lock_guard lock(session.configLock);
    remembered = FindRememberedAccount(session.configDoc);
  }
  if (!remembered) return;
  if (m_accountEdit) m_accountEdit->SetText(remembered->name);
  if (m_passwordEdit) m_passwordEdit->SetText(remembered->password);
  if (m_rememberBox) m_rememberBox->SetCheck(true);
}

void CLogin::Notify(TNotifyUI& msg) {
  if (msg.sType == DUI_MSGTYPE_SETFOCUS) {
    // Moving the focus clears the notice of the last failed login, as a click does below.
    ShowFailure(false);
    return;
  }
  if (msg.sType != DUI_MSGTYPE_CLICK || msg.pSender == nullptr) return;
  ShowFailure(false);
  const std::string& name = msg.pSender->GetName();
  if (name == "closebtn") {
    EndProgram();
  } else if (name == "denglu") {
    StartOnlineLogin();
  } else if (name == "lixiandenglu") {
    OfflineLogin();
  }
}

void CLogin::StartOnlineLogin() {
  // The inputs are copied here because the worker must not touch controls; its lambda holds the
  // copy by value.
  const TypedAccount typed = ReadInputs();
  EnableInputs(false);
  // The login window is never destroyed before the process ends; the guard
  // keeps the hand-off safe at shutdown all the same.
  const UiGuard guard = UiGuard::ForWindow(GetHWND());
  const bool started = StartWorkerThread([this, guard, typed] {
    OnlineLogin login = LogInOnline(AppSession::Instance(), typed);
    // The lambda is mutable so that the result, with its JSON documents, can be moved on to
    // FinishOnlineLogin instead of copied.
    PostToUi(guard, [this, login = std::move(login)]() mutable { FinishOnlineLogin(std::move(login)); });
  });
  // Without a worker FinishOnlineLogin never runs, so the inputs have to be enabled again here.
  if (!started) EnableInputs(true);
}

void CLogin::FinishOnlineLogin(OnlineLogin login) {
  // Needed after a successful login too: the window is only hidden then, and a logout shows the
  // same controls again.
  EnableInputs(true);
  if (login.result == OnlineLoginResult::Refused) ShowFailure(true, kLoginFailedText);
  // Called for failed logins as well: CommitLogin stores any documents that came and returns
  // before opening the main window when loggedIn is false.
  CommitLogin(std::move(login.outcome));
}

void CLogin::OfflineLogin() {
  const TypedAccount typed = ReadInputs();
  AppSession& session = AppSession::Instance();
  std::optional<std::string> userId;
  {
    std::lock_guard lock(session.configLock);
    // The id is copied out under the lock, which is released before CommitLogin shows windows and
    // sends messages.
    userId = OfflineUserId(session.configDoc, typed.name, typed.password);
  }
  if (!userId) return;
  LoginOutcome outcome;
  outcome.loggedIn = true;
  outcome.userName = typed.name;
  outcome.userId = *userId;
  outcome.loginMode = "lixian";
  CommitLogin(std::move(outcome));
}

TypedAccount CLogin::ReadInputs() const {
  TypedAccount typed;
  if (m_accountEdit) typed.name = m_accountEdit->GetText();
  if (m_passwordEdit) typed.password = m_passwordEdit->GetText();
  typed.remember = m_rememberBox != nullptr && m_rememberBox->GetCheck();
  return typed;
}

void CLogin::EnableInputs(bool enable) {
  // The list names the base type explicitly because the members point to different control
  // classes.
  for (CControlUI* control : std::initializer_list<CControlUI*>{m_accountEdit, m_passwordEdit, m_rememberBox,
                                                                m_loginButton, m_offlineButton}) {
    if (control) control->SetEnabled(enable);
  }
}

void CLogin::ShowFailure(bool show, const char* text) {
  if (m_failureMark) m_failureMark->SetVisible(show);
  if (m_failureText) {
    m_failureText->SetVisible(show);
    // A null text leaves the label's wording alone, so hiding the notice needs no text.
    if (text) m_failureText->SetText(text);
  }
}
