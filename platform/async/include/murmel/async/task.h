#pragma once
// Task<T>: the coroutine type of the application. A task is lazy (it starts when awaited or launched),
// move-only, and resumes on the main context it runs on: every awaitable of this layer (Promise futures,
// delay, worker jobs) hands the continuation back to the context that was current when it suspended.
// Exceptions travel to the awaiter.
//
//   async::Task<int> answer() { co_await async::delay(std::chrono::seconds(1)); co_return 42; }
//   async::Task<void> caller() { int n = co_await answer(); ... }
//
// Launching from plain code:
//   async::spawn(caller());                         // an error nobody handles goes to the crash hook
//   async::fireAndForget(refresh());                // an error is logged "silently ignoring error"
//   async::start(answer(), [](async::Outcome<int> o) { if (o.ok()) use(o.value()); });
//
// Compiler pitfall (GCC 12): some temporaries made in the same statement as a co_await are destroyed twice:
// an aggregate or lambda that owns resources (a struct without constructors holding strings, a lambda capturing
// a vector..., `= {}` default arguments of such structs) and any class value chosen by ?:, constructors or not
// (`ids ? ids : std::make_shared<...>()` released a shared_ptr once too often). Name such a value first:
//   auto job = [rows] { return convert(rows); };          // not: co_await pool.run([rows] { ... });
//   auto page = co_await pool.run(std::move(job));
// (a struct argument may get a constructor instead). scripts/check-coroutine-temporaries finds each of these
// there, through macros that await too.
//
// A lambda coroutine keeps its captures in the closure, not in the frame: the closure must outlive the
// task (true for provider creators, which the provider keeps; not for a temporary lambda).
//
// Coroutine parameters are taken by value; no reference may be used after a suspension point unless its
// owner is known to be alive. Objects that start tasks touching `this` keep a TaskScope member: destroying
// the scope destroys its unfinished tasks at their suspension points, so they never resume into a dead
// object (a task that is running right now is destroyed when it next suspends).

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "murmel/async/crash.h"
#include "murmel/async/main_context.h"

namespace murmel::async {

// The error of work whose result was dropped because its owner is gone. Never reported as a crash.
struct Cancelled : std::exception {
  [[nodiscard]] const char* what() const noexcept override { return "cancelled"; }
};

[[nodiscard]] bool isCancelled(const std::exception_ptr& error) noexcept;

// Writes "silently ignoring error" with the error's text at level info on the logger "error handler".
void logIgnoredError(const std::exception_ptr& error) noexcept;

// The result of a finished task: a value or an error.
template <typename T>
class Outcome {
 public:
  static Outcome success(T value) {
    Outcome o;
    o.value_.emplace(std::move(value));
    return o;
  }
  static Outcome failure(std::exception_ptr error) {
    Outcome o;
    o.error_ = std::move(error);
    return o;
  }
  [[nodiscard]] bool ok() const noexcept { return value_.has_value(); }
  // The value; rethrows the error.
  T& value() {
    if (error_) std::rethrow_exception(error_);
    return *value_;
  }
  [[nodiscard]] const std::exception_ptr& error() const noexcept { return error_; }

 private:
  Outcome() = default;
  std::optional<T> value_;
  std::exception_ptr error_;
};

template <>
class Outcome<void> {
 public:
  static Outcome success() { return Outcome(); }
  static Outcome failure(std::exception_ptr error) {
    Outcome o;
    o.error_ = std::move(error);
    return o;
  }
  [[nodiscard]] bool ok() const noexcept { return !error_; }
  void value() const {
    if (error_) std::rethrow_exception(error_);
  }
  [[nodiscard]] const std::exception_ptr& error() const noexcept { return error_; }

 private:
  Outcome() = default;
  std::exception_ptr error_;
};

template <typename T = void>
class Task;

namespace detail {

// One launched chain of coroutines (the top-level task and everything it awaits).
struct RootState {
  std::coroutine_handle<> frame;  // the top-level frame; empty once finished or destroyed
  bool running = false;           // some frame of the chain is executing right now
  bool cancelRequested = false;   // destroy at the next suspension

  // Destroys the chain now when it is suspended, else as soon as it suspends.
  void cancel() noexcept;
  [[nodiscard]] bool finished() const noexcept { return !frame; }
};

// Resumes `handle`, a frame of the chain `root` (which may be null for frames outside any chain).
void resume(std::coroutine_handle<> handle, std::shared_ptr<RootState> root) noexcept;

template <typename P>
std::shared_ptr<RootState> rootOf(std::coroutine_handle<P> handle) noexcept {
  if constexpr (requires { handle.promise().root; }) {
    return handle.promise().root;
  } else {
    return nullptr;
  }
}

// A suspended coroutine waiting for something that completes on another turn or thread. The awaiter owns
// it; its destructor calls cancel() so a completion that comes after the frame was destroyed is ignored.
class ResumeTicket {
 public:
  template <typename P>
  explicit ResumeTicket(std::coroutine_handle<P> handle) : ResumeTicket(handle, rootOf(handle)) {}
  ResumeTicket(std::coroutine_handle<> handle, std::shared_ptr<RootState> root);
  ~ResumeTicket();
  ResumeTicket(const ResumeTicket&) = delete;
  ResumeTicket& operator=(const ResumeTicket&) = delete;

  // Resumes on the context captured at construction, on a later turn. Safe from any thread.
  static void post(const std::shared_ptr<ResumeTicket>& ticket);
  // Resumes now (the caller is on the right context).
  void resumeNow() noexcept;
  void cancel() noexcept { handle_ = nullptr; }

 private:
  std::coroutine_handle<> handle_;
  std::shared_ptr<RootState> root_;
  ContextRef context_;
};

struct PromiseBase {
  std::coroutine_handle<> continuation;
  std::shared_ptr<RootState> root;
  std::exception_ptr error;

  std::suspend_always initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <typename P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> self) noexcept {
      auto next = self.promise().continuation;
      return next ? next : std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { error = std::current_exception(); }
};

template <typename T>
struct TaskPromise : PromiseBase {
  std::optional<T> value;
  Task<T> get_return_object() noexcept;
  template <typename U>
  void return_value(U&& v) {
    value.emplace(std::forward<U>(v));
  }
  T takeResult() {
    if (error) std::rethrow_exception(error);
    return std::move(*value);
  }
};

template <>
struct TaskPromise<void> : PromiseBase {
  Task<void> get_return_object() noexcept;
  void return_void() noexcept {}
  void takeResult() {
    if (error) std::rethrow_exception(error);
  }
};

}  // namespace detail

template <typename T>
class [[nodiscard]] Task {
 public:
  using promise_type = detail::TaskPromise<T>;
  using value_type = T;

  Task() noexcept = default;
  explicit Task(std::coroutine_handle<promise_type> handle) noexcept : handle_(handle) {}
  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Task() { reset(); }

  [[nodiscard]] bool valid() const noexcept { return static_cast<bool>(handle_); }

  struct Awaiter {
    std::coroutine_handle<promise_type> handle;
    bool await_ready() const noexcept { return !handle || handle.done(); }
    template <typename P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> awaiting) noexcept {
      handle.promise().continuation = awaiting;
      handle.promise().root = detail::rootOf(awaiting);
      return handle;
    }
    T await_resume() {
      if (!handle) throw std::logic_error("awaiting an empty task");
      return handle.promise().takeResult();
    }
  };

  // Awaiting starts the task; the awaiter continues when it has finished. A task is awaited once.
  Awaiter operator co_await() && noexcept { return Awaiter{handle_}; }

 private:
  void reset() noexcept {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  std::coroutine_handle<promise_type> handle_;
};

template <typename T>
Task<T> detail::TaskPromise<T>::get_return_object() noexcept {
  return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}
inline Task<void> detail::TaskPromise<void>::get_return_object() noexcept {
  return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}

// Completed tasks, for code that must return a Task but has the answer at hand.
template <typename T>
Task<T> ready(T value) {
  co_return value;
}
inline Task<void> ready() { co_return; }
template <typename T = void>
Task<T> failed(std::exception_ptr error) {
  co_await std::suspend_never{};
  std::rethrow_exception(error);
}

namespace detail {

// The top-level frame of a launched chain. It owns itself and frees itself when done.
struct Detached {
  struct promise_type {
    std::shared_ptr<RootState> root;
    Detached get_return_object() noexcept {
      return Detached{std::coroutine_handle<promise_type>::from_promise(*this)};
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { reportUncaught(std::current_exception()); }
    ~promise_type() {
      if (root) root->frame = nullptr;
    }
  };
  std::coroutine_handle<promise_type> handle;
};

// A chain ready to run (prepare), running it up to its first suspension (run), or both (launch).
std::shared_ptr<RootState> prepare(Detached detached);
void run(std::shared_ptr<RootState> root);
inline void launch(Detached detached) { run(prepare(detached)); }

template <typename T, typename Done>
Detached runDetached(Task<T> task, Done done) {
  std::exception_ptr error;
  if constexpr (std::is_void_v<T>) {
    try {
      co_await std::move(task);
    } catch (...) {
      error = std::current_exception();
    }
    done(error ? Outcome<void>::failure(error) : Outcome<void>::success());
  } else {
    std::optional<T> value;
    try {
      value.emplace(co_await std::move(task));
    } catch (...) {
      error = std::current_exception();
    }
    done(error ? Outcome<T>::failure(error) : Outcome<T>::success(std::move(*value)));
  }
}

template <typename T>
auto reportingDone() {
  return [](Outcome<T> outcome) {
    if (outcome.error() && !isCancelled(outcome.error())) reportUncaught(outcome.error());
  };
}

template <typename T>
auto ignoringDone() {
  return [](Outcome<T> outcome) {
    if (outcome.error() && !isCancelled(outcome.error())) logIgnoredError(outcome.error());
  };
}

}  // namespace detail

// Runs `task` now (up to its first suspension) and calls `done` with its outcome when it finishes.
// Anything `done` throws goes to the crash hook.
template <typename T>
void start(Task<T> task, std::type_identity_t<std::function<void(Outcome<T>)>> done) {
  detail::launch(detail::runDetached(std::move(task), std::move(done)));
}

// Runs `task`; an error it ends with goes to the crash hook (the process goes on).
template <typename T>
void spawn(Task<T> task) {
  detail::launch(detail::runDetached(std::move(task), detail::reportingDone<T>()));
}

// Runs `task` whose failure does not matter: an error is logged as "silently ignoring error" and dropped.
template <typename T>
void fireAndForget(Task<T> task) {
  detail::launch(detail::runDetached(std::move(task), detail::ignoringDone<T>()));
}

// Owns the tasks it launches: destroying the scope (or cancelAll) destroys every unfinished one at its
// suspension point, so none of them resumes afterwards. Keep it as the LAST member of the object the tasks
// use, so it goes first. Main thread only.
class TaskScope {
 public:
  TaskScope() = default;
  ~TaskScope() { cancelAll(); }
  TaskScope(const TaskScope&) = delete;
  TaskScope& operator=(const TaskScope&) = delete;

  template <typename T>
  void start(Task<T> task, std::type_identity_t<std::function<void(Outcome<T>)>> done) {
    launchHere(detail::runDetached(std::move(task), std::move(done)));
  }
  template <typename T>
  void spawn(Task<T> task) {
    launchHere(detail::runDetached(std::move(task), detail::reportingDone<T>()));
  }
  template <typename T>
  void fireAndForget(Task<T> task) {
    launchHere(detail::runDetached(std::move(task), detail::ignoringDone<T>()));
  }

  void cancelAll() noexcept;
  // Number of tasks launched here that have not finished.
  [[nodiscard]] std::size_t active() const noexcept;

 private:
  // Registers the chain before it runs: the task may destroy this scope in its first steps.
  void launchHere(detail::Detached detached);
  std::vector<std::shared_ptr<detail::RootState>> roots_;
};

}  // namespace murmel::async
