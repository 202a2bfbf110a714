/*
 * Implements a single-line text field on a QLineEdit that need not exist for the control's whole
 * life. Settings live in members: a setter stores the value and passes it on if the widget is
 * there, and CreateWidget applies the stored values to a new one. Typing comes back through the
 * signals bound in ConnectWidget.
 */
#include "ui/skin/edit.h"

#include <QLineEdit>
#include <string_view>

#include "ui/skin/attributes.h"
#include "ui/skin/paint_manager.h"

CEditUI::CEditUI() : CHostedTextUI(255) {}

const char* CEditUI::GetClass() const { return "EditUI"; }

void CEditUI::SetText(const std::string& text) {
  // Sends no DUI_MSGTYPE_TEXTCHANGED, since ConnectWidget listens to textEdited, which Qt emits
  // only for user edits.
  m_sText = text;
  if (QLineEdit* edit = LineEdit()) edit->setText(QString::fromStdString(text));
}

void CEditUI::SetPasswordMode(bool password) {
  m_bPassword = password;
  if (QLineEdit* edit = LineEdit()) edit->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
}

void CEditUI::SetMaxChar(int max) {
  m_iMaxChar = max;
  if (QLineEdit* edit = LineEdit()) edit->setMaxLength(max);
}

void CEditUI::SetAttribute(const char* name, const char* value) {
  if (std::string_view(name) == "password") {
    SetPasswordMode(skin::ParseBool(value));
  } else {
    CHostedTextUI::SetAttribute(name, value);
  }
}

QWidget* CEditUI::CreateWidget(QWidget& host) {
  // LineEdit casts to this type without a check, so the two must change together.
  auto* edit = new QLineEdit(&host);
  edit->setFrame(false);
  edit->setText(QString::fromStdString(m_sText));
  edit->setEchoMode(m_bPassword ? QLineEdit::Password : QLineEdit::Normal);
  edit->setMaxLength(m_iMaxChar);
  return edit;
}

void CEditUI::ConnectWidget(QObject& context) {
  QLineEdit* edit = LineEdit();
  // The lambdas hold a bare `this`; destroying `context` ends the connections, so it must not
  // outlive the control.
  QObject::connect(edit, &QLineEdit::returnPressed, &context, [this] {
    if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_RETURN);
  });
  QObject::connect(edit, &QLineEdit::textEdited, &context, [this](const QString& text) {
    // Stored first, so that a handler of the notification finds m_sText current.
    m_sText = text.toStdString();
    if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_TEXTCHANGED);
  });
}

// Requires an existing widget, as do ApplyReadOnly and ApplyTextStyle.
std::string CEditUI::WidgetText() const { return LineEdit()->text().toStdString(); }

void CEditUI::ApplyReadOnly() { LineEdit()->setReadOnly(m_bReadOnly); }

void CEditUI::ApplyTextStyle() {
  // DT_CENTER is tested first and wins when DT_RIGHT is set too; with neither the text goes left.
  const Qt::Alignment horizontal = (m_uTextStyle & DT_CENTER)  ? Qt::AlignHCenter
                                   : (m_uTextStyle & DT_RIGHT) ? Qt::AlignRight
                                                               : Qt::AlignLeft;
  LineEdit()->setAlignment(horizontal | Qt::AlignVCenter);
}

// The widget CreateWidget made, while there is one.
QLineEdit* CEditUI::LineEdit() const { return static_cast<QLineEdit*>(Widget()); }
