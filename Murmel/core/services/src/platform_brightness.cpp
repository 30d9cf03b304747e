#include "murmel/services/platform_brightness.h"

#include <gio/gio.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "listener_list.h"
#include "murmel/log/logger.h"

namespace murmel {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";
constexpr int kCallTimeoutMs = 500;

// Connecting to a session bus that is not there would start one (D-Bus autolaunch); only use one that
// the desktop session announced.
bool sessionBusAnnounced() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code error;
  return runtime != nullptr && *runtime != '\0' &&
         std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

// The uint32 inside a setting's value; the portal's older Read wraps it in one more variant.
std::optional<std::uint32_t> unwrapScheme(GVariant* value) {
  GVariant* inner = g_variant_ref(value);
  while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
    GVariant* next = g_variant_get_variant(inner);
    g_variant_unref(inner);
    inner = next;
  }
  std::optional<std::uint32_t> scheme;
  if (g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) scheme = g_variant_get_uint32(inner);
  g_variant_unref(inner);
  return scheme;
}

class PortalBrightnessSource final : public BrightnessSource {
 public:
  PortalBrightnessSource() {
    if (!sessionBusAnnounced()) return;
    GError* error = nullptr;
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (error != nullptr) {
      log::Logger::get("PlatformBrightness").fine("no session bus", error->message);
      g_error_free(error);
    }
    if (bus_ == nullptr) return;
    subscription_ = g_dbus_connection_signal_subscribe(bus_, nullptr, kSettings, "SettingChanged",
                                                       kPortalPath, kNamespace, G_DBUS_SIGNAL_FLAGS_NONE,
                                                       &PortalBrightnessSource::onChanged, this, nullptr);
  }

  ~PortalBrightnessSource() override {
    if (bus_ == nullptr) return;
    g_dbus_connection_signal_unsubscribe(bus_, subscription_);
    g_object_unref(bus_);
  }

  ulo::Brightness current() override {
    if (bus_ == nullptr) return ulo::Brightness::light;
    for (const char* method : {"ReadOne", "Read"}) {
      GError* error = nullptr;
      // Never start the portal for this: a desktop without one has no preference.
      GVariant* reply = g_dbus_connection_call_sync(
          bus_, kPortal, kPortalPath, kSettings, method, g_variant_new("(ss)", kNamespace, kKey),
          G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &error);
      if (reply == nullptr) {
        const bool tryOlder = g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD);
        g_error_free(error);
        if (tryOlder) continue;
        return ulo::Brightness::light;
      }
      GVariant* value = g_variant_get_child_value(reply, 0);
      const auto scheme = unwrapScheme(value);
      g_variant_unref(value);
      g_variant_unref(reply);
      return brightnessFromColorScheme(scheme.value_or(0));
    }
    return ulo::Brightness::light;
  }

  state::Subscription subscribe(Listener listener) override { return listeners_.add(std::move(listener)); }

 private:
  static void onChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                        GVariant* parameters, gpointer data) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
    const gchar* nameSpace = nullptr;
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    g_variant_get(parameters, "(&s&sv)", &nameSpace, &key, &value);
    std::optional<std::uint32_t> scheme;
    if (std::string_view(nameSpace) == kNamespace && std::string_view(key) == kKey)
      scheme = unwrapScheme(value);
    g_variant_unref(value);
    if (!scheme) return;
    static_cast<PortalBrightnessSource*>(data)->listeners_.emit(brightnessFromColorScheme(*scheme));
  }

  GDBusConnection* bus_ = nullptr;
  guint subscription_ = 0;
  ListenerList<Listener> listeners_;
};

}  // namespace

ulo::Brightness brightnessFromColorScheme(std::uint32_t colorScheme) {
  return colorScheme == 1 ? ulo::Brightness::dark : ulo::Brightness::light;
}

std::shared_ptr<BrightnessSource> makePortalBrightnessSource() {
  return std::make_shared<PortalBrightnessSource>();
}

const state::Provider<std::shared_ptr<BrightnessSource>> brightnessSourceProvider([](state::Ref&) {
  return makePortalBrightnessSource();
});

const state::StateProvider<ulo::Brightness> platformBrightnessProvider(
    [](state::Ref& ref) {
      std::shared_ptr<BrightnessSource> source = ref.watch(brightnessSourceProvider);
      state::ProviderContainer* container = &ref.container();
      auto subscription =
          std::make_shared<state::Subscription>(source->subscribe([container](ulo::Brightness next) {
            container->read(platformBrightnessProvider.notifier()).set(next);
          }));
      ref.onDispose([subscription] { subscription->close(); });
      return source->current();
    },
    {.name = "PlatformBrightnessProvider"});

}  // namespace murmel
