#include "ui/skin/rich_edit.h"

#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCursor>
#include <algorithm>
#include <string_view>

#include "ui/runtime/native_host.h"
#include "ui/skin/attributes.h"
#include "ui/skin/hosted_widget.h"
#include "ui/skin/paint_manager.h"
#include "ui/skin/render.h"

namespace {

constexpr DWORD kDefaultTextColor = 0xFF000000;

// A slim bar without track or arrows, with the thumb the skin's lists draw.
constexpr const char* kScrollBarStyle =
    "QScrollBar:vertical { width: 8px; background: transparent; margin: 0; }"
    "QScrollBar::handle:vertical { background: rgba(200, 200, 200, 153); border-radius: 3px;"
    " min-height: 16px; margin: 1px; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }";

}  // namespace

struct CRichEditUI::Native {
  QPointer<QPlainTextEdit> edit;
  QPointer<QObject> focusReporter;
  // The look last applied, so it is set again only when it changes.
  DWORD textColor = 0;
  DWORD disabledTextColor = 0;
  DWORD bkColor = 0;
  int font = -2;
};

CRichEditUI::CRichEditUI() = default;

CRichEditUI::~CRichEditUI() { DestroyNative(); }

const char* CRichEditUI::GetClass() const { return "RichEditUI"; }

std::string CRichEditUI::GetText() const {
  if (m_native && m_native->edit) return m_native->edit->toPlainText().toStdString();
  return m_sText;
}

void CRichEditUI::SetText(const std::string& text) {
  const QString kept = QString::fromStdString(text).left(m_iMaxChar);
  m_sText = kept.toStdString();
  if (m_native && m_native->edit) {
    // A text set by the program is no edit of the student's: no "textchanged".
    const QSignalBlocker quiet(m_native->edit.data());
    m_native->edit->setPlainText(kept);
  }
}

void CRichEditUI::SetMaxChar(int max) {
  m_iMaxChar = std::max(max, 0);
  SetText(GetText());
}

void CRichEditUI::SetReadOnly(bool readOnly) {
  m_bReadOnly = readOnly;
  if (m_native && m_native->edit) m_native->edit->setReadOnly(readOnly);
}

void CRichEditUI::SetNativeBkColor(DWORD argb) {
  m_dwEditBkColor = argb;
  UpdateNative();
}

void CRichEditUI::SetPos(RECT rc, bool needInvalidate) {
  CLabelUI::SetPos(rc, needInvalidate);
  if (m_native == nullptr) CreateNative();
  UpdateNative();
}

void CRichEditUI::SetVisible(bool visible) {
  CLabelUI::SetVisible(visible);
  UpdateNative();
}

void CRichEditUI::SetInternVisible(bool visible) {
  CLabelUI::SetInternVisible(visible);
  UpdateNative();
}

void CRichEditUI::SetEnabled(bool enabled) {
  CLabelUI::SetEnabled(enabled);
  if (m_native && m_native->edit) m_native->edit->setEnabled(enabled);
}

void CRichEditUI::SetFocus() {
  CLabelUI::SetFocus();
  if (m_native && m_native->edit) m_native->edit->setFocus();
}

void CRichEditUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  if (manager != m_pManager) DestroyNative();
  CLabelUI::SetManager(manager, parent, init);
  if (m_native == nullptr) CreateNative();
  UpdateNative();
}

void CRichEditUI::SetAttribute(const char* name, const char* value) {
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
    UpdateNative();
  }
}

void CRichEditUI::CreateNative() {
  const HWND hWnd = m_pManager ? m_pManager->GetPaintWindow() : nullptr;
  QWidget* host = hWnd ? NativeWidgetOf(hWnd) : nullptr;
  if (host == nullptr) return;
  m_native = std::make_unique<Native>();
  auto* edit = new QPlainTextEdit(host);
  edit->hide();
  edit->setFrameShape(QFrame::NoFrame);
  edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Chinese text has no blanks to break at.
  edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  edit->verticalScrollBar()->setStyleSheet(kScrollBarStyle);
  edit->setTabChangesFocus(true);
  edit->setPlainText(QString::fromStdString(m_sText));
  edit->setReadOnly(m_bReadOnly);
  edit->setEnabled(IsEnabled());
  QObject* reporter = ReportFocusAsControl(*edit, *this);
  QObject::connect(edit, &QPlainTextEdit::textChanged, reporter, [this] {
    DropExcess();
    m_sText = m_native->edit->toPlainText().toStdString();
    if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_TEXTCHANGED);
  });
  m_native->edit = edit;
  m_native->focusReporter = reporter;
}

void CRichEditUI::DestroyNative() {
  if (m_native == nullptr) return;
  if (QPlainTextEdit* edit = m_native->edit) {
    m_sText = edit->toPlainText().toStdString();
    delete m_native->focusReporter.data();
    edit->hide();
    // Later: this may run inside one of the text box's own signals.
    edit->deleteLater();
  }
  m_native.reset();
}

void CRichEditUI::DropExcess() {
  QPlainTextEdit& edit = *m_native->edit;
  const int excess = edit.document()->characterCount() - 1 - m_iMaxChar;  // the count has a final separator
  if (excess <= 0) return;
  // What was just typed or pasted ends at the cursor.
  QTextCursor cursor = edit.textCursor();
  const int end = cursor.position();
  cursor.setPosition(std::max(end - excess, 0));
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  const QSignalBlocker quiet(&edit);
  cursor.removeSelectedText();
}

void CRichEditUI::UpdateNative() {
  QPlainTextEdit* edit = m_native ? m_native->edit.data() : nullptr;
  if (edit == nullptr) return;
  PlaceOverControl(*edit, *this, skin::Deflate(m_rcItem, m_rcTextPadding));

  Native& look = *m_native;
  if (look.textColor == m_dwTextColor && look.disabledTextColor == m_dwDisabledTextColor &&
      look.bkColor == m_dwEditBkColor && look.font == m_iFont) {
    return;
  }
  look.textColor = m_dwTextColor;
  look.disabledTextColor = m_dwDisabledTextColor;
  look.bkColor = m_dwEditBkColor;
  look.font = m_iFont;
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Text, QColor::fromRgba(m_dwTextColor ? m_dwTextColor : kDefaultTextColor));
  if (m_dwDisabledTextColor)
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor::fromRgba(m_dwDisabledTextColor));
  palette.setColor(QPalette::Base, QColor::fromRgba(m_dwEditBkColor));  // 0: transparent
  edit->setPalette(palette);
  edit->setFont(skin::FontFor(m_pManager, m_iFont));
}
