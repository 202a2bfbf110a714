// The installed program: `cmake --install` of this build into a temporary
// prefix puts the programs, skins, images, icons, desktop entry, software
// centre entry and manual pages where the desktop and the programs look for
// them, and the installed client, started from the prefix in a folder
// outside the build tree, shows its skinned start and login windows and logs
// in to the installed demo school.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QString>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "tests/e2e/harness.h"

namespace {

namespace fs = std::filesystem;
using e2e::ReadFile;

bool EndedWithCodeZero(int status) { return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// Every regular file below `folder` whose name ends with `suffix`, as paths
// relative to it.
std::set<std::string> FilesBelow(const fs::path& folder, const std::string& suffix) {
  std::set<std::string> found;
  std::error_code failure;
  for (const auto& entry : fs::recursive_directory_iterator(folder, failure)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name.ends_with(suffix)) {
      found.insert(fs::relative(entry.path(), folder).string());
    }
  }
  return found;
}

// The keys of a desktop file of one group ([Desktop Entry]).
std::map<std::string, std::string> DesktopEntry(const std::string& path) {
  std::map<std::string, std::string> keys;
  std::istringstream lines(ReadFile(path));
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos && line[0] != '#') keys[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return keys;
}

// A program on the PATH, or "".
std::string FindProgram(const std::string& name) {
  std::istringstream folders(std::getenv("PATH") ? std::getenv("PATH") : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string path = folder + "/" + name;
    if (!folder.empty() && ::access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

class Installed : public ::testing::Test {
 protected:
  void SetUp() override {
    e2e::Process install({ORVIK_CMAKE, "--install", ORVIK_BUILD_DIR, "--prefix", prefix_}, {}, sandbox_.root(),
                         sandbox_.root() + "install.out");
    ASSERT_TRUE(EndedWithCodeZero(install.Wait())) << ReadFile(sandbox_.root() + "install.out");
  }

  e2e::Sandbox sandbox_;
  const std::string prefix_ = sandbox_.root() + "prefix/";
  const std::string data_ = prefix_ + "share/orvik-player/";
};

TEST_F(Installed, ProgramsForUsersButNoBuildToolsOrTests) {
  std::set<std::string> programs;
  for (const auto& entry : fs::directory_iterator(prefix_ + "bin")) {
    EXPECT_EQ(::access(entry.path().c_str(), X_OK), 0) << entry.path();
    programs.insert(entry.path().filename().string());
  }
  EXPECT_EQ(programs, (std::set<std::string>{"orvik-doc", "orvik-player", "orvik-school", "orvik-skinview"}));
}

TEST_F(Installed, EverySkinAndImageOfTheBuildInTheDataFolder) {
  const std::set<std::string> skins = FilesBelow(ORVIK_BUILD_BIN, ".xml");
  ASSERT_TRUE(skins.count("main.xml") && skins.count("login.xml"));
  EXPECT_EQ(FilesBelow(data_, ".xml"), skins);
  const std::set<std::string> images = FilesBelow(ORVIK_BUILD_BIN "img", ".png");
  ASSERT_TRUE(images.count("ui/logo_mark.png") && images.count("ui/logo_mark@2x.png"));
  EXPECT_EQ(FilesBelow(data_ + "img", ".png"), images);
}

TEST_F(Installed, DemoSchoolDataAsTheBuildHasItBesideTheService) {
  const std::set<std::string> data = FilesBelow(ORVIK_BUILD_BIN "school", "");
  ASSERT_TRUE(data.count("school.json") && data.count("media/cover1.jpg"));
  EXPECT_EQ(FilesBelow(prefix_ + "share/orvik-school", ""), data);
}

TEST_F(Installed, IconAtEverySizeOfTheHicolorTheme) {
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    const std::string path = prefix_ + "share/icons/hicolor/" + folder + "/apps/orvik-player.png";
    QImageReader reader(QString::fromStdString(path));
    EXPECT_EQ(reader.format(), "png") << path;
    EXPECT_EQ(reader.size(), QSize(size, size)) << path;
  }
  // Drawn as it stands: every colour written out, nothing left for the artwork tool.
  const std::string scalable = ReadFile(prefix_ + "share/icons/hicolor/scalable/apps/orvik-player.svg");
  EXPECT_NE(scalable.find("<svg"), std::string::npos);
  EXPECT_EQ(scalable.find('{'), std::string::npos);
  EXPECT_EQ(scalable.find("<?include"), std::string::npos);
}

TEST_F(Installed, DesktopEntryStartsTheInstalledClientWithItsIcon) {
  const std::string path = prefix_ + "share/applications/orvik-player.desktop";
  std::map<std::string, std::string> entry = DesktopEntry(path);
  EXPECT_EQ(entry["Type"], "Application");
  EXPECT_EQ(entry["Name"], "Qelo网校");
  EXPECT_EQ(entry["Terminal"], "false");
  EXPECT_EQ(entry["Categories"], "Education;");
  EXPECT_EQ(::access((prefix_ + "bin/" + entry["Exec"]).c_str(), X_OK), 0) << entry["Exec"];
  EXPECT_TRUE(fs::is_regular_file(prefix_ + "share/icons/hicolor/scalable/apps/" + entry["Icon"] + ".svg"));
  // Qt names the client's windows after its executable (WM_CLASS, app id).
  EXPECT_EQ(entry["StartupWMClass"], "orvik-player");
}

TEST_F(Installed, DesktopEntryPassesTheValidator) {
  const std::string validator = FindProgram("desktop-file-validate");
  if (validator.empty()) GTEST_SKIP() << "desktop-file-validate is not installed (package desktop-file-utils)";
  const std::string output = sandbox_.root() + "validate.out";
  e2e::Process validate({validator, prefix_ + "share/applications/orvik-player.desktop"}, {}, sandbox_.root(), output);
  EXPECT_TRUE(EndedWithCodeZero(validate.Wait())) << ReadFile(output);
  EXPECT_EQ(ReadFile(output), "");  // no hints or warnings either
}

// Debian's packages want every program with a manual page, compressed with
// `gzip -n`: no file name and no time stamp in the header, so the bytes do
// not change from one build to the next.
TEST_F(Installed, EveryProgramHasItsManualPageCompressedWithoutTimeStamp) {
  for (const auto& program : fs::directory_iterator(prefix_ + "bin")) {
    const std::string page = prefix_ + "share/man/man1/" + program.path().filename().string() + ".1.gz";
    const std::string bytes = ReadFile(page);
    ASSERT_GE(bytes.size(), 18u) << page;
    EXPECT_EQ(bytes.substr(0, 2), "\x1f\x8b") << page;
    constexpr char kNameFlag = 0x08;
    EXPECT_EQ(bytes[3] & kNameFlag, 0) << page;
    EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << page;  // the time stamp
  }
}

TEST_F(Installed, SoftwareCentreEntryLaunchesTheMenuEntryAndPassesTheValidator) {
  const std::set<std::string> entries = FilesBelow(prefix_ + "share/metainfo", ".metainfo.xml");
  ASSERT_EQ(entries.size(), 1u);
  const std::string path = prefix_ + "share/metainfo/" + *entries.begin();
  EXPECT_NE(ReadFile(path).find("<launchable type=\"desktop-id\">orvik-player.desktop</launchable>"),
            std::string::npos);
  const std::string validator = FindProgram("appstreamcli");
  if (validator.empty()) GTEST_SKIP() << "appstreamcli is not installed (package appstream)";
  const std::string output = sandbox_.root() + "appstream.out";
  e2e::Process validate({validator, "validate", "--no-net", path}, {}, sandbox_.root(), output);
  EXPECT_TRUE(EndedWithCodeZero(validate.Wait())) << ReadFile(output);
}

// The start window draws the school's mark (img/ui/logo_large.png) in the
// accent colour below its accent strip: rows of that colour below the strip
// mean the images were found.
bool ShowsTheMarkBelowTheStrip(const QImage& startWindow) {
  constexpr int kBelowStrip = 8;
  for (int y = kBelowStrip; y < startWindow.height(); ++y) {
    for (int x = 0; x < startWindow.width(); ++x) {
      if ((startWindow.pixel(x, y) & 0xFFFFFF) == 0xFF6200) return true;
    }
  }
  return false;
}

TEST_F(Installed, ClientFromThePrefixShowsItsSkinnedWindowsAndLogsInToTheInstalledSchool) {
  e2e::School school(sandbox_, prefix_ + "bin/orvik-school");  // does not start without its fixture
  e2e::Player player(sandbox_, school.base(), {}, prefix_ + "bin/orvik-player");
  ASSERT_TRUE(e2e::WaitUntil([&] { return player.IsVisible("start"); })) << ReadFile(sandbox_.playerOutput());
  e2e::LogIn(player, "zhangsan", "qelo2024");  // the login window's skin and the school's accounts
  EXPECT_TRUE(player.Control("Qelo网校", "userlabel")["visible"].asBool());

  const std::string screenshot = sandbox_.root() + "start.png";
  ASSERT_TRUE(player.Ask("screenshot start " + screenshot)["ok"].asBool());
  EXPECT_TRUE(ShowsTheMarkBelowTheStrip(QImage(QString::fromStdString(screenshot))));
}

}  // namespace
