// The document reader on any file content: a stored document or a saved
// service answer, given as the scrambled bytes on disk or as the plain text
// the reader unscrambles. What parses writes back and reads again as the same
// value; what does not leaves the value alone and is kept as PATH.bad.

#include <filesystem>
#include <memory>
#include <string>

#include <json/value.h>

#include "store/documents.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/store/temp_folder.h"

namespace {

std::unique_ptr<TempFolder> g_folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_folder = std::make_unique<TempFolder>();
  // The folder goes with the process, however many inputs it ran.
  std::atexit([] { g_folder.reset(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size) {
  if (size == 0) return 0;
  // The first byte chooses the reader and whether the rest is the plain text
  // (scrambled here as a write would) or the bytes on disk.
  const bool fromService = data[0] & 1;
  const bool plain = data[0] & 2;
  const std::string rest = InputText(data + 1, size - 1);
  const std::string bytes = plain ? ScrambleText(rest) : rest;
  const std::string path = *g_folder / "doc.txt";
  const std::string bad = path + ".bad";
  PutBytes(path, bytes);

  const Json::Value before("untouched");
  Json::Value value = before;
  const int result = fromService ? ReadResponseDocument(path, value) : ReadDocument(path, value);
  FUZZ_CHECK(result == 0 || result == -1);
  if (result == -1) {
    FUZZ_CHECK(value == before);
    FUZZ_CHECK(FileBytes(bad) == bytes);
  } else if (bytes.empty()) {
    FUZZ_CHECK(value == before);
  } else {
    FUZZ_CHECK(!std::filesystem::exists(bad));
    // What was read is stored and read back unchanged.
    const std::string copy = *g_folder / "copy.txt";
    FUZZ_CHECK(StoreDocument(value, copy));
    Json::Value again;
    FUZZ_CHECK(ReadDocument(copy, again) == 0);
    FUZZ_CHECK(again == value);
    std::filesystem::remove(copy);
  }
  std::filesystem::remove(path);
  std::filesystem::remove(bad);
  return 0;
}
