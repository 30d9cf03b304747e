/*
 * Connects a player backend to the VideoController interface, for service addresses and for local
 * files. initialize() has to come first: it checks the address, creates the player and waits for
 * its opened or error event, and until a player exists play, pause and seek do nothing. After
 * that, commands go out to the player and its events come back through onEvent(). Both directions
 * change the one VideoValue through update(), which calls the listeners only when something
 * differs.
 */
#include <glib.h>

#include <algorithm>
#include <map>

#include "murmel/async/promise.h"
#include "murmel/video_player/media_address.h"
#include "murmel/video_player/video_controller.h"

namespace murmel {
namespace {

using std::chrono::milliseconds;
using Kind = plugins::PlayerEvent::Kind;

class PluginVideoController final : public VideoController {
 public:
  PluginVideoController(std::shared_ptr<plugins::PlayerBackend> backend, std::string url, http::Headers headers,
                        bool localFile = false)
      : backend_(std::move(backend)), url_(std::move(url)), headers_(std::move(headers)), localFile_(localFile) {}

  // The event listener holds a bare `this`, so it is detached before stop(), which could otherwise
  // report to an object being destroyed.
  ~PluginVideoController() override {
    if (player_) {
      player_->setEventListener(nullptr);
      player_->stop();
    }
  }

  [[nodiscard]] const std::string& dataSource() const override { return url_; }

  async::Task<void> initialize() override {
    if (url_.empty()) throw std::invalid_argument("the media has no address to play");
    if (!localFile_ && !isServiceMediaAddress(url_)) {
      // Puts the reason into the value as well, so listeners learn of it and not just the caller
      // awaiting the exception.
      update([](VideoValue& v) { v.errorDescription = kNotAServiceMediaAddress; });
      throw std::invalid_argument(kNotAServiceMediaAddress);
    }
    if (!backend_ || !backend_->available()) {
      throw plugins::UnavailableError("video playback is not available on this system");
    }
    player_ = backend_->createPlayer();
    async::Promise<void> opened;
    // Set before open(), so that an event raised during that call still reaches the promise.
    player_->setEventListener([this, opened](const plugins::PlayerEvent& event) mutable { onEvent(event, opened); });
    plugins::MediaSource source{url_, {}};
    for (const auto& [name, value] : headers_) source.headers[name] = value;
    player_->open(source, false);
    co_await opened.future();
  }

  [[nodiscard]] const VideoValue& value() const override { return value_; }

  void play() override {
    if (!player_) return;
    // Playing again from the end shows position 0 at once instead of the old end position until
    // the player's next report.
    if (value_.duration.count() > 0 && value_.position >= value_.duration) {
      value_.position = milliseconds(0);
    }
    player_->play();
    update([](VideoValue& v) { v.isPlaying = true; });
  }
  void pause() override {
    if (!player_) return;
    player_->pause();
    update([](VideoValue& v) { v.isPlaying = false; });
  }
  void seekTo(milliseconds position) override {
    if (!player_) return;
    // With a duration of 10 s, a seek to 12 s becomes 10 s and one to -1 s becomes 0. While the
    // duration is unknown, the position is its own upper limit, so only negative values change.
    // The inner max keeps that limit from falling below 0, which std::clamp requires.
    const milliseconds end = value_.duration.count() > 0 ? value_.duration : position;
    position = std::clamp(position, milliseconds(0), std::max(milliseconds(0), end));
    player_->seek(position);
    update([position](VideoValue& v) { v.position = position; });
  }
  void setVolume(double volume) override {
    volume = std::clamp(volume, 0.0, 1.0);
    if (player_) player_->setVolume(volume);
    update([volume](VideoValue& v) { v.volume = volume; });
  }
  void setLooping(bool looping) override {
    if (player_) player_->setLooping(looping);
    update([looping](VideoValue& v) { v.isLooping = looping; });
  }
  // Ids count up from 1 and are not reused, so removing an id twice does nothing and cannot hit a
  // newer listener.
  int addListener(std::function<void()> listener) override {
    listeners_.emplace(++nextId_, std::move(listener));
    return nextId_;
  }
  void removeListener(int id) override { listeners_.erase(id); }
  // Null until initialize() has created the player.
  [[nodiscard]] Gtk::Widget* createSurface() override {
    return player_ && backend_ ? backend_->createVideoView(player_) : nullptr;
  }

 private:
  template <typename F>
  void update(F&& change) {
    VideoValue next = value_;
    change(next);
    // Players repeat reports; an equal value ends here and wakes no listener.
    if (next == value_) return;
    value_ = std::move(next);
    // Iterates over a copy, because a listener may add or remove listeners. One removed by an
    // earlier listener in this round is skipped by the lookup, and one added now waits for the
    // next change.
    auto listeners = listeners_;
    for (const auto& [id, listener] : listeners) {
      if (listeners_.contains(id)) listener();
    }
  }

  void onEvent(const plugins::PlayerEvent& event, async::Promise<void>& opened) {
    switch (event.kind) {
      case Kind::opened:
        update([&](VideoValue& v) {
          v.isInitialized = true;
          v.duration = event.duration;
          v.position = event.position;
        });
        // Comes after the update, so code resuming from initialize() already finds isInitialized
        // and the duration set.
        opened.setValue();
        break;
      case Kind::playing:
        update([&](VideoValue& v) {
          v.isPlaying = true;
          v.isBuffering = false;
        });
        break;
      case Kind::paused:
        update([](VideoValue& v) { v.isPlaying = false; });
        break;
      case Kind::buffering:
        // The event carries a share: 0.4 turns buffering on, 1.0 turns it off.
        update([&](VideoValue& v) { v.isBuffering = event.buffering < 1.0; });
        break;
      case Kind::position:
        update([&](VideoValue& v) {
          v.position = event.position;
          // A report without a duration keeps the one already known. A position above zero also
          // counts as proof that data is flowing, so it ends the buffering state.
          if (event.duration.count() > 0) v.duration = event.duration;
          // Follows the furthest position reported, so seeking back does not lower it.
          v.bufferedEnd = std::max(v.bufferedEnd, event.position);
          if (event.position.count() > 0) v.isBuffering = false;
        });
        break;
      case Kind::completed:
        update([&](VideoValue& v) {
          v.isPlaying = false;
          v.isBuffering = false;
          // The last report may fall a little short of the end; setting the full duration lets
          // play() recognise the end and start over.
          v.position = v.duration.count() > 0 ? v.duration : event.position;
        });
        break;
      case Kind::videoSize:
        update([&](VideoValue& v) {
          v.width = event.width;
          v.height = event.height;
        });
        break;
      case Kind::error:
        update([&](VideoValue& v) {
          v.errorDescription = event.error;
          v.isPlaying = false;
          v.isBuffering = false;
        });
        // Ends the wait in initialize() with an exception when the media fails to open.
        opened.setError(std::make_exception_ptr(std::runtime_error(event.error)));
        break;
    }
  }

  std::shared_ptr<plugins::PlayerBackend> backend_;
  std::string url_;
  http::Headers headers_;
  bool localFile_ = false;  // a file's address built here from a path, not one from a reply
  std::shared_ptr<plugins::Player> player_;
  VideoValue value_;
  std::map<int, std::function<void()>> listeners_;
  int nextId_ = 0;
};

}  // namespace

std::unique_ptr<VideoController> createPluginVideoController(std::shared_ptr<plugins::PlayerBackend> backend,
                                                             std::string url, http::Headers headers) {
  return std::make_unique<PluginVideoController>(std::move(backend), std::move(url), std::move(headers));
}

std::unique_ptr<VideoController> createLocalFileVideoController(std::shared_ptr<plugins::PlayerBackend> backend,
                                                                const std::string& path) {
  // Only an absolute path becomes a file address; anything else is left empty and refused by initialize().
  std::string uri;
  if (gchar* built = g_filename_to_uri(path.c_str(), nullptr, nullptr)) {
    uri = built;
    g_free(built);
  }
  // The flag skips the service address check, which a file address would fail because its scheme
  // is not https.
  return std::make_unique<PluginVideoController>(std::move(backend), std::move(uri), http::Headers{}, true);
}

}  // namespace murmel
