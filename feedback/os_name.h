#pragma once
// The name of the operating system that a feedback document carries, so the
// school's support knows where a problem happened. Any thread.

#include <string>
#include <string_view>
#include <vector>

// The school's name for a Windows version: platform id 2 (NT) with 6.1 is
// "win7", 6.0 "vista", 6.2 and any later major version x.0 "win8"; every
// other version is "winXP".
std::string GetOsName(int platformId, int major, int minor);

// "NAME VERSION_ID" from the text of an os-release file (values quoted or
// not); NAME alone without a VERSION_ID, and "Linux" without a NAME, as
// os-release itself defines.
std::string OsReleaseName(std::string_view osRelease);

// The name of the system this program runs on, which the Windows table has
// no row for: the os-release name of the first of `osReleaseFiles` that
// opens, else the kernel's name and release from uname ("Linux" when even
// that fails).
std::string GetOsName(const std::vector<std::string>& osReleaseFiles);
// The same from the system's os-release: /etc/os-release, else
// /usr/lib/os-release.
std::string GetOsName();
