#pragma once
// StateNotifier<S>: owns one immutable state value and replaces it whole. Listeners hear a change when the
// new state differs (operator== when S has one; without it every setState notifies).
//
//   class CounterNotifier : public state::StateNotifier<int> {
//    public:
//     CounterNotifier() : StateNotifier(0) {}
//     void increment() { setState(state() + 1); }
//   };
//
// Work that outlives a call goes through tasks(): those tasks are destroyed with the notifier, so a reply
// that comes back after the notifier was disposed never touches it. lifetime() gives a token for
// callback APIs (WorkerPool::post and the like).
//
// StateController<T>: the notifier of a StateProvider; anyone may set it.
// AsyncNotifier<T>: a notifier whose state is an AsyncValue<T> filled by build(); the provider calls
// load() once after creating it, and load() again reloads.

#include <functional>
#include <memory>
#include <vector>

#include "murmel/async/crash.h"
#include "murmel/async/lifetime.h"
#include "murmel/async/task.h"
#include "murmel/state/async_value.h"
#include "murmel/state/subscription.h"

namespace murmel::state {

namespace detail {
template <typename S>
bool sameValue(const S& a, const S& b) {
  if constexpr (std::equality_comparable<S>) {
    return a == b;
  } else {
    return false;
  }
}
}  // namespace detail

template <typename S>
class StateNotifier {
 public:
  using State = S;
  // previous is null only for the immediate first call of addListener.
  using Listener = std::function<void(const S* previous, const S& next)>;

  explicit StateNotifier(S initial) : state_(std::move(initial)) {}
  virtual ~StateNotifier() = default;
  StateNotifier(const StateNotifier&) = delete;
  StateNotifier& operator=(const StateNotifier&) = delete;

  [[nodiscard]] const S& state() const noexcept { return state_; }

  Subscription addListener(Listener listener, bool fireImmediately = true) {
    auto entry = std::make_shared<Entry>(Entry{std::move(listener)});
    listeners_.push_back(entry);
    if (fireImmediately) call(*entry, nullptr, state_);
    std::weak_ptr<void> alive = lifetime_.weak();
    return Subscription([this, alive, weak = std::weak_ptr<Entry>(entry)] {
      if (alive.expired()) return;
      std::erase_if(listeners_, [&](const std::shared_ptr<Entry>& e) { return e == weak.lock(); });
    });
  }

  [[nodiscard]] std::weak_ptr<void> lifetime() const { return lifetime_.weak(); }
  async::TaskScope& tasks() noexcept { return tasks_; }

 protected:
  // Replaces the state and tells the listeners, unless the new state equals the old one.
  void setState(S next) {
    if (detail::sameValue(state_, next)) return;
    S previous = std::exchange(state_, std::move(next));
    auto listeners = listeners_;
    for (const auto& entry : listeners) call(*entry, &previous, state_);
  }

 private:
  struct Entry {
    Listener fn;
  };
  static void call(const Entry& entry, const S* previous, const S& next) {
    try {
      entry.fn(previous, next);
    } catch (...) {
      async::reportUncaught(std::current_exception());
    }
  }

  S state_;
  std::vector<std::shared_ptr<Entry>> listeners_;
  async::Lifetime lifetime_;
  async::TaskScope tasks_;  // last member: unfinished tasks are destroyed before anything they use
};

template <typename T>
class StateController : public StateNotifier<T> {
 public:
  explicit StateController(T initial) : StateNotifier<T>(std::move(initial)) {}
  void set(T value) { this->setState(std::move(value)); }
  template <typename F>
  void update(F&& f) {
    this->setState(std::forward<F>(f)(this->state()));
  }
};

template <typename T>
class AsyncNotifier : public StateNotifier<AsyncValue<T>> {
 public:
  using ValueType = T;

  AsyncNotifier() : StateNotifier<AsyncValue<T>>(AsyncValue<T>::loading()) {}

  // Runs build(): the state becomes loading, then its data or its error. A build still running is dropped.
  void load() {
    buildScope_.cancelAll();
    if (!this->state().isLoading()) this->setState(AsyncValue<T>::loading());
    try {
      buildScope_.start(build(), std::function<void(async::Outcome<T>)>([this](async::Outcome<T> outcome) {
                          if (outcome.ok()) {
                            this->setState(AsyncValue<T>::data(std::move(outcome.value())));
                          } else {
                            this->setState(AsyncValue<T>::error(outcome.error()));
                          }
                        }));
    } catch (...) {
      this->setState(AsyncValue<T>::error(std::current_exception()));
    }
  }

 protected:
  virtual async::Task<T> build() = 0;

 private:
  async::TaskScope buildScope_;
};

}  // namespace murmel::state
