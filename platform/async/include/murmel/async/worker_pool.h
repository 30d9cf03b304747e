#pragma once
// Background jobs. A job is a callable that holds copies of everything it needs (capture by value) and
// returns its result by value; it runs on a worker thread, and the result (or the exception it threw)
// comes back on the main context that submitted it. Jobs must not touch main-thread objects.
//
// Awaitable form (the job named first: a lambda that captures by value, made in the co_await's
// statement, is destroyed twice by GCC 12; see task.h):
//   auto job = [tweets] { return convert(tweets); };
//   auto page = co_await async::WorkerPool::shared().run(std::move(job));
//   // owned: when `owner` has expired by the time the result is back, the result is dropped and the
//   // awaiting task gets Cancelled (which launchers never report as a crash).
//   auto page = co_await pool.run(lifetime_.weak(), std::move(job));
//
// Callback form:
//   pool.post(lifetime_.weak(), [tweets] { return convert(tweets); },
//             [this](Page page) { apply(std::move(page)); },          // not called when owner is gone
//             [this](std::exception_ptr e) { fail(e); });            // optional; default: crash hook
//
// Jobs still queued when the pool is destroyed never run: their awaiters get Cancelled.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

#include "murmel/async/main_context.h"
#include "murmel/async/task.h"

namespace murmel::async {

class WorkerPool {
 public:
  explicit WorkerPool(unsigned threads = 2);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The process-wide pool (two threads). Lives until the process ends.
  static WorkerPool& shared();

  // Blocks until no job is queued or running, or `limit` has passed; true when idle. For an end that must
  // not leave a job running into what comes after it (a test's end before the process exits).
  bool waitUntilIdle(std::chrono::milliseconds limit);

  template <typename Job>
  auto run(Job job) -> Task<std::invoke_result_t<Job&>> {
    return runImpl<std::invoke_result_t<Job&>>(std::nullopt, std::move(job));
  }

  template <typename Job>
  auto run(std::weak_ptr<void> owner, Job job) -> Task<std::invoke_result_t<Job&>> {
    return runImpl<std::invoke_result_t<Job&>>(std::move(owner), std::move(job));
  }

  template <typename Job, typename OnResult>
  void post(std::weak_ptr<void> owner, Job job, OnResult onResult,
            std::function<void(std::exception_ptr)> onError = {}) {
    using R = std::invoke_result_t<Job&>;
    auto context = ContextRef::current();
    auto shared = std::make_shared<Job>(std::move(job));
    enqueue(
        [shared, owner, context, onResult = std::move(onResult), onError = std::move(onError)]() mutable {
          auto outcome = std::make_shared<Outcome<R>>(invokeJob<R>(*shared));
          context.post([owner, outcome, onResult = std::move(onResult), onError = std::move(onError)]() mutable {
            if (owner.expired()) return;  // the result belongs to something that no longer exists
            if (!outcome->ok()) {
              if (onError) {
                onError(outcome->error());
              } else {
                reportUncaught(outcome->error());
              }
              return;
            }
            if constexpr (std::is_void_v<R>) {
              onResult();
            } else {
              onResult(std::move(outcome->value()));
            }
          });
        },
        [] {});
  }

 private:
  template <typename R, typename Job>
  static Outcome<R> invokeJob(Job& job) {
    try {
      if constexpr (std::is_void_v<R>) {
        job();
        return Outcome<R>::success();
      } else {
        return Outcome<R>::success(job());
      }
    } catch (...) {
      return Outcome<R>::failure(std::current_exception());
    }
  }

  template <typename R>
  struct JobState {
    std::optional<Outcome<R>> outcome;  // written by the worker before the ticket is posted
  };

  template <typename R, typename Job>
  struct JobAwaiter {
    WorkerPool* pool;
    std::shared_ptr<Job> job;
    std::optional<std::weak_ptr<void>> owner;
    std::shared_ptr<JobState<R>> state = std::make_shared<JobState<R>>();
    std::shared_ptr<detail::ResumeTicket> ticket;

    JobAwaiter(WorkerPool* p, std::shared_ptr<Job> j, std::optional<std::weak_ptr<void>> o)
        : pool(p), job(std::move(j)), owner(std::move(o)) {}
    JobAwaiter(JobAwaiter&&) noexcept = default;
    ~JobAwaiter() {
      if (ticket) ticket->cancel();
    }
    bool await_ready() const noexcept { return false; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> handle) {
      ticket = std::make_shared<detail::ResumeTicket>(handle);
      pool->enqueue(
          [job = job, state = state, ticket = ticket] {
            state->outcome.emplace(invokeJob<R>(*job));
            detail::ResumeTicket::post(ticket);
          },
          [state = state, ticket = ticket] {
            state->outcome.emplace(Outcome<R>::failure(std::make_exception_ptr(Cancelled())));
            detail::ResumeTicket::post(ticket);
          });
    }
    R await_resume() {
      if (owner && owner->expired()) throw Cancelled();
      if constexpr (std::is_void_v<R>) {
        state->outcome->value();
      } else {
        return std::move(state->outcome->value());
      }
    }
  };

  template <typename R, typename Job>
  Task<R> runImpl(std::optional<std::weak_ptr<void>> owner, Job job) {
    co_return co_await JobAwaiter<R, Job>(this, std::make_shared<Job>(std::move(job)), std::move(owner));
  }

  // `work` runs on a worker; `dropped` runs (on the destroying thread) instead when the pool goes first.
  void enqueue(std::function<void()> work, std::function<void()> dropped);
  void workerLoop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::size_t running_ = 0;
  std::deque<std::pair<std::function<void()>, std::function<void()>>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace murmel::async
