#pragma once
// CEditUI: a one-line text box over a native line edit (CHostedTextUI). Return
// sends "return"; in password mode the text shows as dots. UI thread only.

#include <string>

#include "ui/skin/hosted_text.h"

class QLineEdit;

class CEditUI : public CHostedTextUI {
 public:
  CEditUI();
  const char* GetClass() const override;

  // Masks the text on screen; the automation reads one "*" a character.
  void SetPasswordMode(bool password);
  bool IsPasswordMode() const { return m_bPassword; }
  void SetText(const std::string& text) override;
  void SetMaxChar(int max) override;
  // "password" and the text boxes' attributes.
  void SetAttribute(const char* name, const char* value) override;

 private:
  QWidget* CreateWidget(QWidget& host) override;
  void ConnectWidget(QObject& context) override;
  std::string WidgetText() const override;
  void ApplyReadOnly() override;
  void ApplyTextStyle() override;
  QLineEdit* LineEdit() const;

  bool m_bPassword = false;
};
