// Temporaries of the store's writes: those a killed write left are removed at
// the file's next read or write, and nothing else is, neither another file's
// nor one that a write is still filling.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "store/documents.h"
#include "store/file_io.h"
#include "store/unique_fd.h"
#include "tests/store/temp_folder.h"

namespace {

// The tests put leftover temporaries into a fresh folder, read or store one document there, and
// compare what remains with what should remain. Entries gives the folder's listing as a set, so
// the order of the directory walk does not matter. Two of the tests go through kAccesses, which
// runs the same check once with ReadDocument and once with StoreDocument. The last test plants
// nothing: four threads share one document, and afterwards the document must be the folder's sole
// entry.
std::set<std::string> Entries(const TempFolder& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// The next access of a document after a killed write.
struct Access {
  const char* name;
  void (*run)(const std::string& path);
};
const Access kAccesses[] = {
    {"read",
     [](const std::string& path) {
       Json::Value value;
       ReadDocument(path, value);
     }},
    {"write", [](const std::string& path) { EXPECT_TRUE(StoreDocument(Json::Value("new"), path)); }},
};

TEST(StaleTemporaries, OnlyTheFilesOwnTemporariesGoAtItsNextReadOrWrite) {
  // A killed write of "config.txt" leaves ".config.txt." and six letters or digits.
  const std::vector<std::string> removed = {".config.txt.a1B2c3", ".config.txt.XXXXXX", ".config.txt.000000"};
  // Most of these names break the pattern in a single place. For example, ".config.txtXa1B2c3" has
  // the same 18 characters as a real temporary and differs just in the separator, so a check of
  // length and ending alone would wrongly take it.
  const std::vector<std::string> kept = {
      ".config.txt.bad.a1B2c3",  // the unreadable copy's temporary
      ".config.txt.a1B2c",      ".config.txt.a1B2c3d", ".config.txt.a1-2c3", ".config.txt.a1B2c3.", "config.txt.a1B2c3",
      ".config.txtXa1B2c3",     ".history.a1B2c3",     ".config.tx.a1B2c3",  ".onfig.txt.a1B2c3",   "config.txt.bad",
  };
  for (const auto& [access, run] : kAccesses) {
    TempFolder folder;
    // The document is stored before the leftovers are planted, because a store cleans up too and
    // would otherwise remove them before the access under test runs.
    ASSERT_TRUE(StoreDocument(Json::Value("old"), folder / "config.txt"));
    for (const std::string& name : removed) PutBytes(folder / name, "{\"half\" : ");
    for (const std::string& name : kept) PutBytes(folder / name, "other");
    run(folder / "config.txt");
    std::set<std::string> expected(kept.begin(), kept.end());
    expected.insert("config.txt");
    // Comparing the whole set catches both a leftover that stayed and a kept file that went, as
    // well as a new temporary of the write itself.
    EXPECT_EQ(Entries(folder), expected) << access;
    for (const std::string& name : kept) EXPECT_EQ(FileBytes(folder / name), "other") << access << " " << name;
  }
}

TEST(StaleTemporaries, AFileInTheWorkingDirectoryIsCleanedBesideIt) {
  TempFolder folder;
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  PutBytes(".history.Q9w8E7", "half");
  // The path has no folder part, so the leftover has to be looked for in the working directory.
  EXPECT_TRUE(StoreDocument(Json::Value(1), "history"));
  // The working directory belongs to the whole process, so it is put back before the folder goes
  // away.
  std::filesystem::current_path(saved);
  EXPECT_EQ(Entries(folder), std::set<std::string>{"history"});
}

TEST(StaleTemporaries, ATemporaryAWriteStillFillsIsKeptUntilItsLockGoes) {
  for (const auto& [access, run] : kAccesses) {
    TempFolder folder;
    const std::string temp = folder / ".downloadingarr.k3J9zQ";
    PutBytes(temp, "[ {");
    {
      // Another write, in this process or another, holds its temporary locked.
      const UniqueFd writer(::open(temp.c_str(), O_RDWR | O_CLOEXEC));
      // An flock lock belongs to the open file, not to the process, so a second open of the same
      // path conflicts with it even here.
      ASSERT_EQ(::flock(writer.get(), LOCK_EX), 0);
      run(folder / "downloadingarr");
      EXPECT_EQ(FileBytes(temp), "[ {") << access;
    }
    // The writer's descriptor ended with the block above and its lock with it, so the same access
    // must now remove the file.
    run(folder / "downloadingarr");
    EXPECT_FALSE(std::filesystem::exists(temp)) << access;
  }
}

TEST(StaleTemporaries, WritersAndReadersOfOneFileNeverRemoveEachOthersTemporaries) {
  TempFolder folder;
  const std::string path = folder / "downloadedarr";
  Json::Value big(Json::arrayValue);
  for (int i = 0; i < 2000; ++i) big.append("lesson " + std::to_string(i));
  std::vector<std::thread> threads;
  // One counter per thread, so no two threads write the same element; they are read after the
  // joins.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i) {
        if (t % 2 == 0) {
          failures[t] += !StoreDocument(big, path);
        } else {
          Json::Value read;
          // Null is accepted because a reader may come before the first store has finished.
          // Otherwise the whole array must be there, so a half-written document counts as a
          // failure.
          failures[t] += ReadDocument(path, read) != 0 || !(read.isNull() || read == big);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
  EXPECT_EQ(Entries(folder), std::set<std::string>{"downloadedarr"});
}

}  // namespace
