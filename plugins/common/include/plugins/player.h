#pragma once
// The common shape of the media players the plug-ins offer.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "plugins/unavailable.h"

namespace Gtk {
class Widget;
}

namespace plugins {

struct MediaSource {
  std::string uri;
  std::map<std::string, std::string> headers;  // sent with network requests for the media
};

// Events reach the listener on the main context of the thread that created the player, never on a
// thread of the media library. `opened` comes once per open(), when the media is ready (its duration known
// when the media has one); a source that cannot be opened gives `error` instead, never silence.
// `videoSize` tells the size of the decoded picture once it is known (a backend without pictures never does).
struct PlayerEvent {
  enum class Kind { opened, playing, paused, buffering, position, completed, error, videoSize };
  Kind kind = Kind::opened;
  std::chrono::milliseconds position{0};
  std::chrono::milliseconds duration{0};
  double buffering = 0;  // for Kind::buffering: how much of the cache is filled, 0 to 1
  std::string error;     // for Kind::error
  int width = 0;         // for Kind::videoSize: the picture's pixels
  int height = 0;
};

class Player {
 public:
  virtual ~Player() = default;
  virtual void open(const MediaSource& source, bool autoplay) = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  virtual void stop() = 0;
  virtual void setVolume(double volume) = 0;  // 0 to 1
  virtual void setLooping(bool looping) = 0;
  virtual void seek(std::chrono::milliseconds position) = 0;
  virtual void setEventListener(std::function<void(const PlayerEvent&)> listener) = 0;
};

class PlayerBackend {
 public:
  virtual ~PlayerBackend() = default;
  [[nodiscard]] virtual bool available() const = 0;
  // Throws UnavailableError when available() is false.
  [[nodiscard]] virtual std::shared_ptr<Player> createPlayer() = 0;
  // A new managed widget that shows the picture of `player` (made by this backend); null when this
  // backend has no picture output.
  [[nodiscard]] virtual Gtk::Widget* createVideoView(const std::shared_ptr<Player>& /*player*/) { return nullptr; }
};

// A backend of interface `Backend` that this build does not have: it says so and never pretends to play.
template <class Backend>
class UnavailablePlayerBackend final : public Backend {
 public:
  explicit UnavailablePlayerBackend(std::string reason) : reason_(std::move(reason)) {}
  [[nodiscard]] bool available() const override { return false; }
  [[nodiscard]] std::shared_ptr<Player> createPlayer() override { throw UnavailableError(reason_); }

 private:
  std::string reason_;
};

}  // namespace plugins
