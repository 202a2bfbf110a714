// Transfers against the demo school service: whole files, resumes after a
// stop, a kill, a changed file or a server without ranges, retries of broken
// bodies, giving up, and stopping.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "download/transfer/resume_records.h"
#include "download/transfer/retry_pauses.h"
#include "net/http_client.h"
#include "tests/download/transfer/transfer_fixture.h"

// Passed to posix_spawn so that the child gets this process's environment; POSIX leaves its
// declaration to the program.
extern char** environ;

namespace {

constexpr std::size_t kLessonBytes = 2 << 20;
// At 512 KiB a second the 2 MiB lesson takes about four seconds, which leaves time to stop or kill
// a transfer part way.
constexpr long kSlowBytesPerSecond = 512 * 1024;

class TransferTest : public ::testing::Test {
 protected:
  // Both names serve the same bytes, so a transfer that wrongly continued from one to the other
  // could not be told by its content alone; the flipped byte shows it.
  TransferTest() : lesson_(SampleBytes(kLessonBytes, 1)), server_({{"a.mp4", lesson_}, {"b.mp4", lesson_}}) {}

  void SetUp() override { SetFirstRetryPause(std::chrono::milliseconds(10)); }
  // The pause and the limits are set through free functions and would carry over into the next
  // test, so both are put back here.
  void TearDown() override {
    SetFirstRetryPause(std::chrono::seconds(1));
    SetHttpWaitLimits({});
  }

  // The blank and the characters beyond ASCII put such a path through the tests that write to it.
  std::string Target() const { return folder_.File("课程 1.mp4"); }
  bool HasResumeRecords() const {
    return std::filesystem::exists(Target() + ".dl.cfg") || std::filesystem::exists(Target() + ".dl.ranges");
  }
  // The bytes from the start that the ranges file names; nullopt when it is missing or unreadable.
  std::optional<std::int64_t> HeldBytes() const {
    const auto record = ParseRangesFile(ReadBytes(Target() + ".dl.ranges"), kLessonBytes);
    // The value is wrapped because a plain integer and nullopt have no common type for the two
    // branches.
    return record ? std::optional(HeldFromStart(record->ranges)) : std::nullopt;
  }

  // Starts a slow transfer of `name` and destroys it once `bytes` arrived.
  void StopPartWay(const std::string& name, std::int64_t bytes) {
    server_.faults().Set({.path = "/media/", .bandwidth = kSlowBytesPerSecond});
    ReportLog reports;
    TransferHandle handle = CreateTransfer(server_.Url(name), Target(), reports.Sink());
    StartTransfer(handle);
    ASSERT_TRUE(ServeUntil([&] { return reports.Received() >= bytes; }));
    DestroyTransfer(&handle);
    server_.faults().Set({});
    EXPECT_EQ(handle, 0u);
    EXPECT_TRUE(reports.Outcomes().empty());
  }

  // Declared before server_, which is built from it: members are initialized in the order of their
  // declaration.
  const std::string lesson_;
  MediaServer server_;
  TempFolder folder_;
};

TEST_F(TransferTest, DownloadsTheWholeFileAndReportsInOrder) {
  ReportLog reports;
  TransferHandle handle = CreateTransfer(server_.Url("a.mp4"), Target(), reports.Sink());
  ASSERT_NE(handle, 0u);
  StartTransfer(handle);
  ASSERT_TRUE(ServeUntil([&] { return !reports.Outcomes().empty(); }));
  // DestroyTransfer sets handle to 0, so the value is kept for the comparison with the reports.
  const TransferHandle reported = handle;
  DestroyTransfer(&handle);
  // Handles what is still queued, so that a second outcome or a late report would be in the log
  // before it is checked.
  ASSERT_TRUE(ServeQueued());

  EXPECT_EQ(ReadBytes(Target()), lesson_);
  EXPECT_FALSE(HasResumeRecords());
  const auto& entries = reports.entries();
  // Guards the index size() - 2 below, which would wrap around with fewer than two entries.
  ASSERT_GE(entries.size(), 2u);
  EXPECT_EQ(entries.back().event, kTransferFinished);
  EXPECT_EQ(reports.Outcomes().size(), 1u);
  const TransferReport& last = entries[entries.size() - 2].report;
  EXPECT_EQ(entries[entries.size() - 2].event, kTransferProgress);
  EXPECT_EQ(last.total, static_cast<std::int64_t>(kLessonBytes));
  EXPECT_EQ(last.received, static_cast<std::int64_t>(kLessonBytes));
  std::int64_t received = 0;
  for (const auto& entry : entries) {
    EXPECT_EQ(entry.report.handle, reported);
    EXPECT_GE(entry.report.received, received);
    received = entry.report.received;
  }
}

// A transfer stopped part way, a flipped byte in what it kept, then something
// changes, and a new transfer to the same path. The flipped byte survives only
// when the new transfer continued from the bytes on disk.
enum class Change { None, FileChanged, ChangedWithoutValidators, NoRanges, OtherUrl };

// Each row stops a transfer, makes its change and runs a second transfer to the same path. The
// content of the file then tells which way it went: the flipped byte is still there after a
// continuation and gone after a fresh start. The first row flips nothing and checks that the two
// parts join into the plain lesson.
TEST_F(TransferTest, ContinuesFromTheBytesOnDiskOnlyWhenTheyStillMatch) {
  const struct {
    const char* name;
    Change change;
    bool mark;
    bool continues;
  } cases[] = {
      {"a stop, then the same file", Change::None, false, true},
      {"a stop, then the same file, the kept bytes marked", Change::None, true, true},
      {"the file changed on the server", Change::FileChanged, true, false},
      // The range of the new file, with no validator to tell: only the whole new file is sound.
      {"the file changed on a server without validators", Change::ChangedWithoutValidators, true, false},
      {"a server without ranges", Change::NoRanges, true, false},
      {"another URL for the same path", Change::OtherUrl, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the first lesson back, since an earlier row may have left another file on the server.
    server_.Replace("a.mp4", lesson_);
    ASSERT_NO_FATAL_FAILURE(StopPartWay("a.mp4", 256 * 1024));
    const auto held = HeldBytes();
    ASSERT_TRUE(held);
    // What was reported as received must also be named in the ranges file once the transfer is
    // destroyed, or a resume would lose it.
    ASSERT_GE(*held, 256 * 1024);
    std::string onDisk = ReadBytes(Target());
    // The file may be longer than the record says, but not shorter: a record that named bytes the
    // file lacks would leave a hole after a resume.
    ASSERT_GE(static_cast<std::int64_t>(onDisk.size()), *held);
    EXPECT_EQ(onDisk.substr(0, *held), lesson_.substr(0, *held));

    // In the middle of the kept bytes: with 262144 held, byte 131072 is flipped, well before the
    // point where a continuation would begin to write.
    const std::size_t marked = *held / 2;
    if (c.mark) {
      onDisk[marked] = static_cast<char>(~onDisk[marked]);
      WriteBytes(Target(), onDisk);
    }
    std::string expected = lesson_;
    std::string name = "a.mp4";
    switch (c.change) {
      case Change::None: break;
      case Change::FileChanged:
        expected = SampleBytes(kLessonBytes, 2);
        server_.Replace("a.mp4", expected);
        break;
      case Change::ChangedWithoutValidators:
        expected = SampleBytes(kLessonBytes, 2);
        server_.Replace("a.mp4", expected);
        // Set after Replace, which puts a new service in place of the old one.
        server_.faults().Set({.path = "/media/", .noValidators = true});
        break;
      case Change::NoRanges: server_.faults().Set({.path = "/media/", .ignoreRanges = true}); break;
      case Change::OtherUrl: name = "b.mp4"; break;
    }
    // A continuation does not fetch the kept bytes again, so the flipped byte has to be in the
    // finished file; a fresh start has to overwrite it.
    if (c.mark && c.continues) expected[marked] = static_cast<char>(~expected[marked]);

    ReportLog reports;
    EXPECT_EQ(RunTransfer(server_.Url(name), Target(), reports), kTransferFinished);
    // Only a changed file is news for the student; bytes that were merely not continued are not.
    EXPECT_EQ(reports.Got(kTransferStartedOver),
              c.change == Change::FileChanged || c.change == Change::ChangedWithoutValidators);
    EXPECT_TRUE(ReadBytes(Target()) == expected);
    EXPECT_FALSE(HasResumeRecords());
    server_.faults().Set({});
    std::filesystem::remove(Target());
  }
}

// The fault applies to one request. The second attempt gets a sound answer, and the broken first
// one shows up in the request count but not as an outcome.
TEST_F(TransferTest, RetriesABodyCutShortAndCompletes) {
  server_.faults().Set({.path = "/media/", .dropHalf = true, .times = 1});
  ReportLog reports;
  EXPECT_EQ(RunTransfer(server_.Url("a.mp4"), Target(), reports), kTransferFinished);
  EXPECT_EQ(server_.RequestsFor("a.mp4"), 2);
  EXPECT_TRUE(ReadBytes(Target()) == lesson_);
  EXPECT_EQ(reports.Outcomes().size(), 1u);
}

TEST_F(TransferTest, GivesUpOnAStalledServerAfterTheRetriesAndKeepsWhatItHas) {
  // A stall limit of one second ends each attempt soon after its 64 KiB.
  SetHttpWaitLimits({.connectSeconds = 15, .stallSeconds = 1});
  server_.faults().Set({.path = "/media/", .stallAfter = 64 * 1024});
  ReportLog reports;
  EXPECT_EQ(RunTransfer(server_.Url("a.mp4"), Target(), reports), kTransferFailed);
  EXPECT_EQ(reports.Failure(), TransferFailure::kNetwork);
  EXPECT_EQ(server_.RequestsFor("a.mp4"), 1 + kTransferRetries);
  EXPECT_EQ(reports.Outcomes().size(), 1u);
  // Each attempt continued where the one before stalled.
  const auto held = HeldBytes();
  ASSERT_TRUE(held);
  // Each attempt adds 64 KiB, so two attempts would hold 128 KiB. The lesson is 32 such pieces, so
  // kTransferRetries has to stay below 31 for this test to end in a failure.
  EXPECT_EQ(*held, (1 + kTransferRetries) * 64 * 1024);
  EXPECT_EQ(ReadBytes(Target()), lesson_.substr(0, *held));
}

// A 404 is judged as Refused, not as TryLater, so a single request has to settle it.
TEST_F(TransferTest, FailsAtOnceOnAClientError) {
  ReportLog reports;
  EXPECT_EQ(RunTransfer(server_.Url("missing.mp4"), Target(), reports), kTransferFailed);
  EXPECT_EQ(reports.Failure(), TransferFailure::kNoVideo);
  EXPECT_EQ(server_.RequestsFor("missing.mp4"), 1);
  EXPECT_EQ(ReadBytes(Target()), "");  // the error page is not the lesson
  EXPECT_EQ(reports.Outcomes().size(), 1u);
}

// Without a length, a body that ended early looks like a complete one. The second request asks for
// what follows the last byte received, and an answer that nothing is there confirms the size.
TEST_F(TransferTest, AWholeAnswerWithoutALengthCompletesOnceTheServerConfirmsItsEnd) {
  server_.faults().Set({.path = "/media/", .noLength = true});
  ReportLog reports;
  EXPECT_EQ(RunTransfer(server_.Url("a.mp4"), Target(), reports), kTransferFinished);
  EXPECT_TRUE(ReadBytes(Target()) == lesson_);
  EXPECT_EQ(server_.RequestsFor("a.mp4"), 2) << "the video, then the byte after its end";
  EXPECT_FALSE(HasResumeRecords());
}

// The count of 0 requests shows that the target is opened before the server is asked.
TEST_F(TransferTest, FailsAtOnceWhenItsFileCannotBeWritten) {
  const struct {
    const char* name;
    std::string path;
  } cases[] = {
      {"a folder that is gone", folder_.File("gone/课程 1.mp4")},
      {"a folder where the file should be", folder_.path().string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReportLog reports;
    EXPECT_EQ(RunTransfer(server_.Url("a.mp4"), c.path, reports), kTransferFailed);
    EXPECT_EQ(reports.Failure(), TransferFailure::kUnwritable);
    EXPECT_EQ(server_.RequestsFor("a.mp4"), 0) << "nothing is fetched for a file that cannot be kept";
  }
}

// A refused URL gives handle 0 and leaves no file behind. Starting or destroying 0 or an unknown
// handle has to be harmless, and destroying sets even an unknown handle to 0.
TEST_F(TransferTest, RefusesAnythingButHttpAndHttps) {
  ReportLog reports;
  for (const char* url :
       {"ftp://127.0.0.1/a.mp4", "file:///etc/passwd", "", "javascript:alert(1)", "http://", "gopher://127.0.0.1/"}) {
    EXPECT_EQ(CreateTransfer(url, Target(), reports.Sink()), 0u) << url;
  }
  TransferHandle none = 0;
  TransferHandle unknown = 0xfffffff0u;
  StartTransfer(none);
  StartTransfer(unknown);
  DestroyTransfer(&none);
  DestroyTransfer(&unknown);
  EXPECT_EQ(unknown, 0u);
  EXPECT_FALSE(std::filesystem::exists(Target()));
}

// Follows the links that Linux keeps in /proc/self/fd for the open files of this process. The
// comparison is by exact text, so the path must be absolute and free of symbolic links. A
// descriptor closed during the walk yields an empty path through the error code instead of an
// exception.
bool HoldsFileOpen(const std::string& path) {
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ignored;
    if (std::filesystem::read_symlink(fd.path(), ignored) == path) return true;
  }
  return false;
}

// A worker destroys a transfer whose server stalls (the stall limit far
// away) while it holds a lock that the UI thread waits for, so the UI thread
// serves nothing meanwhile.
TEST_F(TransferTest, DestroyStopsAStalledTransferWithoutTheUiThread) {
  // The stall limit is far above the 60 seconds the lock is waited for, so running into that limit
  // cannot pass for a prompt stop.
  SetHttpWaitLimits({.connectSeconds = 15, .stallSeconds = 300});
  server_.faults().Set({.path = "/media/", .stallAfter = 64 * 1024});
  ReportLog reports;
  TransferHandle handle = CreateTransfer(server_.Url("a.mp4"), Target(), reports.Sink());
  StartTransfer(handle);
  // For a missing file file_size returns the largest value of its type, not 64 KiB, so the wait
  // simply goes on.
  ASSERT_TRUE(ServeUntil([&] {
    std::error_code missing;
    return std::filesystem::file_size(Target(), missing) == 64 * 1024;
  }));
  // Shows that the check does see the open file, which gives the opposite result after the destroy
  // its meaning.
  ASSERT_TRUE(HoldsFileOpen(Target()));

  std::timed_mutex sharedLock;
  // Raised once the worker holds the lock. Without it the test's thread could take the lock first,
  // and the wait would prove nothing.
  std::atomic<bool> locked{false};
  std::atomic<bool> destroyed{false};
  std::thread worker([&] {
    const std::lock_guard<std::timed_mutex> hold(sharedLock);
    locked = true;
    DestroyTransfer(&handle);
    destroyed = true;
  });
  while (!locked) std::this_thread::yield();
  // On the system clock: its timed lock is one the thread sanitizer follows.
  const bool released = sharedLock.try_lock_until(std::chrono::system_clock::now() + std::chrono::seconds(60));
  EXPECT_TRUE(released) << "DestroyTransfer waited for the stall limit or for the UI thread";
  if (released) sharedLock.unlock();
  ServeUntil([&] { return destroyed.load(); });  // lets a faulty worker end
  worker.join();

  EXPECT_FALSE(HoldsFileOpen(Target()));
  EXPECT_EQ(HeldBytes(), 64 * 1024);  // what was written is flushed and named
  ASSERT_TRUE(ServeQueued());
  EXPECT_TRUE(reports.Outcomes().empty());
}

TEST_F(TransferTest, ReportsNothingAfterDestroy) {
  server_.faults().Set({.path = "/media/", .bandwidth = kSlowBytesPerSecond});
  ReportLog reports;
  TransferHandle handle = CreateTransfer(server_.Url("a.mp4"), Target(), reports.Sink());
  StartTransfer(handle);
  ASSERT_TRUE(ServeUntil([&] { return reports.Received() > 0; }));
  DestroyTransfer(&handle);
  // Counted once DestroyTransfer has returned: reports that came before or during the call are
  // allowed, later ones are not.
  const std::size_t before = reports.entries().size();
  // Long enough for a few progress reports of a transfer that went on.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(ServeQueued());
  EXPECT_EQ(reports.entries().size(), before);
}

// The transfer runs in a process of its own because SIGKILL ends a whole process, with no chance
// to flush or to save a last record. The transfer started here afterwards has to manage with the
// files as they were left.
TEST_F(TransferTest, ANewTransferCompletesAfterAKill) {
  server_.faults().Set({.path = "/media/", .bandwidth = kSlowBytesPerSecond});
  const std::string url = server_.Url("a.mp4");
  const std::string target = Target();
  // The pointers lead into url and target, which must stay alive and unchanged until the child is
  // spawned.
  char* const argv[] = {const_cast<char*>(TRANSFER_CHILD), const_cast<char*>(url.c_str()),
                        const_cast<char*>(target.c_str()), nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, TRANSFER_CHILD, nullptr, nullptr, argv, environ), 0);
  // The ranges file is the sign that the child has got somewhere; while it is missing or
  // unreadable it counts as 0 bytes held.
  const bool someKept = ServeUntil([&] { return HeldBytes().value_or(0) > 0; });
  // Killed and waited for before the checks, so that a failed ASSERT leaves neither a running
  // child nor a zombie.
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(someKept);
  // Tells a child that was killed from one that had already exited by itself, for example because
  // its transfer was refused.
  ASSERT_TRUE(WIFSIGNALED(status));
  // A complete file would leave nothing for the second transfer to finish.
  EXPECT_LT(std::filesystem::file_size(Target()), kLessonBytes);

  server_.faults().Set({});
  ReportLog reports;
  EXPECT_EQ(RunTransfer(url, target, reports), kTransferFinished);
  EXPECT_TRUE(ReadBytes(Target()) == lesson_);
  EXPECT_FALSE(HasResumeRecords());
}

}  // namespace
