#include "plugins/media_engine.h"

#include "engine/plugin_registry.h"
#include "mpv_backend.h"

namespace plugins {
namespace {

// Stands in for the libmpv engine until a caller needs a player; then loads lib/libmurmel_mpv.so.
class LazyMediaEngine final : public MediaEngine {
 public:
  [[nodiscard]] bool available() const override { return backend_.available(); }
  [[nodiscard]] std::shared_ptr<Player> createPlayer() override { return backend_.loaded().createPlayer(); }
  [[nodiscard]] std::shared_ptr<Player> createAudioPlayer() override { return backend_.loaded().createAudioPlayer(); }
  // Uses get() and tests for null, so a missing backend gives a null widget here, while the player
  // calls go through loaded().
  [[nodiscard]] Gtk::Widget* createVideoView(const std::shared_ptr<Player>& player) override {
    auto* real = backend_.get();
    return real != nullptr ? real->createVideoView(player) : nullptr;
  }

 private:
  mutable LazyBackend<MediaEngine> backend_{kMpvBackendLibrary, kMpvBackendFactory};
};

}  // namespace

std::shared_ptr<MediaEngine> createMpvMediaEngine() { return std::make_shared<LazyMediaEngine>(); }

void registerMediaEngineLibsPlugin(engine::Registrar& registrar) {
  registrar.provide<MediaEngine>(createMpvMediaEngine());
}

}  // namespace plugins
