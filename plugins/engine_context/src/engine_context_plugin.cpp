/*
 * Offers native extensions the view, window and registry behind a registrar. Registration builds
 * one context object from the registrar; view and window are then looked up through a weak handle
 * on each call.
 */
#include "plugins/engine_context.h"

#include <memory>

#include "engine/plugin_registry.h"
#include "engine/weak_view.h"

namespace plugins {
namespace {

class RegistrarContext final : public EngineContext {
 public:
  explicit RegistrarContext(engine::Registrar& registrar)
      : view_(registrar.view()), registry_(registrar.registry()) {}
  [[nodiscard]] engine::View* view() const override { return view_.get(); }
  [[nodiscard]] Gtk::Window* window() const override { return view_.window(); }
  [[nodiscard]] engine::PluginRegistry& registry() const override { return registry_; }

 private:
  engine::WeakView view_;
  // A plain reference with no liveness check of its own, unlike view_, so a holder tests view()
  // first.
  engine::PluginRegistry& registry_;
};

}  // namespace

void registerEngineContextPlugin(engine::Registrar& registrar) {
  registrar.provide<EngineContext>(std::make_shared<RegistrarContext>(registrar));
}

}  // namespace plugins
