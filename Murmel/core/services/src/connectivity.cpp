#include "murmel/services/connectivity.h"

#include <gio/gio.h>

#include "listener_list.h"
#include "murmel/async/promise.h"
#include "murmel/async/task.h"
#include "murmel/async/worker_pool.h"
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
  GioConnectivitySource() = default;

  ~GioConnectivitySource() override {
    if (monitorHandler_ != 0) g_signal_handler_disconnect(monitor_, monitorHandler_);
    if (proxy_ != nullptr) {
      if (proxyHandler_ != 0) g_signal_handler_disconnect(proxy_, proxyHandler_);
      g_object_unref(proxy_);
    }
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
  }

  // Takes GIO's network monitor, then looks for NetworkManager on the system bus, waiting for neither.
  void start() { async::fireAndForget(takeMonitor(weak_from_this())); }

  async::Task<std::vector<ConnectivityResult>> check() override {
    const auto self = shared_from_this();  // alive until answered, whoever lets go of it meanwhile
    co_await self->ready_.future();
    co_return self->current();
  }

  state::Subscription subscribe(Listener onChange, ErrorListener /*onError*/) override {
    return listeners_.add(std::move(onChange));
  }

 private:
  // GIO makes its monitor under the lock it loads all its modules with (held by the worker that loads
  // the TLS modules at start-up), reads the routing table, and asks NetworkManager over the system bus
  // synchronously when it runs: on the window's thread that held up the first frame by up to a tenth of
  // a second. Made on a worker with no main context of its own, the monitor still tells of changes on the
  // program's main context.
  static async::Task<void> takeMonitor(std::weak_ptr<GioConnectivitySource> weak) {
    auto taking = async::WorkerPool::shared().run([] { return g_network_monitor_get_default(); });
    GNetworkMonitor* monitor = co_await std::move(taking);
    auto self = weak.lock();
    if (!self) co_return;
    self->monitor_ = monitor;
    self->monitorHandler_ =
        g_signal_connect(monitor, "network-changed", G_CALLBACK(&GioConnectivitySource::onMonitor), self.get());
    g_dbus_proxy_new_for_bus(G_BUS_TYPE_SYSTEM, G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START, nullptr,
                             "org.freedesktop.NetworkManager", "/org/freedesktop/NetworkManager",
                             "org.freedesktop.NetworkManager", self->cancellable_, &GioConnectivitySource::onProxy,
                             new std::weak_ptr<GioConnectivitySource>(weak));
  }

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
    if (monitor_ != nullptr && g_network_monitor_get_network_available(monitor_)) return {ConnectivityResult::other};
    return {ConnectivityResult::none};
  }

  GNetworkMonitor* monitor_ = nullptr;  // the process's monitor, once taken; not ours to free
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
