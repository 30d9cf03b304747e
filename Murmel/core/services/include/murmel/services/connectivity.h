#pragma once
// The kind of network the machine is on, kept current in a provider (autoplay on Wi-Fi only reads it).
//
//   ConnectivityResult now = container.read(connectivityProvider);
//   co_await container.read(connectivityProvider.notifier()).initialize();
//
// The platform source is GIO's network monitor, with NetworkManager (over D-Bus) naming the link kind.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "murmel/async/task.h"
#include "murmel/state/providers.h"

namespace murmel {

enum class ConnectivityResult { bluetooth, wifi, ethernet, mobile, vpn, other, none };

[[nodiscard]] std::string_view connectivityName(ConnectivityResult result);

// Where connectivity comes from. Events carry the kinds of the active connections, the primary first.
class ConnectivitySource {
 public:
  using Listener = std::function<void(const std::vector<ConnectivityResult>& kinds)>;
  using ErrorListener = std::function<void(std::exception_ptr error)>;

  virtual ~ConnectivitySource() = default;
  // The current kinds. May fail.
  [[nodiscard]] virtual async::Task<std::vector<ConnectivityResult>> check() = 0;
  // Changes from now on, until the subscription is closed.
  [[nodiscard]] virtual state::Subscription subscribe(Listener onChange, ErrorListener onError) = 0;
};

// GNetworkMonitor for "is there a network", NetworkManager's primary connection for its kind; without
// NetworkManager an available network is `other`.
[[nodiscard]] std::shared_ptr<ConnectivitySource> makePlatformConnectivitySource();

// NetworkManager's view as kinds: `state` is its NMState number, `primaryType` the type of its primary
// connection ("802-11-wireless", "802-3-ethernet", "vpn", "wireguard", "bluetooth", "gsm", ...).
[[nodiscard]] std::vector<ConnectivityResult> connectivityFromNetworkManager(std::uint32_t state,
                                                                             std::string_view primaryType);

// The platform source by default; tests put a fake here.
extern const state::Provider<std::shared_ptr<ConnectivitySource>> connectivitySourceProvider;

class ConnectivityNotifier final : public state::StateNotifier<ConnectivityResult> {
 public:
  // Starts as `mobile` and follows the source's changes (the first kind of each event) from now on.
  explicit ConnectivityNotifier(std::shared_ptr<ConnectivitySource> source);
  ~ConnectivityNotifier() override;

  // Reads the current connectivity; a failure is logged as ignored and leaves the state as it is.
  async::Task<void> initialize();

 private:
  void take(const std::vector<ConnectivityResult>& kinds);

  std::shared_ptr<ConnectivitySource> source_;
  std::optional<std::vector<ConnectivityResult>> lastEvent_;
  state::Subscription subscription_;
};

// "ConnectivityProvider": lives for the process.
extern const state::StateNotifierProvider<ConnectivityNotifier> connectivityProvider;

}  // namespace murmel
