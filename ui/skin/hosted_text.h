#pragma once
// CHostedTextUI: the base of the text boxes (CEditUI, CRichEditUI). It hosts a
// real native text widget over the control's rectangle, so input methods,
// selection and the clipboard work as usual. The widget exists while the
// control belongs to a window; it follows the control's place, visibility,
// enabled state and focus, shows its colours and font, and its focus is the
// control's ("setfocus", "killfocus"). UI thread only.

#include <memory>
#include <string>

#include "ui/skin/label.h"

class QObject;
class QWidget;

class CHostedTextUI : public CLabelUI {
 public:
  ~CHostedTextUI() override;

  std::string GetText() const override;
  // Typing and pasting stop at this many characters.
  virtual void SetMaxChar(int max) = 0;
  int GetMaxChar() const { return m_iMaxChar; }
  void SetReadOnly(bool readOnly);
  bool IsReadOnly() const { return m_bReadOnly; }
  // The native widget, or null while the control belongs to no window.
  QWidget* NativeWidget() const { return Widget(); }
  // The text box's own background (0: transparent, the skin shows through).
  void SetNativeBkColor(DWORD argb);

  void SetPos(RECT rc, bool needInvalidate = true) override;
  void SetVisible(bool visible = true) override;
  void SetInternVisible(bool visible = true) override;
  void SetEnabled(bool enabled = true) override;
  void SetFocus() override;
  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  // "maxchar", "readonly", "nativebkcolor" and the label's attributes.
  void SetAttribute(const char* name, const char* value) override;

 protected:
  explicit CHostedTextUI(int maxChar);
  void PaintText(PaintContext& ctx) override {}
  bool IsTabStopByKind() const override { return !m_bReadOnly; }

  // The native widget, or null while the control belongs to no window.
  QWidget* Widget() const;

  // What each text box does its own way. Called only while the widget exists.
  // Makes the widget, a child of `host`, with the control's text and settings.
  virtual QWidget* CreateWidget(QWidget& host) = 0;
  // Connects the widget's signals to the control; deleting `context` ends them.
  virtual void ConnectWidget(QObject& context) = 0;
  // The text the widget holds, in UTF-8.
  virtual std::string WidgetText() const = 0;
  virtual void ApplyReadOnly() = 0;
  // Shows the label's text style where the widget has a use for it.
  virtual void ApplyTextStyle() {}

  int m_iMaxChar;
  bool m_bReadOnly = false;

 private:
  struct Native;
  void CreateNative();
  // Removes the widget; with keepText its text stays the control's.
  void DestroyNative(bool keepText);
  // Places, shows or hides and styles the widget.
  void UpdateNative();
  // Gives the widget the control's name for screen readers.
  void NameNative();

  std::unique_ptr<Native> m_native;
  DWORD m_dwEditBkColor = 0;
};
