/*
 * Runs queued jobs on a fixed set of threads that share one mutex-guarded queue and a count of
 * running jobs. Each entry pairs the work with a callback that is called in its place when the
 * pool stops before a thread takes it.
 */
#include "murmel/async/worker_pool.h"

namespace murmel::async {

WorkerPool::WorkerPool(unsigned threads) {
  if (threads == 0) threads = 1;
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { workerLoop(); });
}

WorkerPool::~WorkerPool() {
  // Takes the unstarted jobs under the lock, so their callbacks run after the joins and without
  // the mutex held.
  decltype(queue_) leftover;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    leftover.swap(queue_);
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
  for (auto& job : leftover) job.second();
}

WorkerPool& WorkerPool::shared() {
  // Never destroyed: jobs may still be queued while the process exits.
  static auto* pool = new WorkerPool(2);
  return *pool;
}

void WorkerPool::enqueue(std::function<void()> work, std::function<void()> dropped) {
  {
    std::lock_guard lock(mutex_);
    if (!stopping_) {
      queue_.emplace_back(std::move(work), std::move(dropped));
      wake_.notify_one();
      return;
    }
  }
  dropped();
}

void WorkerPool::workerLoop() {
  for (;;) {
    std::function<void()> work;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping
      work = std::move(queue_.front().first);
      queue_.pop_front();
      // Raised under the same lock as the pop, so waitUntilIdle cannot see an empty queue and a
      // zero count while this job is in hand.
      ++running_;
    }
    work();  // jobs catch their own exceptions (invokeJob)
    work = nullptr;  // what the job held goes before it counts as done
    {
      std::lock_guard lock(mutex_);
      --running_;
    }
    idle_.notify_all();
  }
}

bool WorkerPool::waitUntilIdle(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, limit, [this] { return queue_.empty() && running_ == 0; });
}

}  // namespace murmel::async
