// The player's states driven by a scripted controller: the start by preference, qualities, quality
// change, finishing, seeking, muting, failures, the position ticker, and the players that pause together.

#include <gtest/gtest.h>

#include "murmel/preferences/preferences_provider.h"
#include "murmel/testing/fake_clock.h"
#include "murmel/testing/main_loop.h"
#include "murmel/video_player/video_player_notifier.h"
#include "scripted_controller.h"

namespace murmel {
namespace {

using namespace std::chrono_literals;
using testing::ControllerScript;
using testing::ScriptedController;

// Remembers the last request in a plain flag, so a test can tell whether the player currently
// holds the screen awake.
class FakeWakeLock final : public ScreenWakeLock {
 public:
  void enable() override { on = true; }
  void disable() override { on = false; }
  bool enabled() const override { return on; }
  bool on = false;
};

// The narrower stream comes first, so a start on 1280x720 shows that the widest was chosen and not
// merely the first one listed.
const char* kPlaylist =
    "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1,RESOLUTION=640x360\n/pl/640x360/a.m3u8\n"
    "#EXT-X-STREAM-INF:BANDWIDTH=2,RESOLUTION=1280x720\n/pl/1280x720/b.m3u8\n";

// The default of 30 s lies below the three-minute limit and so leads to the best file; three
// minutes or no duration leads to the playlist. This is the length in the media record. The opened
// controller reports the script's 60 s instead, and the tests' seek positions are measured against
// that.
VideoMedia sampleVideo(std::optional<std::chrono::milliseconds> duration = 30'000ms) {
  VideoMedia m;
  m.id = "7";
  m.bestUrl = "https://video.example/vid/avc1/1280x720/best.mp4";
  m.duration = duration;
  m.variants = {"https://video.example/vid/avc1/480x270/low.mp4", m.bestUrl, "https://video.example/pl/master.m3u8"};
  return m;
}

// Drives a real notifier through fake services: a scripted controller, a canned playlist, a wake
// lock flag and a hand-moved clock. A test sets the script and preferences, calls initialize(),
// runs the loop with settle(), and then reads the player's state or acts on the current
// controller. Controllers enter themselves in the script's list when built and leave it when
// destroyed, so the size of that list shows how many are alive.
class VideoPlayerTest : public ::testing::Test {
 public:
  VideoPlayerTest() {
    auto s = std::make_shared<VideoPlayerServices>();
    // The closure holds its own share of the script, so each controller it makes reports to the
    // same object that the test edits.
    s->createController = [script = script](std::string url, http::Headers headers) {
      return std::make_unique<ScriptedController>(script, std::move(url), std::move(headers));
    };
    // This coroutine reaches the fixture through its closure, so the services object must outlive
    // a running fetch. The url and headers are taken by value, which keeps them alive in the
    // coroutine's own frame.
    s->fetchPlaylist = [this](std::string url, http::Headers headers) -> async::Task<std::string> {
      // Recorded before the possible throw, so a refused request is counted too.
      fetched.emplace_back(url, headers);
      if (!playlistError.empty()) throw std::runtime_error(playlistError);
      co_return playlist;
    };
    s->wakeLock = wakeLock;
    s->hosts = {"https://x.example", "https://video.example"};
    // The services keep a plain pointer to the fixture's clock, so a player must not outlive the
    // fixture.
    s->clock = &clock;
    services = s;
  }

  // Preferences are handed over as a function that reads the fixture's field at each call, not as
  // a snapshot, so a change made after this call is visible the next time the player asks.
  std::unique_ptr<VideoPlayerNotifier> make(VideoPlayerArguments args, std::function<void()> onInit = {}) {
    return std::make_unique<VideoPlayerNotifier>(std::move(args), services, [this] { return prefs; },
                                                 std::move(onInit));
  }
  // The controller that plays now.
  ScriptedController& current() { return *script->made.back(); }
  // Starts and quality changes are asynchronous, so their results can be checked only after the
  // main loop has run dry.
  static void settle() { murmel::testing::runUntilIdle(); }

  std::shared_ptr<ControllerScript> script = std::make_shared<ControllerScript>();
  std::shared_ptr<FakeWakeLock> wakeLock = std::make_shared<FakeWakeLock>();
  murmel::testing::FakeClock clock;
  MediaPlaybackPreferences prefs;
  std::string playlist = kPlaylist;
  std::string playlistError;
  std::vector<std::pair<std::string, http::Headers>> fetched;
  // Declared last and therefore destroyed first, before the clock and the other fields its
  // closures refer to.
  std::shared_ptr<const VideoPlayerServices> services;
};

TEST_F(VideoPlayerTest, ShortVideoStartsOnTheBestFileAndPlays) {
  auto player = make(videoArguments(sampleVideo()));
  EXPECT_TRUE(player->state().isUninitialized());
  int initialized = 0;
  // Replaces a player that was never started. Only this one gets the callback, so the count of 1
  // below belongs to a single start.
  player = make(videoArguments(sampleVideo()), [&] { ++initialized; });
  player->initialize();
  settle();
  ASSERT_NE(player->state().data(), nullptr) << player->state().toString();
  const auto& data = *player->state().data();
  EXPECT_EQ(data.quality.name(), "Auto");
  EXPECT_EQ(current().dataSource(), sampleVideo().bestUrl);
  EXPECT_EQ(current().headers().get("Referer"), "https://x.example/");
  // "Auto" plus the two sized MP4 variants make three; the .m3u8 variant is left out.
  ASSERT_EQ(data.qualities.size(), 3u);
  EXPECT_EQ(data.qualities[1].name(), "480x270");
  EXPECT_TRUE(data.isPlaying);
  EXPECT_FALSE(data.isMuted);
  EXPECT_EQ(initialized, 1);
  EXPECT_TRUE(wakeLock->on);
  // A start on an MP4 file takes its qualities from the media record and needs no playlist
  // request.
  EXPECT_TRUE(fetched.empty());
}

TEST_F(VideoPlayerTest, APlayerOpenedWhileStillReportingPlayStaysPlaying) {
  script->playingWhenOpened = true;  // libVLC says "playing" before the pause it opened with holds
  auto player = make(videoArguments(sampleVideo()));
  // The scripted controller already reports playing when its initialize() returns. A start that
  // merely flipped the play state would end paused here.
  player->initialize();
  settle();
  ASSERT_NE(player->state().data(), nullptr) << player->state().toString();
  EXPECT_TRUE(player->state().data()->isPlaying) << "a start never ends paused";
}

TEST_F(VideoPlayerTest, LongVideoStartsOnTheWidestStreamOfTheMasterPlaylist) {
  // Exactly three minutes is already at the limit, so the start takes the master playlist.
  auto player = make(videoArguments(sampleVideo(3min)));
  player->initialize();
  settle();
  ASSERT_EQ(fetched.size(), 1u);
  EXPECT_EQ(fetched[0].first, "https://video.example/pl/master.m3u8");
  EXPECT_EQ(fetched[0].second.get("Sec-Fetch-Mode"), "cors");
  ASSERT_NE(player->state().data(), nullptr) << player->state().toString();
  EXPECT_EQ(player->state().data()->quality.name(), "1280x720");
  EXPECT_EQ(current().dataSource(), "https://video.example/pl/1280x720/b.m3u8");
}

TEST_F(VideoPlayerTest, StartsMutedWhenThePreferenceSaysSoAndMuteToggles) {
  prefs.startVideoPlaybackMuted = true;
  auto player = make(videoArguments(sampleVideo()));
  // The preference wins over the requested volume: the player starts muted although 1.0 is passed.
  // That volume is not lost, since the first toggleMute() brings it back.
  player->initialize(1.0);
  settle();
  ASSERT_NE(player->state().data(), nullptr);
  EXPECT_TRUE(player->state().data()->isMuted);
  player->toggleMute();
  EXPECT_EQ(current().value().volume, 1.0);
  // Changes the volume behind the notifier's back; the next toggle must still see an audible
  // player and mute it, though 0.5 is not the volume it restored.
  current().setVolume(0.5);
  player->toggleMute();
  EXPECT_EQ(current().value().volume, 0.0);
}

TEST_F(VideoPlayerTest, FailedStartsEndInTheErrorStateNotInLoading) {
  struct Case {
    const char* what;
    std::function<void(VideoPlayerTest&, VideoMedia&)> arrange;
  };
  const std::vector<Case> cases{
      {"no address", [](VideoPlayerTest&, VideoMedia& m) { m = VideoMedia(); }},
      {"source does not open",
       [](VideoPlayerTest& t, VideoMedia&) { t.script->openError = "Your input can't be opened"; }},
      {"playlist refused",
       [](VideoPlayerTest& t, VideoMedia& m) {
         // Without a duration the start goes through the playlist. With the sample's 30 s the
         // fetch would not run, and its error would never be reached.
         m.duration.reset();
         t.playlistError = "HTTP 403";
       }},
  };
  for (const auto& c : cases) {
    // All cases share one fixture, so the failure set by one must be cleared before the next or it
    // would hide the cause being tested.
    script->openError.clear();
    playlistError.clear();
    prefs = {};
    VideoMedia media = sampleVideo();
    c.arrange(*this, media);
    auto player = make(videoArguments(media));
    player->initialize();
    settle();
    ASSERT_NE(player->state().error(), nullptr) << c.what << ": " << player->state().toString();
    EXPECT_FALSE(player->state().error()->error.empty());
  }
}

TEST_F(VideoPlayerTest, AnErrorAfterOpeningShowsThePlayersDescription) {
  auto player = make(videoArguments(sampleVideo()));
  player->initialize();
  settle();
  // change() calls the listeners before it returns, so the error state is there without another
  // settle().
  current().change([](VideoValue& v) { v.errorDescription = "connection lost"; });
  ASSERT_NE(player->state().error(), nullptr);
  EXPECT_EQ(player->state().error()->error, "connection lost");
}

TEST_F(VideoPlayerTest, FinishedNearTheEndAndPlaybackStartsAgainFromTheStart) {
  auto player = make(videoArguments(sampleVideo()));
  player->initialize();
  settle();
  // The video counts as finished from 800 ms before its end: with 60'000 ms, 59'199 is still short
  // of that point and 59'200 reaches it.
  current().seekTo(59'199ms);
  EXPECT_FALSE(player->state().data()->isFinished);
  current().seekTo(59'200ms);
  EXPECT_TRUE(player->state().data()->isFinished);
  current().seekTo(60'000ms);
  current().pause();
  // Playback resumes from exactly the end. The scripted play() moves a position at or past the
  // duration back to zero, which gives the 0 ms expected next.
  player->togglePlayback();
  EXPECT_EQ(current().value().position, 0ms);
  EXPECT_TRUE(player->state().data()->isPlaying);

  // The script's duration is read when a controller opens, so this affects only the player made
  // next. A zero duration means the end is unknown: position 0 is past 0 - 800 ms, yet it must not
  // count as finished.
  script->duration = 0ms;
  auto live = make(videoArguments(sampleVideo()));
  live->initialize();
  settle();
  EXPECT_FALSE(live->state().data()->isFinished);
}

TEST_F(VideoPlayerTest, ForwardAndRewindStepFiveSecondsWithinTheVideo) {
  auto player = make(videoArguments(sampleVideo()));
  player->initialize();
  settle();
  // The steps stay within 0 to 60 s: 3 - 5 lands on 0, 58 + 5 lands on 60, and 20 + 5 gives the
  // plain 25.
  current().seekTo(3s);
  player->rewind();
  EXPECT_EQ(current().value().position, 0ms);
  current().seekTo(58s);
  player->forward();
  EXPECT_EQ(current().value().position, 60s);
  current().seekTo(20s);
  player->forward();
  EXPECT_EQ(current().value().position, 25s);
}

TEST_F(VideoPlayerTest, ChangingQualityKeepsPositionVolumePlayingAndLooping) {
  // This player is never initialized, so it makes no controller and the count below stays at one
  // once it is replaced.
  auto player = make(gifArguments(sampleVideo()));
  prefs.playSource = 2;
  player = make(videoArguments(sampleVideo()));
  player->initialize(0.4);
  settle();
  current().seekTo(12s);
  current().setLooping(true);
  ASSERT_EQ(script->made.size(), 1u);  // the start replaced the placeholder

  player->changeQuality("Auto");  // the one that plays: nothing happens
  settle();
  EXPECT_EQ(script->made.size(), 1u);

  // Set after the first start, so only the next controller waits at its gate. That holds the
  // change halfway, with the old and new controllers both alive.
  script->holdOpen = true;
  player->changeQuality("480x270");
  settle();
  ASSERT_EQ(script->made.size(), 2u);
  EXPECT_EQ(current().dataSource(), "https://video.example/vid/avc1/480x270/low.mp4");
  // A sized MP4 variant is opened without request headers, unlike the start on the best file,
  // which sends a Referer.
  EXPECT_TRUE(current().headers().empty());
  EXPECT_TRUE(script->made[0]->value().isPlaying) << "the old one plays on until the new one is ready";
  // The newest controller is last in the list, so this releases the replacement and not the one
  // still playing.
  current().open();
  settle();
  ASSERT_EQ(script->made.size(), 1u) << "the old controller is released";
  // The replacement begins with a fresh value, so position, volume, playing and looping must each
  // be carried over from the old controller.
  EXPECT_EQ(current().value().position, 12s);
  EXPECT_DOUBLE_EQ(current().value().volume, 0.4);
  EXPECT_TRUE(current().value().isPlaying);
  EXPECT_TRUE(current().value().isLooping);
  ASSERT_NE(player->state().data(), nullptr);
  EXPECT_EQ(player->state().data()->quality.name(), "480x270");
  // The clock has not been advanced in this test, so the position arrives here without a tick.
  EXPECT_EQ(player->positionValue().state(), 12s);
}

TEST_F(VideoPlayerTest, PositionTicksEveryHundredMillisecondsWhilePlaying) {
  auto player = make(videoArguments(sampleVideo()));
  player->initialize();
  settle();
  current().change([](VideoValue& v) { v.position = 1500ms; });
  // One full tick interval passes, after which the published position must match the controller's.
  clock.advance(100ms);
  EXPECT_EQ(player->positionValue().state(), 1500ms);
  current().change([](VideoValue& v) { v.position = 1600ms; });
  clock.advance(100ms);
  EXPECT_EQ(player->positionValue().state(), 1600ms);
  player->pause();
  // Pausing must cancel the ticker; a timer left pending would keep polling a player that stands
  // still.
  EXPECT_EQ(clock.pendingTimers(), 0u);
  EXPECT_FALSE(wakeLock->on);
}

TEST_F(VideoPlayerTest, StartingAVideoPausesOtherVideosButNotGifs) {
  state::ProviderContainer container({videoPlayerServicesProvider.overrideWithValue(services),
                                      mediaPlaybackPreferencesProvider.overrideWithValue(prefs)});
  VideoMedia other = sampleVideo();
  other.id = "8";
  other.bestUrl = "https://video.example/vid/avc1/1280x720/other.mp4";
  VideoMedia gif = sampleVideo(std::nullopt);
  gif.id = "9";
  gif.type = VideoMedia::Type::animatedGif;
  gif.bestUrl = "https://video.example/tweet_video/g.mp4";

  const auto first = videoPlayerProvider(videoArguments(sampleVideo()));
  const auto second = videoPlayerProvider(videoArguments(other));
  const auto animated = videoPlayerProvider(gifArguments(gif));
  // The listener does nothing, but holding its subscription builds the player and keeps it from
  // being disposed.
  auto keep1 = container.listen(first, [](const VideoPlayerState&) {});
  auto keep2 = container.listen(second, [](const VideoPlayerState&) {});
  auto keep3 = container.listen(animated, [](const VideoPlayerState&) {});
  // Three players exist but only two are registered, since the GIF stays out of the list that
  // pauses others. They register when built, before any start.
  EXPECT_EQ(container.read(videoPlayerHandlerProvider)->players().size(), 2u);

  container.read(first.notifier()).initialize();
  container.read(animated.notifier()).initialize(0.0);
  settle();
  EXPECT_TRUE(container.read(first).data()->isPlaying);
  EXPECT_TRUE(container.read(animated).data()->isPlaying);
  EXPECT_TRUE(container.read(animated).data()->isMuted);

  container.read(second.notifier()).initialize();
  settle();
  // The second start pauses the first video through the shared list, while the GIF, which is not
  // in it, plays on.
  EXPECT_FALSE(container.read(first).data()->isPlaying);
  EXPECT_TRUE(container.read(second).data()->isPlaying);
  EXPECT_TRUE(container.read(animated).data()->isPlaying);

  // Equal arguments reach the same player; the last listener gone disposes it and it leaves the list.
  EXPECT_EQ(&container.read(videoPlayerProvider(videoArguments(sampleVideo())).notifier()),
            &container.read(first.notifier()));
  // Drops the only subscription to the first player. Disposal is not immediate, so the loop must
  // run before the list is counted again.
  keep1.close();
  settle();
  EXPECT_EQ(container.read(videoPlayerHandlerProvider)->players().size(), 1u);
}

// The "play videos muted" switch is read when a start begins: a started player keeps its sound when the
// switch changes (a paused video resumes as it was), and the next start follows the switch.
TEST_F(VideoPlayerTest, ThePlayMutedSwitchAppliesWhenAStartBegins) {
  const state::StateProvider<bool> muted([](state::Ref&) { return false; });
  state::ProviderContainer container(
      {videoPlayerServicesProvider.overrideWithValue(services),
       mediaPlaybackPreferencesProvider.overrideWith([this, muted](state::Ref& ref) {
         // Watching the switch rebuilds these preferences whenever it is set, so the player is
         // offered the new value while already started. The fixture's own preferences are copied
         // and stay unchanged.
         MediaPlaybackPreferences p = prefs;
         p.startVideoPlaybackMuted = ref.watch(muted);
         return p;
       })});
  const auto player = videoPlayerProvider(videoArguments(sampleVideo()));
  auto keep = container.listen(player, [](const VideoPlayerState&) {});
  container.read(player.notifier()).initialize();
  settle();
  ASSERT_NE(container.read(player).data(), nullptr);
  EXPECT_FALSE(container.read(player).data()->isMuted);
  container.read(player.notifier()).pause();
  // Flipped while the player is paused, the moment when a resume could wrongly be treated as a new
  // start and pick up the muting.
  container.read(muted.notifier()).set(true);
  settle();
  container.read(player.notifier()).togglePlayback();
  settle();
  EXPECT_TRUE(container.read(player).data()->isPlaying);
  EXPECT_FALSE(container.read(player).data()->isMuted) << "a started player keeps its sound";

  // A second initialize() on the same player counts as a new start and so reads the switch again,
  // now true.
  container.read(player.notifier()).initialize();
  settle();
  ASSERT_NE(container.read(player).data(), nullptr);
  EXPECT_TRUE(container.read(player).data()->isMuted) << "a new start follows the switch";
  // The rule holds in the other direction too: turning the switch off does not unmute a player
  // that started muted.
  container.read(muted.notifier()).set(false);
  settle();
  EXPECT_TRUE(container.read(player).data()->isMuted);
}

}  // namespace
}  // namespace murmel
