#pragma once
// CRichEditUI: a text box of several lines over a native plain-text edit
// (CHostedTextUI), which wraps the text at its width and shows a vertical
// scroll bar when the text is taller. Return starts a new line. UI thread
// only.

#include <string>

#include "ui/skin/hosted_text.h"

class QPlainTextEdit;

class CRichEditUI : public CHostedTextUI {
 public:
  CRichEditUI();
  const char* GetClass() const override;

  // UTF-8, lines separated by "\n" (GetText reads it back the same way).
  // Keeps at most GetMaxChar() characters (UTF-16 units, as typing counts them).
  void SetText(const std::string& text) override;
  // Typing and pasting stop at this many characters; a longer text is cut.
  void SetMaxChar(int max) override;

 private:
  QWidget* CreateWidget(QWidget& host) override;
  void ConnectWidget(QObject& context) override;
  std::string WidgetText() const override;
  void ApplyReadOnly() override;

  QPlainTextEdit* PlainTextEdit() const;
  // Removes what typing or pasting put beyond the maximum, before the cursor.
  void DropExcess();
};
