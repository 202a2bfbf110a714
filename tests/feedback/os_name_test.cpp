// The system name a feedback document carries: the school's table of Windows
// versions, and this system's own name from os-release files, else from the
// kernel.
#include "feedback/os_name.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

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

// The kernel's name and release as /proc shows them, as uname gives them.
std::string KernelName() {
  std::string name, release;
  std::getline(std::ifstream("/proc/sys/kernel/ostype"), name);
  std::getline(std::ifstream("/proc/sys/kernel/osrelease"), release);
  return name + " " + release;
}

TEST(OsName, TheFirstOsReleaseFileThatOpensNamesTheSystemElseTheKernel) {
  const std::string quoted = ORVIK_FIXTURES "os_release/quoted";
  const std::string unquoted = ORVIK_FIXTURES "os_release/unquoted";
  const std::string prettyNameOnly = ORVIK_FIXTURES "os_release/pretty_name_only";
  const std::string missing = ORVIK_FIXTURES "os_release/missing";
  const std::string kernel = KernelName();
  ASSERT_GT(kernel.size(), 2u) << "no /proc here";
  const struct {
    std::vector<std::string> files;
    std::string name;
  } cases[] = {
      {{quoted}, "Debian GNU/Linux 12"},  // NAME and VERSION_ID, not PRETTY_NAME
      {{unquoted}, "NixOS 23.11"},
      {{prettyNameOnly}, "Linux"},  // os-release's default NAME, whatever PRETTY_NAME says
      {{quoted, unquoted}, "Debian GNU/Linux 12"},
      {{missing, unquoted}, "NixOS 23.11"},
      {{missing, missing + "2"}, kernel},
      {{}, kernel},
  };
  for (const auto& c : cases) {
    std::string files;
    for (const std::string& file : c.files) files += file.substr(file.rfind('/') + 1) + " ";
    EXPECT_EQ(GetOsName(c.files), c.name) << files;
  }
}

}  // namespace
