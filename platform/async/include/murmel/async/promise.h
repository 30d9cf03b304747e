#pragma once
// Promise<T> / Future<T>: the bridge from callback APIs (libsoup, GIO async calls, other threads) to
// co_await. The Promise is the completing side; copy it into the callback. The Future is awaited.
//
//   async::Task<std::string> fetch() {
//     async::Promise<std::string> promise;
//     startSomething([promise](std::string body) mutable { promise.setValue(std::move(body)); },
//                    [promise](std::exception_ptr e) mutable { promise.setError(e); });
//     co_return co_await promise.future();
//   }
//
// The first completion wins; later ones return false and are dropped. When every copy of a Promise is gone
// without a completion, the future fails with BrokenPromise (a waiter never hangs on a lost callback).
// Completing is safe from any thread; the waiter resumes on its own main context on a later turn.
// A Future of a copyable T may be awaited by several tasks; a Future of a move-only T by one.

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "murmel/async/task.h"

namespace murmel::async {

struct BrokenPromise : std::runtime_error {
  BrokenPromise() : std::runtime_error("promise dropped without a result") {}
};

namespace detail {

template <typename T>
struct PromiseState {
  using Stored = std::conditional_t<std::is_void_v<T>, char, T>;
  mutable std::mutex mutex;
  bool done = false;
  std::optional<Stored> value;
  std::exception_ptr error;
  std::vector<std::shared_ptr<ResumeTicket>> waiters;

  template <typename... Args>
  bool complete(std::exception_ptr failure, Args&&... args) {
    std::vector<std::shared_ptr<ResumeTicket>> toWake;
    {
      std::lock_guard lock(mutex);
      if (done) return false;
      done = true;
      if (failure) {
        error = std::move(failure);
      } else {
        value.emplace(std::forward<Args>(args)...);
      }
      toWake.swap(waiters);
    }
    for (auto& ticket : toWake) ResumeTicket::post(ticket);
    return true;
  }
};

// Breaks the promise when the last completer copy goes without a result. Never copied.
template <typename T>
struct CompleterGuard {
  explicit CompleterGuard(std::shared_ptr<PromiseState<T>> s) : state(std::move(s)) {}
  CompleterGuard(const CompleterGuard&) = delete;
  CompleterGuard& operator=(const CompleterGuard&) = delete;
  ~CompleterGuard() { state->complete(std::make_exception_ptr(BrokenPromise())); }
  std::shared_ptr<PromiseState<T>> state;
};

}  // namespace detail

template <typename T>
class Future {
 public:
  explicit Future(std::shared_ptr<detail::PromiseState<T>> state) : state_(std::move(state)) {}

  [[nodiscard]] bool ready() const {
    std::lock_guard lock(state_->mutex);
    return state_->done;
  }

  struct Awaiter {
    std::shared_ptr<detail::PromiseState<T>> state;
    std::shared_ptr<detail::ResumeTicket> ticket;
    Awaiter(std::shared_ptr<detail::PromiseState<T>> s) : state(std::move(s)) {}
    Awaiter(Awaiter&&) noexcept = default;
    ~Awaiter() {
      if (ticket) ticket->cancel();
    }
    bool await_ready() const {
      std::lock_guard lock(state->mutex);
      return state->done;
    }
    template <typename P>
    bool await_suspend(std::coroutine_handle<P> handle) {
      std::lock_guard lock(state->mutex);
      if (state->done) return false;
      ticket = std::make_shared<detail::ResumeTicket>(handle);
      state->waiters.push_back(ticket);
      return true;
    }
    T await_resume() {
      std::lock_guard lock(state->mutex);
      if (state->error) std::rethrow_exception(state->error);
      if constexpr (std::is_void_v<T>) {
        return;
      } else if constexpr (std::is_copy_constructible_v<T>) {
        return *state->value;
      } else {
        return std::move(*state->value);
      }
    }
  };

  Awaiter operator co_await() const noexcept { return Awaiter(state_); }

 private:
  std::shared_ptr<detail::PromiseState<T>> state_;
};

template <typename T = void>
class Promise {
 public:
  Promise()
      : state_(std::make_shared<detail::PromiseState<T>>()),
        guard_(std::make_shared<detail::CompleterGuard<T>>(state_)) {}

  [[nodiscard]] Future<T> future() const { return Future<T>(state_); }

  template <typename U = T>
    requires(!std::is_void_v<U>)
  bool setValue(U value) {
    return state_->complete(nullptr, std::move(value));
  }
  template <typename U = T>
    requires std::is_void_v<U>
  bool setValue() {
    return state_->complete(nullptr, char{});
  }
  bool setError(std::exception_ptr error) {
    if (!error) error = std::make_exception_ptr(std::logic_error("empty error"));
    return state_->complete(std::move(error));
  }
  template <typename E>
  bool setException(E error) {
    return setError(std::make_exception_ptr(std::move(error)));
  }

  [[nodiscard]] bool done() const {
    std::lock_guard lock(state_->mutex);
    return state_->done;
  }

 private:
  std::shared_ptr<detail::PromiseState<T>> state_;
  std::shared_ptr<detail::CompleterGuard<T>> guard_;
};

}  // namespace murmel::async
