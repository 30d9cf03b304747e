#pragma once
// Observers of a container see every provider of it (and of its child scopes) being added, updated and
// disposed. A provider whose creation failed is not reported as added (and so neither as disposed).
// `didUpdateProvider` comes after the provider's listeners have heard the change; `previous` has no value
// when the provider had none before (its previous build failed).

#include "murmel/state/describe.h"
#include "murmel/state/provider_base.h"

namespace murmel::state {

class ProviderObserver {
 public:
  virtual ~ProviderObserver() = default;
  virtual void didAddProvider(const ProviderBase& /*provider*/, const ValueView& /*value*/,
                              ProviderContainer& /*container*/) {}
  virtual void didUpdateProvider(const ProviderBase& /*provider*/, const ValueView& /*previous*/,
                                 const ValueView& /*next*/, ProviderContainer& /*container*/) {}
  virtual void didDisposeProvider(const ProviderBase& /*provider*/, ProviderContainer& /*container*/) {}
};

}  // namespace murmel::state
