#pragma once
// The handle through which services reach the window from anywhere — notifiers have no widget to start
// from. The root view fills it: it attaches the OverlayHost it wraps around the router's view (message
// bars, dialogs, toasts, the loading overlay) and tells it how to open a named route.
//
//   auto* host = Gtk::manage(new OverlayHost());
//   host->add(routerView);
//   rootViewHandle().attachOverlay(*host);                      // detached again when the host goes
//   rootViewHandle().setPushNamed([&router](const std::string& name, const RouteQuery& query) {
//     router.pushNamed(name, {}, query);
//   });
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace murmel {

class OverlayHost;

using RouteQuery = std::vector<std::pair<std::string, std::string>>;

class RootViewHandle {
 public:
  using PushNamed = std::function<void(const std::string& name, const RouteQuery& queryParameters)>;

  RootViewHandle() = default;
  RootViewHandle(const RootViewHandle&) = delete;
  RootViewHandle& operator=(const RootViewHandle&) = delete;

  // The host shown in the window now; null before the root view is up (and after it is gone).
  [[nodiscard]] OverlayHost* overlay() const;
  void attachOverlay(OverlayHost& host);
  // Detaches `host` when it is the attached one.
  void detachOverlay(const OverlayHost& host);

  // How named routes are opened; an empty function forgets the router.
  void setPushNamed(PushNamed pushNamed) { pushNamed_ = std::move(pushNamed); }
  [[nodiscard]] bool hasRouter() const { return static_cast<bool>(pushNamed_); }
  // Opens the route; throws std::logic_error when no router is known yet.
  void pushNamed(const std::string& name, const RouteQuery& queryParameters = {}) const;

 private:
  OverlayHost* host_ = nullptr;
  std::weak_ptr<void> hostAlive_;
  PushNamed pushNamed_;
};

// The window's handle (the root navigator of the whole application).
[[nodiscard]] RootViewHandle& rootViewHandle();

}  // namespace murmel
