/*
 * Plays media through libVLC and paints the decoded pictures in a GTK widget. Player commands are
 * queued as jobs on a thread per player, in the order they were made. Events come back the other
 * way: a libVLC thread copies an event's values and posts them to the main context, where handle()
 * updates position, duration and flags and emits player events. Pictures are written into the
 * Bridge's Frame under its mutex, and the view paints from that same buffer under the same lock.
 * The last job of a player stops libVLC and then frees the Bridge.
 */
#include "plugins/vlc_player.h"

#include <gtkmm/drawingarea.h>
#include <vlc/vlc.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "murmel/ascii/ascii.h"
#include "plugins/main_context_post.h"
#include "plugins/backend_library.h"
#include "vlc_backend.h"

namespace plugins {
namespace {

using std::chrono::milliseconds;

// The picture the decoder writes and the widget reads: 32-bit pixels that cairo takes as RGB24.
struct Frame {
  // Guards the pixels and the size together. The decoder holds it from lock() to unlock(), the
  // view while it paints.
  std::mutex mutex;
  // Rows lie back to back without padding: width * height entries, each row width * 4 bytes.
  std::vector<std::uint32_t> pixels;
  unsigned width = 0;
  unsigned height = 0;
};

class VlcMediaPlayer;

// libVLC's stop (and set_media and release, which stop first) joins the decoder threads and may take
// long: a player's calls run one after another on a thread of its own, never on the UI thread. The
// thread ends once the last job posted after finish() has run.
class SerialThread {
 public:
  SerialThread() : state_(std::make_shared<State>()) {
    // The detached thread shares ownership of the state, so the queue and its mutex stay valid
    // after the SerialThread object is gone.
    std::thread([state = state_] { run(*state); }).detach();
  }
  SerialThread(const SerialThread&) = delete;
  SerialThread& operator=(const SerialThread&) = delete;
  ~SerialThread() { finish(); }

  void post(std::function<void()> job) {
    std::lock_guard lock(state_->mutex);
    state_->jobs.push_back(std::move(job));
    state_->wake.notify_one();
  }
  // Does not wait for the thread and drops nothing: jobs already queued still run before it ends.
  void finish() {
    std::lock_guard lock(state_->mutex);
    state_->finished = true;
    state_->wake.notify_one();
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool finished = false;
  };
  static void run(State& state) {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(state.mutex);
        state.wake.wait(lock, [&] { return state.finished || !state.jobs.empty(); });
        // Jobs are taken before `finished` is looked at, so an empty queue here means that
        // finish() was called and all is done.
        if (state.jobs.empty()) return;
        job = std::move(state.jobs.front());
        state.jobs.pop_front();
      }
      // Runs without the lock, so post() does not block behind a slow stop. The job and what it
      // captured are destroyed at the end of this pass, on this thread.
      job();
    }
  }
  std::shared_ptr<State> state_;
};

// What the libVLC threads see: it lives as long as the libVLC player, so callbacks never outlive it.
struct Bridge {
  GMainContext* context = nullptr;
  // Weak, so that the Bridge does not keep the player alive; set by create() before the callbacks
  // are attached.
  std::weak_ptr<VlcMediaPlayer> owner;
  Frame frame;
  // True from the moment display() posts a redraw until frameReady() runs, which keeps at most one
  // redraw request waiting per player.
  std::atomic<bool> framePending{false};
};

class VlcMediaPlayer final : public Player, public std::enable_shared_from_this<VlcMediaPlayer> {
 public:
  // Two steps, because a weak pointer to the player exists only once a shared_ptr owns it.
  // Attaching the callbacks first would let libVLC threads read an owner that is not set yet.
  static std::shared_ptr<VlcMediaPlayer> create(std::shared_ptr<libvlc_instance_t> instance) {
    auto self = std::shared_ptr<VlcMediaPlayer>(new VlcMediaPlayer(std::move(instance)));
    self->bridge_->owner = self;
    self->attach();
    return self;
  }

  ~VlcMediaPlayer() override {
    listener_ = nullptr;
    // Stopped and released on the player's thread; the bridge (which the decoder's callbacks use) and
    // the instance go with it, once no callback can come any more.
    std::shared_ptr<Bridge> bridge(std::move(bridge_));
    // The captures keep the Bridge and the libVLC instance alive until the job is destroyed, after
    // the player's release. Bridge ownership moves to a shared_ptr because std::function needs a
    // copyable job. Destroying `commands_` afterwards lets the thread finish this job and end.
    commands_.post([player = player_, bridge, instance = instance_] {
      libvlc_media_player_stop(player);  // waits for the decoder threads: no callback after this
      libvlc_media_player_release(player);
    });
  }

  void open(const MediaSource& source, bool autoplay) override {
    source_ = source;
    opened_ = false;
    ended_ = false;
    // Without autoplay the media is still played, but with an option that pauses it at the start,
    // so the input is opened and its length and tracks become known.
    setMedia(!autoplay, milliseconds(0));
    commands_.post([player = player_] { libvlc_media_player_play(player); });
  }

  void play() override {
    // At the end there is nothing to unpause; the media has to be started again from 0.
    if (ended_) {
      restartAt(milliseconds(0), false);
      return;
    }
    commands_.post([player = player_] { libvlc_media_player_set_pause(player, 0); });
  }
  void pause() override {
    if (!ended_) commands_.post([player = player_] { libvlc_media_player_set_pause(player, 1); });
  }
  void stop() override {
    commands_.post([player = player_] { libvlc_media_player_stop(player); });
    opened_ = false;
  }
  void setVolume(double volume) override {
    // Adding 0.5 rounds to the nearest percent: 0.756 gives 76.1, cut to 76. Values above 1 are
    // limited to 100 percent.
    const int percent = static_cast<int>(std::clamp(volume, 0.0, 1.0) * 100 + 0.5);
    commands_.post([player = player_, percent] { libvlc_audio_set_volume(player, percent); });
  }
  void setLooping(bool looping) override { looping_ = looping; }
  void seek(milliseconds position) override {
    // With a known duration the target cannot pass the end: 70 s in a 60 s clip becomes 60 s. A
    // duration of 0 means unknown and sets no upper limit.
    position = std::clamp(position, milliseconds(0), duration_.count() > 0 ? duration_ : position);
    if (ended_) {
      // Seeking after the end reopens the media at the target and leaves it paused there.
      restartAt(position, true);
      return;
    }
    commands_.post([player = player_, at = position.count()] { libvlc_media_player_set_time(player, at); });
    position_ = position;
    // Reported at once, without waiting for libVLC to carry out the queued seek.
    emit({.kind = PlayerEvent::Kind::position, .position = position_, .duration = duration_});
  }
  void setEventListener(std::function<void(const PlayerEvent&)> listener) override { listener_ = std::move(listener); }

  Frame& frame() { return bridge_->frame; }
  // `listener` runs after each new picture while `owner` lives.
  void addFrameListener(std::weak_ptr<void> owner, std::function<void()> listener) {
    // Drops entries whose owners are gone, so views that come and go do not pile up.
    std::erase_if(frameListeners_, [](const auto& entry) { return entry.first.expired(); });
    frameListeners_.emplace_back(std::move(owner), std::move(listener));
  }

 private:
  explicit VlcMediaPlayer(std::shared_ptr<libvlc_instance_t> instance)
      : instance_(std::move(instance)), player_(libvlc_media_player_new(instance_.get())), bridge_(std::make_unique<Bridge>()) {
    bridge_->context = g_main_context_ref_thread_default();
    g_main_context_unref(bridge_->context);  // the thread's context outlives its players
  }

  void attach() {
    // The null argument is the cleanup callback: the buffer belongs to the Frame and needs none.
    libvlc_video_set_format_callbacks(player_, &VlcMediaPlayer::setupFormat, nullptr);
    // The Bridge, not the player, is the callback data, since callbacks may still come while the
    // player object is being destroyed.
    libvlc_video_set_callbacks(player_, &VlcMediaPlayer::lock, &VlcMediaPlayer::unlock, &VlcMediaPlayer::display,
                               bridge_.get());
    libvlc_event_manager_t* events = libvlc_media_player_event_manager(player_);
    for (libvlc_event_e type :
         {libvlc_MediaPlayerPlaying, libvlc_MediaPlayerPaused, libvlc_MediaPlayerBuffering, libvlc_MediaPlayerTimeChanged,
          libvlc_MediaPlayerLengthChanged, libvlc_MediaPlayerEndReached, libvlc_MediaPlayerEncounteredError}) {
      libvlc_event_attach(events, type, &VlcMediaPlayer::onVlcEvent, bridge_.get());
    }
  }

  // A new media for the source; `startPaused` stops at the first picture, `start` is where it begins.
  void setMedia(bool startPaused, milliseconds start) {
    libvlc_media_t* media = libvlc_media_new_location(instance_.get(), source_.uri.c_str());
    for (const auto& [name, value] : source_.headers) {
      // libVLC's HTTP input sends these two of a request's headers; it has no way to add others.
      const std::string key = murmel::ascii::toLower(name);
      // The name was lower-cased above, so "User-Agent" and "USER-AGENT" both match.
      if (key == "user-agent") libvlc_media_add_option(media, (":http-user-agent=" + value).c_str());
      if (key == "referer") libvlc_media_add_option(media, (":http-referrer=" + value).c_str());
    }
    if (startPaused) libvlc_media_add_option(media, ":start-paused");
    if (start.count() > 0) {
      // The option counts in seconds: 12500 ms is passed as 12.5.
      libvlc_media_add_option(media, (":start-time=" + std::to_string(start.count() / 1000.0)).c_str());
    }
    // Setting a media stops the one before: on the player's thread.
    commands_.post([player = player_, media] {
      // The player takes its own reference to the media, so the one from its creation is released
      // right after.
      libvlc_media_player_set_media(player, media);
      libvlc_media_release(media);
    });
  }

  // libVLC has to be stopped before a media that reached its end can play again, so the queue gets
  // stop, set media, play, in that order. `opened_` is left as it is, so a loop or replay does not
  // by itself announce the media as opened again.
  void restartAt(milliseconds position, bool paused) {
    ended_ = false;
    commands_.post([player = player_] { libvlc_media_player_stop(player); });
    setMedia(paused, position);
    commands_.post([player = player_] { libvlc_media_player_play(player); });
    position_ = position;
    emit({.kind = PlayerEvent::Kind::position, .position = position_, .duration = duration_});
  }

  void emit(const PlayerEvent& event) {
    if (listener_) listener_(event);
  }

  void markOpened() {
    // Playing and Paused both lead here; whichever comes first emits `opened`. The flag holds back
    // repeats until open() or stop() clears it.
    if (opened_) return;
    opened_ = true;
    // libVLC gives -1 for an unknown length, which becomes 0; a later LengthChanged event supplies
    // the real one.
    duration_ = milliseconds(std::max<libvlc_time_t>(0, libvlc_media_player_get_length(player_)));
    emit({.kind = PlayerEvent::Kind::opened, .position = position_, .duration = duration_});
    // From the video track the input found: a media opened paused decodes no picture yet, and the
    // decoder's buffer may be padded beyond the picture.
    if (libvlc_media_t* media = libvlc_media_player_get_media(player_)) {
      libvlc_media_track_t** tracks = nullptr;
      const unsigned count = libvlc_media_tracks_get(media, &tracks);
      for (unsigned i = 0; i < count; ++i) {
        if (tracks[i]->i_type != libvlc_track_video || tracks[i]->video == nullptr) continue;
        const libvlc_video_track_t& video = *tracks[i]->video;
        if (video.i_width == 0 || video.i_height == 0) continue;
        double width = video.i_width;
        // Converts stored pixels to square ones by widening the picture: 720 x 576 with a 16:15
        // pixel shape gives 720 * 16 / 15 = 768, so 768 x 576 is reported. The height stays as
        // stored.
        if (video.i_sar_num > 0 && video.i_sar_den > 0) width = width * video.i_sar_num / video.i_sar_den;
        sizeKnown(static_cast<int>(width + 0.5), static_cast<int>(video.i_height));
        break;
      }
      if (tracks != nullptr) libvlc_media_tracks_release(tracks, count);
      // libvlc_media_player_get_media() returned a reference of its own, which must be given back.
      libvlc_media_release(media);
    }
  }

  // On the main context.
  void handle(libvlc_event_e type, std::int64_t value, float cache) {
    switch (type) {
      case libvlc_MediaPlayerPlaying:
        markOpened();
        emit({.kind = PlayerEvent::Kind::playing, .position = position_, .duration = duration_});
        break;
      case libvlc_MediaPlayerPaused:
        markOpened();
        emit({.kind = PlayerEvent::Kind::paused, .position = position_, .duration = duration_});
        break;
      case libvlc_MediaPlayerBuffering:
        // libVLC counts the cache in percent, the event as a fraction: 42 becomes 0.42.
        emit({.kind = PlayerEvent::Kind::buffering, .position = position_, .duration = duration_,
              .buffering = cache / 100.0});
        break;
      case libvlc_MediaPlayerTimeChanged:
        position_ = milliseconds(value);
        emit({.kind = PlayerEvent::Kind::position, .position = position_, .duration = duration_});
        break;
      case libvlc_MediaPlayerLengthChanged:
        duration_ = milliseconds(value);
        emit({.kind = PlayerEvent::Kind::position, .position = position_, .duration = duration_});
        break;
      case libvlc_MediaPlayerEndReached:
        // When looping, the end is not reported as completed; the media just starts over.
        if (looping_) {
          restartAt(milliseconds(0), false);
          break;
        }
        // From here play() and seek() restart the media and pause() does nothing, until open() or
        // restartAt() clears the flag.
        ended_ = true;
        position_ = duration_;
        emit({.kind = PlayerEvent::Kind::completed, .position = position_, .duration = duration_});
        break;
      case libvlc_MediaPlayerEncounteredError: {
        const char* message = libvlc_errmsg();
        emit({.kind = PlayerEvent::Kind::error,
              .error = message != nullptr && *message != '\0' ? message : "the media could not be opened"});
        break;
      }
      default:
        break;
    }
  }

  void sizeKnown(int width, int height) {
    emit({.kind = PlayerEvent::Kind::videoSize, .position = position_, .duration = duration_, .width = width,
          .height = height});
  }

  void frameReady() {
    // Cleared before the listeners run, so a picture that arrives meanwhile posts a new request
    // instead of being missed.
    bridge_->framePending = false;
    // A copy, because a listener that adds another one would otherwise change the vector during
    // the loop.
    auto listeners = frameListeners_;
    for (const auto& [owner, listener] : listeners) {
      if (!owner.expired()) listener();
    }
  }

  // libVLC threads.
  static void onVlcEvent(const libvlc_event_t* event, void* data) {
    auto* bridge = static_cast<Bridge*>(data);
    const auto type = static_cast<libvlc_event_e>(event->type);
    std::int64_t value = 0;
    float cache = 0;
    // The event is valid just during this callback, so the one value its type carries is copied
    // out; which union member may be read depends on the type.
    if (type == libvlc_MediaPlayerTimeChanged) value = event->u.media_player_time_changed.new_time;
    if (type == libvlc_MediaPlayerLengthChanged) value = event->u.media_player_length_changed.new_length;
    if (type == libvlc_MediaPlayerBuffering) cache = event->u.media_player_buffering.new_cache;
    postTo<VlcMediaPlayer>(bridge->context, bridge->owner,
                           [type, value, cache](VlcMediaPlayer& player) { player.handle(type, value, cache); });
  }
  static unsigned setupFormat(void** opaque, char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
                              unsigned* lines) {
    // libVLC passes the address of the data pointer set in attach(), hence the extra dereference.
    auto* bridge = static_cast<Bridge*>(*opaque);
    std::memcpy(chroma, "RV32", 4);
    std::lock_guard lock(bridge->frame.mutex);
    bridge->frame.width = *width;
    bridge->frame.height = *height;
    // Sized before decoding starts and zeroed, so a draw that comes before the first picture shows
    // black.
    bridge->frame.pixels.assign(static_cast<std::size_t>(*width) * *height, 0);
    // The row length in bytes, which must match the stride used in on_draw(): a width of 1920
    // gives 7680.
    pitches[0] = *width * 4;
    lines[0] = *height;
    // The number of picture buffers; 0 would tell libVLC that the setup failed.
    return 1;
  }
  static void* lock(void* opaque, void** planes) {
    auto* bridge = static_cast<Bridge*>(opaque);
    // Stays locked when this returns: the decoder fills the buffer next, and unlock() releases it.
    // A view that is painting makes the decoder wait here.
    bridge->frame.mutex.lock();
    planes[0] = bridge->frame.pixels.data();
    // This value identifies the picture to unlock() and display(); with a single buffer there is
    // nothing to tell apart.
    return nullptr;
  }
  static void unlock(void* opaque, void*, void* const*) { static_cast<Bridge*>(opaque)->frame.mutex.unlock(); }
  static void display(void* opaque, void*) {
    auto* bridge = static_cast<Bridge*>(opaque);
    if (bridge->framePending.exchange(true)) return;  // the widget has not drawn the previous one yet
    postTo<VlcMediaPlayer>(bridge->context, bridge->owner, [](VlcMediaPlayer& player) { player.frameReady(); });
  }

  std::shared_ptr<libvlc_instance_t> instance_;
  libvlc_media_player_t* player_;
  std::unique_ptr<Bridge> bridge_;
  SerialThread commands_;
  MediaSource source_;
  std::function<void(const PlayerEvent&)> listener_;
  std::vector<std::pair<std::weak_ptr<void>, std::function<void()>>> frameListeners_;
  milliseconds position_{0};
  milliseconds duration_{0};
  bool opened_ = false;
  bool ended_ = false;
  bool looping_ = false;
};

// Draws the latest picture, scaled to fit and centred on black.
class VlcVideoView final : public Gtk::DrawingArea {
 public:
  explicit VlcVideoView(std::shared_ptr<VlcMediaPlayer> player) : player_(std::move(player)) {
    // The listener captures `this`, which is valid because it is skipped once `alive_` has expired
    // with the widget.
    player_->addFrameListener(alive_, [this] { queue_draw(); });
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double width = get_allocated_width();
    const double height = get_allocated_height();
    // Black goes on first, so it fills the bars beside the picture and the whole widget while
    // there is no picture.
    cr->set_source_rgb(0, 0, 0);
    cr->paint();
    Frame& frame = player_->frame();
    std::lock_guard lock(frame.mutex);
    if (frame.width == 0 || frame.height == 0 || frame.pixels.empty()) return true;
    auto surface = Cairo::ImageSurface::create(reinterpret_cast<unsigned char*>(frame.pixels.data()),
                                               Cairo::FORMAT_RGB24, static_cast<int>(frame.width),
                                               static_cast<int>(frame.height), static_cast<int>(frame.width * 4));
    // The smaller ratio makes the whole picture fit: 1920 x 1080 in 800 x 600 gives min(0.417,
    // 0.556), so 800 x 450, moved down by (600 - 450) / 2 = 75.
    const double scale = std::min(width / frame.width, height / frame.height);
    cr->translate((width - frame.width * scale) / 2, (height - frame.height * scale) / 2);
    cr->scale(scale, scale);
    cr->set_source(surface, 0, 0);
    cr->paint();
    surface->finish();  // the pixels belong to the decoder again once the lock is released
    return true;
  }

 private:
  std::shared_ptr<VlcMediaPlayer> player_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class LibVlcBackend final : public VlcPlayer {
 public:
  explicit LibVlcBackend(const std::vector<std::string>& arguments) {
    std::vector<const char*> argv{"--quiet", "--no-video-title-show", "--no-xlib", "--no-stats"};
    // These pointers refer to the caller's strings, which last until libvlc_new() has returned.
    for (const auto& argument : arguments) argv.push_back(argument.c_str());
    libvlc_instance_t* raw = libvlc_new(static_cast<int>(argv.size()), argv.data());
    if (raw == nullptr) {
      const char* message = libvlc_errmsg();
      // Kept for createPlayer(), which throws it as the message when there is no instance.
      reason_ = std::string("libVLC could not start") + (message != nullptr ? std::string(": ") + message : "");
      return;
    }
    // Shared with each player, so libvlc_release() runs after the backend and the last player's
    // final job have let go.
    instance_.reset(raw, libvlc_release);
  }

  [[nodiscard]] bool available() const override { return instance_ != nullptr; }
  [[nodiscard]] std::shared_ptr<Player> createPlayer() override {
    if (!instance_) throw UnavailableError(reason_);
    return VlcMediaPlayer::create(instance_);
  }
  [[nodiscard]] Gtk::Widget* createVideoView(const std::shared_ptr<Player>& player) override {
    // A player of another backend fails the cast and gets a null view.
    auto vlc = std::dynamic_pointer_cast<VlcMediaPlayer>(player);
    return vlc ? Gtk::manage(new VlcVideoView(std::move(vlc))) : nullptr;
  }

 private:
  std::shared_ptr<libvlc_instance_t> instance_;
  std::string reason_;
};

}  // namespace

}  // namespace plugins

// C linkage keeps the symbol's name unmangled, so it can be looked up by that name.
extern "C" MURMEL_BACKEND_EXPORT void murmel_vlc_backend(std::shared_ptr<plugins::VlcPlayer>& out,
                                                         const std::vector<std::string>& arguments) {
  // `out` is set even when libVLC could not start; the caller has to ask available().
  out = std::make_shared<plugins::LibVlcBackend>(arguments);
}
