#pragma once
// Internal: the live instance of a provider inside a container (its value or notifier, its dependencies,
// listeners and keep-alive links). Included by container.h; not for direct use.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "murmel/async/crash.h"
#include "murmel/state/describe.h"
#include "murmel/state/provider_base.h"
#include "murmel/state/state_notifier.h"

namespace murmel::state {

class Ref;
class ProviderContainer;

namespace detail {

class ElementBase;
struct ContainerCore;

struct ListenerBase {
  virtual ~ListenerBase() = default;
  ElementBase* element = nullptr;  // the element listened to; null once closed or disposed
  ElementBase* owner = nullptr;    // the element whose build registered it (Ref::listen), else null
  std::function<void(std::exception_ptr)> onError;
};

template <typename V>
struct TypedListener : ListenerBase {
  std::function<void(const V* previous, const V& next)> onChange;
};

struct KeepAliveState {
  ElementBase* element = nullptr;  // null once closed, or when the element rebuilt or went away
};

class ElementBase {
 public:
  ElementBase(ProviderContainer& container, ProviderPtr provider);
  virtual ~ElementBase();
  ElementBase(const ElementBase&) = delete;
  ElementBase& operator=(const ElementBase&) = delete;

  [[nodiscard]] const ProviderBase& provider() const noexcept { return *provider_; }
  [[nodiscard]] const ProviderPtr& providerPtr() const noexcept { return provider_; }
  [[nodiscard]] ProviderContainer& container() const noexcept { return container_; }
  [[nodiscard]] Ref& ref() noexcept { return *ref_; }
  [[nodiscard]] const std::exception_ptr& error() const noexcept { return error_; }
  void rethrowIfFailed() const {
    if (error_) std::rethrow_exception(error_);
  }

  // Builds on first use and rebuilds when invalidated or when a watched provider changed.
  void ensureFresh();
  void markDirty();
  void addDependent(ElementBase& dependent, bool notifierOnly);
  void addListener(std::shared_ptr<ListenerBase> listener);
  void removeListener(ListenerBase* listener);
  void addOwnedListener(std::shared_ptr<ListenerBase> listener) { ownedListeners_.push_back(std::move(listener)); }
  void addDisposeCallback(std::function<void()> callback) { disposeCallbacks_.push_back(std::move(callback)); }
  std::shared_ptr<KeepAliveState> addKeepAlive();
  void releaseKeepAlive(KeepAliveState& link);

  [[nodiscard]] bool unused() const noexcept;
  // Asks for an auto-dispose check on a later turn when nothing uses this element.
  void maybeScheduleDispose();
  [[nodiscard]] bool building() const noexcept { return building_; }
  [[nodiscard]] bool disposed() const noexcept { return disposed_; }
  // Ends the element: dispose callbacks, registrations, the value or notifier, observers told.
  void dispose();

  // Scheduling marks, owned by ContainerCore.
  bool scheduledRefresh = false;
  bool scheduledDispose = false;

 protected:
  // Makes the value (or notifier) of a new build and reports it through publish(); may throw.
  virtual void build() = 0;
  // Frees the value or notifier.
  virtual void teardown() noexcept = 0;
  virtual ValueView currentView() const = 0;

  // Calls `make`; an exception becomes this element's error.
  template <typename F>
  void attempt(F&& make) {
    try {
      make();
    } catch (...) {
      error_ = std::current_exception();
    }
  }
  // The creation is over (the value or notifier exists): what follows may read this provider again.
  void created() noexcept { building_ = false; }

  [[nodiscard]] bool reported() const noexcept { return reported_; }
  [[nodiscard]] bool builtBefore() const noexcept { return builtBefore_; }
  [[nodiscard]] const std::vector<std::shared_ptr<ListenerBase>>& listeners() const { return listeners_; }

  // Tells observers and marks dependents after a change (listeners are told by the typed element first).
  void reportAdded();
  void reportUpdated(const ValueView& previous, const ValueView& next);
  void markDependentsDirty(bool notifierReplaced);
  void reportError();

 private:
  void rebuild();
  void endBuildRegistrations(std::vector<ElementBase*>& formerDependencies);
  void propagateMayHaveChanged();
  ContainerCore& core() const;

  ProviderContainer& container_;
  ProviderPtr provider_;
  std::unique_ptr<Ref> ref_;
  std::exception_ptr error_;
  bool builtBefore_ = false;
  bool building_ = false;
  bool dirty_ = true;
  bool mayHaveChanged_ = false;
  bool reported_ = false;
  bool disposed_ = false;
  std::vector<ElementBase*> dependencies_;
  struct Dependent {
    ElementBase* element;
    bool notifierOnly;
  };
  std::vector<Dependent> dependents_;
  std::vector<std::shared_ptr<ListenerBase>> listeners_;
  std::vector<std::shared_ptr<ListenerBase>> ownedListeners_;
  std::vector<std::shared_ptr<KeepAliveState>> keepAlive_;
  std::vector<std::function<void()>> disposeCallbacks_;
};

// An element whose value is a V.
template <typename V>
class Element : public ElementBase {
 public:
  using ElementBase::ElementBase;

  // The current value; rethrows the creation error.
  const V& value() {
    rethrowIfFailed();
    const V* v = current();
    if (v == nullptr) throw std::logic_error("provider has no value");
    return *v;
  }
  void fireTo(TypedListener<V>& listener) {
    if (error()) {
      if (listener.onError) guarded([&] { listener.onError(error()); });
    } else if (const V* v = current()) {
      guarded([&] { listener.onChange(nullptr, *v); });
    }
  }

 protected:
  virtual const V* current() const = 0;
  ValueView currentView() const override {
    const V* v = current();
    return v ? ValueView(*v) : ValueView();
  }

  // After a build: reports the first value, or the change from `previous` (null when there was none).
  void publish(const V* previous, bool notifierReplaced = false) {
    if (error()) {
      reportError();
      return;
    }
    const V& next = *current();
    if (!reported()) {
      reportAdded();
      if (builtBefore()) {  // earlier builds failed: those who waited hear the first value now
        tellListeners(previous, next);
        markDependentsDirty(true);
      }
      return;
    }
    if (previous != nullptr && sameValue(*previous, next)) {
      if (notifierReplaced) markDependentsDirty(true);
      return;
    }
    tellListeners(previous, next);
    reportUpdated(previous ? ValueView(*previous) : ValueView(), ValueView(next));
    markDependentsDirty(notifierReplaced);
  }

  // A change outside a build (a notifier's setState, a future completing).
  void changed(const V* previous, const V& next) {
    if (!reported()) return;
    tellListeners(previous, next);
    reportUpdated(previous ? ValueView(*previous) : ValueView(), ValueView(next));
    markDependentsDirty(false);
  }

 private:
  static bool sameValue(const V& a, const V& b) { return detail::sameValue(a, b); }
  template <typename F>
  static void guarded(F&& f) {
    try {
      f();
    } catch (...) {
      async::reportUncaught(std::current_exception());
    }
  }
  void tellListeners(const V* previous, const V& next) {
    auto snapshot = listeners();
    for (const auto& listener : snapshot) {
      if (listener->element != this) continue;  // closed meanwhile
      auto& typed = static_cast<TypedListener<V>&>(*listener);
      guarded([&] { typed.onChange(previous, next); });
    }
  }
};

}  // namespace detail
}  // namespace murmel::state
