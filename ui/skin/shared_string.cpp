#include "ui/skin/shared_string.h"

#include <mutex>
#include <unordered_set>

namespace {

// Strings are never dropped: a skin uses a bounded set of them.
const std::string* Intern(const std::string& text) {
  static const std::string kEmpty;
  if (text.empty()) return &kEmpty;
  static std::mutex mutex;
  static std::unordered_set<std::string> strings;
  const std::lock_guard<std::mutex> lock(mutex);
  return &*strings.insert(text).first;
}

}  // namespace

SharedString::SharedString() : m_text(Intern({})) {}

SharedString::SharedString(const std::string& text) : m_text(Intern(text)) {}

SharedString& SharedString::operator=(const std::string& text) {
  m_text = Intern(text);
  return *this;
}
