/*
 * Hands uncaught errors to a replaceable process-wide hook, or logs them as severe when none is
 * set. A mutex guards the hook, so it can be replaced on one thread while another reports.
 */
#include "murmel/async/crash.h"

#include <mutex>

#include "murmel/log/logger.h"

namespace murmel::async {
namespace {

std::mutex& hookMutex() {
  static std::mutex mutex;
  return mutex;
}

CrashHook& currentHook() {
  static CrashHook hook;
  return hook;
}

void defaultHook(const std::exception_ptr& error, const std::string& stackTrace) {
  log::Logger::get("crash").severe("uncaught error", describe(error), stackTrace);
}

}  // namespace

CrashHook setCrashReportHook(CrashHook hook) {
  std::lock_guard lock(hookMutex());
  CrashHook previous = std::move(currentHook());
  currentHook() = std::move(hook);
  return previous;
}

void reportUncaught(std::exception_ptr error, std::string_view stackTrace) noexcept {
  try {
    CrashHook hook;
    {
      // Copies the hook so that it runs without the lock; a hook that called setCrashReportHook()
      // or reported another error would otherwise lock this non-recursive mutex twice.
      std::lock_guard lock(hookMutex());
      hook = currentHook();
    }
    std::string stack(stackTrace);
    if (hook) {
      hook(error, stack);
    } else {
      defaultHook(error, stack);
    }
  } catch (...) {
    // A failing hook must not take the process down with it.
  }
}

std::string describe(const std::exception_ptr& error) {
  // Rethrowing a null exception_ptr is undefined, so null is answered first.
  if (!error) return "no error";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace murmel::async
