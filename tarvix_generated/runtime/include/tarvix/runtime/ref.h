#pragma once
// Ref<T>: a shared, immutable model value with value equality. Nested models are held this way so
// that copying a decoded reply (or handing a tweet to a worker) copies pointers, not trees, and so
// that models can nest themselves (a tweet quotes a tweet). A required nested member is never null
// once built or decoded; an optional one is null when absent.

#include <memory>
#include <type_traits>
#include <utility>

namespace tarvix {

template <class T>
class Ref {
 public:
  using element_type = T;

  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: implicit by design
  Ref(T value) : ptr_(std::make_shared<const T>(std::move(value))) {}  // NOLINT: implicit by design
  explicit Ref(std::shared_ptr<const T> ptr) : ptr_(std::move(ptr)) {}

  [[nodiscard]] const T& operator*() const { return *ptr_; }
  [[nodiscard]] const T* operator->() const { return ptr_.get(); }
  [[nodiscard]] const T* get() const { return ptr_.get(); }
  [[nodiscard]] const std::shared_ptr<const T>& shared() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  [[nodiscard]] bool has_value() const { return ptr_ != nullptr; }

  friend bool operator==(const Ref& a, const Ref& b) {
    if (a.ptr_ == b.ptr_) return true;
    if (!a.ptr_ || !b.ptr_) return false;
    return *a.ptr_ == *b.ptr_;
  }

 private:
  std::shared_ptr<const T> ptr_;
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

}  // namespace tarvix
