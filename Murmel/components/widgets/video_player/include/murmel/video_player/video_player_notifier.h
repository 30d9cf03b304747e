#pragma once
// One player per video or GIF, shared by every view that shows the same media with equal arguments
// (card, gallery page, full-screen page), so playback continues across them.
//
//   auto& player = container.read(videoPlayerProvider(videoArguments(media)).notifier());
//   player.initialize();            // tap on the thumbnail
//   container.listen(videoPlayerProvider(args), [](const VideoPlayerState& s) { ... });

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "murmel/async/clock.h"
#include "murmel/provider_logger/video_autopause_observer.h"
#include "murmel/state/providers.h"
#include "murmel/video_player/media_preferences.h"
#include "murmel/video_player/screen_wake_lock.h"
#include "murmel/video_player/stream_sources.h"
#include "murmel/video_player/video_controller.h"
#include "murmel/video_player/video_player_state.h"

namespace murmel {

struct VideoPlayerArguments {
  std::string m3u8Url;
  VideoMedia mediaData;
  bool loop = false;
  bool isVideo = true;
  bool operator==(const VideoPlayerArguments&) const = default;
  [[nodiscard]] std::string toString() const;
};

struct VideoPlayerArgumentsHash {
  std::size_t operator()(const VideoPlayerArguments& a) const;
};

// A tweet video: the HLS playlist among its variants, no loop, paused with the other videos.
[[nodiscard]] VideoPlayerArguments videoArguments(const VideoMedia& media);
// A GIF: its MP4 address, looping, never paused by other videos.
[[nodiscard]] VideoPlayerArguments gifArguments(const VideoMedia& media);

// What the players are made with; tests replace it.
struct VideoPlayerServices {
  std::function<std::unique_ptr<VideoController>(std::string url, http::Headers headers)> createController;
  // A player on a local file the user picked (the video attached to a draft).
  std::function<std::unique_ptr<VideoController>(std::string path)> createFileController;
  // The body of a master playlist (empty for a reply without content); fails for a refused request.
  std::function<async::Task<std::string>(std::string url, http::Headers headers)> fetchPlaylist;
  std::shared_ptr<ScreenWakeLock> wakeLock;
  MediaHosts hosts;
  async::Clock* clock = nullptr;  // null: the default clock
};

// "VideoPlayerServicesProvider": the video-player plug-in the start-up registered, the shared HTTP client,
// the desktop portal's wake lock and the service's hosts.
extern const state::Provider<std::shared_ptr<const VideoPlayerServices>> videoPlayerServicesProvider;

class VideoPlayerNotifier : public state::StateNotifier<VideoPlayerState>, public PausableVideoPlayer {
 public:
  static constexpr std::chrono::milliseconds kSeekStep{5000};
  static constexpr std::chrono::milliseconds kFinishedMargin{800};
  static constexpr std::chrono::milliseconds kPositionTick{100};

  VideoPlayerNotifier(VideoPlayerArguments arguments, std::shared_ptr<const VideoPlayerServices> services,
                      std::function<MediaPlaybackPreferences()> preferences,
                      std::function<void()> onInitialized = {});
  ~VideoPlayerNotifier() override;

  // Starts playback: chooses the source, builds the qualities and opens the first. A start that fails
  // (no address, refused playlist, a source that does not open) ends in the error state.
  void initialize(double volume = 1.0);
  void togglePlayback();
  void pause() override;
  void toggleMute();
  void forward();
  void rewind();
  void changeQuality(const std::string& name);
  // Seeks to `position` and shows it at once (the progress bar follows the finger).
  void seekTo(std::chrono::milliseconds position);

  [[nodiscard]] VideoController& controller() noexcept { return *controller_; }
  // The finely updated position (every 100 ms while playing) that the progress bar listens to.
  [[nodiscard]] state::StateController<std::chrono::milliseconds>& positionValue() noexcept { return position_; }
  [[nodiscard]] const std::vector<Quality>& qualities() const noexcept { return qualities_; }
  [[nodiscard]] const VideoPlayerArguments& arguments() const noexcept { return arguments_; }
  // This player as the registry of players that pause together sees it; expires with the notifier.
  [[nodiscard]] std::shared_ptr<PausableVideoPlayer> pausable() { return {token_, this}; }

 private:
  async::Task<void> start(double volume);
  async::Task<void> switchTo(Quality quality);
  async::Task<std::vector<Quality>> getStreamUrls(std::string url);
  void listenTo(VideoController& controller);
  void onControllerChanged();
  void fluidVideoProgress();
  void scheduleTick();
  void fail(const std::exception_ptr& error);
  async::Clock& clock() const;

  VideoPlayerArguments arguments_;
  std::shared_ptr<const VideoPlayerServices> services_;
  std::function<MediaPlaybackPreferences()> preferences_;
  std::function<void()> onInitialized_;
  std::unique_ptr<VideoController> controller_;
  std::vector<std::pair<std::unique_ptr<VideoController>, int>> retired_;  // replaced, still closing
  int listenerId_ = -1;
  Quality quality_{"", "", {}};
  std::vector<Quality> qualities_;
  state::StateController<std::chrono::milliseconds> position_{std::chrono::milliseconds(0)};
  async::Timer ticker_;
  bool ticking_ = false;
  bool wakeLockOn_ = false;
  std::shared_ptr<char> token_ = std::make_shared<char>(0);
};

// "VideoPlayerProvider": auto-disposing, one per arguments. A video's player joins
// videoPlayerHandlerProvider's list while it lives and pauses the others when it starts.
extern const state::Family<state::StateNotifierProvider<VideoPlayerNotifier>, VideoPlayerArguments,
                           VideoPlayerArgumentsHash>
    videoPlayerProvider;

}  // namespace murmel
