/*
 * Finds or creates the element that holds a provider's value, and runs deferred dispose checks and
 * rebuilds. A lookup walks from the asking container up to the nearest scope with a matching
 * override, or to the root. A root and its child scopes share one core, whose two queues hold raw
 * element pointers, so a disposed element must leave them through forget() before it is freed.
 * Several requests share one posted flush, which runs until both queues are empty.
 */
#include "murmel/state/container.h"

#include <algorithm>

#include "container_core.h"

namespace murmel::state {

namespace detail {

void ContainerCore::scheduleRefresh(ElementBase& element) {
  if (!element.scheduledRefresh) {
    element.scheduledRefresh = true;
    toRefresh.push_back(&element);
  }
  post();
}

void ContainerCore::scheduleDisposeCheck(ElementBase& element) {
  if (!element.scheduledDispose) {
    element.scheduledDispose = true;
    toCheck.push_back(&element);
  }
  post();
}

void ContainerCore::forget(ElementBase& element) {
  std::erase(toRefresh, &element);
  std::erase(toCheck, &element);
  element.scheduledRefresh = false;
  element.scheduledDispose = false;
}

void ContainerCore::post() {
  // During a flush nothing needs posting, because the running loop picks up newly queued elements
  // before it ends.
  if (posted || flushing) return;
  posted = true;
  // The weak reference lets the core go away with its containers while a flush is still posted;
  // the callback then does nothing.
  context.post([weak = weak_from_this()] {
    if (auto core = weak.lock()) {
      core->posted = false;
      core->flush();
    }
  });
}

void ContainerCore::flush() {
  flushing = true;
  // One element at a time: handling one may dispose, schedule or forget others.
  for (;;) {
    // Dispose checks come before refreshes, so an unused auto-dispose element is removed, and its
    // queued refresh forgotten, instead of being rebuilt.
    if (!toCheck.empty()) {
      ElementBase* element = toCheck.front();
      toCheck.erase(toCheck.begin());
      element->scheduledDispose = false;
      // Tested again here, since a listener, dependent or keep-alive may have arrived after the
      // check was queued.
      if (element->provider().autoDispose() && element->unused()) element->container().removeElement(*element);
      continue;
    }
    if (!toRefresh.empty()) {
      ElementBase* element = toRefresh.front();
      toRefresh.erase(toRefresh.begin());
      element->scheduledRefresh = false;
      async::runGuarded([element] { element->ensureFresh(); });
      continue;
    }
    break;
  }
  flushing = false;
}

}  // namespace detail

void KeepAliveLink::close() {
  if (state_ && state_->element != nullptr) state_->element->releaseKeepAlive(*state_);
}

ProviderContainer::ProviderContainer(std::vector<Override> overrides,
                                     std::vector<std::shared_ptr<ProviderObserver>> observers)
    : overrides_(std::move(overrides)),
      observers_(std::move(observers)),
      core_(std::make_shared<detail::ContainerCore>()) {}

// The parent is kept as a plain pointer and must outlive this scope.
ProviderContainer::ProviderContainer(ProviderContainer& parent, std::vector<Override> overrides,
                                     std::vector<std::shared_ptr<ProviderObserver>> observers)
    : parent_(&parent), overrides_(std::move(overrides)), observers_(std::move(observers)), core_(parent.core_) {}

ProviderContainer::~ProviderContainer() {
  // Newest first, so that dependents mostly go before what they depend on.
  while (!creationOrder_.empty()) removeElement(*creationOrder_.back());
}

std::vector<std::shared_ptr<ProviderObserver>> ProviderContainer::allObservers() const {
  std::vector<std::shared_ptr<ProviderObserver>> all;
  for (const ProviderContainer* scope = this; scope != nullptr; scope = scope->parent_) {
    all.insert(all.end(), scope->observers_.begin(), scope->observers_.end());
  }
  return all;
}

const Override* ProviderContainer::overrideFor(const ProviderBase& provider) const {
  for (const auto& entry : overrides_) {
    if (entry.matches(provider)) return &entry;
  }
  return nullptr;
}

ProviderContainer& ProviderContainer::owningScope(const ProviderBase& provider) {
  ProviderContainer* scope = this;
  for (; scope != nullptr; scope = scope->parent_) {
    if (scope->overrideFor(provider) != nullptr) return *scope;
    // Stopping at the root keeps scope non-null, so a provider without an override in the chain
    // lives in the root.
    if (scope->parent_ == nullptr) break;
  }
  return *scope;
}

detail::ElementBase* ProviderContainer::existing(const ProviderBase& provider) const {
  auto& scope = const_cast<ProviderContainer*>(this)->owningScope(provider);
  auto it = scope.elements_.find(&provider);
  // An element stays in the map while its dispose() runs; the disposed test hides it from lookups
  // made meanwhile.
  return it == scope.elements_.end() || it->second->disposed() ? nullptr : it->second.get();
}

detail::ElementBase& ProviderContainer::element(const ProviderPtr& provider) {
  ProviderContainer& scope = owningScope(*provider);
  if (auto it = scope.elements_.find(provider.get()); it != scope.elements_.end()) {
    it->second->ensureFresh();
    return *it->second;
  }
  const Override* replaced = scope.overrideFor(*provider);
  // The replacement makes the element, but it is stored under the requested provider, so later
  // lookups with that one find it.
  const ProviderPtr maker = replaced != nullptr ? replaced->replacementFor(*provider) : provider;
  auto created = maker->createElement(scope, provider);
  detail::ElementBase& element = *created;
  // Stored before its first build, so a provider that reaches itself finds this element and gets
  // the cycle error instead of creating another.
  scope.elements_.emplace(provider.get(), std::move(created));
  scope.creationOrder_.push_back(&element);
  element.ensureFresh();
  // A plain read leaves the new element without users, so an auto-dispose one needs its check
  // queued here.
  element.maybeScheduleDispose();
  return element;
}

void ProviderContainer::removeElement(detail::ElementBase& element) {
  element.dispose();
  std::erase(creationOrder_, &element);
  const ProviderPtr identity = element.providerPtr();  // keeps the key alive through the erase
  // This drops the owning entry, so the element reference must not be used afterwards.
  elements_.erase(identity.get());
}

void ProviderContainer::invalidateProvider(const ProviderBase& provider) {
  if (auto* element = existing(provider)) element->markDirty();
}

}  // namespace murmel::state
