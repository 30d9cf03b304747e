#include "engine/plugin_registry.h"
#include "plugins/media_engine.h"

namespace plugins {

void registerMediaEngineLibsPlugin(engine::Registrar& registrar) {
  registrar.provide<MediaEngine>(std::make_shared<UnavailablePlayerBackend<MediaEngine>>(
      "the media engine is not available in this build"));
}

}  // namespace plugins
