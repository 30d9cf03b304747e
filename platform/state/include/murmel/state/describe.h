#pragma once
// Type names and text forms of values, for observers and log lines (the provider logger prints them).
//
//   state::typeName<TimelineState>()      -> "TimelineState" (namespaces dropped)
//   state::runtimeTypeName(value)          -> the active alternative of a variant, "AsyncData<int>", ...
//   state::describeValue(value)            -> value.toString() when it has one, else operator<<, else the
//                                            runtime type name
//
// Specialise state::TypeName<T> for a nicer name of a type.
// ValueView is a non-owning, type-erased look at a value that an observer receives.

#include <concepts>
#include <exception>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <variant>

namespace murmel::state {

// What an asynchronous value currently holds; `none` for values that are not asynchronous.
enum class AsyncKind { none, loading, data, error };

namespace detail {
// The demangled name with every namespace qualifier removed.
std::string shortTypeName(const std::type_info& type);
}  // namespace detail

template <typename T>
struct TypeName {
  static std::string get() { return detail::shortTypeName(typeid(T)); }
};
template <>
struct TypeName<std::string> {
  static std::string get() { return "String"; }
};

template <typename T>
std::string typeName() {
  return TypeName<T>::get();
}

template <typename T>
std::string runtimeTypeName(const T& value) {
  if constexpr (requires { { value.runtimeTypeName() } -> std::convertible_to<std::string>; }) {
    return value.runtimeTypeName();
  } else if constexpr (requires { std::variant_size<T>::value; }) {
    return std::visit([](const auto& alternative) { return runtimeTypeName(alternative); }, value);
  } else {
    return typeName<T>();
  }
}

template <typename T>
std::string describeValue(const T& value) {
  if constexpr (requires { { value.toString() } -> std::convertible_to<std::string>; }) {
    return value.toString();
  } else if constexpr (std::is_same_v<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string(std::string_view(value));
  } else if constexpr (requires { std::variant_size<T>::value; }) {
    return std::visit([](const auto& alternative) { return describeValue(alternative); }, value);
  } else if constexpr (requires { value.has_value(); *value; typename T::value_type; }) {
    return value.has_value() ? describeValue(*value) : std::string("null");
  } else if constexpr (requires(std::ostream& out) { out << value; }) {
    std::ostringstream out;
    out << value;
    return out.str();
  } else {
    return runtimeTypeName(value);
  }
}

namespace detail {

struct ValueOps {
  const std::type_info* type;
  std::string (*typeName)(const void*);
  std::string (*text)(const void*);
  AsyncKind (*asyncKind)(const void*);
  std::exception_ptr (*asyncError)(const void*);
  std::string (*asyncStackTrace)(const void*);
  std::string (*asyncValueText)(const void*);
};

// What an asynchronous value (AsyncValue<T>) offers to observers.
template <typename V>
concept AsyncLike = requires(const V& v) {
  { v.kind() } -> std::same_as<AsyncKind>;
  { v.error() } -> std::convertible_to<std::exception_ptr>;
  { v.stackTrace() } -> std::convertible_to<std::string>;
  { v.dataText() } -> std::convertible_to<std::string>;
};

template <typename V>
const ValueOps& valueOps() {
  static const ValueOps ops{
      &typeid(V),
      [](const void* p) { return runtimeTypeName(*static_cast<const V*>(p)); },
      [](const void* p) { return describeValue(*static_cast<const V*>(p)); },
      [](const void* p) {
        if constexpr (AsyncLike<V>) return static_cast<const V*>(p)->kind();
        return AsyncKind::none;
      },
      [](const void* p) -> std::exception_ptr {
        if constexpr (AsyncLike<V>) return static_cast<const V*>(p)->error();
        return nullptr;
      },
      [](const void* p) -> std::string {
        if constexpr (AsyncLike<V>) return static_cast<const V*>(p)->stackTrace();
        return {};
      },
      [](const void* p) -> std::string {
        if constexpr (AsyncLike<V>) return static_cast<const V*>(p)->dataText();
        return {};
      },
  };
  return ops;
}

}  // namespace detail

class ValueView {
 public:
  ValueView() = default;  // no value (e.g. no previous value)
  template <typename V>
  explicit ValueView(const V& value) : value_(&value), ops_(&detail::valueOps<V>()) {}

  [[nodiscard]] bool hasValue() const noexcept { return value_ != nullptr; }
  // Runtime type name: "int", "TimelineStateData", "AsyncData<UserData>" ...
  [[nodiscard]] std::string typeName() const { return ops_ ? ops_->typeName(value_) : std::string(); }
  [[nodiscard]] std::string text() const { return ops_ ? ops_->text(value_) : std::string(); }
  [[nodiscard]] AsyncKind asyncKind() const { return ops_ ? ops_->asyncKind(value_) : AsyncKind::none; }
  [[nodiscard]] std::exception_ptr asyncError() const { return ops_ ? ops_->asyncError(value_) : nullptr; }
  [[nodiscard]] std::string asyncStackTrace() const { return ops_ ? ops_->asyncStackTrace(value_) : std::string(); }
  // The text form of the loaded value of an asynchronous value holding data; empty otherwise.
  [[nodiscard]] std::string asyncValueText() const { return ops_ ? ops_->asyncValueText(value_) : std::string(); }
  // The value when it is exactly a V.
  template <typename V>
  [[nodiscard]] const V* as() const noexcept {
    return ops_ && *ops_->type == typeid(V) ? static_cast<const V*>(value_) : nullptr;
  }

 private:
  const void* value_ = nullptr;
  const detail::ValueOps* ops_ = nullptr;
};

}  // namespace murmel::state
