#pragma once
// Native plug-ins offer typed C++ interfaces to the application. A plug-in gets a registrar under its
// registration name and provides its interfaces through it; the application looks them up by type.
// Tests register fakes under the same names. Used on the UI thread only.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

class PluginRegistry;
class View;

class Registrar {
 public:
  Registrar(const Registrar&) = delete;
  Registrar& operator=(const Registrar&) = delete;

  [[nodiscard]] const std::string& name() const { return name_; }
  // The engine view the plug-in serves; null when the registry has no view (headless tests).
  [[nodiscard]] View* view() const;
  [[nodiscard]] PluginRegistry& registry() const { return registry_; }

  // Makes `impl` the implementation of `Interface`; a later provider of the same interface replaces it.
  template <class Interface>
  void provide(std::shared_ptr<Interface> impl) {
    put(typeid(Interface), std::static_pointer_cast<void>(std::move(impl)));
  }

 private:
  friend class PluginRegistry;
  Registrar(PluginRegistry& registry, std::string name) : registry_(registry), name_(std::move(name)) {}
  void put(std::type_index type, std::shared_ptr<void> impl);

  PluginRegistry& registry_;
  std::string name_;
};

class PluginRegistry {
 public:
  explicit PluginRegistry(View* view = nullptr) : view_(view) {}
  PluginRegistry(const PluginRegistry&) = delete;
  PluginRegistry& operator=(const PluginRegistry&) = delete;

  // The one registrar of this name; the first request records the name in the registration order.
  Registrar& registrarFor(std::string_view name);

  // The implementation of `Interface`, or null when no plug-in provides it.
  template <class Interface>
  [[nodiscard]] std::shared_ptr<Interface> get() const {
    return std::static_pointer_cast<Interface>(find(typeid(Interface)));
  }

  // The registration name whose registrar provided `Interface`; empty when none did.
  template <class Interface>
  [[nodiscard]] std::string providerOf() const {
    return providerOf(typeid(Interface));
  }

  [[nodiscard]] const std::vector<std::string>& registrationOrder() const { return order_; }
  [[nodiscard]] View* view() const { return view_; }

 private:
  friend class Registrar;
  struct Entry {
    std::shared_ptr<void> impl;
    std::string provider;
  };
  [[nodiscard]] std::shared_ptr<void> find(std::type_index type) const;
  [[nodiscard]] std::string providerOf(std::type_index type) const;

  View* view_;
  std::map<std::string, std::unique_ptr<Registrar>, std::less<>> registrars_;
  std::vector<std::string> order_;
  std::map<std::type_index, Entry> interfaces_;
};

}  // namespace engine
