// The system name a feedback document carries: the school's table of Windows
// versions, and this system's own name from os-release.
#include "feedback/os_name.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

TEST(OsName, TheWindowsTableNamesEachVersion) {
  const struct {
    int platform, major, minor;
    const char* name;
  } cases[] = {
      {2, 6, 1, "win7"},  {1, 6, 1, "winXP"},  {0, 6, 1, "winXP"},  // 6.1 is win7 on NT only
      {2, 6, 0, "vista"}, {1, 6, 0, "vista"},  {2, 6, 2, "win8"},  {1, 6, 2, "win8"},   {2, 6, 3, "winXP"},
      {2, 6, 4, "winXP"}, {2, 5, 1, "winXP"},  {2, 5, 0, "winXP"}, {1, 4, 10, "winXP"}, {2, 10, 0, "win8"},
      {1, 7, 0, "win8"},  {2, 10, 1, "winXP"}, {2, 7, 2, "winXP"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetOsName(c.platform, c.major, c.minor), c.name) << c.platform << " " << c.major << "." << c.minor;
  }
}

TEST(OsName, OsReleaseGivesNameAndVersion) {
  const struct {
    const char* text;
    const char* name;
  } cases[] = {
      {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nID=debian\n",
       "Debian GNU/Linux 12"},
      {"NAME='Fedora Linux'\r\nVERSION_ID=39\r\n", "Fedora Linux 39"},
      {"NAME=\"Arch Linux\"\nID=arch\nBUILD_ID=rolling\n", "Arch Linux"},  // no VERSION_ID
      {"# NAME=\"Commented\"\nNAME=\"Say \\\"Hi\\\" OS\"\nVERSION_ID=\"1.0\"", "Say \"Hi\" OS 1.0"},
      {"ID=minimal\nVERSION_ID=3\n", "Linux 3"},  // os-release's default NAME
      {"", "Linux"},
  };
  for (const auto& c : cases) EXPECT_EQ(OsReleaseName(c.text), c.name) << c.text;
}

TEST(OsName, ThisSystemIsNamedByItsOsRelease) {
  std::ifstream file("/etc/os-release");
  if (!file) file.open("/usr/lib/os-release");
  if (!file) GTEST_SKIP() << "no os-release here";
  std::ostringstream text;
  text << file.rdbuf();
  EXPECT_EQ(GetOsName(), OsReleaseName(text.str()));
}

}  // namespace
