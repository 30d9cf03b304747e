/*
 * Runs launched coroutine chains and tears them down. prepare() ties a top-level frame to a shared
 * RootState, run() takes it to its first suspension, and tickets bring it back through resume().
 * The flags in RootState settle whether a cancelled chain is destroyed at once or after it
 * suspends; they are not synchronized, so one thread must both resume and cancel a chain.
 */
#include "murmel/async/task.h"

#include <algorithm>

#include "murmel/log/logger.h"

namespace murmel::async {

bool isCancelled(const std::exception_ptr& error) noexcept {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const Cancelled&) {
    return true;
  } catch (...) {
    return false;
  }
}

void logIgnoredError(const std::exception_ptr& error) noexcept {
  try {
    log::Logger::get("error handler").info("silently ignoring error", describe(error));
  } catch (...) {
    // Logging must never turn an ignored error into a crash.
  }
}

namespace detail {

void RootState::cancel() noexcept {
  if (!frame) return;
  // Destroying an executing coroutine is undefined, so this leaves a request that the outermost
  // resume() carries out.
  if (running) {
    cancelRequested = true;
    return;
  }
  // Emptied first, so a cancel() reached from a destructor inside destroy() returns at once.
  auto top = std::exchange(frame, nullptr);
  top.destroy();
}

void resume(std::coroutine_handle<> handle, std::shared_ptr<RootState> root) noexcept {
  if (!root) {
    handle.resume();
    return;
  }
  if (root->finished()) return;  // the chain was destroyed meanwhile
  // A nested resume of the same chain must leave `running` set, because the outer call still has a
  // frame executing.
  const bool outermost = !root->running;
  root->running = true;
  handle.resume();
  if (outermost) {
    root->running = false;
    // If the chain has finished, its promise has already emptied `frame` and cancel() does
    // nothing.
    if (root->cancelRequested) root->cancel();
  }
}

ResumeTicket::ResumeTicket(std::coroutine_handle<> handle, std::shared_ptr<RootState> root)
    : handle_(handle), root_(std::move(root)), context_(ContextRef::current()) {}

ResumeTicket::~ResumeTicket() = default;

void ResumeTicket::post(const std::shared_ptr<ResumeTicket>& ticket) {
  ticket->context_.post([ticket] { ticket->resumeNow(); });
}

void ResumeTicket::resumeNow() noexcept {
  // Taking the handle out lets a ticket resume its coroutine at most once, and not at all after
  // cancel().
  auto handle = std::exchange(handle_, nullptr);
  if (handle) resume(handle, root_);
}

std::shared_ptr<RootState> prepare(Detached detached) {
  auto root = std::make_shared<RootState>();
  root->frame = detached.handle;
  detached.handle.promise().root = root;
  return root;
}

void run(std::shared_ptr<RootState> root) {
  if (root->frame) resume(root->frame, root);
}

}  // namespace detail

void TaskScope::launchHere(detail::Detached detached) {
  std::erase_if(roots_, [](const auto& r) { return r->finished(); });
  auto root = detail::prepare(detached);
  roots_.push_back(root);
  detail::run(std::move(root));  // `this` may be gone from here on
}

void TaskScope::cancelAll() noexcept {
  auto roots = std::exchange(roots_, {});
  for (auto& root : roots) root->cancel();
}

std::size_t TaskScope::active() const noexcept {
  return static_cast<std::size_t>(
      std::count_if(roots_.begin(), roots_.end(), [](const auto& r) { return !r->finished(); }));
}

}  // namespace murmel::async
