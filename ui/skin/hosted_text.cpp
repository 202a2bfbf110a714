/*
 * Keeps a native Qt text widget in step with a skin control. Setters store their value in the
 * control first and touch the widget only if there is one, so settings made before a window exists
 * are picked up when CreateNative and UpdateNative run. SetPos and SetManager both try to create
 * the widget, as either may be the first call that finds a host window. The text lives in the
 * widget while that exists and in m_sText otherwise.
 */
#include "ui/skin/hosted_text.h"

#include <QPalette>
#include <QPointer>
#include <QWidget>
#include <string_view>

#include "ui/runtime/native_host.h"
#include "ui/skin/attributes.h"
#include "ui/skin/hosted_widget.h"
#include "ui/skin/paint_manager.h"
#include "ui/skin/render.h"

namespace {

constexpr DWORD kDefaultTextColor = 0xFF000000;

}  // namespace

struct CHostedTextUI::Native {
  // Qt deletes child objects with their parent, so the widget can go with its host; a QPointer
  // then reads null instead of dangling.
  QPointer<QWidget> widget;
  QPointer<QObject> focusReporter;
  // The look last applied, so it is set again only when it changes.
  DWORD textColor = 0;
  DWORD disabledTextColor = 0;
  DWORD bkColor = 0;
  // -1 already means the default font, so -2 makes a new record differ from an unstyled control
  // and the first UpdateNative applies the look.
  int font = -2;
  UINT textStyle = 0;
};

CHostedTextUI::CHostedTextUI(int maxChar) : m_iMaxChar(maxChar) {}

// The subclass is gone by now: its text is of no use any more.
CHostedTextUI::~CHostedTextUI() { DestroyNative(false); }

QWidget* CHostedTextUI::Widget() const { return m_native ? m_native->widget.data() : nullptr; }

std::string CHostedTextUI::GetText() const { return Widget() ? WidgetText() : m_sText; }

void CHostedTextUI::SetReadOnly(bool readOnly) {
  m_bReadOnly = readOnly;
  if (Widget()) ApplyReadOnly();
}

void CHostedTextUI::SetNativeBkColor(DWORD argb) {
  m_dwEditBkColor = argb;
  UpdateNative();
}

void CHostedTextUI::SetPos(RECT rc, bool needInvalidate) {
  CLabelUI::SetPos(rc, needInvalidate);
  if (m_native == nullptr) CreateNative();
  UpdateNative();
}

void CHostedTextUI::SetVisible(bool visible) {
  CLabelUI::SetVisible(visible);
  UpdateNative();
}

void CHostedTextUI::SetInternVisible(bool visible) {
  CLabelUI::SetInternVisible(visible);
  UpdateNative();
}

void CHostedTextUI::SetEnabled(bool enabled) {
  CLabelUI::SetEnabled(enabled);
  if (QWidget* widget = Widget()) widget->setEnabled(enabled);
}

void CHostedTextUI::SetFocus() {
  if (m_pManager) m_pManager->SetFocus(this);
  if (QWidget* widget = Widget()) widget->setFocus();
}

void CHostedTextUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  // Comes before the base call: the old widget is a child of the old window's host. Its text moves
  // to m_sText for the next widget; the same manager keeps the widget.
  if (manager != m_pManager) DestroyNative(true);
  CLabelUI::SetManager(manager, parent, init);
  if (m_native == nullptr) CreateNative();
  UpdateNative();
}

void CHostedTextUI::SetAttribute(const char* name, const char* value) {
  const std::string_view n = name;
  if (n == "maxchar") {
    SetMaxChar(skin::ParseInt(value));
  } else if (n == "readonly") {
    SetReadOnly(skin::ParseBool(value));
  } else if (n == "nativebkcolor") {
    DWORD argb = 0;
    if (skin::ParseColor(value, argb)) SetNativeBkColor(argb);
  } else {
    CLabelUI::SetAttribute(name, value);
    // The label's setters store the value and invalidate only the control, so a new font, colour
    // or padding reaches the widget through this call.
    UpdateNative();
    if (n == "accessiblename" || n == "tooltip") NameNative();
  }
}

void CHostedTextUI::NameNative() {
  // A text box's text is what was typed; a reader names it as its label would.
  if (QWidget* widget = Widget())
    widget->setAccessibleName(QString::fromStdString(GetAccessibleName().empty() ? GetToolTip() : GetAccessibleName()));
}

void CHostedTextUI::CreateNative() {
  const HWND hWnd = m_pManager ? m_pManager->GetPaintWindow() : nullptr;
  QWidget* host = hWnd ? NativeWidgetOf(hWnd) : nullptr;
  // No record is made without a host, so m_native stays null and the next SetPos or SetManager
  // tries again.
  if (host == nullptr) return;
  m_native = std::make_unique<Native>();
  QWidget* widget = CreateWidget(*host);
  widget->hide();
  widget->setEnabled(IsEnabled());
  // Must be set before NameNative, which finds the widget through Widget().
  m_native->widget = widget;
  NameNative();
  ApplyReadOnly();
  m_native->focusReporter = ReportFocusAsControl(*widget, *this);
  ConnectWidget(*m_native->focusReporter);
}

void CHostedTextUI::DestroyNative(bool keepText) {
  if (m_native == nullptr) return;
  if (QWidget* widget = m_native->widget) {
    // WidgetText is pure virtual in this class, so the destructor passes false to keep from
    // reaching it.
    if (keepText) m_sText = WidgetText();
    // Deleted at once, while the widget goes later: the reporter refers to the control, and hiding
    // a focused widget would otherwise still report a lost focus.
    delete m_native->focusReporter.data();
    widget->hide();
    // Later: this may run inside one of the widget's own signals.
    widget->deleteLater();
  }
  m_native.reset();
}

void CHostedTextUI::UpdateNative() {
  QWidget* widget = Widget();
  if (widget == nullptr) return;
  // Runs before the comparison below, because place and visibility can change while the look stays
  // the same.
  PlaceOverControl(*widget, *this, skin::Deflate(m_rcItem, m_rcTextPadding));

  Native& look = *m_native;
  if (look.textColor == m_dwTextColor && look.disabledTextColor == m_dwDisabledTextColor &&
      look.bkColor == m_dwEditBkColor && look.font == m_iFont && look.textStyle == m_uTextStyle) {
    return;
  }
  look.textColor = m_dwTextColor;
  look.disabledTextColor = m_dwDisabledTextColor;
  look.bkColor = m_dwEditBkColor;
  look.font = m_iFont;
  look.textStyle = m_uTextStyle;
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Text, QColor::fromRgba(m_dwTextColor ? m_dwTextColor : kDefaultTextColor));
  // The call above sets the text colour for the disabled state too, so this one has to follow it.
  if (m_dwDisabledTextColor)
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor::fromRgba(m_dwDisabledTextColor));
  palette.setColor(QPalette::Base, QColor::fromRgba(m_dwEditBkColor));  // 0: transparent
  widget->setPalette(palette);
  widget->setFont(skin::FontFor(m_pManager, m_iFont));
  ApplyTextStyle();
}
