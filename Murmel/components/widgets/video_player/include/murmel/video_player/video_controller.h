#pragma once
// The playback controller a video player drives: one network source with its request headers, and
// play, pause, seek, volume and looping; it tells its listeners after every change of its value. The
// application's controller runs on a player plug-in; tests script one.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "murmel/async/task.h"
#include "murmel/http/headers.h"
#include "plugins/player.h"

namespace Gtk {
class Widget;
}

namespace murmel {

struct VideoValue {
  bool isInitialized = false;
  bool isPlaying = false;
  bool isBuffering = false;
  bool isLooping = false;
  double volume = 1.0;
  std::chrono::milliseconds position{0};
  std::chrono::milliseconds duration{0};
  std::chrono::milliseconds bufferedEnd{0};
  std::optional<std::string> errorDescription;
  int width = 0;  // the picture's size, 0 until the player knows it
  int height = 0;
  bool operator==(const VideoValue&) const = default;
};

class VideoController {
 public:
  virtual ~VideoController() = default;

  [[nodiscard]] virtual const std::string& dataSource() const = 0;
  // Opens the source; fails when it cannot be opened.
  [[nodiscard]] virtual async::Task<void> initialize() = 0;
  [[nodiscard]] virtual const VideoValue& value() const = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  virtual void seekTo(std::chrono::milliseconds position) = 0;  // clamped to the start and the end
  virtual void setVolume(double volume) = 0;
  virtual void setLooping(bool looping) = 0;
  // `listener` runs after every change of value(); the number removes it again.
  virtual int addListener(std::function<void()> listener) = 0;
  virtual void removeListener(int id) = 0;
  // A new managed widget showing the picture; null when there is none (tests, sound-only).
  [[nodiscard]] virtual Gtk::Widget* createSurface() = 0;
};

// The controller for `url` on a player plug-in.
[[nodiscard]] std::unique_ptr<VideoController> createPluginVideoController(
    std::shared_ptr<plugins::PlayerBackend> backend, std::string url, http::Headers headers);

// The controller for a local file the user picked (a video to send); only a local path opens.
[[nodiscard]] std::unique_ptr<VideoController> createLocalFileVideoController(
    std::shared_ptr<plugins::PlayerBackend> backend, const std::string& path);

}  // namespace murmel
