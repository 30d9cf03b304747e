/*
 * Carries a video view's state as a plain value: a variant that holds one of four cases at a time.
 * The static factories are the way to build a given case, and the matching accessors read it back.
 * Equality compares the case and then its contents, so two playing states with different positions
 * are unequal, while two loading states are equal.
 */
#pragma once
// What a video view shows: nothing started, starting, playing data, or the player's error.

#include <chrono>
#include <string>
#include <variant>
#include <vector>

#include "murmel/video_player/stream_sources.h"

namespace murmel {

struct VideoPlayerData {
  Quality quality{"", "", {}};
  std::vector<Quality> qualities;
  bool isBuffering = false;
  bool isPlaying = false;
  bool isMuted = false;
  bool isFinished = false;
  std::chrono::milliseconds position{0};
  std::chrono::milliseconds duration{0};
  bool operator==(const VideoPlayerData&) const = default;
};

class VideoPlayerState {
 public:
  struct Uninitialized {
    bool operator==(const Uninitialized&) const = default;
  };
  struct Loading {
    bool operator==(const Loading&) const = default;
  };
  struct Error {
    std::string error;
    bool operator==(const Error&) const = default;
  };

  static VideoPlayerState uninitialized() { return VideoPlayerState(Uninitialized{}); }
  static VideoPlayerState loading() { return VideoPlayerState(Loading{}); }
  static VideoPlayerState data(VideoPlayerData data) { return VideoPlayerState(std::move(data)); }
  static VideoPlayerState error(std::string error) { return VideoPlayerState(Error{std::move(error)}); }

  [[nodiscard]] bool isUninitialized() const { return std::holds_alternative<Uninitialized>(value_); }
  [[nodiscard]] bool isLoading() const { return std::holds_alternative<Loading>(value_); }
  // Null unless the playing case is held, so callers test the pointer instead of catching an
  // exception. It points into this object and must not be kept past its lifetime or an assignment
  // to it.
  [[nodiscard]] const VideoPlayerData* data() const { return std::get_if<VideoPlayerData>(&value_); }
  [[nodiscard]] const Error* error() const { return std::get_if<Error>(&value_); }

  // "VideoPlayerState.loading()" and so on.
  [[nodiscard]] std::string toString() const;

  bool operator==(const VideoPlayerState&) const = default;

 private:
  using Value = std::variant<Uninitialized, Loading, VideoPlayerData, Error>;
  explicit VideoPlayerState(Value value) : value_(std::move(value)) {}
  Value value_;
};

}  // namespace murmel
