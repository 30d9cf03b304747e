/*
 * Carries a provider's element through building, going stale, rebuilding and disposal. Staleness
 * has two levels: a dirty element must rebuild, while one that may have changed first refreshes
 * its dependencies to find out. Edges between elements are raw pointers kept on both sides, in
 * dependencies_ and dependents_, and have to be added and removed together. Losing the last
 * listener, dependent or keep-alive only queues a dispose check, so an element can gain a new user
 * before the check runs.
 */
#include "murmel/state/detail/element.h"

#include <algorithm>
#include <stdexcept>

#include "container_core.h"
#include "murmel/async/main_context.h"
#include "murmel/state/container.h"

namespace murmel::state::detail {
namespace {

// Lets the callbacks after a throwing one still run; the exception is reported instead of passed
// on.
template <typename F>
void guarded(F&& f) noexcept {
  try {
    f();
  } catch (...) {
    async::reportUncaught(std::current_exception());
  }
}

}  // namespace

ElementBase::ElementBase(ProviderContainer& container, ProviderPtr provider)
    : container_(container), provider_(std::move(provider)), ref_(std::make_unique<Ref>(*this)) {}

ElementBase::~ElementBase() = default;

ContainerCore& ElementBase::core() const { return container_.core(); }

void ElementBase::ensureFresh() {
  if (disposed_) return;
  // Still building at this point means the build has come back to its own element through what it
  // reads.
  if (building_) {
    const auto& name = provider_->name();
    throw std::logic_error("provider " + (name.empty() ? provider_->typeName() : name) + " depends on itself");
  }
  if (mayHaveChanged_ && !dirty_) {
    mayHaveChanged_ = false;
    // The loop runs over a copy, so a change to dependencies_ during a refresh cannot invalidate
    // it.
    auto dependencies = dependencies_;
    for (auto* dependency : dependencies) dependency->ensureFresh();  // a changed one marks this dirty
  }
  if (dirty_) rebuild();
}

void ElementBase::rebuild() {
  std::vector<ElementBase*> former;
  endBuildRegistrations(former);
  // Cleared before the build, so a markDirty() that arrives during it is kept and leads to another
  // rebuild.
  dirty_ = false;
  mayHaveChanged_ = false;
  error_ = nullptr;
  building_ = true;
  try {
    build();
  } catch (...) {
    error_ = std::current_exception();
  }
  building_ = false;
  builtBefore_ = true;
  // Checked only after the build: a dependency watched again has its edge back and stays, while
  // one no longer watched may now be unused.
  for (auto* dependency : former) dependency->maybeScheduleDispose();
}

void ElementBase::endBuildRegistrations(std::vector<ElementBase*>& formerDependencies) {
  auto callbacks = std::exchange(disposeCallbacks_, {});
  for (auto& callback : callbacks) guarded(callback);
  auto owned = std::exchange(ownedListeners_, {});
  for (auto& listener : owned) {
    if (listener->element != nullptr) listener->element->removeListener(listener.get());
  }
  // With element set to null, a later KeepAliveLink::close() on an old link does nothing.
  for (auto& link : std::exchange(keepAlive_, {})) link->element = nullptr;
  formerDependencies = std::exchange(dependencies_, {});
  for (auto* dependency : formerDependencies) {
    std::erase_if(dependency->dependents_, [this](const Dependent& d) { return d.element == this; });
  }
}

void ElementBase::markDirty() {
  if (disposed_ || dirty_) return;
  dirty_ = true;
  propagateMayHaveChanged();
  core().scheduleRefresh(*this);
}

void ElementBase::propagateMayHaveChanged() {
  for (const auto& dependent : dependents_) {
    ElementBase* d = dependent.element;
    // A flagged element is not walked again. If A feeds B and C, and both feed D, then D is
    // flagged through B and skipped through C.
    if (d->mayHaveChanged_ || d->dirty_) continue;
    d->mayHaveChanged_ = true;
    d->propagateMayHaveChanged();
  }
}

void ElementBase::addDependent(ElementBase& dependent, bool notifierOnly) {
  auto it = std::find_if(dependents_.begin(), dependents_.end(),
                         [&](const Dependent& d) { return d.element == &dependent; });
  if (it != dependents_.end()) {
    // There is one edge per pair and the wider interest wins: notifier-only followed by a value
    // watch gives true && false, so value changes count from then on, and the reverse order ends
    // the same.
    it->notifierOnly = it->notifierOnly && notifierOnly;
    return;
  }
  dependents_.push_back({&dependent, notifierOnly});
  dependent.dependencies_.push_back(this);
}

void ElementBase::addListener(std::shared_ptr<ListenerBase> listener) {
  listener->element = this;
  listeners_.push_back(std::move(listener));
}

void ElementBase::removeListener(ListenerBase* listener) {
  listener->element = nullptr;
  std::erase_if(listeners_, [&](const auto& l) { return l.get() == listener; });
  maybeScheduleDispose();
}

std::shared_ptr<KeepAliveState> ElementBase::addKeepAlive() {
  auto link = std::make_shared<KeepAliveState>();
  link->element = this;
  keepAlive_.push_back(link);
  return link;
}

void ElementBase::releaseKeepAlive(KeepAliveState& link) {
  link.element = nullptr;
  std::erase_if(keepAlive_, [&](const auto& l) { return l.get() == &link; });
  maybeScheduleDispose();
}

bool ElementBase::unused() const noexcept {
  return listeners_.empty() && dependents_.empty() && keepAlive_.empty();
}

void ElementBase::maybeScheduleDispose() {
  if (!disposed_ && provider_->autoDispose() && unused()) core().scheduleDisposeCheck(*this);
}

void ElementBase::reportAdded() {
  reported_ = true;
  const ValueView value = currentView();
  for (const auto& observer : container_.allObservers()) {
    guarded([&] { observer->didAddProvider(*provider_, value, container_); });
  }
}

void ElementBase::reportUpdated(const ValueView& previous, const ValueView& next) {
  for (const auto& observer : container_.allObservers()) {
    guarded([&] { observer->didUpdateProvider(*provider_, previous, next, container_); });
  }
}

void ElementBase::markDependentsDirty(bool notifierReplaced) {
  auto dependents = dependents_;
  for (const auto& dependent : dependents) {
    // A notifier-only dependent does not follow the value, so it rebuilds only when the notifier
    // itself was replaced.
    if (!dependent.notifierOnly || notifierReplaced) dependent.element->markDirty();
  }
}

void ElementBase::reportError() {
  auto snapshot = listeners_;
  for (const auto& listener : snapshot) {
    // The snapshot keeps listeners alive during the loop, and the element test skips any that an
    // earlier callback removed.
    if (listener->element == this && listener->onError) guarded([&] { listener->onError(error_); });
  }
  markDependentsDirty(true);
}

void ElementBase::dispose() {
  if (disposed_) return;
  // Set before any callback runs, so a nested dispose(), markDirty() or ensureFresh() on this
  // element returns at once.
  disposed_ = true;
  std::vector<ElementBase*> former;
  endBuildRegistrations(former);
  for (auto& listener : std::exchange(listeners_, {})) listener->element = nullptr;
  for (const auto& dependent : std::exchange(dependents_, {})) std::erase(dependent.element->dependencies_, this);
  teardown();
  if (reported_) {
    for (const auto& observer : container_.allObservers()) {
      guarded([&] { observer->didDisposeProvider(*provider_, container_); });
    }
  }
  // Comes after the callbacks and teardown, which might have queued this element, and before the
  // caller frees it.
  core().forget(*this);
  // This is how disposal travels down a chain: each dependency left without users gets a check of
  // its own.
  for (auto* dependency : former) dependency->maybeScheduleDispose();
}

}  // namespace murmel::state::detail
