/*
 * Keeps implementations with their type erased, keyed by interface type, and looks them up by the
 * same key, so the casts in the header's templates get back the type that was stored.
 */
#include "engine/plugin_registry.h"

#include "murmel/log/logger.h"

namespace engine {

View* Registrar::view() const {
  return registry_.view();
}

void Registrar::put(std::type_index type, std::shared_ptr<void> impl) {
  auto& entry = registry_.interfaces_[type];
  if (entry.impl) {
    murmel::log::Logger::get("PluginRegistry")
        .fine(name_ + " replaces the implementation of " + type.name() + " given by " + entry.provider);
  }
  // Replaces implementation and provider together; callers still holding the old implementation
  // keep it alive.
  entry = {std::move(impl), name_};
}

Registrar& PluginRegistry::registrarFor(std::string_view name) {
  auto found = registrars_.find(name);
  if (found != registrars_.end()) return *found->second;
  std::string key(name);
  order_.push_back(key);
  // The constructor is private to this friend class, which std::make_unique could not call.
  auto registrar = std::unique_ptr<Registrar>(new Registrar(*this, key));
  return *registrars_.emplace(std::move(key), std::move(registrar)).first->second;
}

// Returns a shared copy, so a later replacement does not invalidate it.
std::shared_ptr<void> PluginRegistry::find(std::type_index type) const {
  auto found = interfaces_.find(type);
  return found == interfaces_.end() ? nullptr : found->second.impl;
}

std::string PluginRegistry::providerOf(std::type_index type) const {
  auto found = interfaces_.find(type);
  return found == interfaces_.end() ? std::string() : found->second.provider;
}

}  // namespace engine
