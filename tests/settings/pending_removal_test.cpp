// Data folders noted for removal: at the next start an empty one goes, a
// folder with anything in it stays whole, and the note is forgotten.
#include "store/pending_removal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/program_sandbox.h"

namespace {

namespace fs = std::filesystem;

TEST(PendingRemoval, RemovesEmptyFoldersOnlyAndForgetsTheNote) {
  ProgramSandbox sandbox;
  const std::string empty = sandbox.WorkFile("empty/");
  const std::string withFile = sandbox.WorkFile("withfile/");
  const std::string withFolder = sandbox.WorkFile("withfolder/");
  fs::create_directories(empty);
  fs::create_directories(withFile);
  fs::create_directories(withFolder + "10231/");
  std::ofstream(withFile + "history") << "kept";
  for (const std::string& folder : {empty, withFile, withFolder, sandbox.WorkFile("gone/")}) {
    NoteFolderForRemoval(folder);
  }

  RemoveNotedFolders();
  EXPECT_FALSE(fs::exists(empty));
  EXPECT_TRUE(fs::exists(withFile + "history"));
  EXPECT_TRUE(fs::is_directory(withFolder + "10231/"));
  EXPECT_FALSE(fs::exists(sandbox.WorkFile("removefolders.txt")));

  // Forgotten: an empty folder of the same name made later stays.
  fs::create_directories(empty);
  RemoveNotedFolders();
  EXPECT_TRUE(fs::is_directory(empty));
  EXPECT_FALSE(fs::exists(sandbox.WorkFile("removefolders.txt")));
}

}  // namespace
