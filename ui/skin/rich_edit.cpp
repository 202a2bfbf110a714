#include "ui/skin/rich_edit.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCursor>
#include <algorithm>

#include "ui/skin/paint_manager.h"

namespace {

// As a native line edit's default.
constexpr int kDefaultMaxChar = 32767;

// A slim bar without track or arrows, with the thumb the skin's lists draw.
constexpr const char* kScrollBarStyle =
    "QScrollBar:vertical { width: 8px; background: transparent; margin: 0; }"
    "QScrollBar::handle:vertical { background: rgba(200, 200, 200, 153); border-radius: 3px;"
    " min-height: 16px; margin: 1px; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }";

}  // namespace

CRichEditUI::CRichEditUI() : CHostedTextUI(kDefaultMaxChar) {}

const char* CRichEditUI::GetClass() const { return "RichEditUI"; }

void CRichEditUI::SetText(const std::string& text) {
  const QString kept = QString::fromStdString(text).left(m_iMaxChar);
  m_sText = kept.toStdString();
  if (QPlainTextEdit* edit = PlainTextEdit()) {
    // A text set by the program is no edit of the student's: no "textchanged".
    const QSignalBlocker quiet(edit);
    edit->setPlainText(kept);
  }
}

void CRichEditUI::SetMaxChar(int max) {
  m_iMaxChar = std::max(max, 0);
  SetText(GetText());
}

QWidget* CRichEditUI::CreateWidget(QWidget& host) {
  auto* edit = new QPlainTextEdit(&host);
  edit->setFrameShape(QFrame::NoFrame);
  edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Chinese text has no blanks to break at.
  edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  edit->verticalScrollBar()->setStyleSheet(kScrollBarStyle);
  edit->setTabChangesFocus(true);
  edit->setPlainText(QString::fromStdString(m_sText));
  return edit;
}

void CRichEditUI::ConnectWidget(QObject& context) {
  QObject::connect(PlainTextEdit(), &QPlainTextEdit::textChanged, &context, [this] {
    DropExcess();
    m_sText = WidgetText();
    if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_TEXTCHANGED);
  });
}

std::string CRichEditUI::WidgetText() const { return PlainTextEdit()->toPlainText().toStdString(); }

void CRichEditUI::ApplyReadOnly() { PlainTextEdit()->setReadOnly(m_bReadOnly); }

// The widget CreateWidget made, while there is one.
QPlainTextEdit* CRichEditUI::PlainTextEdit() const { return static_cast<QPlainTextEdit*>(Widget()); }

void CRichEditUI::DropExcess() {
  QPlainTextEdit& edit = *PlainTextEdit();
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
