#pragma once
// The common shape of the media players the plug-ins offer.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "plugins/unavailable.h"

namespace plugins {

struct MediaSource {
  std::string uri;
  std::map<std::string, std::string> headers;  // sent with network requests for the media
};

struct PlayerEvent {
  enum class Kind { opened, playing, paused, buffering, position, completed, error };
  Kind kind = Kind::opened;
  std::chrono::milliseconds position{0};
  std::chrono::milliseconds duration{0};
  std::string error;  // for Kind::error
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
