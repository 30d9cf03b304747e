/*
 * Offers the media engine from createMpvMediaEngine() as a video player backend: availability and
 * player creation are forwarded to the one engine it holds, and the video widget comes from
 * createMpvVideoView(). The engine is made with the backend, at registration.
 */
#include "plugins/video_player.h"

#include "engine/plugin_registry.h"
#include "plugins/media_engine.h"
#include "plugins/media_video_output.h"

namespace plugins {
namespace {

// The second backend plays through libmpv and draws with its OpenGL renderer.
class MpvVideoPlayer final : public VideoPlayer {
 public:
  [[nodiscard]] bool available() const override { return engine_->available(); }
  [[nodiscard]] std::shared_ptr<Player> createPlayer() override { return engine_->createPlayer(); }
  [[nodiscard]] Gtk::Widget* createVideoView(const std::shared_ptr<Player>& player) override {
    return createMpvVideoView(player);
  }

 private:
  std::shared_ptr<MediaEngine> engine_ = createMpvMediaEngine();
};

}  // namespace

void registerVideoPlayerPlugin(engine::Registrar& registrar) {
  registrar.provide<VideoPlayer>(std::make_shared<MpvVideoPlayer>());
}

}  // namespace plugins
