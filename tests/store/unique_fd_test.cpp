// The file descriptor owner: closes what it owns exactly once, and never
// what it gave away.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "store/unique_fd.h"

namespace {

// Asks for the descriptor flags, which fails for a closed number. The kernel hands out freed
// numbers again, so the answer means something only while nothing else has been opened since the
// close.
bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

// Both ends of a fresh pipe; the test closes what no owner holds.
struct Pipe {
  Pipe() { EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0); }
  int ends[2] = {-1, -1};
};

TEST(UniqueFd, ClosesOnDestructionButNotWhatItReleased) {
  Pipe pipe;
  {
    // The owners live in an inner block, while the pipe's numbers outlive it and can still be
    // checked after both destructors have run.
    const UniqueFd owned(pipe.ends[0]);
    UniqueFd given(pipe.ends[1]);
    EXPECT_EQ(given.release(), pipe.ends[1]);
    EXPECT_FALSE(given.valid());
    EXPECT_EQ(given.get(), -1);
  }
  EXPECT_FALSE(IsOpen(pipe.ends[0]));
  EXPECT_TRUE(IsOpen(pipe.ends[1]));
  ::close(pipe.ends[1]);
}

TEST(UniqueFd, MoveHandsOverAndClosesWhatTheTargetHeld) {
  Pipe pipe;
  UniqueFd source(pipe.ends[0]);
  UniqueFd target(pipe.ends[1]);
  // Three effects are checked: the target's old end is closed, the source is left empty, and the
  // target holds the source's number without closing it.
  target = std::move(source);
  EXPECT_FALSE(IsOpen(pipe.ends[1]));
  EXPECT_FALSE(source.valid());
  EXPECT_EQ(target.get(), pipe.ends[0]);

  UniqueFd constructed(std::move(target));
  EXPECT_FALSE(target.valid());
  EXPECT_EQ(constructed.get(), pipe.ends[0]);
  EXPECT_TRUE(IsOpen(pipe.ends[0]));
}

TEST(UniqueFd, ResetClosesTheOldOneUnlessItIsTakenAgain) {
  Pipe pipe;
  UniqueFd fd(pipe.ends[0]);
  // Resetting to the number already held must not close it, or the owner would be left holding a
  // closed descriptor.
  fd.reset(pipe.ends[0]);
  EXPECT_TRUE(IsOpen(pipe.ends[0]));
  fd.reset(pipe.ends[1]);
  EXPECT_FALSE(IsOpen(pipe.ends[0]));
  EXPECT_EQ(fd.get(), pipe.ends[1]);
  fd.reset();
  EXPECT_FALSE(IsOpen(pipe.ends[1]));
  EXPECT_FALSE(fd.valid());
}

TEST(UniqueFd, CloseReportsTheResultAndLeavesNothingToClose) {
  Pipe pipe;
  UniqueFd fd(pipe.ends[0]);
  EXPECT_TRUE(fd.close());
  EXPECT_FALSE(IsOpen(pipe.ends[0]));
  EXPECT_FALSE(fd.valid());
  EXPECT_FALSE(fd.close());  // nothing owned
  ::close(pipe.ends[1]);
  // -1 stands for "nothing owned", the same value get() gives after a release.
  EXPECT_FALSE(UniqueFd(-1).valid());
}

}  // namespace
