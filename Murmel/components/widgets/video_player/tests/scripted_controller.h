#pragma once
// A playback controller that does what the test says: it opens (or fails) when told, and its value
// changes through the calls a real one would take.

#include <map>
#include <memory>
#include <vector>

#include "murmel/async/promise.h"
#include "murmel/video_player/video_controller.h"

namespace murmel::testing {

struct ControllerScript {
  std::chrono::milliseconds duration{60'000};
  bool holdOpen = false;           // initialize() waits for open() / failOpen()
  std::string openError;           // initialize() fails with this text
  bool playingWhenOpened = false;  // still reports the playing it did before its opening pause took hold
  std::vector<class ScriptedController*> made;
};

class ScriptedController final : public VideoController {
 public:
  ScriptedController(std::shared_ptr<ControllerScript> script, std::string url, http::Headers headers)
      : script_(std::move(script)), url_(std::move(url)), headers_(std::move(headers)) {
    script_->made.push_back(this);
  }
  ~ScriptedController() override { std::erase(script_->made, this); }

  const std::string& dataSource() const override { return url_; }
  const http::Headers& headers() const { return headers_; }

  async::Task<void> initialize() override {
    if (script_->holdOpen) co_await gate_.future();
    if (!script_->openError.empty()) throw std::runtime_error(script_->openError);
    change([&](VideoValue& v) {
      v.isInitialized = true;
      v.duration = script_->duration;
      v.isPlaying = script_->playingWhenOpened;
    });
  }
  void open() { gate_.setValue(); }

  const VideoValue& value() const override { return value_; }
  void play() override {
    change([](VideoValue& v) {
      if (v.duration.count() > 0 && v.position >= v.duration) v.position = {};
      v.isPlaying = true;
    });
  }
  void pause() override {
    change([](VideoValue& v) { v.isPlaying = false; });
  }
  void seekTo(std::chrono::milliseconds p) override {
    change([p](VideoValue& v) { v.position = std::clamp(p, std::chrono::milliseconds(0), v.duration); });
  }
  void setVolume(double volume) override {
    change([volume](VideoValue& v) { v.volume = volume; });
  }
  void setLooping(bool looping) override {
    change([looping](VideoValue& v) { v.isLooping = looping; });
  }
  int addListener(std::function<void()> listener) override {
    listeners_[++next_] = std::move(listener);
    return next_;
  }
  void removeListener(int id) override { listeners_.erase(id); }
  Gtk::Widget* createSurface() override { return nullptr; }

  // What the player would report.
  template <typename F>
  void change(F&& f) {
    f(value_);
    auto copy = listeners_;
    for (auto& [id, l] : copy) l();
  }
  [[nodiscard]] std::size_t listenerCount() const { return listeners_.size(); }

 private:
  std::shared_ptr<ControllerScript> script_;
  std::string url_;
  http::Headers headers_;
  VideoValue value_;
  std::map<int, std::function<void()>> listeners_;
  int next_ = 0;
  async::Promise<void> gate_;
};

}  // namespace murmel::testing
