/*
 * Plays one media item and turns the raw values of its controller into VideoPlayerState.
 * initialize() has to be called once the notifier exists; it runs start(), which picks an address,
 * loads the list of qualities, opens a controller and subscribes to it. From then on a change in
 * the controller goes through onControllerChanged(), which publishes the state, holds or releases
 * the wake lock and starts or stops the position timer. changeQuality() swaps in a new controller
 * while the old one waits in retired_. videoPlayerProvider ties this to the shared services and to
 * the handler that pauses players.
 */
#include "murmel/video_player/video_player_notifier.h"

#include <fmt/format.h>

#include "murmel/http/shared_client.h"
#include "murmel/startup/app_globals.h"
#include "ulo/misc/handle_error.h"

namespace murmel {

using std::chrono::milliseconds;

namespace {

// An exception_ptr gives no access to its exception, so it is thrown again and caught by type. It
// must not be null: rethrowing a null pointer is undefined.
std::string describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

std::string mediaText(const VideoMedia& m) {
  std::string variants;
  for (const auto& v : m.variants) variants += (variants.empty() ? "" : ", ") + v;
  return fmt::format("VideoMedia(id: {}, bestUrl: {}, variants: [{}])", m.id, m.bestUrl, variants);
}

}  // namespace

std::string VideoPlayerArguments::toString() const {
  return fmt::format("VideoPlayerArguments(m3u8Url: {}, mediaData: {}, loop: {}, isVideo: {})", m3u8Url,
                     mediaText(mediaData), loop, isVideo);
}

// Equal arguments must hash alike, while unequal ones may collide. That is why the number of
// variants is enough here: media differing only in the text of a variant get the same hash and are
// left to the equality test.
std::size_t VideoPlayerArgumentsHash::operator()(const VideoPlayerArguments& a) const {
  std::size_t h = std::hash<std::string>{}(a.m3u8Url);
  // The shifts of h make the order count, so swapping id and bestUrl gives another hash.
  const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  mix(std::hash<std::string>{}(a.mediaData.id));
  mix(std::hash<std::string>{}(a.mediaData.bestUrl));
  mix(a.mediaData.variants.size());
  // Packs both flags into 0 to 3: loop alone gives 2, isVideo alone gives 1.
  mix(static_cast<std::size_t>(a.loop) * 2 + static_cast<std::size_t>(a.isVideo));
  return h;
}

VideoPlayerArguments videoArguments(const VideoMedia& media) {
  return {lastM3u8Variant(media), media, false, true};
}

// A GIF loops and is not a video, so videoPlayerProvider neither registers it with the handler nor
// lets it pause other players.
VideoPlayerArguments gifArguments(const VideoMedia& media) { return {media.bestUrl, media, true, false}; }

std::string VideoPlayerState::toString() const {
  if (isUninitialized()) return "VideoPlayerState.uninitialized()";
  if (isLoading()) return "VideoPlayerState.loading()";
  if (const auto* e = error()) return "VideoPlayerState.error(error: " + e->error + ")";
  // Reached only when the three checks above have failed. A new kind of state needs its own branch
  // before this dereference.
  const auto& d = *data();
  std::string names;
  for (const auto& q : d.qualities) names += (names.empty() ? "" : ", ") + q.name();
  return fmt::format(
      "VideoPlayerState.data(quality: {}, qualities: [{}], isBuffering: {}, isPlaying: {}, isMuted: {}, "
      "isFinished: {}, position: {}, duration: {})",
      d.quality.name(), names, d.isBuffering, d.isPlaying, d.isMuted, d.isFinished, d.position.count(),
      d.duration.count());
}

const state::Provider<std::shared_ptr<const VideoPlayerServices>> videoPlayerServicesProvider(
    [](state::Ref&) {
      auto services = std::make_shared<VideoPlayerServices>();
      // Read once, when the services are built, and shared by both closures; a backend put into
      // the globals later is not picked up.
      std::shared_ptr<plugins::PlayerBackend> backend = appGlobals().videoPlayerBackend;
      services->createController = [backend](std::string url, http::Headers headers) {
        return createPluginVideoController(backend, std::move(url), std::move(headers));
      };
      services->createFileController = [backend](std::string path) {
        return createLocalFileVideoController(backend, path);
      };
      services->fetchPlaylist = [](std::string url, http::Headers headers) -> async::Task<std::string> {
        http::Options options;
        options.headers = std::move(headers);
        options.followRedirects = true;
        http::Response reply = co_await http::sharedClient()->get(std::move(url), std::move(options));
        // A reply other than 200 becomes an empty playlist, not an exception. A get() that throws
        // still passes its error to the caller.
        co_return reply.statusCode == 200 ? reply.body : std::string();
      };
      services->wakeLock = createPortalWakeLock();
      services->hosts = mediaHostsFromEnvironment();
      return std::shared_ptr<const VideoPlayerServices>(std::move(services));
    },
    {.name = "VideoPlayerServicesProvider"});

// The initialiser of controller_ calls services_, so services must not be null and services_ must
// be declared before controller_ in the class.
VideoPlayerNotifier::VideoPlayerNotifier(VideoPlayerArguments arguments,
                                         std::shared_ptr<const VideoPlayerServices> services,
                                         std::function<MediaPlaybackPreferences()> preferences,
                                         std::function<void()> onInitialized)
    : StateNotifier(VideoPlayerState::uninitialized()),
      arguments_(std::move(arguments)),
      services_(std::move(services)),
      preferences_(std::move(preferences)),
      onInitialized_(std::move(onInitialized)),
      // Never initialised: the surface always has a controller to draw from.
      controller_(services_->createController("", {})) {}

VideoPlayerNotifier::~VideoPlayerNotifier() {
  // Comes first because onControllerChanged() returns at once without the token, so a notification
  // during the teardown changes nothing.
  token_.reset();
  if (wakeLockOn_ && services_->wakeLock) services_->wakeLock->disable();
  ticker_.cancel();
  if (listenerId_ >= 0) controller_->removeListener(listenerId_);
  // The listeners capture this, so they must also leave controllers still waiting for a quality
  // change to end.
  for (auto& [old, id] : retired_) old->removeListener(id);
}

async::Clock& VideoPlayerNotifier::clock() const {
  return services_->clock != nullptr ? *services_->clock : async::defaultClock();
}

void VideoPlayerNotifier::initialize(double volume) {
  setState(VideoPlayerState::loading());
  tasks().start(start(volume), std::function<void(async::Outcome<void>)>([this](async::Outcome<void> outcome) {
                  if (!outcome.ok() && !async::isCancelled(outcome.error())) fail(outcome.error());
                }));
}

void VideoPlayerNotifier::fail(const std::exception_ptr& error) {
  // A start that cannot go on says so instead of spinning for ever.
  ulo::logErrorHandler(error);
  setState(VideoPlayerState::error(describe(error)));
}

async::Task<void> VideoPlayerNotifier::start(double volume) {
  const MediaPlaybackPreferences prefs = preferences_ ? preferences_() : MediaPlaybackPreferences();
  // The preference wins over the volume the caller asked for.
  if (prefs.startVideoPlaybackMuted) volume = 0.0;
  const std::string url =
      chooseStartUrl(arguments_.m3u8Url, arguments_.mediaData, {prefs.playSource, prefs.playM3u8Minutes});
  if (url.empty()) throw std::invalid_argument("This media has no address to play");
  std::vector<Quality> qualities = co_await getStreamUrls(url);
  qualities_ = std::move(qualities);
  // The order of the list decides what plays first. front() needs at least one entry.
  quality_ = qualities_.front();

  if (listenerId_ >= 0) controller_->removeListener(listenerId_);
  // A negative id means no listener is attached, which the destructor checks too.
  listenerId_ = -1;
  controller_ = services_->createController(quality_.url(), quality_.headers());
  co_await controller_->initialize();
  // Subscribes only after initialize(), so that notifications during the opening do not replace
  // the loading state with uninitialized.
  listenTo(*controller_);
  controller_->setVolume(volume);
  controller_->setLooping(arguments_.loop);
  // Has to run before play(): the hook from videoPlayerProvider pauses each registered player,
  // this one included.
  if (onInitialized_) onInitialized_();
  // Play, not toggle: a player that opens paused may still report the playing it did before its pause
  // took hold, and a toggle would then pause it for good.
  controller_->play();
  onControllerChanged();
}

async::Task<std::vector<Quality>> VideoPlayerNotifier::getStreamUrls(std::string url) {
  const http::Headers headers = streamRequestHeaders(services_->hosts);
  if (extensionOf(url) == ".m3u8") {
    const std::string playlist = co_await services_->fetchPlaylist(url, headers);
    co_return fromM3u8Playlist(playlist, url, services_->hosts, headers);
  }
  co_return fromNotM3u8PlaylistUrl(url, arguments_.mediaData, headers);
}

// The id is later removed from controller_, so the controller passed in must be the one held
// there.
void VideoPlayerNotifier::listenTo(VideoController& controller) {
  listenerId_ = controller.addListener([this] { onControllerChanged(); });
}

// Reads controller_ whichever controller sent the notification. During a quality change the old
// one still calls this, but the values come from the new one.
void VideoPlayerNotifier::onControllerChanged() {
  if (!token_) return;
  const VideoValue& v = controller_->value();
  // Acts only when playing starts or stops, so repeated notifications do not enable the lock
  // twice.
  if (services_->wakeLock && v.isPlaying != wakeLockOn_) {
    wakeLockOn_ = v.isPlaying;
    wakeLockOn_ ? services_->wakeLock->enable() : services_->wakeLock->disable();
  }
  // Tested before the error text, so a controller that never opened counts as uninitialized here;
  // a failed start shows its error through fail().
  if (!v.isInitialized) {
    setState(VideoPlayerState::uninitialized());
  } else if (v.errorDescription) {
    setState(VideoPlayerState::error(*v.errorDescription));
  } else {
    VideoPlayerData data;
    data.quality = quality_;
    data.qualities = qualities_;
    data.isBuffering = v.isBuffering;
    data.isPlaying = v.isPlaying;
    data.isMuted = v.volume == 0.0;
    // A duration of 0 means the length is not known yet. Without that test, position 0 would
    // already lie past 0 minus the margin and a fresh video would count as finished.
    data.isFinished = v.duration.count() != 0 && v.position >= v.duration - kFinishedMargin;
    data.position = v.position;
    data.duration = v.duration;
    setState(VideoPlayerState::data(std::move(data)));
  }
  fluidVideoProgress();
}

// ticking_ keeps a single chain of timers alive however often this is called. On a stop the
// pending tick is cancelled, so the last position is published here instead.
void VideoPlayerNotifier::fluidVideoProgress() {
  const VideoValue& v = controller_->value();
  if (v.isPlaying && !ticking_) {
    ticking_ = true;
    scheduleTick();
  } else if (!v.isPlaying && ticking_) {
    ticking_ = false;
    ticker_.cancel();
    if (v.isInitialized) position_.set(v.position);
  }
}

// Each tick fires once and schedules the next. It looks up controller_ anew, so after a quality
// change it follows the new controller, and position_ keeps its value until that one is
// initialized.
void VideoPlayerNotifier::scheduleTick() {
  ticker_ = clock().schedule(kPositionTick, [this] {
    if (controller_->value().isInitialized) position_.set(controller_->value().position);
    if (ticking_) scheduleTick();
  });
}

void VideoPlayerNotifier::togglePlayback() {
  if (controller_->value().isPlaying) {
    controller_->pause();
  } else {
    controller_->play();
  }
}

void VideoPlayerNotifier::pause() { controller_->pause(); }

// The earlier level is not remembered: 0.4 goes to 0.0, and the next call goes to 1.0.
void VideoPlayerNotifier::toggleMute() { controller_->setVolume(controller_->value().volume == 0.0 ? 1.0 : 0.0); }

void VideoPlayerNotifier::forward() {
  if (!controller_->value().isInitialized) return;
  const milliseconds now = controller_->value().position;
  // Publishes the place before the jump; only the controller is given the target.
  position_.set(now);
  controller_->seekTo(now + kSeekStep);
}

void VideoPlayerNotifier::rewind() {
  if (!controller_->value().isInitialized) return;
  const milliseconds now = controller_->value().position;
  position_.set(now);
  controller_->seekTo(now - kSeekStep);
}

void VideoPlayerNotifier::seekTo(milliseconds position) {
  controller_->seekTo(position);
  // Reads the position back, so what is published is the controller's own value and not the
  // requested one.
  position_.set(controller_->value().position);
}

// The current quality and unknown names are ignored; among equal names the first is taken. A
// failed change is logged, whereas a failed start also sets the error state.
void VideoPlayerNotifier::changeQuality(const std::string& name) {
  if (name == quality_.name()) return;
  const auto found = std::find_if(qualities_.begin(), qualities_.end(), [&](const Quality& q) { return q.name() == name; });
  if (found == qualities_.end()) return;
  tasks().start(switchTo(*found), std::function<void(async::Outcome<void>)>([](async::Outcome<void> outcome) {
                  if (!outcome.ok() && !async::isCancelled(outcome.error())) ulo::logErrorHandler(outcome.error());
                }));
}

async::Task<void> VideoPlayerNotifier::switchTo(Quality quality) {
  // A copy, because its values are needed after controller_ has been moved away and the new
  // controller has opened.
  const VideoValue old = controller_->value();
  if (old.isInitialized) position_.set(old.position);
  // The old controller keeps playing, and keeps its listener, until the new one is ready.
  retired_.emplace_back(std::move(controller_), listenerId_);
  listenerId_ = -1;
  controller_ = services_->createController(quality.url(), {});
  quality_ = quality;
  VideoController* next = controller_.get();
  // The error is kept so that the cleanup below runs on success and failure alike; it is thrown
  // again at the end for changeQuality() to log.
  std::exception_ptr failure;
  try {
    co_await next->initialize();
    next->seekTo(old.isInitialized ? old.position : milliseconds(0));
    next->setVolume(old.volume);
    old.isPlaying ? next->play() : next->pause();
    next->setLooping(old.isLooping);
    // Attached after the position, volume and playback have been carried over, so this listener
    // does not report the steps in between.
    listenTo(*next);
  } catch (...) {
    failure = std::current_exception();
  }
  for (auto& [retired, id] : retired_) retired->removeListener(id);
  retired_.clear();
  onControllerChanged();
  if (failure) std::rethrow_exception(failure);
}

const state::Family<state::StateNotifierProvider<VideoPlayerNotifier>, VideoPlayerArguments, VideoPlayerArgumentsHash>
    videoPlayerProvider(
        [](state::Ref& ref, const VideoPlayerArguments& arguments) {
          auto handler = ref.read(videoPlayerHandlerProvider);
          auto services = ref.read(videoPlayerServicesProvider);
          state::ProviderContainer* container = &ref.container();
          // Preferences are read when a start asks for them, not when the notifier is built. The
          // container is held by plain pointer and must outlive the notifier.
          auto preferences = [container] { return container->read(mediaPlaybackPreferencesProvider); };
          std::function<void()> onInitialized;
          if (arguments.isVideo) {
            onInitialized = [handler] {
              for (const auto& player : handler->players()) player->pause();
            };
          }
          auto notifier = std::make_unique<VideoPlayerNotifier>(arguments, std::move(services),
                                                                std::move(preferences), std::move(onInitialized));
          if (arguments.isVideo) {
            handler->add(notifier->pausable());
            // A plain pointer that serves only to find the entry again. Ownership goes to the
            // caller with the return, and the handler has to drop the entry on disposal.
            const PausableVideoPlayer* registered = notifier.get();
            ref.onDispose([handler, registered] { handler->remove(registered); });
          }
          return notifier;
        },
        {.name = "VideoPlayerProvider", .autoDispose = true});

}  // namespace murmel
