#pragma once
// The provider container (scope) and the reference a provider gets while it is created.
//
//   state::ProviderContainer root({sharedPreferencesProvider.overrideWithValue(store)},
//                                 {std::make_shared<ProviderLogger>(log::Logger::root())});
//   const int& n = root.read(counterProvider);                 // builds on first use
//   root.read(counterProvider.notifier()).increment();
//   auto sub = root.listen(counterProvider, [](const int* previous, const int& next) { ... });
//   // or [](const int& next) { ... }; `true` as third argument calls it at once with the current value
//
//   state::ProviderContainer preview(root, {brindleThemeProvider.overrideWithValue(previewTheme)});
//
// Inside a provider's creation (a Ref):
//   ref.watch(p)   value of p; this provider is rebuilt (its notifier made anew) when p changes.
//                  ref.watch(p.notifier()) rebuilds only when p's notifier is made anew.
//   ref.read(p)    value now, no dependency.           ref.listen(p, cb[, fireImmediately])
//   ref.onDispose(fn)  runs before a rebuild and at disposal.
//   ref.keepAlive()    a link that keeps an auto-dispose provider alive until closed.
//   ref.invalidate(p) / ref.invalidateSelf() / ref.refresh(p)
//
// Rules:
// - Listeners hear a change synchronously. Dependents (watchers) are rebuilt on a later main-loop turn, or at
//   once when read before that — a read never sees a stale value.
// - An auto-dispose provider with no listener, no watcher and no open keep-alive link is disposed on a later
//   main-loop turn (so reading and then listening keeps it). Others live as long as their container.
// - A creation error is kept: reading or watching rethrows it; listeners get it through onError.
// - A provider lives in the nearest scope that overrides it (or its family), else in the root scope; its
//   dependencies are looked up from there. Observers of a scope and of its ancestors see it.
// - Main thread only. Child scopes must be destroyed before their parent.
// - read/watch return references into the container: copy what you keep past the next change.

#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "murmel/state/detail/element.h"
#include "murmel/state/observer.h"
#include "murmel/state/provider_base.h"
#include "murmel/state/subscription.h"

namespace murmel::state {

using ErrorCallback = std::function<void(std::exception_ptr)>;

// Keeps an auto-dispose provider alive until close() (or until the provider rebuilds or goes away).
// Copies share the link. Dropping it without closing keeps the provider alive.
class KeepAliveLink {
 public:
  KeepAliveLink() = default;
  explicit KeepAliveLink(std::shared_ptr<detail::KeepAliveState> state) : state_(std::move(state)) {}
  void close();
  [[nodiscard]] bool active() const noexcept { return state_ && state_->element != nullptr; }

 private:
  std::shared_ptr<detail::KeepAliveState> state_;
};

namespace detail {
// Turns cb(const V& next) or cb(const V* previous, const V& next) into the second form.
template <typename V, typename F>
std::function<void(const V*, const V&)> normalizeListener(F&& callback) {
  if constexpr (std::is_invocable_v<F&, const V*, const V&>) {
    return std::forward<F>(callback);
  } else {
    static_assert(std::is_invocable_v<F&, const V&>, "listener must take (const V& next) or (const V*, const V&)");
    return [cb = std::forward<F>(callback)](const V*, const V& next) mutable { cb(next); };
  }
}
}  // namespace detail

class Ref {
 public:
  explicit Ref(detail::ElementBase& element) : element_(element) {}
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;

  template <typename P>
  decltype(auto) watch(const P& provider);
  template <typename P>
  decltype(auto) read(const P& provider);
  template <typename P, typename F>
  void listen(const P& provider, F&& callback, bool fireImmediately = false, ErrorCallback onError = {});
  void onDispose(std::function<void()> callback) { element_.addDisposeCallback(std::move(callback)); }
  KeepAliveLink keepAlive() { return KeepAliveLink(element_.addKeepAlive()); }
  template <typename P>
  void invalidate(const P& provider);
  void invalidateSelf() { element_.markDirty(); }
  template <typename P>
  decltype(auto) refresh(const P& provider);

  [[nodiscard]] ProviderContainer& container() const noexcept { return element_.container(); }
  [[nodiscard]] const ProviderBase& provider() const noexcept { return element_.provider(); }

 private:
  detail::ElementBase& element_;
};

class ProviderContainer {
 public:
  explicit ProviderContainer(std::vector<Override> overrides = {},
                             std::vector<std::shared_ptr<ProviderObserver>> observers = {});
  // A child scope.
  ProviderContainer(ProviderContainer& parent, std::vector<Override> overrides = {},
                    std::vector<std::shared_ptr<ProviderObserver>> observers = {});
  ~ProviderContainer();  // disposes every provider living here
  ProviderContainer(const ProviderContainer&) = delete;
  ProviderContainer& operator=(const ProviderContainer&) = delete;

  template <typename P>
  decltype(auto) read(const P& provider) {
    return P::get(element(provider.identity()));
  }

  template <typename P, typename F>
  Subscription listen(const P& provider, F&& callback, bool fireImmediately = false, ErrorCallback onError = {}) {
    auto listener = attachListener(provider, std::forward<F>(callback), fireImmediately, std::move(onError), nullptr);
    return Subscription([listener] {
      if (listener->element != nullptr) listener->element->removeListener(listener.get());
    });
  }

  // Marks the provider for rebuilding (when it lives); the next read or the next main-loop turn rebuilds it.
  template <typename P>
  void invalidate(const P& provider) {
    invalidateProvider(*provider.identity());
  }
  // Rebuilds now and returns the new value.
  template <typename P>
  decltype(auto) refresh(const P& provider) {
    invalidate(provider);
    return read(provider);
  }

  // Whether the provider currently lives (in the scope it resolves to); never creates it.
  template <typename P>
  [[nodiscard]] bool exists(const P& provider) const {
    return existing(*provider.identity()) != nullptr;
  }

  [[nodiscard]] ProviderContainer* parent() const noexcept { return parent_; }
  // This scope's observers followed by its ancestors'.
  [[nodiscard]] std::vector<std::shared_ptr<ProviderObserver>> allObservers() const;

  // Internal (used by Ref and elements).
  detail::ElementBase& element(const ProviderPtr& provider);
  template <typename P, typename F>
  std::shared_ptr<detail::ListenerBase> attachListener(const P& provider, F&& callback, bool fireImmediately,
                                                       ErrorCallback onError, detail::ElementBase* owner);
  void removeElement(detail::ElementBase& element);
  [[nodiscard]] detail::ContainerCore& core() const noexcept { return *core_; }

 private:
  struct Hash {
    std::size_t operator()(const ProviderBase* p) const { return p->identityHash(); }
  };
  struct Equal {
    bool operator()(const ProviderBase* a, const ProviderBase* b) const { return a->sameIdentity(*b); }
  };

  ProviderContainer& owningScope(const ProviderBase& provider);
  [[nodiscard]] const Override* overrideFor(const ProviderBase& provider) const;
  [[nodiscard]] detail::ElementBase* existing(const ProviderBase& provider) const;
  void invalidateProvider(const ProviderBase& provider);

  ProviderContainer* parent_ = nullptr;
  std::vector<Override> overrides_;
  std::vector<std::shared_ptr<ProviderObserver>> observers_;
  std::shared_ptr<detail::ContainerCore> core_;
  std::unordered_map<const ProviderBase*, std::unique_ptr<detail::ElementBase>, Hash, Equal> elements_;
  std::vector<detail::ElementBase*> creationOrder_;
};

template <typename P, typename F>
std::shared_ptr<detail::ListenerBase> ProviderContainer::attachListener(const P& provider, F&& callback,
                                                                        bool fireImmediately, ErrorCallback onError,
                                                                        detail::ElementBase* owner) {
  using V = typename P::ValueType;
  auto& target = static_cast<detail::Element<V>&>(element(provider.identity()));
  auto listener = std::make_shared<detail::TypedListener<V>>();
  listener->onChange = detail::normalizeListener<V>(std::forward<F>(callback));
  listener->onError = std::move(onError);
  listener->owner = owner;
  target.addListener(listener);
  if (owner != nullptr) owner->addOwnedListener(listener);
  if (fireImmediately) target.fireTo(*listener);
  return listener;
}

template <typename P>
decltype(auto) Ref::watch(const P& provider) {
  auto& target = container().element(provider.identity());
  target.addDependent(element_, P::kNotifierHandle);
  return P::get(target);
}

template <typename P>
decltype(auto) Ref::read(const P& provider) {
  return container().read(provider);
}

template <typename P, typename F>
void Ref::listen(const P& provider, F&& callback, bool fireImmediately, ErrorCallback onError) {
  // The registration belongs to this build: it ends when the provider rebuilds or goes away.
  container().attachListener(provider, std::forward<F>(callback), fireImmediately, std::move(onError), &element_);
}

template <typename P>
void Ref::invalidate(const P& provider) {
  container().invalidate(provider);
}

template <typename P>
decltype(auto) Ref::refresh(const P& provider) {
  return container().refresh(provider);
}

}  // namespace murmel::state
