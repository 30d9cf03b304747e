#pragma once
// What every provider is, seen from outside: a name ("" when unnamed), the auto-dispose flag, a type name
// for logs, and an identity (its own for a plain provider; family + argument for a family member).
// Override: how a container replaces a provider's creation (see ProviderContainer and the provider types'
// overrideWith / overrideWithValue).

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace murmel::state {

class ProviderContainer;

namespace detail {
class ElementBase;

// The argument of a family member, type-erased.
struct ArgBase {
  virtual ~ArgBase() = default;
  [[nodiscard]] virtual std::size_t hash() const = 0;
  [[nodiscard]] virtual bool equals(const ArgBase& other) const = 0;
  [[nodiscard]] virtual std::string text() const = 0;
};
}  // namespace detail

struct ProviderOptions {
  std::string name;          // display name for logs; empty = unnamed
  bool autoDispose = false;  // disposed once nothing listens, watches or keeps it alive
};

class ProviderBase {
 public:
  virtual ~ProviderBase() = default;
  ProviderBase(const ProviderBase&) = delete;
  ProviderBase& operator=(const ProviderBase&) = delete;

  [[nodiscard]] const std::string& name() const noexcept { return options_.name; }
  [[nodiscard]] bool autoDispose() const noexcept { return options_.autoDispose; }
  // "StateNotifierProvider<CounterNotifier, int>", prefixed with "AutoDispose" for auto-dispose ones.
  [[nodiscard]] virtual std::string typeName() const = 0;

  // The family this provider belongs to (null for a standalone provider) and its argument as text.
  [[nodiscard]] const void* family() const noexcept { return family_; }
  [[nodiscard]] std::string argumentText() const { return arg_ ? arg_->text() : std::string(); }

  [[nodiscard]] std::size_t identityHash() const;
  [[nodiscard]] bool sameIdentity(const ProviderBase& other) const;

  // Internal: a new element of this provider's kind, using this provider's creation, for `identity`.
  [[nodiscard]] virtual std::unique_ptr<detail::ElementBase> createElement(
      ProviderContainer& owner, std::shared_ptr<const ProviderBase> identity) const = 0;
  [[nodiscard]] const std::shared_ptr<const detail::ArgBase>& argument() const noexcept { return arg_; }
  [[nodiscard]] const ProviderOptions& options() const noexcept { return options_; }

 protected:
  ProviderBase(ProviderOptions options, const void* family, std::shared_ptr<const detail::ArgBase> arg)
      : options_(std::move(options)), family_(family), arg_(std::move(arg)) {}

 private:
  ProviderOptions options_;
  const void* family_;
  std::shared_ptr<const detail::ArgBase> arg_;
};

using ProviderPtr = std::shared_ptr<const ProviderBase>;

// Made by overrideWith / overrideWithValue of the provider types and families; given to a container.
class Override {
 public:
  // One provider.
  Override(ProviderPtr target, ProviderPtr replacement);
  // Every member of a family: `replace` makes the replacement of a member.
  Override(const void* family, std::function<ProviderPtr(const ProviderBase& member)> replace);

  [[nodiscard]] bool matches(const ProviderBase& provider) const;
  [[nodiscard]] ProviderPtr replacementFor(const ProviderBase& provider) const;

 private:
  ProviderPtr target_;
  ProviderPtr replacement_;
  const void* family_ = nullptr;
  std::function<ProviderPtr(const ProviderBase&)> replace_;
};

}  // namespace murmel::state
