/*
 * Names the operating system in two separate ways: a table over Windows version numbers, and a
 * lookup on the running system. The lookup tries its files in order, gives the text of the first
 * that opens to OsReleaseName, and asks uname when none opens. Nothing is kept between calls, so
 * each lookup reads the files again.
 */
#include "feedback/os_name.h"

#include <sys/utsname.h>

#include <fstream>
#include <optional>
#include <sstream>

namespace {

// A value of an os-release line: quotes around it removed, and in it the
// backslash that escapes the next character.
std::string UnquotedValue(std::string_view value) {
  // The length check stops a value that is one lone quote from counting as both its opening and
  // its closing quote.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  std::string text;
  for (size_t i = 0; i < value.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as text.
    if (value[i] == '\\' && i + 1 < value.size()) ++i;
    text += value[i];
  }
  return text;
}

std::optional<std::string> ReadFileText(const std::string& path) {
  std::ifstream file(path);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

std::string GetOsName(int platformId, int major, int minor) {
  constexpr int kPlatformNt = 2;
  if (major == 6) {
    if (minor == 0) return "vista";
    if (minor == 1 && platformId == kPlatformNt) return "win7";
    if (minor == 2) return "win8";
    return "winXP";
  }
  // For example 10.0 gives "win8" and 5.1 gives "winXP".
  return major > 6 && minor == 0 ? "win8" : "winXP";
}

std::string OsReleaseName(std::string_view osRelease) {
  std::string name = "Linux";
  std::string version;
  std::istringstream lines{std::string(osRelease)};
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t equals = line.find('=');
    // Blank lines and comments without '=' end here; the split is at the first '=', so a value may
    // contain more of them.
    if (equals == std::string::npos) continue;
    const std::string_view key = std::string_view(line).substr(0, equals);
    const std::string_view value = std::string_view(line).substr(equals + 1);
    if (key == "NAME") name = UnquotedValue(value);
    if (key == "VERSION_ID") version = UnquotedValue(value);
  }
  return version.empty() ? name : name + " " + version;
}

std::string GetOsName() { return GetOsName({"/etc/os-release", "/usr/lib/os-release"}); }

std::string GetOsName(const std::vector<std::string>& osReleaseFiles) {
  for (const std::string& path : osReleaseFiles) {
    // A file that opens ends the search even when it is empty: the result is then "Linux" and
    // uname is not asked.
    if (const std::optional<std::string> text = ReadFileText(path)) return OsReleaseName(*text);
  }
  utsname system{};
  if (uname(&system) != 0) return "Linux";
  return std::string(system.sysname) + " " + system.release;
}
