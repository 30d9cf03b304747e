#include "engine/plugin_registry.h"
#include "plugins/media_video_output.h"

namespace plugins {
namespace {

class UnavailableVideoOutput final : public MediaVideoOutput {
 public:
  [[nodiscard]] bool available() const override { return false; }
  [[nodiscard]] Gtk::Widget* createVideoView(std::shared_ptr<Player>) override {
    throw UnavailableError("video output is not available in this build");
  }
};

}  // namespace

void registerMediaEngineVideoPlugin(engine::Registrar& registrar) {
  registrar.provide<MediaVideoOutput>(std::make_shared<UnavailableVideoOutput>());
}

}  // namespace plugins
