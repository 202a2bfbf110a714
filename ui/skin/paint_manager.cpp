/*
 * Runs the control tree of a window: MessageHandler turns window messages into painting, control
 * events and key handling, and a static map leads from a window handle to its manager. Mouse
 * events go to the control under the pointer or the pressed one, while hover and focus both change
 * through MoveMark. NeedUpdate only sets a flag, which UpdateLayout acts on, at the latest before
 * painting. Handlers may destroy the manager, so code that needs its members after calling one
 * first checks a weak_ptr from Alive. ReapObjects clears the raw pointers to a control that leaves
 * the tree.
 */
#include "ui/skin/paint_manager.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>

#include "ui/runtime/native_host.h"
#include "ui/runtime/ui_thread.h"
#include "ui/runtime/window.h"
#include "ui/skin/accessible.h"
#include "ui/skin/button.h"
#include "ui/skin/container.h"
#include "ui/skin/control_walk.h"
#include "ui/skin/hosted_text.h"
#include "ui/skin/paint_context.h"
#include "ui/skin/render.h"

namespace {

std::string& ResourcePath() {
  static std::string path;
  return path;
}

std::map<HWND, CPaintManagerUI*>& Managers() {
  static std::map<HWND, CPaintManagerUI*> managers;
  return managers;
}

// Milliseconds of a steady clock, good for differences but not for the time of day; a 32-bit DWORD
// wraps after about 49.7 days.
DWORD Now() {
  using namespace std::chrono;
  return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Hands `control` an input event of `type` at `pt`, stamped now.
void SendEvent(CControlUI* control, int type, POINT pt, WPARAM wParam = 0, LPARAM lParam = 0) {
  TEventUI event;
  event.Type = type;
  event.pSender = control;
  event.dwTimestamp = Now();
  event.ptMouse = pt;
  event.wParam = wParam;
  event.lParam = lParam;
  control->DoEvent(event);
}

CControlUI* MatchName(CControlUI* control, void* name) {
  return control->GetName() == *static_cast<const std::string*>(name) ? control : nullptr;
}

CControlUI* MatchAny(CControlUI* control, void*) { return control; }

// True for root itself too, and false for a null control, so ReapObjects can pass marks that are
// not set.
bool IsWithin(const CControlUI* control, const CControlUI* root) {
  for (; control; control = control->GetParent()) {
    if (control == root) return true;
  }
  return false;
}

}  // namespace

CPaintManagerUI::CPaintManagerUI() = default;

CPaintManagerUI::~CPaintManagerUI() {
  m_lifetime.reset();  // from here on, everything that checks sees a destroyed manager
  Init(nullptr);
  CControlUI* root = m_pRoot;
  // Cleared before the delete, so that code reached from the controls' destructors finds no root
  // and no marks.
  m_pRoot = m_pFocus = m_pEventHover = m_pEventClick = nullptr;
  delete root;
  // The posted cleanup no longer runs once the lifetime is over, so controls still waiting are
  // deleted here.
  FlushDelayedCleanup();
}

void CPaintManagerUI::SetInstance(void*) {}

std::string CPaintManagerUI::GetInstancePath() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath().toStdString() + "/";
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string("./") : exe.parent_path().string() + "/";
}

void CPaintManagerUI::SetResourcePath(const std::string& path) {
  std::string& current = ResourcePath();
  current = path;
  if (!current.empty() && current.back() != '/') current += '/';
  skin::ResourcePathChanged();
}

const std::string& CPaintManagerUI::GetResourcePath() { return ResourcePath(); }

void CPaintManagerUI::Init(HWND hWnd) {
  auto& managers = Managers();
  if (m_hWndPaint) {
    const auto it = managers.find(m_hWndPaint);
    // Another manager may have been initialised on the same window since; its entry stays.
    if (it != managers.end() && it->second == this) managers.erase(it);
  }
  m_hWndPaint = hWnd;
  if (hWnd) managers[hWnd] = this;
  // A static initialiser runs once per process, at the first Init of whichever manager.
  static const bool readersAnswered = (InstallSkinAccessibility(), true);
  (void)readersAnswered;
}

CPaintManagerUI* CPaintManagerUI::FromWindow(HWND hWnd) {
  const auto it = Managers().find(hWnd);
  return it == Managers().end() ? nullptr : it->second;
}

bool CPaintManagerUI::AttachDialog(CControlUI* root) {
  if (m_pRoot) {
    CControlUI* old = m_pRoot;
    m_pRoot = nullptr;
    ReapObjects(old);
    // Not deleted at once, so that a handler of a control in the old tree can make this call and
    // still return into it.
    AddDelayedCleanup(old);
  }
  m_pRoot = root;
  if (root == nullptr) return false;
  InitControls(root, nullptr);
  NeedUpdate();
  return true;
}

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
  if (notifier == nullptr || std::find(m_notifiers.begin(), m_notifiers.end(), notifier) != m_notifiers.end()) {
    return false;
  }
  m_notifiers.push_back(notifier);
  return true;
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
  const auto it = std::find(m_notifiers.begin(), m_notifiers.end(), notifier);
  if (it == m_notifiers.end()) return false;
  m_notifiers.erase(it);
  return true;
}

void CPaintManagerUI::SetInitSize(int cx, int cy) {
  m_szInitWindowSize = {cx, cy};
  if (m_hWndPaint) SetWindowPos(m_hWndPaint, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A known id is overwritten in place and map entries do not move, so pointers from GetFont stay
// valid and show the new font.
void CPaintManagerUI::AddFont(int id, const FontInfo& font) { m_fonts[id] = font; }

const FontInfo* CPaintManagerUI::GetFont(int index) const {
  const auto it = m_fonts.find(index);
  return it == m_fonts.end() ? nullptr : &it->second;
}

void CPaintManagerUI::AddDefaultAttributeList(const std::string& controlTag, const std::string& attributes) {
  m_defaultAttributes[controlTag] = attributes;
}

const std::string* CPaintManagerUI::GetDefaultAttributeList(const std::string& controlTag) const {
  const auto it = m_defaultAttributes.find(controlTag);
  return it == m_defaultAttributes.end() ? nullptr : &it->second;
}

CControlUI* CPaintManagerUI::FindControl(const std::string& name) const {
  const auto it = m_names.find(name);
  return it == m_names.end() ? nullptr : it->second;
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const {
  if (m_pRoot == nullptr) return nullptr;
  return m_pRoot->FindControl(MatchAny, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent, const std::string& name) const {
  if (parent == nullptr) return nullptr;
  // Walks the tree rather than m_names, which holds one control per name, so it also finds names
  // that list rows repeat. The const_cast only fits the callback's void*; MatchName does not write
  // through it.
  return parent->FindControl(MatchName, const_cast<std::string*>(&name), UIFIND_ALL | UIFIND_ME_FIRST);
}

void CPaintManagerUI::SendNotify(CControlUI* sender, const char* type, WPARAM wParam, LPARAM lParam) {
  TNotifyUI msg;
  msg.sType = type;
  msg.pSender = sender;
  msg.wParam = wParam;
  msg.lParam = lParam;
  SendNotify(msg);
}

void CPaintManagerUI::SendNotify(TNotifyUI& msg) {
  msg.ptMouse = m_ptLastMousePos;
  msg.dwTimestamp = Now();
  // A notifier may remove notifiers, or end the window and this manager.
  const std::weak_ptr<Lifetime> alive = Alive();
  // The copy keeps the loop valid when a handler changes m_notifiers. The check against the live
  // list skips one removed meanwhile: if A removes B, B is not called, and one added now waits for
  // the next message.
  const std::vector<INotifyUI*> notifiers = m_notifiers;
  for (INotifyUI* notifier : notifiers) {
    if (alive.expired()) return;
    if (std::find(m_notifiers.begin(), m_notifiers.end(), notifier) != m_notifiers.end()) notifier->Notify(msg);
  }
}

bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (uMsg) {
    case WM_PAINT: {
      // WM_PAINT carries a pointer to a PaintRequest in wParam here, which is used only during
      // this call.
      const auto* request = reinterpret_cast<const PaintRequest*>(wParam);
      if (request && request->painter) Paint(*request);
      result = 0;
      return true;
    }
    case WM_SIZE:
      m_szClient = {GetXLParam(lParam), GetYLParam(lParam)};
      NeedUpdate();
      return false;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSELEAVE:
    case WM_MOUSEWHEEL: HandleMouse(uMsg, wParam, lParam); return false;
    case WM_KEYDOWN: {
      const std::weak_ptr<Lifetime> alive = Alive();
      if (m_pFocus) SendEvent(m_pFocus, UIEVENT_KEYDOWN, m_ptLastMousePos, wParam, lParam);
      // The focused control gets the key before HandleKey does. If it destroyed the manager, the
      // key counts as handled and no member is touched.
      if (!alive.expired() && !HandleKey(wParam, lParam)) return false;
      result = 0;
      return true;
    }
    default: return false;
  }
}

void CPaintManagerUI::HandleMouse(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  const std::weak_ptr<Lifetime> alive = Alive();
  POINT pt{GetXLParam(lParam), GetYLParam(lParam)};
  auto send = [&](CControlUI* control, int type) {
    SendEvent(control, type, pt, wParam, lParam);
    return !alive.expired();
  };
  switch (uMsg) {
    case WM_MOUSEMOVE: {
      m_ptLastMousePos = pt;
      CControlUI* hover = FindControl(pt);
      SetHot(hover && hover->IsEnabled() ? hover : nullptr, pt);
      if (alive.expired()) return;
      // While a button is held, moves go to the pressed control even when the pointer has left it,
      // so it can follow a drag.
      if (m_pEventClick) {
        send(m_pEventClick, UIEVENT_MOUSEMOVE);
      } else if (m_pEventHover) {
        send(m_pEventHover, UIEVENT_MOUSEMOVE);
      }
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // A double click presses again.
      m_ptLastMousePos = pt;
      CControlUI* control = FindControl(pt);
      if (control == nullptr || !control->IsEnabled()) return;
      // Set before SetFocus, so that ReapObjects can clear it if a focus handler removes the
      // control; the comparison below then keeps the event from a control that is gone.
      m_pEventClick = control;
      if (m_bKeyboardFocus) {
        // The mouse took over: no ring, also when the press keeps the focus where it is.
        m_bKeyboardFocus = false;
        InvalidateFocusRing(m_pFocus);
      }
      control->SetFocus();
      // Focus handlers may have removed the control.
      if (!alive.expired() && m_pEventClick == control) send(control, UIEVENT_BUTTONDOWN);
      break;
    }
    case WM_LBUTTONUP: {
      m_ptLastMousePos = pt;
      CControlUI* control = m_pEventClick;
      // Cleared before the event, so that IsCaptured is already false in its handlers.
      m_pEventClick = nullptr;
      if (control) send(control, UIEVENT_BUTTONUP);
      break;
    }
    case WM_MOUSELEAVE: SetHot(nullptr, m_ptLastMousePos); break;
    case WM_MOUSEWHEEL: {
      // The wheel message gives screen coordinates, unlike the other mouse messages.
      if (m_hWndPaint) ScreenToClient(m_hWndPaint, &pt);
      if (CControlUI* control = FindControl(pt)) send(control, UIEVENT_SCROLLWHEEL);
      break;
    }
    default: break;
  }
}

void CPaintManagerUI::SetHot(CControlUI* control, POINT pt) {
  MoveMark(m_pEventHover, control, UIEVENT_MOUSELEAVE, UIEVENT_MOUSEENTER, pt);
}

// Moves a mark (hover, focus) from the control that has it to `control`: the
// old one hears `leave`, the new one `enter`, unless a handler moved the mark
// again or destroyed the window meanwhile.
void CPaintManagerUI::MoveMark(CControlUI*& mark, CControlUI* control, int leave, int enter, POINT pt) {
  if (control == mark) return;
  const std::weak_ptr<Lifetime> alive = Alive();
  CControlUI* old = mark;
  // The mark moves before any event, so handlers see the new holder. If A's leave handler moves
  // the mark on from B to C, that inner call notifies C, and the check at the end finds C instead
  // of B and sends B no enter.
  mark = control;
  if (old) {
    SendEvent(old, leave, pt);
    if (alive.expired()) return;
  }
  if (control && mark == control) SendEvent(control, enter, pt);
}

bool CPaintManagerUI::ClientRect(RECT& rc) const {
  if (m_hWndPaint && GetClientRect(m_hWndPaint, &rc)) return true;
  rc = {0, 0, m_szClient.cx, m_szClient.cy};
  return !rc.IsEmpty();
}

void CPaintManagerUI::NeedUpdate() {
  m_bUpdateNeeded = true;
  Invalidate();
}

// Without a window or a size from WM_SIZE the layout stays as the caller set it.
void CPaintManagerUI::UpdateLayout() {
  RECT client;
  if (m_pRoot == nullptr || !ClientRect(client)) return;
  if (!m_bUpdateNeeded && m_pRoot->GetPos() == client) return;
  // Cleared before SetPos, so that a NeedUpdate made during the layout is kept for the next one.
  m_bUpdateNeeded = false;
  m_pRoot->SetPos(client, false);
}

void CPaintManagerUI::Invalidate(const RECT& rc) {
  if (m_hWndPaint) InvalidateRect(m_hWndPaint, &rc);
}

void CPaintManagerUI::Invalidate() {
  if (m_hWndPaint) InvalidateRect(m_hWndPaint, nullptr);
}

void CPaintManagerUI::Paint(const PaintRequest& request) {
  // Layout comes first because it may move controls; the focus ring is painted after the tree so
  // that it lies on top.
  UpdateLayout();
  if (m_pRoot == nullptr) return;
  QPainter& painter = *request.painter;
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Narrows the clip the painter came with instead of replacing it.
  painter.setClipRect(skin::ToQRect(request.dirty), Qt::IntersectClip);
  PaintContext ctx{painter, this};
  m_pRoot->DoPaint(ctx, request.dirty);
  PaintFocusRing(painter);
  painter.restore();
  if (m_bFirstLayout) {
    // The window is up once it has been painted: tell it after this paint.
    m_bFirstLayout = false;
    PostToUi(UiGuard::ForObject(Alive()), [this] {
      if (m_pRoot) SendNotify(m_pRoot, DUI_MSGTYPE_WINDOWINIT);
    });
  }
}

void CPaintManagerUI::SetFocus(CControlUI* control, bool byKeyboard) {
  const std::weak_ptr<Lifetime> alive = Alive();
  // Keys go where the focus is: a control the window draws takes the
  // native focus back from a text box that had it (a text box takes it
  // itself).
  QWidget* host = m_hWndPaint ? NativeWidgetOf(m_hWndPaint) : nullptr;
  if (control && host && !host->hasFocus() && dynamic_cast<CHostedTextUI*>(control) == nullptr) {
    host->setFocus(byKeyboard ? Qt::TabFocusReason : Qt::OtherFocusReason);
    if (alive.expired()) return;
  }
  // Repaints the old ring's place while m_pFocus still names its control.
  if (control != m_pFocus || byKeyboard != m_bKeyboardFocus) InvalidateFocusRing(m_pFocus);
  m_bKeyboardFocus = byKeyboard;
  MoveMark(m_pFocus, control, UIEVENT_KILLFOCUS, UIEVENT_SETFOCUS, m_ptLastMousePos);
  if (alive.expired()) return;
  // Uses m_pFocus rather than control, since a handler may have moved the focus on.
  if (m_bKeyboardFocus) InvalidateFocusRing(m_pFocus);
  if (m_pFocus != nullptr) AnnounceFocus(m_pFocus);
}

bool CPaintManagerUI::AddOptionGroup(const std::string& group, COptionUI* option) {
  auto& options = m_optionGroups[group];
  if (std::find(options.begin(), options.end(), option) != options.end()) return false;
  options.push_back(option);
  return true;
}

const std::vector<COptionUI*>* CPaintManagerUI::GetOptionGroup(const std::string& group) const {
  const auto it = m_optionGroups.find(group);
  return it == m_optionGroups.end() ? nullptr : &it->second;
}

void CPaintManagerUI::RemoveOptionGroup(const std::string& group, COptionUI* option) {
  const auto it = m_optionGroups.find(group);
  if (it == m_optionGroups.end()) return;
  auto& options = it->second;
  options.erase(std::remove(options.begin(), options.end(), option), options.end());
  // An emptied group goes, so GetOptionGroup gives null for it rather than an empty list, and a
  // pointer to its list ends here.
  if (options.empty()) m_optionGroups.erase(it);
}

void CPaintManagerUI::InitControls(CControlUI* control, CControlUI* parent) {
  control->SetManager(this, parent, true);
  RegisterNames(control);
}

void CPaintManagerUI::RegisterNames(CControlUI* control) {
  // The first control with a name keeps it: rows of a list repeat names.
  ForEachControl(control, [this](CControlUI* c) {
    if (!c->GetName().empty()) m_names.emplace(c->GetName(), c);
  });
}

void CPaintManagerUI::ReapObjects(CControlUI* control) {
  if (IsWithin(m_pEventHover, control)) m_pEventHover = nullptr;
  if (IsWithin(m_pEventClick, control)) m_pEventClick = nullptr;
  if (IsWithin(m_pFocus, control)) m_pFocus = nullptr;
  ForEachControl(control, [this](CControlUI* c) {
    if (c->GetName().empty()) return;
    const auto it = m_names.find(c->GetName());
    // Only the control that holds the name gives it up; another of the same name keeps its entry.
    // A freed name goes to the next control registered with it.
    if (it != m_names.end() && it->second == c) m_names.erase(it);
  });
  // Detached: the control leaves its option group and native widgets.
  control->SetManager(nullptr, nullptr, false);
}

void CPaintManagerUI::AddDelayedCleanup(CControlUI* control) {
  m_delayedCleanup.push_back(control);
  // One posted flush serves all controls added before it runs.
  if (m_cleanupPosted) return;
  m_cleanupPosted = true;
  PostToUi(UiGuard::ForObject(Alive()), [this] { FlushDelayedCleanup(); });
}

void CPaintManagerUI::FlushDelayedCleanup() {
  m_cleanupPosted = false;
  std::vector<CControlUI*> controls;
  // The swap lets destructors add further controls without disturbing the loop; as the flag is
  // already reset, they post a flush of their own.
  controls.swap(m_delayedCleanup);
  for (CControlUI* control : controls) delete control;
}

void CPaintManagerUI::NameChanged(CControlUI* control, const std::string& oldName) {
  const auto it = m_names.find(oldName);
  // Gives up the old name only if this control held it. A new name already in use stays with its
  // first holder, so FindControl does not find this one by it.
  if (it != m_names.end() && it->second == control) m_names.erase(it);
  if (!control->GetName().empty()) m_names.emplace(control->GetName(), control);
}

void CPaintManagerUI::ReportUnknown(const std::string& what) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  const std::lock_guard<std::mutex> lock(mutex);
  // insert reports whether the text is new, so each text is printed once; the lock makes that hold
  // across threads.
  if (reported.insert(what).second) std::fprintf(stderr, "skin: %s\n", what.c_str());
}
