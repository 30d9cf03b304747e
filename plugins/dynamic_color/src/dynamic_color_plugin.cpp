#include "plugins/dynamic_color.h"

#include <gio/gio.h>

#include <cmath>
#include <memory>

#include "engine/plugin_registry.h"

namespace plugins {
namespace {

constexpr int kPortalTimeoutMs = 500;  // the theme build waits for this; a silent portal must not stall start-up

std::uint8_t channel(double fraction) { return static_cast<std::uint8_t>(std::lround(fraction * 255.0)); }

class PortalDynamicColor final : public DynamicColor {
 public:
  [[nodiscard]] bool available() const override { return bus() != nullptr; }

  [[nodiscard]] std::optional<AccentColor> accentColor() override {
    GDBusConnection* connection = bus();
    if (connection == nullptr) return std::nullopt;
    // ReadOne is the current method; Read is what older portals offer.
    for (const char* method : {"ReadOne", "Read"}) {
      GVariant* reply = g_dbus_connection_call_sync(
          connection, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
          "org.freedesktop.portal.Settings", method, g_variant_new("(ss)", "org.freedesktop.appearance", "accent-color"),
          G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, kPortalTimeoutMs, nullptr, nullptr);
      if (reply == nullptr) continue;
      GVariant* inner = nullptr;
      g_variant_get(reply, "(v)", &inner);
      auto colour = parseAccentColor(inner);
      g_variant_unref(inner);
      g_variant_unref(reply);
      return colour;
    }
    return std::nullopt;
  }

 private:
  [[nodiscard]] GDBusConnection* bus() const {
    if (!asked_) {
      asked_ = true;
      bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    }
    return bus_;
  }

  mutable bool asked_ = false;
  mutable GDBusConnection* bus_ = nullptr;  // kept for the life of the process, like GIO's own singleton
};

}  // namespace

std::optional<AccentColor> parseAccentColor(GVariant* value) {
  while (value != nullptr && g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(value);
    // The caller owns the outer value; the unwrapped ones are ours and are dropped on the way out.
    std::optional<AccentColor> result = parseAccentColor(inner);
    g_variant_unref(inner);
    return result;
  }
  if (value == nullptr || !g_variant_is_of_type(value, G_VARIANT_TYPE("(ddd)"))) return std::nullopt;
  double r = 0, g = 0, b = 0;
  g_variant_get(value, "(ddd)", &r, &g, &b);
  for (double c : {r, g, b}) {
    if (!std::isfinite(c) || c < 0.0 || c > 1.0) return std::nullopt;
  }
  return AccentColor{channel(r), channel(g), channel(b)};
}

void registerDynamicColorPlugin(engine::Registrar& registrar) {
  registrar.provide<DynamicColor>(std::make_shared<PortalDynamicColor>());
}

}  // namespace plugins
