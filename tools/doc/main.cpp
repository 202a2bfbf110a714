// orvik-doc: reads and writes the program's stored documents and saved
// service answers as plain JSON, for support staff and tests.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "store/documents.h"

namespace {

// Turns a stored document into plain JSON and back. For show, the file's bytes go through
// ScrambleText before they are parsed and printed; for put, standard input is parsed first and
// stored only if that worked. The exit code is 0 on success, 1 when reading, parsing or writing
// fails, and 2 for wrong usage.
constexpr const char* kUsage =
    "usage: orvik-doc show FILE   print a stored document or saved answer as JSON\n"
    "       orvik-doc put FILE    store the JSON read from standard input in FILE\n";

int Show(const std::string& path) {
  // Binary, so that no newline translation changes the bytes before ScrambleText sees them.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "orvik-doc: cannot read " << path << "\n";
    return 1;
  }
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Json::Value value;  // an empty file holds no document yet: null
  // The emptiness test comes first, so an empty file skips the parser and succeeds.
  if (!bytes.empty() && !ParseDocumentText(ScrambleText(bytes), value)) {
    std::cerr << "orvik-doc: " << path << " holds no whole document\n";
    return 1;
  }
  std::cout << StyledText(value) << "\n";
  return 0;
}

int Put(const std::string& path) {
  std::ostringstream text;
  text << std::cin.rdbuf();
  Json::Value value;
  if (!ParseDocumentText(text.str(), value)) {
    std::cerr << "orvik-doc: standard input is not JSON; " << path << " left as it was\n";
    return 1;
  }
  if (!StoreDocument(value, path)) {
    std::cerr << "orvik-doc: cannot write " << path << "; it was left as it was\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string command = argv[1];
  if (command == "show") return Show(argv[2]);
  if (command == "put") return Put(argv[2]);
  std::cerr << kUsage;
  return 2;
}
