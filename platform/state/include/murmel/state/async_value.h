#pragma once
// AsyncValue<T>: the state of something that loads — loading, data (a T) or error (with its stack text).
//
//   state.when([](const User& u) { show(u); },
//              [](std::exception_ptr e, const std::string& stack) { showError(e); },
//              [] { showSpinner(); });
//   if (const User* u = state.valueOrNull()) ...
//
// Two values are equal when both are loading, both hold equal data (T must be comparable), or both hold the
// same error object.

#include <concepts>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

#include "murmel/async/crash.h"
#include "murmel/state/describe.h"

namespace murmel::state {

struct AsyncLoading {
  bool operator==(const AsyncLoading&) const = default;
};

template <typename T>
struct AsyncData {
  T value;
  bool operator==(const AsyncData& other) const
    requires std::equality_comparable<T>
  {
    return value == other.value;
  }
};

struct AsyncError {
  std::exception_ptr error;
  std::string stackTrace;
  bool operator==(const AsyncError& other) const { return error == other.error; }
};

template <typename T>
class AsyncValue {
 public:
  using ValueType = T;

  AsyncValue() : state_(AsyncLoading{}) {}
  AsyncValue(AsyncLoading loading) : state_(loading) {}
  AsyncValue(AsyncData<T> data) : state_(std::move(data)) {}
  AsyncValue(AsyncError error) : state_(std::move(error)) {}

  static AsyncValue loading() { return AsyncValue(AsyncLoading{}); }
  static AsyncValue data(T value) { return AsyncValue(AsyncData<T>{std::move(value)}); }
  static AsyncValue error(std::exception_ptr error, std::string stackTrace = {}) {
    return AsyncValue(AsyncError{std::move(error), std::move(stackTrace)});
  }
  // Data from `make()`, or the error it throws.
  template <typename F>
  static AsyncValue guard(F&& make) {
    try {
      return data(std::forward<F>(make)());
    } catch (...) {
      return error(std::current_exception());
    }
  }

  [[nodiscard]] AsyncKind kind() const noexcept {
    return std::holds_alternative<AsyncLoading>(state_)  ? AsyncKind::loading
           : std::holds_alternative<AsyncData<T>>(state_) ? AsyncKind::data
                                                          : AsyncKind::error;
  }
  [[nodiscard]] bool isLoading() const noexcept { return kind() == AsyncKind::loading; }
  [[nodiscard]] bool hasValue() const noexcept { return kind() == AsyncKind::data; }
  [[nodiscard]] bool hasError() const noexcept { return kind() == AsyncKind::error; }

  [[nodiscard]] const T* valueOrNull() const noexcept {
    const auto* data = std::get_if<AsyncData<T>>(&state_);
    return data ? &data->value : nullptr;
  }
  // The data; rethrows the error; std::logic_error while loading.
  [[nodiscard]] const T& value() const {
    if (const auto* data = std::get_if<AsyncData<T>>(&state_)) return data->value;
    if (const auto* failure = std::get_if<AsyncError>(&state_)) std::rethrow_exception(failure->error);
    throw std::logic_error("value of an asynchronous value that is still loading");
  }
  [[nodiscard]] std::exception_ptr error() const noexcept {
    const auto* failure = std::get_if<AsyncError>(&state_);
    return failure ? failure->error : nullptr;
  }
  [[nodiscard]] std::string stackTrace() const {
    const auto* failure = std::get_if<AsyncError>(&state_);
    return failure ? failure->stackTrace : std::string();
  }

  // data(const T&), error(std::exception_ptr, const std::string& stack), loading(); all return the same type.
  template <typename OnData, typename OnError, typename OnLoading>
  decltype(auto) when(OnData&& onData, OnError&& onError, OnLoading&& onLoading) const {
    if (const auto* data = std::get_if<AsyncData<T>>(&state_)) return onData(data->value);
    if (const auto* failure = std::get_if<AsyncError>(&state_)) return onError(failure->error, failure->stackTrace);
    return onLoading();
  }
  // Like when, with the parts themselves: data(const AsyncData<T>&), error(const AsyncError&),
  // loading(const AsyncLoading&).
  template <typename OnData, typename OnError, typename OnLoading>
  decltype(auto) map(OnData&& onData, OnError&& onError, OnLoading&& onLoading) const {
    if (const auto* data = std::get_if<AsyncData<T>>(&state_)) return onData(*data);
    if (const auto* failure = std::get_if<AsyncError>(&state_)) return onError(*failure);
    return onLoading(std::get<AsyncLoading>(state_));
  }
  // The data transformed by `f`; loading and error stay as they are.
  template <typename F>
  auto whenData(F&& f) const -> AsyncValue<std::invoke_result_t<F&, const T&>> {
    using U = std::invoke_result_t<F&, const T&>;
    if (const auto* data = std::get_if<AsyncData<T>>(&state_)) return AsyncValue<U>::data(f(data->value));
    if (const auto* failure = std::get_if<AsyncError>(&state_)) return AsyncValue<U>(*failure);
    return AsyncValue<U>::loading();
  }

  bool operator==(const AsyncValue& other) const
    requires std::equality_comparable<T>
  {
    return state_ == other.state_;
  }

  // For observers and logs.
  [[nodiscard]] std::string runtimeTypeName() const {
    const char* prefix = isLoading() ? "AsyncLoading<" : hasValue() ? "AsyncData<" : "AsyncError<";
    return prefix + typeName<T>() + ">";
  }
  [[nodiscard]] std::string dataText() const {
    const T* data = valueOrNull();
    return data ? describeValue(*data) : std::string();
  }
  [[nodiscard]] std::string toString() const {
    return when([](const T& v) { return "AsyncData(" + describeValue(v) + ")"; },
                [](const std::exception_ptr& e, const std::string&) { return "AsyncError(" + async::describe(e) + ")"; },
                [] { return std::string("AsyncLoading()"); });
  }

 private:
  std::variant<AsyncLoading, AsyncData<T>, AsyncError> state_;
};

}  // namespace murmel::state
