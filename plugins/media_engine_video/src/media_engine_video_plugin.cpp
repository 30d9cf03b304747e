/*
 * Registers a video output that forwards to a lazily loaded backend library, and offers the same
 * through a free function for callers without a registry.
 */
#include "plugins/media_video_output.h"

#include "engine/plugin_registry.h"
#include "mpv_video_backend.h"

namespace plugins {
namespace {

// Stands in for the OpenGL video output until the first video view; then loads lib/libmurmel_mpv.so.
class LazyMpvVideoOutput final : public MediaVideoOutput {
 public:
  [[nodiscard]] bool available() const override { return backend_.available(); }
  [[nodiscard]] Gtk::Widget* createVideoView(std::shared_ptr<Player> player) override {
    return backend_.loaded().createVideoView(std::move(player));
  }

 private:
  mutable LazyBackend<MediaVideoOutput> backend_{kMpvVideoBackendLibrary, kMpvVideoBackendFactory};
};

// Made on the first call and kept for the rest of the process, so createMpvVideoView() calls share
// one backend holder. The registered output is a different object.
MediaVideoOutput& sharedOutput() {
  static const auto output = std::make_shared<LazyMpvVideoOutput>();
  return *output;
}

}  // namespace

Gtk::Widget* createMpvVideoView(const std::shared_ptr<Player>& player) { return sharedOutput().createVideoView(player); }

void registerMediaEngineVideoPlugin(engine::Registrar& registrar) {
  registrar.provide<MediaVideoOutput>(std::make_shared<LazyMpvVideoOutput>());
}

}  // namespace plugins
