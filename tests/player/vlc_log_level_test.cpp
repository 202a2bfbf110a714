// The level libVLC's lines take in the program log: its own level, but for
// the errors its probing and a refused video output bring, which are
// expected, and only those of one refusal each.
#include <gtest/gtest.h>

#include <vector>

#include "player/vlc_handles.h"

namespace {

struct LineCase {
  const char* what;
  int vlcLevel;
  const char* module;
  const char* format;
  LogLevel level;
};

TEST(VlcLogLevel, EachLineAtItsLevelButTheExpectedErrors) {
  const LineCase cases[] = {
      {"an error", LIBVLC_ERROR, "main", "cannot open %s", LogLevel::kError},
      {"a warning", LIBVLC_WARNING, "mp4", "elst box found", LogLevel::kWarning},
      {"a notice", LIBVLC_NOTICE, "main", "playlist is empty", LogLevel::kInfo},
      {"a debug line", LIBVLC_DEBUG, "main", "using %s module", LogLevel::kDebug},
      {"the memory input declining a callback media", LIBVLC_ERROR, "imem", "Invalid get/release function pointers",
       LogLevel::kDebug},
      {"that text of another module", LIBVLC_ERROR, "main", "Invalid get/release function pointers", LogLevel::kError},
      {"no module named", LIBVLC_ERROR, nullptr, "Invalid get/release function pointers", LogLevel::kError},
      {"a video output failing without a refusal", LIBVLC_ERROR, "main", "failed to create video output",
       LogLevel::kError},
  };
  for (const LineCase& c : cases) EXPECT_EQ(VlcLineLevel(c.vlcLevel, c.module, c.format), c.level) << c.what;
}

TEST(VlcLogLevel, ARefusedVideoOutputsErrorsAreExpectedOnceEach) {
  const auto outputErrors = [] {
    return std::vector<LogLevel>{VlcLineLevel(LIBVLC_ERROR, "vmem", "video format setup failure (no pictures)"),
                                 VlcLineLevel(LIBVLC_ERROR, "main", "video output creation failed"),
                                 VlcLineLevel(LIBVLC_ERROR, "main", "failed to create video output")};
  };
  const std::vector<LogLevel> expected(3, LogLevel::kDebug);
  const std::vector<LogLevel> failures(3, LogLevel::kError);

  NoteVideoOutputAnswer(true);
  NoteVideoOutputAnswer(true);
  EXPECT_EQ(outputErrors(), expected);
  EXPECT_EQ(outputErrors(), expected);
  EXPECT_EQ(outputErrors(), failures);  // two refusals, two sets of errors

  NoteVideoOutputAnswer(true);
  NoteVideoOutputAnswer(false);  // an accepted output ends what a refusal let expect
  EXPECT_EQ(outputErrors(), failures);
}

}  // namespace
