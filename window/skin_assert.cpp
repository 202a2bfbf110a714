/*
 * Sends each skin load failure to a single shared hook if one is set, otherwise to stderr.
 */
#include "window/skin_assert.h"

#include <cstdio>

namespace {
std::function<void(const std::string&, unsigned)>& Hook() {
  static std::function<void(const std::string&, unsigned)> hook;
  return hook;
}
}  // namespace

void ReportSkinAssertion(const std::string& unit, unsigned line, const std::string& skinFile,
                         const std::string& reason) {
  // An empty function tests false, so setting nullptr brings stderr back; the hook gets neither
  // skinFile nor reason.
  if (Hook()) {
    Hook()(unit, line);
    return;
  }
  std::fprintf(stderr, "Assertion failed: %s, line %u: skin \"%s\" did not load (%s)\n", unit.c_str(), line,
               skinFile.c_str(), reason.c_str());
}

void SetSkinAssertionHook(std::function<void(const std::string&, unsigned)> hook) { Hook() = std::move(hook); }
