#pragma once
// Writes one record each time a named provider is added, updated or disposed; unnamed providers are
// left out. Records, at level info:
//
//   added    "DeviceInfoProvider" StateNotifierProvider<DeviceInfoNotifier, DeviceInfo>
//            DeviceInfo
//   updated  "TrendsProvider" FutureProvider<Trends>
//            <the loaded value's text form, or the new value's type name>
//   disposed "TrendsProvider" AutoDisposeFutureProvider<Trends>
//
// and, when an update is an asynchronous error, a warning "async error" with the error and its stack.

#include <string>

#include "murmel/log/logger.h"
#include "murmel/state/observer.h"

namespace murmel {

class ProviderLogger : public state::ProviderObserver {
 public:
  explicit ProviderLogger(log::Logger& logger) : logger_(logger) {}

  void didAddProvider(const state::ProviderBase& provider, const state::ValueView& value,
                      state::ProviderContainer& container) override;
  void didUpdateProvider(const state::ProviderBase& provider, const state::ValueView& previous,
                         const state::ValueView& next, state::ProviderContainer& container) override;
  void didDisposeProvider(const state::ProviderBase& provider, state::ProviderContainer& container) override;

 private:
  log::Logger& logger_;
};

}  // namespace murmel
