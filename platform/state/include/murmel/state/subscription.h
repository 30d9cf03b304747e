/*
 * Holds a single close callback that runs at most once: an explicit close, a move assignment over
 * the handle or its destruction empties the handle and then calls it.
 */
#pragma once
// RAII handle of a listener registration: closing it (or destroying it) stops the callbacks.

#include <functional>
#include <utility>

namespace murmel::state {

class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> close) : close_(std::move(close)) {}
  Subscription(Subscription&& other) noexcept : close_(std::exchange(other.close_, {})) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      close();
      close_ = std::exchange(other.close_, {});
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { close(); }

  // The callback is taken out before it runs, so a nested or repeated close finds nothing to do.
  // An exception from it would end the program, because of noexcept.
  void close() noexcept {
    if (auto fn = std::exchange(close_, {})) fn();
  }
  [[nodiscard]] bool active() const noexcept { return static_cast<bool>(close_); }

 private:
  std::function<void()> close_;
};

}  // namespace murmel::state
