#pragma once
// The report of a window whose skin did not load. The window goes on empty.
// UI thread only.

#include <functional>
#include <string>

void ReportSkinAssertion(const std::string& unit, unsigned line, const std::string& skinFile,
                         const std::string& reason);

// Tests watch the reports: while set, the hook receives them instead of stderr.
void SetSkinAssertionHook(std::function<void(const std::string& unit, unsigned line)> hook);
