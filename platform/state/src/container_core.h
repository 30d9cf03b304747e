#pragma once
// Internal: the scheduling shared by a root container and its child scopes — rebuilds of invalidated
// providers and auto-dispose checks, both run on a later main-loop turn.

#include <memory>
#include <vector>

#include "murmel/async/main_context.h"
#include "murmel/state/detail/element.h"

namespace murmel::state::detail {

struct ContainerCore : std::enable_shared_from_this<ContainerCore> {
  async::ContextRef context = async::ContextRef::current();
  std::vector<ElementBase*> toRefresh;
  std::vector<ElementBase*> toCheck;
  bool posted = false;
  bool flushing = false;

  void scheduleRefresh(ElementBase& element);
  void scheduleDisposeCheck(ElementBase& element);
  void forget(ElementBase& element);
  void flush();

 private:
  void post();
};

}  // namespace murmel::state::detail
