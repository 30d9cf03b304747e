#pragma once
// SealedUnion<Cases...>: a state that is exactly one of its cases (loading, data, error ...), compared
// by value, built from any one case.
//
//   struct Loading { bool operator==(const Loading&) const = default; };
//   struct Data { std::vector<Item> items; bool operator==(const Data&) const = default; };
//   class PageState : public state::SealedUnion<Loading, Data> { using SealedUnion::SealedUnion; };
//   PageState s = Data{{...}};
//   if (const auto* d = s.as<Data>()) show(d->items);

#include <type_traits>
#include <utility>
#include <variant>

namespace murmel::state {

template <class... Cases>
class SealedUnion {
 public:
  using Value = std::variant<Cases...>;

  SealedUnion() = default;  // the first case
  template <class Case>
    requires(std::is_same_v<std::remove_cvref_t<Case>, Cases> || ...)
  SealedUnion(Case&& one) : value_(std::forward<Case>(one)) {}  // NOLINT: implicit by design

  [[nodiscard]] const Value& value() const { return value_; }
  template <class Case>
  [[nodiscard]] const Case* as() const {
    return std::get_if<Case>(&value_);
  }
  template <class Case>
  [[nodiscard]] bool is() const {
    return std::holds_alternative<Case>(value_);
  }
  bool operator==(const SealedUnion&) const = default;

 private:
  Value value_;
};

}  // namespace murmel::state
