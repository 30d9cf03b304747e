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

// What the portal's answers update. The source owns it; GIO's callbacks hold weak references, so an
// answer that comes after the source has gone finds nothing to update.
struct PortalState {
  ulo::Brightness current = ulo::Brightness::light;
  GDBusConnection* bus = nullptr;
  guint subscription = 0;
  ListenerList<BrightnessSource::Listener> listeners;

  void set(ulo::Brightness next) {
    if (next == current) return;
    current = next;
    listeners.emit(next);
  }
};

using WeakState = std::weak_ptr<PortalState>;

void* holdWeak(const std::shared_ptr<PortalState>& state) { return new WeakState(state); }
void dropWeak(void* data) { delete static_cast<WeakState*>(data); }

// Takes back the weak reference given to a one-shot call; the state when it is still there.
std::shared_ptr<PortalState> takeWeak(gpointer data) {
  std::unique_ptr<WeakState> weak(static_cast<WeakState*>(data));
  return weak->lock();
}

void read(const std::shared_ptr<PortalState>& state, GCancellable* cancellable, bool older);

void onRead(GObject* bus, GAsyncResult* result, gpointer data, bool older) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  auto state = takeWeak(data);
  if (reply == nullptr) {
    const bool tryOlder = !older && g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD);
    const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    if (!cancelled && !tryOlder) log::Logger::get("PlatformBrightness").fine("no colour scheme", error->message);
    g_error_free(error);
    // A desktop without the setting has no preference: light stays.
    if (state && tryOlder) read(state, nullptr, true);
    return;
  }
  GVariant* value = g_variant_get_child_value(reply, 0);
  const auto scheme = unwrapScheme(value);
  g_variant_unref(value);
  g_variant_unref(reply);
  if (state) state->set(brightnessFromColorScheme(scheme.value_or(0)));
}

void read(const std::shared_ptr<PortalState>& state, GCancellable* cancellable, bool older) {
  // Never start the portal for this: a desktop without one has no preference.
  g_dbus_connection_call(state->bus, kPortal, kPortalPath, kSettings, older ? "Read" : "ReadOne",
                         g_variant_new("(ss)", kNamespace, kKey), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, cancellable,
                         older ? +[](GObject* bus, GAsyncResult* result, gpointer data) { onRead(bus, result, data, true); }
                               : +[](GObject* bus, GAsyncResult* result, gpointer data) { onRead(bus, result, data, false); },
                         holdWeak(state));
}

void onChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
               gpointer data) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
  const gchar* nameSpace = nullptr;
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  g_variant_get(parameters, "(&s&sv)", &nameSpace, &key, &value);
  std::optional<std::uint32_t> scheme;
  if (std::string_view(nameSpace) == kNamespace && std::string_view(key) == kKey) scheme = unwrapScheme(value);
  g_variant_unref(value);
  if (!scheme) return;
  if (auto state = static_cast<WeakState*>(data)->lock()) state->set(brightnessFromColorScheme(*scheme));
}

void onBus(GObject*, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &error);
  auto state = takeWeak(data);
  if (bus == nullptr) {
    if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
      log::Logger::get("PlatformBrightness").fine("no session bus", error->message);
    g_error_free(error);
    return;
  }
  if (!state) {
    g_object_unref(bus);
    return;
  }
  state->bus = bus;
  state->subscription = g_dbus_connection_signal_subscribe(bus, nullptr, kSettings, "SettingChanged", kPortalPath,
                                                           kNamespace, G_DBUS_SIGNAL_FLAGS_NONE, &onChanged,
                                                           holdWeak(state), &dropWeak);
  read(state, nullptr, false);
}

// Asks the portal without waiting for it: the window is built in the light theme and turns dark when
// the answer comes, so a slow or hung portal costs nothing but the dark theme.
class PortalBrightnessSource final : public BrightnessSource {
 public:
  PortalBrightnessSource() {
    if (!sessionBusAnnounced()) return;
    cancellable_ = g_cancellable_new();
    g_bus_get(G_BUS_TYPE_SESSION, cancellable_, &onBus, holdWeak(state_));
  }

  ~PortalBrightnessSource() override {
    if (cancellable_ != nullptr) {
      g_cancellable_cancel(cancellable_);
      g_object_unref(cancellable_);
    }
    if (state_->bus == nullptr) return;
    g_dbus_connection_signal_unsubscribe(state_->bus, state_->subscription);
    g_object_unref(state_->bus);
  }

  ulo::Brightness current() override { return state_->current; }

  state::Subscription subscribe(Listener listener) override { return state_->listeners.add(std::move(listener)); }

 private:
  std::shared_ptr<PortalState> state_ = std::make_shared<PortalState>();
  GCancellable* cancellable_ = nullptr;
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
