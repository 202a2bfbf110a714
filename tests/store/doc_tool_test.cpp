// orvik-doc: stores JSON from standard input as a document and shows stored
// documents and saved answers as plain JSON.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "store/documents.h"
#include "tests/store/temp_folder.h"

namespace {

// Runs the orvik-doc program through the shell and compares its exit code and output with what the
// store functions read and write directly. Each test has its own TempFolder, where RunTool saves
// the input as a file and redirects it into the tool. An exitCode of -1 means the command did not
// start or did not end normally, so it cannot pass for an expected 0, 1 or 2.
struct ToolRun {
  int exitCode = -1;
  std::string out;
};

// Runs orvik-doc with `input` on its standard input.
ToolRun RunTool(const std::string& arguments, const std::string& input, const TempFolder& folder) {
  const std::string inputFile = folder / "stdin";
  PutBytes(inputFile, input);
  // Arguments reach the shell unquoted, so paths must not hold spaces. Stderr is dropped, and only
  // standard output is compared.
  const std::string command = std::string(ORVIK_DOC) + " " + arguments + " < " + inputFile + " 2>/dev/null";
  ToolRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(DocTool, PutStoresAndShowPrintsTheDocument) {
  TempFolder folder;
  const std::string file = folder / "config.txt";
  const ToolRun put = RunTool("put " + file, R"({"renwushuliang":"1","lixiandenglu":{"张三":"x"}})", folder);
  EXPECT_EQ(put.exitCode, 0);
  Json::Value stored;
  ASSERT_EQ(ReadDocument(file, stored), 0);
  EXPECT_EQ(stored["lixiandenglu"]["张三"].asString(), "x");

  const ToolRun show = RunTool("show " + file, "", folder);
  EXPECT_EQ(show.exitCode, 0);
  EXPECT_EQ(show.out, StyledText(stored) + "\n");
}

TEST(DocTool, ShowReadsASavedServiceAnswerAndAnEmptyFile) {
  TempFolder folder;
  PutBytes(folder / "user.txt", ScrambleText(R"({"s":10006})"));
  // The / binds before the +, so the path is complete before it joins the command.
  EXPECT_EQ(RunTool("show " + folder / "user.txt", "", folder).out, "{\n   \"s\" : 10006\n}\n");
  PutBytes(folder / "config.txt", "");
  const ToolRun empty = RunTool("show " + folder / "config.txt", "", folder);
  EXPECT_EQ(empty.exitCode, 0);
  EXPECT_EQ(empty.out, "null\n");
}

TEST(DocTool, RefusesWhatItCannotDo) {
  TempFolder folder;
  const std::string file = folder / "history";
  WriteDocument(Json::Value("old"), file);
  const std::string before = FileBytes(file);
  // The JSON breaks off inside an array, so put must refuse it before touching the stored file.
  EXPECT_EQ(RunTool("put " + file, "{\"cut\": [1, 2", folder).exitCode, 1);
  EXPECT_EQ(FileBytes(file), before);
  EXPECT_EQ(RunTool("show " + folder / "missing", "", folder).exitCode, 1);
  // Valid JSON that was not scrambled does not count as a document.
  PutBytes(folder / "plain", "{\"not\": \"scrambled\"}");
  EXPECT_EQ(RunTool("show " + folder / "plain", "", folder).exitCode, 1);
  EXPECT_EQ(RunTool("frobnicate " + file, "", folder).exitCode, 2);
}

}  // namespace
