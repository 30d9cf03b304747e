#pragma once
// Turning a failing background job into a handled error instead of an exception.
//
//   std::optional<Palette> p = co_await ulo::handleError(loadPalette(), ulo::logErrorHandler);
//   co_await ulo::handleError(player.start());    // a failure is dropped silently
//
// handleError awaits the task (or future); on success it yields the value, on failure it calls the
// callback once with the error and a stack trace (empty: C++ errors carry none) and yields no value.
// A callback that throws makes the returned task fail.

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "murmel/async/promise.h"
#include "murmel/async/task.h"

namespace ulo {

using ErrorCallback = std::function<void(std::exception_ptr error, const std::string& stackTrace)>;

// Logs "silently ignoring error" at info level on the logger "error handler", with the error's text.
// The stack trace is not logged. Never throws.
void logErrorHandler(std::exception_ptr error, const std::string& stackTrace = {}) noexcept;

template <typename T>
murmel::async::Task<std::optional<T>> handleError(murmel::async::Task<T> task, ErrorCallback onError = {}) {
  std::exception_ptr error;
  try {
    co_return co_await std::move(task);
  } catch (...) {
    error = std::current_exception();
  }
  if (onError) onError(error, std::string());
  co_return std::nullopt;
}

inline murmel::async::Task<void> handleError(murmel::async::Task<void> task, ErrorCallback onError = {}) {
  std::exception_ptr error;
  try {
    co_await std::move(task);
    co_return;
  } catch (...) {
    error = std::current_exception();
  }
  if (onError) onError(error, std::string());
}

template <typename T>
murmel::async::Task<std::optional<T>> handleError(murmel::async::Future<T> future,
                                                  ErrorCallback onError = {}) {
  std::exception_ptr error;
  try {
    co_return co_await future;
  } catch (...) {
    error = std::current_exception();
  }
  if (onError) onError(error, std::string());
  co_return std::nullopt;
}

}  // namespace ulo
