#pragma once
// SharedString: an immutable string stored once for the whole process.
// Image descriptors, names and groups repeat across thousands of list rows,
// so a control keeps only a pointer to the one copy. Any thread: the store
// of strings is locked.

#include <string>

class SharedString {
 public:
  SharedString();                         // empty
  SharedString(const std::string& text);  // NOLINT: converts like a std::string
  SharedString& operator=(const std::string& text);

  const std::string& str() const { return *m_text; }
  operator const std::string&() const { return *m_text; }  // NOLINT
  bool empty() const { return m_text->empty(); }

  friend bool operator==(const SharedString& a, const std::string& b) { return *a.m_text == b; }
  // Equal texts share one copy.
  friend bool operator==(const SharedString& a, const SharedString& b) { return a.m_text == b.m_text; }

 private:
  const std::string* m_text;
};
