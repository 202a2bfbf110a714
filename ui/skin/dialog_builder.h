#pragma once
// CDialogBuilder: builds a control tree from a skin file in the skin markup.
// Files are read from the resource path. Unknown tags and attributes are
// reported once and ignored; a file that is missing or not well-formed XML
// yields no root. UI thread only.

#include <string>

#include "ui/skin/notify.h"

class CControlUI;
class CPaintManagerUI;

class CDialogBuilder {
 public:
  // Builds `skinFile` (relative to the resource path, or absolute). The
  // <Window> settings and fonts go to `manager` when given; `callback`
  // creates controls for tags the library does not know.
  CControlUI* Create(const std::string& skinFile, const char* type = nullptr,
                     IDialogBuilderCallback* callback = nullptr, CPaintManagerUI* manager = nullptr,
                     CControlUI* parent = nullptr);
  // Builds from markup text instead of a file.
  CControlUI* CreateFromText(const std::string& xml, IDialogBuilderCallback* callback = nullptr,
                             CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);
  // Why the last build gave no root (empty after a success).
  const std::string& GetLastError() const { return m_lastError; }

  // A control of a built-in class by its tag ("Button", "VerticalLayout", ...).
  static CControlUI* CreateBuiltinControl(const std::string& tag);

 private:
  std::string m_lastError;
};
