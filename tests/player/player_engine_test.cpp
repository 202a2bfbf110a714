// The player engine with the demo clips (four seconds each; lessonN-0 is
// 480x270, lessonN-1 640x360, lessonN-2 320x180): pictures of the clip's own
// size, positions in order, pause, seek, end, replacing and stopping players.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "player/player_engine.h"
#include "service/school_service.h"
#include "ui/runtime/ui_runtime.h"

namespace {

std::string Clip(const std::string& name) { return ORVIK_MEDIA_DIR + name; }

// Serves the UI thread until `done` holds; false after a generous bound.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  // The condition is tested before the clock, so one that already holds returns true without
  // serving any messages.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    UiRuntime::ProcessPendingMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Serves the UI thread for a while, so that whatever is on its way arrives.
void PumpFor(std::chrono::milliseconds span) {
  // The condition never holds, so the loop runs for the whole span; its false result means nothing
  // here.
  PumpUntil([] { return false; }, span);
}

// Tells a real picture from a black one by sampling every fourth pixel of every fourth row, 80 x
// 45 samples for a 320x180 frame. One sample with any of its first three bytes above 40 is enough.
bool HasColour(const VideoFrame& frame) {
  int lit = 0;
  for (int y = 0; y < frame.height; y += 4) {
    for (int x = 0; x < frame.width; x += 4) {
      // Rows start a pitch apart, which need not equal width * 4; the pixels within a row are four
      // bytes each.
      const unsigned char* p = frame.bytes.data() + static_cast<size_t>(y) * frame.pitch + x * 4;
      lit += p[0] > 40 || p[1] > 40 || p[2] > 40;
    }
  }
  return lit > 0;
}

// An engine and everything it delivered, in order of arrival.
class PlayerEngineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("ORVIK_QUIET_AUDIO", "1", 1); }

  void SetUp() override {
    engine_ = std::make_unique<PlayerEngine>();
    // The sinks are set before a test starts any clip, so the recordings include the first
    // deliveries.
    engine_->SetFrameSink([this](std::shared_ptr<const VideoFrame> frame) {
      // A failed ASSERT leaves only this lambda, so a null frame fails the test but is never
      // stored, and the loops over frames_ can dereference every entry.
      ASSERT_NE(frame, nullptr);
      frames_.push_back(std::move(frame));
    });
    engine_->SetOnPosition([this](int thousandths) { positions_.push_back(thousandths); });
    engine_->SetOnEndReached([this] { ++ends_; });
  }

  bool WaitForFrameOf(int width, int height) {
    // Only frames recorded after this call count. A picture of the same size that came earlier
    // can't satisfy the wait, which lets a test ask for the same size twice to prove that playback
    // goes on.
    const size_t from = frames_.size();
    return PumpUntil([&] {
      for (size_t i = from; i < frames_.size(); ++i) {
        if (frames_[i]->width == width && frames_[i]->height == height && HasColour(*frames_[i])) return true;
      }
      return false;
    });
  }
  // For failure messages.
  std::string LastFrame() const {
    if (frames_.empty()) return "no frame arrived";
    return "the last frame is " + std::to_string(frames_.back()->width) + "x" + std::to_string(frames_.back()->height);
  }
  bool WaitForPosition(const std::function<bool(int)>& wanted) {
    // As with frames, positions recorded before the call are ignored, so each wait needs fresh
    // progress.
    const size_t from = positions_.size();
    return PumpUntil([&] {
      for (size_t i = from; i < positions_.size(); ++i) {
        if (wanted(positions_[i])) return true;
      }
      return false;
    });
  }
  bool WaitForMorePositions() {
    const size_t from = positions_.size();
    return PumpUntil([&] { return positions_.size() > from; });
  }

  std::unique_ptr<PlayerEngine> engine_;
  std::vector<std::shared_ptr<const VideoFrame>> frames_;
  std::vector<int> positions_;
  int ends_ = 0;
};

TEST(PositionToThousandths, TruncatesTowardZero) {
  const struct {
    float position;
    int thousandths;
  } cases[] = {{0.0f, 0}, {0.0004f, 0}, {0.25f, 250}, {0.5009f, 500}, {0.9995f, 999}, {1.0f, 1000}};
  // 0.9995 is the telling case: 999.5 thousandths become 999, so 1000 is not reported before the
  // clip is really at its end.
  for (const auto& c : cases) EXPECT_EQ(PositionToThousandths(c.position), c.thousandths) << c.position;
}

TEST_F(PlayerEngineTest, AFileShowsPicturesOfTheClipsOwnSizeAndPositionsInOrder) {
  ASSERT_TRUE(engine_->PlayFile(Clip("lesson1-2.mp4")));
  EXPECT_TRUE(engine_->HasPlayer());
  ASSERT_TRUE(WaitForFrameOf(320, 180)) << LastFrame();
  EXPECT_EQ(engine_->CurrentFrameSize().width, 320);
  EXPECT_EQ(engine_->CurrentFrameSize().height, 180);
  ASSERT_TRUE(WaitForPosition([](int p) { return p >= 300; }));
  // Equal neighbours are allowed, as two reports may fall in the same thousandth; the comparison
  // of first and last below makes sure that the position moved at all.
  for (size_t i = 1; i < positions_.size(); ++i) EXPECT_LE(positions_[i - 1], positions_[i]) << "position " << i;
  EXPECT_LT(positions_.front(), positions_.back());
  // The length is in milliseconds: four seconds, give or take a tenth.
  EXPECT_NEAR(engine_->Length(), 4000, 100);
  EXPECT_GT(engine_->Time(), 0);
}

TEST_F(PlayerEngineTest, PauseHoldsThePositionAndResumeGoesOn) {
  ASSERT_TRUE(engine_->PlayFile(Clip("lesson2-2.mp4")));
  ASSERT_TRUE(WaitForPosition([](int p) { return p > 0; }));
  engine_->TogglePause();
  ASSERT_TRUE(PumpUntil([&] { return !engine_->IsPlaying(); }));
  PumpFor(std::chrono::milliseconds(200));  // positions already on their way
  // Taken only after the pump above, since a report sent just before the pause may still arrive
  // and would look like movement.
  const int held = positions_.back();
  const long long heldTime = engine_->Time();
  // Had the clip gone on, 600 ms of its 4000 would have moved the position by about 150
  // thousandths.
  PumpFor(std::chrono::milliseconds(600));
  EXPECT_EQ(positions_.back(), held);
  EXPECT_EQ(engine_->Time(), heldTime);

  engine_->Resume();
  EXPECT_TRUE(WaitForPosition([held](int p) { return p > held; }));
}

TEST_F(PlayerEngineTest, SeekingJumpsToTheMiddle) {
  ASSERT_TRUE(engine_->PlayFile(Clip("lesson3-2.mp4")));
  // Seeking from the first fifth leaves a wide gap to the middle, so the jump stands out from
  // ordinary progress.
  ASSERT_TRUE(WaitForPosition([](int p) { return p > 0 && p < 200; }));
  // At least one position has been recorded by now, so the loop below can look at the entry before
  // this index.
  const size_t before = positions_.size();
  engine_->SetPosition(500);
  ASSERT_TRUE(WaitForPosition([](int p) { return p >= 480; }));
  // Played on, the clip would pass through the positions in between.
  int jump = 0;
  for (size_t i = before; i < positions_.size(); ++i) jump = std::max(jump, positions_[i] - positions_[i - 1]);
  // 250 thousandths are a full second of the clip, far more than neighbouring reports in normal
  // play are apart. A seek from 190 to 500 would give 310.
  EXPECT_GE(jump, 250);
}

TEST_F(PlayerEngineTest, ASecondPlayReleasesTheFirstPlayer) {
  ASSERT_TRUE(engine_->PlayFile(Clip("lesson1-1.mp4")));
  ASSERT_TRUE(WaitForFrameOf(640, 360)) << LastFrame();
  ASSERT_TRUE(engine_->PlayFile(Clip("lesson1-2.mp4")));
  // Counted before any message is served again, so a late picture from the first player would land
  // in the checked range and fail on its width of 640.
  const size_t second = frames_.size();
  ASSERT_TRUE(WaitForFrameOf(320, 180)) << LastFrame();
  // Ten further frames give a first player that was still running the time to show itself between
  // the new pictures.
  const size_t until = frames_.size() + 10;
  ASSERT_TRUE(PumpUntil([&] { return frames_.size() >= until; }));
  for (size_t i = second; i < frames_.size(); ++i) {
    EXPECT_EQ(frames_[i]->width, 320) << "frame " << i - second << " after the second play";
  }
}

TEST_F(PlayerEngineTest, TheEndArrivesAndResumeStartsOver) {
  ASSERT_TRUE(engine_->PlayFile(Clip("lesson2-2.mp4")));
  ASSERT_TRUE(WaitForPosition([](int p) { return p > 0; }));
  // Leaves about 0.4 seconds to play, so the end comes soon without sitting through the whole
  // clip.
  engine_->SetPosition(900);
  ASSERT_TRUE(PumpUntil([&] { return ends_ == 1; }));
  EXPECT_FALSE(engine_->IsPlaying());

  engine_->Resume();
  // The wait ignores older positions, so one below 500 after the end can only come from a restart
  // near the beginning.
  EXPECT_TRUE(WaitForPosition([](int p) { return p < 500; }));
  EXPECT_TRUE(engine_->IsPlaying());
}

TEST_F(PlayerEngineTest, RefusedAddressesLeaveThePlaybackAndStopEndsIt) {
  engine_->Stop();  // no player yet
  EXPECT_FALSE(engine_->HasPlayer());
  EXPECT_EQ(engine_->Length(), 0);

  ASSERT_TRUE(engine_->PlayFile(Clip("lesson3-0.mp4")));
  ASSERT_TRUE(WaitForFrameOf(480, 270)) << LastFrame();
  // Other schemes, a bare file name and an empty address must all be turned down before the
  // running player is touched.
  for (const char* refused : {"ftp://127.0.0.1/lesson.mp4", "file:///tmp/lesson.mp4", "lesson.mp4", ""}) {
    EXPECT_FALSE(engine_->PlayUrl(refused)) << refused;
  }
  EXPECT_FALSE(engine_->PlayFile(""));
  EXPECT_TRUE(engine_->HasPlayer());
  // Both waits need new deliveries, which shows that the clip still plays after the refusals and
  // not merely that a player exists.
  EXPECT_TRUE(WaitForMorePositions());
  EXPECT_TRUE(WaitForFrameOf(480, 270)) << LastFrame();

  engine_->Stop();
  EXPECT_FALSE(engine_->HasPlayer());
  EXPECT_EQ(engine_->Time(), 0);
  // Counted right after Stop with no pumping in between, so anything still queued from the stopped
  // player would raise the counts below.
  const size_t frames = frames_.size();
  const size_t positions = positions_.size();
  PumpFor(std::chrono::milliseconds(300));
  EXPECT_EQ(frames_.size(), frames);
  EXPECT_EQ(positions_.size(), positions);
  // Stopping twice in a row must be harmless, just as stopping before the first play is.
  engine_->Stop();
}

TEST_F(PlayerEngineTest, AClipFromTheSchoolServicePlaysWhateverTheSchemesCase) {
  std::string error;
  std::optional<School> school = School::Load(NET_FIXTURES "school.json", error);
  ASSERT_TRUE(school) << error;
  MediaLibrary media;
  ASSERT_TRUE(media.Load(ORVIK_MEDIA_DIR, error)) << error;
  SchoolService service(std::move(*school), std::move(media));
  // Port 0 lets the system choose a free port; Start returns the one to put in the address.
  const int port = service.Start("127.0.0.1", 0);
  ASSERT_GT(port, 0);

  // URL schemes are case-insensitive, so the capitals must be accepted like "http".
  ASSERT_TRUE(engine_->PlayUrl("HTTP://127.0.0.1:" + std::to_string(port) + "/media/lesson2-0.mp4"));
  EXPECT_TRUE(WaitForFrameOf(480, 270)) << LastFrame();
  EXPECT_TRUE(WaitForMorePositions());
  // The service is local to this test and goes before the fixture's engine, so the stream is ended
  // while its server still exists.
  engine_->Stop();
}

TEST_F(PlayerEngineTest, StopEndsAStreamThatNeverAnswers) {
  // Accepts connections (the system does) and never reads or answers.
  const int sock = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), length), 0);
  // The system completes connections for a listening socket by itself, up to the backlog, so the
  // player connects and then waits for a reply that never comes.
  ASSERT_EQ(listen(sock, 4), 0);
  // The socket was bound to port 0; this reads back the port the system assigned.
  getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);

  ASSERT_TRUE(engine_->PlayUrl("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/lesson.mp4"));
  PumpFor(std::chrono::milliseconds(300));
  EXPECT_FALSE(engine_->IsPlaying());
  EXPECT_TRUE(frames_.empty());
  engine_->Stop();  // returns although the stream is still opening
  EXPECT_FALSE(engine_->HasPlayer());
  close(sock);
}

TEST_F(PlayerEngineTest, NothingArrivesOnceTheEngineIsGone) {
  ASSERT_TRUE(engine_->PlayFile(Clip("lesson1-0.mp4")));
  ASSERT_TRUE(WaitForFrameOf(480, 270)) << LastFrame();
  // The sinks capture the fixture, which outlives the engine here, so a late delivery would still
  // be recorded and show up as a grown count.
  engine_.reset();
  const size_t frames = frames_.size();
  const size_t positions = positions_.size();
  PumpFor(std::chrono::milliseconds(300));
  EXPECT_EQ(frames_.size(), frames);
  EXPECT_EQ(positions_.size(), positions);
}

}  // namespace
