#pragma once
// Everything a generated model header includes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <memory>

#include "tarvix/runtime/codec_fwd.h"
#include "tarvix/runtime/errors.h"
#include "tarvix/runtime/enum_support.h"
#include "tarvix/runtime/ref.h"
#include "tarvix/runtime/values.h"

namespace tarvix::codec {
class TextWriter;

// Holds a nested builder, made with its defaults on first access.
template <class B>
class Nested {
 public:
  Nested() = default;
  Nested(B builder) : ptr_(std::make_unique<B>(std::move(builder))) {}  // NOLINT: implicit by design
  Nested(const Nested& o) : ptr_(o.ptr_ ? std::make_unique<B>(*o.ptr_) : nullptr) {}
  Nested(Nested&&) noexcept = default;
  Nested& operator=(const Nested& o) {
    if (this != &o) ptr_ = o.ptr_ ? std::make_unique<B>(*o.ptr_) : nullptr;
    return *this;
  }
  Nested& operator=(Nested&&) noexcept = default;
  Nested& operator=(B builder) {
    ptr_ = std::make_unique<B>(std::move(builder));
    return *this;
  }

  B& operator*() { return get(); }
  B* operator->() { return &get(); }
  B& get() {
    if (!ptr_) ptr_ = std::make_unique<B>();
    return *ptr_;
  }
  // Whether the builder was ever set or touched.
  [[nodiscard]] bool exists() const { return ptr_ != nullptr; }
  // The builder, or a fresh one when it was never touched (building reads without creating).
  [[nodiscard]] B current() const { return ptr_ ? *ptr_ : B(); }
  void reset() { ptr_.reset(); }

 private:
  std::unique_ptr<B> ptr_;
};

// Collects the failures of one build: the first failing nested member wins over the first unset
// required member, whatever their order, as building reports nested failures first.
class BuildFailures {
 public:
  void nullField(std::string_view model, std::string_view member);
  void nested(std::string_view model, std::string_view member, std::string_view innerText);
  void throwIfAny() const;

 private:
  std::optional<CodecError> null_;
  std::optional<CodecError> nested_;
};

}  // namespace tarvix::codec
