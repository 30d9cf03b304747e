/*
 * Plays media through libmpv and turns its events into PlayerEvent calls on a listener. Commands
 * go out mostly as asynchronous requests; results come back as libmpv events, which a wakeup
 * callback brings to the main context, where drain() empties the queue and updates the cached
 * position, duration and flags. The engine makes sound-only or video players from one class, after
 * a single trial player has shown that libmpv starts. A player must be owned by a shared_ptr
 * before it is attached, because posted wakeups refer to it weakly.
 */
#include <mpv/client.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstring>
#include <vector>

#include "mpv_backend.h"
#include "plugins/main_context_post.h"
#include "plugins/media_engine.h"

namespace plugins {
namespace {

using std::chrono::milliseconds;

// Ids given to mpv_observe_property(); each comes back as reply_userdata on a change, and
// property() switches on it.
enum Observed : std::uint64_t { timePos = 1, durationProp, pauseProp, pausedForCache, eofReached, cacheState };

class LibMpvPlayer final : public MpvPlayer, public std::enable_shared_from_this<LibMpvPlayer> {
 public:
  // Options are set between mpv_create() and mpv_initialize(), while the core is not yet running.
  // Throws UnavailableError if either call fails.
  static std::shared_ptr<LibMpvPlayer> create(bool video) {
    // libmpv refuses to start when numbers are not written with a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle* handle = mpv_create();
    if (handle == nullptr) throw UnavailableError("libmpv could not create a player");
    mpv_set_option_string(handle, "terminal", "no");
    // Keeps the core alive with no file loaded, so a player can wait for open() and be used again
    // after stop().
    mpv_set_option_string(handle, "idle", "yes");
    // At the end the file stays loaded and eof-reached turns true, which is what property() takes
    // as completion.
    mpv_set_option_string(handle, "keep-open", "yes");
    mpv_set_option_string(handle, "input-default-bindings", "no");
    mpv_set_option_string(handle, "ytdl", "no");
    // Without a sound device the stream still plays, silently, instead of stalling.
    mpv_set_option_string(handle, "audio-fallback-to-null", "yes");
    // A video player hands its pictures to a render context made from handle(). A sound-only
    // player gets no output and, with vid off, selects no video track, so nothing is spent on
    // decoding pictures.
    mpv_set_option_string(handle, "vo", video ? "libmpv" : "null");
    if (!video) mpv_set_option_string(handle, "vid", "no");
    if (const int status = mpv_initialize(handle); status < 0) {
      // No LibMpvPlayer owns the handle yet, so it has to be destroyed here before throwing.
      mpv_terminate_destroy(handle);
      throw UnavailableError(std::string("libmpv could not start: ") + mpv_error_string(status));
    }
    // Two steps, because weak_from_this() is empty until a shared_ptr owns the object; attach()
    // needs it.
    auto self = std::shared_ptr<LibMpvPlayer>(new LibMpvPlayer(handle, video));
    self->attach();
    return self;
  }

  ~LibMpvPlayer() override {
    // The callback goes first so that libmpv stops using wakeup_, which it holds as a plain
    // pointer; wakeup_ is deleted last, once the core has ended.
    mpv_set_wakeup_callback(handle_, nullptr, nullptr);
    mpv_terminate_destroy(handle_);
    delete wakeup_;
  }

  [[nodiscard]] mpv_handle* handle() const override { return handle_; }
  [[nodiscard]] bool hasVideo() const override { return video_; }

  void open(const MediaSource& source, bool autoplay) override {
    // Until the new file has loaded, pause and end-of-file changes update no listener, so
    // leftovers of the previous file are not reported for this one.
    opened_ = false;
    eof_ = false;
    setFlag("pause", !autoplay);
    // Given as a list node, so a comma inside a value is not taken for a separator.
    std::vector<std::string> lines;
    for (const auto& [name, value] : source.headers) lines.push_back(name + ": " + value);
    // The nodes point into the strings of lines, so lines must be complete before this loop and
    // stay unchanged until the property is set. With no headers the list is empty, which clears
    // those of the previous source.
    std::vector<mpv_node> items(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      items[i].format = MPV_FORMAT_STRING;
      items[i].u.string = lines[i].data();
    }
    mpv_node_list list{static_cast<int>(items.size()), items.data(), nullptr};
    mpv_node node;
    node.format = MPV_FORMAT_NODE_ARRAY;
    node.u.list = &list;
    // Set synchronously and before loadfile, so the request for the new source already carries
    // these headers.
    mpv_set_property(handle_, "http-header-fields", MPV_FORMAT_NODE, &node);
    const char* command[] = {"loadfile", source.uri.c_str(), "replace", nullptr};
    mpv_command_async(handle_, 0, command);
  }
  void play() override {
    // After the end the file rests on its last position, so unpausing alone would play nothing;
    // going back to 0 also clears eof_.
    if (eof_) seek(milliseconds(0));
    setFlag("pause", false);
  }
  void pause() override { setFlag("pause", true); }
  void stop() override {
    const char* command[] = {"stop", nullptr};
    mpv_command_async(handle_, 0, command);
    opened_ = false;
  }
  void setVolume(double volume) override {
    // libmpv counts volume in percent: 0.5 becomes 50, and 1.7 is clamped to 1.0 and becomes 100.
    double percent = std::clamp(volume, 0.0, 1.0) * 100;
    mpv_set_property_async(handle_, 0, "volume", MPV_FORMAT_DOUBLE, &percent);
  }
  void setLooping(bool looping) override {
    mpv_set_property_string(handle_, "loop-file", looping ? "inf" : "no");
  }
  void seek(milliseconds position) override {
    // libmpv takes seconds as text: 1500 ms becomes "1.500000", and a negative position seeks to
    // 0.
    const std::string seconds = std::to_string(std::max<std::int64_t>(0, position.count()) / 1000.0);
    const char* command[] = {"seek", seconds.c_str(), "absolute", nullptr};
    mpv_command_async(handle_, 0, command);
    // Cleared so that reaching the end again reports completed again. The listener hears of the
    // new position at once, without waiting for libmpv.
    eof_ = false;
    position_ = position;
    emit({.kind = PlayerEvent::Kind::position, .position = position_, .duration = duration_});
  }
  void setEventListener(std::function<void(const PlayerEvent&)> listener) override { listener_ = std::move(listener); }

 private:
  // What the wakeup callback needs, kept apart from the player so that the callback touches only
  // this and a weak reference.
  struct Wakeup {
    GMainContext* context;
    std::weak_ptr<LibMpvPlayer> owner;
    std::atomic<bool> pending{false};
  };

  LibMpvPlayer(mpv_handle* handle, bool video) : handle_(handle), video_(video) {}

  // Picks the calling thread's default main context, so events are delivered where the player was
  // created.
  void attach() {
    wakeup_ = new Wakeup{g_main_context_ref_thread_default(), weak_from_this()};
    g_main_context_unref(wakeup_->context);
    mpv_observe_property(handle_, timePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(handle_, durationProp, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(handle_, pauseProp, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(handle_, pausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_observe_property(handle_, eofReached, "eof-reached", MPV_FORMAT_FLAG);
    mpv_observe_property(handle_, cacheState, "cache-buffering-state", MPV_FORMAT_INT64);
    mpv_set_wakeup_callback(
        handle_,
        +[](void* data) {
          auto* wakeup = static_cast<Wakeup*>(data);
          // A true old value means a drain is already posted and will take this event too, so a
          // burst of wakeups posts one call.
          if (wakeup->pending.exchange(true)) return;
          postTo<LibMpvPlayer>(wakeup->context, wakeup->owner, [](LibMpvPlayer& player) { player.drain(); });
        },
        wakeup_);
  }

  void setFlag(const char* name, bool value) {
    int flag = value ? 1 : 0;
    mpv_set_property_async(handle_, 0, name, MPV_FORMAT_FLAG, &flag);
  }

  void emit(const PlayerEvent& event) {
    if (listener_) listener_(event);
  }

  // On the main context: every event libmpv has queued.
  void drain() {
    // Cleared before reading the queue: an event that arrives during the loop can then post
    // another drain. Cleared afterwards, its wakeup could be lost and the event left waiting.
    wakeup_->pending = false;
    for (;;) {
      // A timeout of 0 returns at once, with MPV_EVENT_NONE when the queue is empty, so the main
      // loop is not held up.
      mpv_event* event = mpv_wait_event(handle_, 0);
      if (event->event_id == MPV_EVENT_NONE) return;
      handle(*event);
    }
  }

  void handle(const mpv_event& event) {
    switch (event.event_id) {
      case MPV_EVENT_FILE_LOADED:
        opened_ = true;
        emit({.kind = PlayerEvent::Kind::opened, .position = position_, .duration = duration_});
        // Pause changes before this point were recorded but not reported, so the current state
        // follows opened.
        emit({.kind = paused_ ? PlayerEvent::Kind::paused : PlayerEvent::Kind::playing, .position = position_,
              .duration = duration_});
        break;
      case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        // Other reasons, such as a stop or a replaced file, are passed over; a normal end is
        // reported from eof-reached.
        if (end->reason == MPV_END_FILE_REASON_ERROR) {
          emit({.kind = PlayerEvent::Kind::error, .error = mpv_error_string(end->error)});
        }
        break;
      }
      case MPV_EVENT_PROPERTY_CHANGE:
        property(*static_cast<const mpv_event_property*>(event.data), event.reply_userdata);
        break;
      default:
        break;
    }
  }

  void property(const mpv_event_property& change, std::uint64_t id) {
    // A property without a value, such as the duration while no file is loaded, arrives with no
    // data to read; the cached value stays.
    if (change.format == MPV_FORMAT_NONE || change.data == nullptr) return;
    // Seconds to whole milliseconds, cut off rather than rounded: 1.5 gives 1500.
    const auto asMs = [&] { return milliseconds(static_cast<std::int64_t>(*static_cast<double*>(change.data) * 1000)); };
    const auto asFlag = [&] { return *static_cast<int*>(change.data) != 0; };
    switch (id) {
      case timePos:
        position_ = asMs();
        emit({.kind = PlayerEvent::Kind::position, .position = position_, .duration = duration_});
        break;
      case durationProp:
        duration_ = asMs();
        emit({.kind = PlayerEvent::Kind::position, .position = position_, .duration = duration_});
        break;
      case pauseProp:
        paused_ = asFlag();
        if (opened_) {
          emit({.kind = paused_ ? PlayerEvent::Kind::paused : PlayerEvent::Kind::playing, .position = position_,
                .duration = duration_});
        }
        break;
      case pausedForCache:
        if (asFlag()) emit({.kind = PlayerEvent::Kind::buffering, .position = position_, .duration = duration_});
        break;
      case cacheState:
        // The percentage becomes a fraction: 40 is reported as 0.4.
        emit({.kind = PlayerEvent::Kind::buffering, .position = position_, .duration = duration_,
              .buffering = static_cast<double>(*static_cast<std::int64_t*>(change.data)) / 100.0});
        break;
      case eofReached:
        // eof_ lets completed through once per run to the end; seek() and open() arm it again.
        if (asFlag() && opened_ && !eof_) {
          eof_ = true;
          position_ = duration_;
          emit({.kind = PlayerEvent::Kind::completed, .position = position_, .duration = duration_});
        }
        break;
      default:
        break;
    }
  }

  mpv_handle* handle_;
  bool video_;
  Wakeup* wakeup_ = nullptr;
  std::function<void(const PlayerEvent&)> listener_;
  milliseconds position_{0};
  milliseconds duration_{0};
  bool opened_ = false;
  bool paused_ = true;
  bool eof_ = false;
};

class LibMpvEngine final : public MediaEngine {
 public:
  [[nodiscard]] bool available() const override { return probe().empty(); }
  [[nodiscard]] std::shared_ptr<Player> createPlayer() override { return make(true); }
  [[nodiscard]] std::shared_ptr<Player> createAudioPlayer() override { return make(false); }

 private:
  // Made on first need, not at registration, so start-up does not pay for it. A library that cannot
  // make a player once will not make one later.
  const std::string& probe() const {
    // An empty reason_ means libmpv works. The trial player is sound-only and is dropped at once;
    // a failure's text is kept and used for later throws.
    if (!probed_) {
      probed_ = true;
      try {
        (void)LibMpvPlayer::create(false);
      } catch (const UnavailableError& error) {
        reason_ = error.what();
      }
    }
    return reason_;
  }
  std::shared_ptr<Player> make(bool video) {
    if (!probe().empty()) throw UnavailableError(reason_);
    return LibMpvPlayer::create(video);
  }
  mutable bool probed_ = false;
  mutable std::string reason_;
};

}  // namespace

}  // namespace plugins

// The name equals kMpvBackendFactory, and C linkage keeps it unmangled so it can be looked up by
// that string.
extern "C" MURMEL_BACKEND_EXPORT void murmel_mpv_backend(std::shared_ptr<plugins::MediaEngine>& out) {
  out = std::make_shared<plugins::LibMpvEngine>();
}
