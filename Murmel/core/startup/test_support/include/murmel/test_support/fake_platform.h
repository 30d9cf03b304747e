#pragma once
// Stand-ins for the platform sources of the core services in tests of the start-up and the root view:
// a connectivity that always reports the same kinds, and a brightness a test switches by hand.

#include <utility>
#include <vector>

#include "murmel/services/connectivity.h"
#include "murmel/services/platform_brightness.h"

namespace murmel::test {

class FixedConnectivity : public ConnectivitySource {
 public:
  explicit FixedConnectivity(std::vector<ConnectivityResult> kinds = {ConnectivityResult::none})
      : kinds_(std::move(kinds)) {}
  async::Task<std::vector<ConnectivityResult>> check() override { co_return kinds_; }
  state::Subscription subscribe(Listener, ErrorListener) override { return {}; }

 private:
  std::vector<ConnectivityResult> kinds_;
};

class SwitchableBrightness : public BrightnessSource {
 public:
  ulo::Brightness current() override { return now_; }
  state::Subscription subscribe(Listener listener) override {
    listener_ = std::move(listener);
    return state::Subscription([this] { listener_ = nullptr; });
  }
  void change(ulo::Brightness next) {
    now_ = next;
    if (listener_) listener_(next);
  }

 private:
  ulo::Brightness now_ = ulo::Brightness::light;
  Listener listener_;
};

}  // namespace murmel::test
