#include "murmel/services/connectivity.h"

#include <gio/gio.h>

#include "listener_list.h"
#include "murmel/async/promise.h"
#include "ulo/misc/handle_error.h"

namespace murmel {
namespace {

// NetworkManager's NMState values.
constexpr std::uint32_t kNmStateUnknown = 0;
constexpr std::uint32_t kNmStateConnectedLocal = 50;

// GNetworkMonitor says whether there is a network; NetworkManager, when it runs, what kind it is.
class GioConnectivitySource final : public ConnectivitySource,
                                    public std::enable_shared_from_this<GioConnectivitySource> {
 public:
  GioConnectivitySource() : monitor_(g_network_monitor_get_default()) {}

  ~GioConnectivitySource() override {
    if (monitorHandler_ != 0) g_signal_handler_disconnect(monitor_, monitorHandler_);
    if (proxy_ != nullptr) {
      if (proxyHandler_ != 0) g_signal_handler_disconnect(proxy_, proxyHandler_);
      g_object_unref(proxy_);
    }
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
  }

  // Looks for NetworkManager on the system bus without waiting for it.
  void start() {
    monitorHandler_ =
        g_signal_connect(monitor_, "network-changed", G_CALLBACK(&GioConnectivitySource::onMonitor), this);
    auto* self = new std::weak_ptr<GioConnectivitySource>(weak_from_this());
    g_dbus_proxy_new_for_bus(G_BUS_TYPE_SYSTEM, G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START, nullptr,
                             "org.freedesktop.NetworkManager", "/org/freedesktop/NetworkManager",
                             "org.freedesktop.NetworkManager", cancellable_, &GioConnectivitySource::onProxy,
                             self);
  }

  async::Task<std::vector<ConnectivityResult>> check() override {
    const auto self = shared_from_this();  // alive until answered, whoever lets go of it meanwhile
    co_await self->ready_.future();
    co_return self->current();
  }

  state::Subscription subscribe(Listener onChange, ErrorListener /*onError*/) override {
    return listeners_.add(std::move(onChange));
  }

 private:
  static void onProxy(GObject* /*source*/, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::weak_ptr<GioConnectivitySource>> weak(
        static_cast<std::weak_ptr<GioConnectivitySource>*>(data));
    GError* error = nullptr;
    GDBusProxy* proxy = g_dbus_proxy_new_for_bus_finish(result, &error);
    auto self = weak->lock();
    if (error != nullptr) g_error_free(error);  // no system bus: the monitor alone answers
    if (!self) {
      if (proxy != nullptr) g_object_unref(proxy);
      return;
    }
    if (proxy != nullptr) {
      self->proxy_ = proxy;
      self->proxyHandler_ = g_signal_connect(proxy, "g-properties-changed",
                                             G_CALLBACK(&GioConnectivitySource::onProperties), self.get());
    }
    self->ready_.setValue();
  }

  static void onMonitor(GNetworkMonitor*, gboolean, gpointer data) {
    static_cast<GioConnectivitySource*>(data)->emit();
  }
  static void onProperties(GDBusProxy*, GVariant*, GStrv, gpointer data) {
    static_cast<GioConnectivitySource*>(data)->emit();
  }

  void emit() { listeners_.emit(current()); }

  std::vector<ConnectivityResult> current() const {
    if (proxy_ != nullptr) {
      gchar* owner = g_dbus_proxy_get_name_owner(proxy_);
      const bool running = owner != nullptr;
      g_free(owner);
      if (running) {
        std::uint32_t state = kNmStateUnknown;
        std::string type;
        if (GVariant* value = g_dbus_proxy_get_cached_property(proxy_, "State")) {
          if (g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) state = g_variant_get_uint32(value);
          g_variant_unref(value);
        }
        if (GVariant* value = g_dbus_proxy_get_cached_property(proxy_, "PrimaryConnectionType")) {
          if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) type = g_variant_get_string(value, nullptr);
          g_variant_unref(value);
        }
        return connectivityFromNetworkManager(state, type);
      }
    }
    if (g_network_monitor_get_network_available(monitor_)) return {ConnectivityResult::other};
    return {ConnectivityResult::none};
  }

  GNetworkMonitor* monitor_;  // the process's monitor; not ours to free
  GCancellable* cancellable_ = g_cancellable_new();
  GDBusProxy* proxy_ = nullptr;
  gulong monitorHandler_ = 0;
  gulong proxyHandler_ = 0;
  async::Promise<void> ready_;
  ListenerList<Listener> listeners_;
};

}  // namespace

std::string_view connectivityName(ConnectivityResult result) {
  switch (result) {
    case ConnectivityResult::bluetooth:
      return "bluetooth";
    case ConnectivityResult::wifi:
      return "wifi";
    case ConnectivityResult::ethernet:
      return "ethernet";
    case ConnectivityResult::mobile:
      return "mobile";
    case ConnectivityResult::vpn:
      return "vpn";
    case ConnectivityResult::other:
      return "other";
    case ConnectivityResult::none:
      return "none";
  }
  return "other";
}

std::vector<ConnectivityResult> connectivityFromNetworkManager(std::uint32_t state,
                                                               std::string_view primaryType) {
  const bool connected =
      state >= kNmStateConnectedLocal || (state == kNmStateUnknown && !primaryType.empty());
  if (!connected) return {ConnectivityResult::none};
  if (primaryType == "802-11-wireless" || primaryType == "wifi-p2p") return {ConnectivityResult::wifi};
  if (primaryType == "802-3-ethernet") return {ConnectivityResult::ethernet};
  if (primaryType == "vpn" || primaryType == "wireguard") return {ConnectivityResult::vpn};
  if (primaryType == "bluetooth") return {ConnectivityResult::bluetooth};
  if (primaryType == "gsm" || primaryType == "cdma") return {ConnectivityResult::mobile};
  return {ConnectivityResult::other};
}

std::shared_ptr<ConnectivitySource> makePlatformConnectivitySource() {
  auto source = std::make_shared<GioConnectivitySource>();
  source->start();
  return source;
}

const state::Provider<std::shared_ptr<ConnectivitySource>> connectivitySourceProvider([](state::Ref&) {
  return makePlatformConnectivitySource();
});

ConnectivityNotifier::ConnectivityNotifier(std::shared_ptr<ConnectivitySource> source)
    : StateNotifier(ConnectivityResult::mobile), source_(std::move(source)) {
  if (!source_) return;  // no connectivity service at all: stays mobile
  subscription_ = source_->subscribe(
      [this](const std::vector<ConnectivityResult>& kinds) {
        // Equal events in a row say nothing new.
        if (lastEvent_ == kinds) return;
        lastEvent_ = kinds;
        take(kinds);
      },
      [](std::exception_ptr error) { ulo::logErrorHandler(error); });
}

ConnectivityNotifier::~ConnectivityNotifier() {
  subscription_.close();
}

async::Task<void> ConnectivityNotifier::initialize() {
  if (!source_) co_return;
  const std::weak_ptr<void> alive = lifetime();
  try {
    auto kinds = co_await source_->check();
    if (!alive.expired()) take(kinds);
  } catch (...) {
    ulo::logErrorHandler(std::current_exception());
  }
}

void ConnectivityNotifier::take(const std::vector<ConnectivityResult>& kinds) {
  // The primary connection comes first; an empty answer means there is none.
  setState(kinds.empty() ? ConnectivityResult::none : kinds.front());
}

const state::StateNotifierProvider<ConnectivityNotifier> connectivityProvider(
    [](state::Ref& ref) {
      return std::make_unique<ConnectivityNotifier>(ref.watch(connectivitySourceProvider));
    },
    {.name = "ConnectivityProvider"});

}  // namespace murmel
