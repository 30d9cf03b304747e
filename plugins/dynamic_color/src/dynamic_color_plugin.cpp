#include "plugins/dynamic_color.h"

#include <gio/gio.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/plugin_registry.h"
#include "murmel/async/main_context.h"

namespace plugins {
namespace {

constexpr int kPortalTimeoutMs = 500;  // the dynamic theme is not worth a longer wait

std::uint8_t channel(double fraction) { return static_cast<std::uint8_t>(std::lround(fraction * 255.0)); }

// One request in flight; owns the caller's callback until it is answered.
struct Request {
  explicit Request(DynamicColor::AccentColorCallback callback) : done(std::move(callback)) {}
  DynamicColor::AccentColorCallback done;
  GDBusConnection* bus = nullptr;

  ~Request() {
    if (bus != nullptr) g_object_unref(bus);
  }
  void answer(std::optional<AccentColor> colour) {
    // The caller's callback must not unwind through GIO's frames: its error goes to the crash hook.
    murmel::async::runGuarded([&] { done(colour); });
  }
};

void ask(std::unique_ptr<Request> request, bool older);

void onRead(GObject* bus, GAsyncResult* result, gpointer data, bool older) {
  std::unique_ptr<Request> request(static_cast<Request*>(data));
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
  if (reply == nullptr) {
    // ReadOne is the current method; Read is what older portals offer.
    if (!older) return ask(std::move(request), true);
    return request->answer(std::nullopt);
  }
  GVariant* inner = nullptr;
  g_variant_get(reply, "(v)", &inner);
  auto colour = parseAccentColor(inner);
  g_variant_unref(inner);
  g_variant_unref(reply);
  request->answer(colour);
}

void ask(std::unique_ptr<Request> request, bool older) {
  GDBusConnection* bus = request->bus;
  g_dbus_connection_call(
      bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
      older ? "Read" : "ReadOne", g_variant_new("(ss)", "org.freedesktop.appearance", "accent-color"),
      G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, kPortalTimeoutMs, nullptr,
      older ? +[](GObject* b, GAsyncResult* r, gpointer d) { onRead(b, r, d, true); }
            : +[](GObject* b, GAsyncResult* r, gpointer d) { onRead(b, r, d, false); },
      request.release());
}

void onBus(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Request> request(static_cast<Request*>(data));
  request->bus = g_bus_get_finish(result, nullptr);
  if (request->bus == nullptr) return request->answer(std::nullopt);
  ask(std::move(request), false);
}

class PortalDynamicColor final : public DynamicColor {
 public:
  // Connecting to a bus the session did not announce would start one (D-Bus autolaunch).
  [[nodiscard]] bool available() const override {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime != nullptr && *runtime != '\0' &&
           g_file_test((std::string(runtime) + "/bus").c_str(), G_FILE_TEST_EXISTS);
  }

  void requestAccentColor(AccentColorCallback done) override {
    auto request = std::make_unique<Request>(std::move(done));
    if (!available()) {
      // Still later, as promised: callers may rely on not being called back from inside the request.
      g_idle_add(
          +[](gpointer data) -> gboolean {
            std::unique_ptr<Request>(static_cast<Request*>(data))->answer(std::nullopt);
            return G_SOURCE_REMOVE;
          },
          request.release());
      return;
    }
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, &onBus, request.release());
  }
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
