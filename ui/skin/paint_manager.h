#pragma once
// CPaintManagerUI: one per skinned window. It holds the control tree of the
// window, lays it out, paints it on WM_PAINT, routes mouse and keys to the
// controls and hands their notifications to the window's notifiers. UI
// thread only.

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/runtime/win_types.h"
#include "ui/skin/control.h"
#include "ui/skin/notify.h"

class CButtonUI;
class COptionUI;
class QPainter;

struct FontInfo {
  std::string name;
  int size = 12;  // pixels
  bool bold = false;
  bool underline = false;
  bool italic = false;
};

class CPaintManagerUI {
 public:
  CPaintManagerUI();
  ~CPaintManagerUI();
  CPaintManagerUI(const CPaintManagerUI&) = delete;
  CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

  // Where skins and images are loaded from (ends with "/").
  static void SetInstance(void* instance);
  static std::string GetInstancePath();  // the executable's folder, with "/"
  static void SetResourcePath(const std::string& path);
  static const std::string& GetResourcePath();

  void Init(HWND hWnd);
  // The paint manager initialised on that window, or nullptr.
  static CPaintManagerUI* FromWindow(HWND hWnd);
  HWND GetPaintWindow() const { return m_hWndPaint; }
  bool AttachDialog(CControlUI* root);  // takes ownership of the tree
  CControlUI* GetRoot() const { return m_pRoot; }
  bool AddNotifier(INotifyUI* notifier);
  bool RemoveNotifier(INotifyUI* notifier);

  // Window-level settings from the skin's <Window> tag.
  SIZE GetInitSize() const { return m_szInitWindowSize; }
  void SetInitSize(int cx, int cy);  // also resizes the window
  const RECT& GetCaptionRect() const { return m_rcCaption; }
  void SetCaptionRect(const RECT& rc) { m_rcCaption = rc; }
  SIZE GetMinInfo() const { return m_szMinWindow; }
  void SetMinInfo(int cx, int cy) { m_szMinWindow = {cx, cy}; }

  // Fonts by index, as the "font" attribute of controls uses them.
  void AddFont(int id, const FontInfo& font);
  const FontInfo* GetFont(int index) const;  // nullptr: unknown index
  void SetDefaultFont(const FontInfo& font) { m_defaultFont = font; }
  const FontInfo& GetDefaultFont() const { return m_defaultFont; }
  // Attribute lists applied to every control of a class ("Button", ...).
  void AddDefaultAttributeList(const std::string& controlTag, const std::string& attributes);
  const std::string* GetDefaultAttributeList(const std::string& controlTag) const;

  // Look-ups.
  CControlUI* FindControl(const std::string& name) const;
  CControlUI* FindControl(POINT pt) const;  // topmost visible control there
  CControlUI* FindSubControlByName(CControlUI* parent, const std::string& name) const;

  // Notifications: delivered to every notifier, in order, at once.
  void SendNotify(CControlUI* sender, const char* type, WPARAM wParam = 0, LPARAM lParam = 0);
  void SendNotify(TNotifyUI& msg);

  // Window messages; returns true and sets `result` when it handled one.
  bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& result);

  // Layout and painting.
  void NeedUpdate();                // relayout before the next paint
  void UpdateLayout();              // lay out now if needed
  void Invalidate(const RECT& rc);  // repaint that part of the window
  void Invalidate();

  // Focus and mouse capture among controls. Focus the keyboard gave
  // (`byKeyboard`) shows the focus ring; a mouse press takes the ring away.
  CControlUI* GetFocus() const { return m_pFocus; }
  void SetFocus(CControlUI* control, bool byKeyboard = false);
  bool IsFocusFromKeyboard() const { return m_pFocus != nullptr && m_bKeyboardFocus; }
  // Tab and Shift+Tab: the focus goes to the next (previous) tab stop in the
  // skin's order. Past the last (first) one it goes on to the next visible
  // window of the same top-level window (child windows after their parent),
  // else around; false when there is no stop.
  bool MoveFocus(bool forward);
  bool IsCaptured() const { return m_pEventClick != nullptr; }

  // Option groups (managed by COptionUI).
  bool AddOptionGroup(const std::string& group, COptionUI* option);
  const std::vector<COptionUI*>* GetOptionGroup(const std::string& group) const;
  void RemoveOptionGroup(const std::string& group, COptionUI* option);

  // Control life cycle (used by controls and containers).
  void InitControls(CControlUI* control, CControlUI* parent);
  void ReapObjects(CControlUI* control);  // forget a control that leaves the tree
  void AddDelayedCleanup(CControlUI* control);
  void NameChanged(CControlUI* control, const std::string& oldName);

  // Each unknown tag or attribute is reported once per process (stderr).
  static void ReportUnknown(const std::string& what);

 private:
  void RegisterNames(CControlUI* control);
  void FlushDelayedCleanup();
  void Paint(const struct PaintRequest& request);
  void HandleMouse(UINT uMsg, WPARAM wParam, LPARAM lParam);
  // Tab, Enter, Space and Esc; true when the key did something.
  bool HandleKey(WPARAM key, LPARAM modifiers);
  bool CanTakeTabFocus(const CControlUI* control) const;
  // Hands the focus to the first (last) stop of the next (previous) window
  // of the Tab cycle; false when no other window has one.
  bool PassFocusOn(bool forward);
  // Up, Down, Home and End in a list's row: the focus goes to the control of
  // the same name in the row above, below, first or last (else to that row's
  // first tab stop), passing rows without one, scrolled into view.
  bool MoveFocusInList(WPARAM key);
  // Gives `control` the focus as Tab does.
  void FocusByKeyboard(CControlUI* control);
  // The first button of the window marked default (or cancel) that can be pressed.
  CButtonUI* FindMarkedButton(bool cancel) const;
  // The focus ring of `control`: where it is drawn, and drawing it.
  static RECT FocusRingRect(const CControlUI* control);
  void InvalidateFocusRing(const CControlUI* control);
  void PaintFocusRing(QPainter& painter);
  void SetHot(CControlUI* control, POINT pt);
  void MoveMark(CControlUI*& mark, CControlUI* control, int leave, int enter, POINT pt);
  // The client rectangle: the window's, or the last WM_SIZE without a window.
  bool ClientRect(RECT& rc) const;

  HWND m_hWndPaint = nullptr;
  CControlUI* m_pRoot = nullptr;
  CControlUI* m_pFocus = nullptr;
  CControlUI* m_pEventHover = nullptr;
  CControlUI* m_pEventClick = nullptr;
  std::vector<INotifyUI*> m_notifiers;
  std::unordered_map<std::string, CControlUI*> m_names;
  std::map<std::string, std::vector<COptionUI*>> m_optionGroups;
  std::vector<CControlUI*> m_delayedCleanup;
  bool m_cleanupPosted = false;
  std::map<int, FontInfo> m_fonts;
  FontInfo m_defaultFont;
  std::map<std::string, std::string> m_defaultAttributes;
  SIZE m_szInitWindowSize;
  SIZE m_szMinWindow;
  RECT m_rcCaption;
  SIZE m_szClient;
  POINT m_ptLastMousePos;
  bool m_bUpdateNeeded = true;
  bool m_bFirstLayout = true;
  bool m_bKeyboardFocus = false;
  // Lives exactly as long as this manager. Posted work is guarded by its
  // weak_ptr, and code that hands control to notifiers or controls (which may
  // end the window and this manager) checks the weak_ptr before going on.
  struct Lifetime {};
  std::shared_ptr<Lifetime> m_lifetime = std::make_shared<Lifetime>();
  std::weak_ptr<Lifetime> Alive() const { return m_lifetime; }
};
