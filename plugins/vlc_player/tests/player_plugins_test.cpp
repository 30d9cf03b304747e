// The two playing engines against a real, generated video: they open it, report its length, play with
// a moving position, end, loop, and report a source that cannot be opened as an error; VLC tells the
// picture's size.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/testing/test_video.h"
#include "plugins/media_engine.h"
#include "plugins/vlc_player.h"

namespace {

using namespace std::chrono_literals;
using plugins::PlayerEvent;
using Kind = PlayerEvent::Kind;

// Collects what a player tells its listener, in order of arrival. The tests poll it from
// runUntil() until the events they wait for have come.
struct Recorder {
  std::vector<PlayerEvent> events;
  bool saw(Kind kind) const {
    for (const auto& e : events) {
      if (e.kind == kind) return true;
    }
    return false;
  }
  // Takes the newest position event, not the largest value, so a jump back to the start shows. It
  // is 0 until the first one arrives.
  std::chrono::milliseconds lastPosition() const {
    std::chrono::milliseconds last{0};
    for (const auto& e : events) {
      if (e.kind == Kind::position) last = e.position;
    }
    return last;
  }
  // Reads the newest event, whatever its kind.
  std::chrono::milliseconds duration() const { return events.empty() ? 0ms : events.back().duration; }
};

struct Engine {
  const char* name;
  std::shared_ptr<plugins::Player> (*make)();
};

// The backend is static, so the first call builds it and later tests share it; each call still
// hands out a new player.
std::shared_ptr<plugins::Player> makeVlc() {
  // The dummy audio output lets the test run without a sound device.
  static auto backend = plugins::createVlcPlayerBackend({"--aout=adummy"});
  EXPECT_TRUE(backend->available());
  return backend->createPlayer();
}
std::shared_ptr<plugins::Player> makeMpv() {
  static auto engine = plugins::createMpvMediaEngine();
  EXPECT_TRUE(engine->available());
  return engine->createAudioPlayer();
}

// One generated clip serves every test of the suite with both engines. It is made in
// SetUpTestSuite() because the fixture object itself is rebuilt for each test.
class PlayerPluginTest : public ::testing::TestWithParam<Engine> {
 protected:
  static void SetUpTestSuite() {
    dir = new murmel::testing::TempDir("murmel-player");
    video = murmel::testing::makeTestVideo(*dir / "clip.mp4", {});
  }
  static void TearDownTestSuite() { delete dir; }
  static std::string uri() { return "file://" + video.string(); }

  static inline murmel::testing::TempDir* dir = nullptr;
  static inline std::filesystem::path video;
};

TEST_P(PlayerPluginTest, OpensPlaysToTheEndAndReportsProgress) {
  auto player = GetParam().make();
  Recorder rec;
  player->setEventListener([&](const PlayerEvent& e) { rec.events.push_back(e); });
  player->setVolume(0);
  player->open({.uri = uri()}, false);
  // Waiting for either outcome ends the wait at once when opening fails; the next line then tells
  // the two apart.
  ASSERT_TRUE(murmel::testing::runUntil([&] { return rec.saw(Kind::opened) || rec.saw(Kind::error); }));
  ASSERT_FALSE(rec.saw(Kind::error));
  player->play();
  ASSERT_TRUE(murmel::testing::runUntil([&] { return rec.lastPosition() > 300ms; }));
  EXPECT_NEAR(static_cast<double>(rec.duration().count()), 2000, 150);
  ASSERT_TRUE(murmel::testing::runUntil([&] { return rec.saw(Kind::completed); }));

  // Playing again after the end starts from the beginning.
  rec.events.clear();
  player->play();
  // With the events cleared, a position above 100 ms must be a new one, and below 1500 ms it
  // cannot be the end of the two-second clip.
  ASSERT_TRUE(murmel::testing::runUntil([&] {
    return rec.lastPosition() > 100ms && rec.lastPosition() < 1500ms;
  }));
}

TEST_P(PlayerPluginTest, LoopingNeverCompletes) {
  auto player = GetParam().make();
  Recorder rec;
  player->setEventListener([&](const PlayerEvent& e) { rec.events.push_back(e); });
  player->setLooping(true);
  // Opened with true and never told to play(), unlike the test above, which passes false and calls
  // it.
  player->open({.uri = uri()}, true);
  bool wrapped = false;
  std::chrono::milliseconds highest{0};
  ASSERT_TRUE(murmel::testing::runUntil([&] {
    const auto now = rec.lastPosition();
    if (now > highest) highest = now;
    // A wrap is a low position after a high one: 1600 ms followed by 40 ms counts, while 40 ms at
    // the start does not, as highest is still small.
    if (highest > 1500ms && now < 800ms) wrapped = true;
    return wrapped;
  }));
  EXPECT_FALSE(rec.saw(Kind::completed));
}

TEST_P(PlayerPluginTest, AMissingSourceIsAnError) {
  auto player = GetParam().make();
  Recorder rec;
  player->setEventListener([&](const PlayerEvent& e) { rec.events.push_back(e); });
  player->open({.uri = "file://" + (*dir / "missing.mp4").string()}, false);
  ASSERT_TRUE(murmel::testing::runUntil([&] { return rec.saw(Kind::error) || rec.saw(Kind::opened); }));
  EXPECT_TRUE(rec.saw(Kind::error));
  // The error has to be the last event, and it must carry a text.
  EXPECT_FALSE(rec.events.back().error.empty());
}

// The picture's size is told once the video is opened, before anything plays.
TEST(VlcPlayerTest, TellsThePicturesSize) {
  murmel::testing::TempDir dir("murmel-player-size");
  murmel::testing::TestVideo tall;
  // Taller than wide, so swapped width and height would fail.
  tall.width = 144;
  tall.height = 256;
  const auto clip = murmel::testing::makeTestVideo(dir / "tall.mp4", tall);
  auto player = makeVlc();
  Recorder rec;
  player->setEventListener([&](const PlayerEvent& e) { rec.events.push_back(e); });
  player->open({.uri = "file://" + clip.string()}, false);
  ASSERT_TRUE(murmel::testing::runUntil([&] { return rec.saw(Kind::videoSize) || rec.saw(Kind::error); }));
  const auto size = std::find_if(rec.events.begin(), rec.events.end(), [](const auto& e) { return e.kind == Kind::videoSize; });
  // Fails when the wait above ended with an error and no size came.
  ASSERT_NE(size, rec.events.end());
  EXPECT_EQ(size->width, 144);
  EXPECT_EQ(size->height, 256);
}

// The name generator makes each engine's name the suffix of its tests.
INSTANTIATE_TEST_SUITE_P(Engines, PlayerPluginTest,
                         ::testing::Values(Engine{"vlc", &makeVlc}, Engine{"mpv", &makeMpv}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
