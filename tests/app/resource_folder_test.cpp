// The client's skins are found beside its executable (the build tree) or in
// ../share/orvik-player/ (an installed program), the build tree first.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/resource_folder.h"
#include "tests/store/temp_folder.h"

namespace {

struct Case {
  const char* name;
  bool skinsBeside;
  bool skinsInstalled;
  const char* expected;  // relative to the prefix
};

TEST(ResourceFolder, FirstFolderThatHoldsTheMainSkin) {
  const Case cases[] = {
      {"build tree", true, false, "bin/"},
      {"installed", false, true, "share/orvik-player/"},
      {"both: the build tree first", true, true, "bin/"},
      {"neither: the executable's folder", false, false, "bin/"},
  };
  for (const Case& c : cases) {
    store_test::TempFolder prefix;
    std::filesystem::create_directories(prefix / "bin");
    std::filesystem::create_directories(prefix / "share/orvik-player");
    std::filesystem::create_directories(prefix / "share/orvik-player/img");  // without its skins
    if (c.skinsBeside) std::ofstream(prefix / "bin/main.xml") << "<Window/>";
    if (c.skinsInstalled) std::ofstream(prefix / "share/orvik-player/main.xml") << "<Window/>";
    EXPECT_EQ(FindResourceFolder(prefix / "bin/"), prefix / c.expected) << c.name;
  }
}

}  // namespace
