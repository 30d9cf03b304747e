#pragma once
// The provider kinds. A provider is a cheap, copyable handle; define it once (a global `inline const` or a
// function-local static) and use it from any container.
//
//   inline const state::Provider<Settings> settingsProvider(
//       [](state::Ref& ref) { return Settings(ref.watch(prefsProvider)); }, {.name = "SettingsProvider"});
//   inline const state::StateProvider<Brightness> brightnessProvider(
//       [](state::Ref&) { return Brightness::light; }, {.name = "PlatformBrightnessProvider"});
//   inline const state::StateNotifierProvider<CounterNotifier> counterProvider(
//       [](state::Ref& ref) { return std::make_unique<CounterNotifier>(ref); });
//   inline const state::FutureProvider<Palette> paletteProvider(
//       [](state::Ref&) -> async::Task<Palette> { co_return co_await loadPalette(); });
//   inline const state::AsyncNotifierProvider<UserPageNotifier> ... (UserPageNotifier : AsyncNotifier<T>)
//
// A FutureProvider's creation is a coroutine: watch what it depends on before its first co_await (later
// reads are fine); a rebuild or disposal destroys a running creation at its suspension point.
//
// Values: Provider<T> and StateProvider<T> give T; StateNotifierProvider<N> gives N::State;
// FutureProvider<T> and AsyncNotifierProvider<N> give AsyncValue<T>. `p.notifier()` (state and notifier
// kinds) gives the notifier: container.read(p.notifier()).increment().
//
// Families: one provider per argument value; equal arguments (std::hash + ==) give the same provider.
//   inline const state::Family<state::StateNotifierProvider<TweetNotifier>, std::string> tweetProvider(
//       [](state::Ref& ref, const std::string& id) { return std::make_unique<TweetNotifier>(ref, id); },
//       {.name = "TweetProvider", .autoDispose = true});
//   container.read(tweetProvider("123"))
//
// Overrides (for a container): p.overrideWith(create), p.overrideWithValue(v) (Provider, StateProvider,
// FutureProvider), family.overrideWith(create) for every member.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "murmel/async/task.h"
#include "murmel/state/async_value.h"
#include "murmel/state/container.h"
#include "murmel/state/state_notifier.h"

namespace murmel::state {

namespace detail {

template <typename T>
class ValueElement final : public Element<T> {
 public:
  ValueElement(ProviderContainer& container, ProviderPtr provider, std::function<T(Ref&)> create)
      : Element<T>(container, std::move(provider)), create_(std::move(create)) {}

 protected:
  void build() override {
    std::optional<T> previous = std::move(value_);
    value_.reset();
    this->attempt([&] { value_.emplace(create_(this->ref())); });
    this->created();
    this->publish(previous ? &*previous : nullptr);
  }
  void teardown() noexcept override { value_.reset(); }
  const T* current() const override { return value_ ? &*value_ : nullptr; }

 private:
  std::function<T(Ref&)> create_;
  std::optional<T> value_;
};

template <typename N>
class NotifierElement final : public Element<typename N::State> {
 public:
  using S = typename N::State;
  NotifierElement(ProviderContainer& container, ProviderPtr provider, std::function<std::unique_ptr<N>(Ref&)> create)
      : Element<S>(container, std::move(provider)), create_(std::move(create)) {}

  N& notifier() {
    this->rethrowIfFailed();
    return *notifier_;
  }

 protected:
  void build() override {
    subscription_.close();
    std::unique_ptr<N> previous = std::move(notifier_);
    this->attempt([&] {
      notifier_ = create_(this->ref());
      if (!notifier_) throw std::logic_error("provider created no notifier");
    });
    if (notifier_) {
      subscription_ = notifier_->addListener(
          [this](const S* before, const S& after) {
            if (!this->building()) this->changed(before, after);
          },
          false);
      if constexpr (requires { notifier_->load(); }) notifier_->load();
    }
    this->created();
    this->publish(previous ? &previous->state() : nullptr, true);
    // The previous notifier goes once everyone heard about its successor.
  }
  void teardown() noexcept override {
    subscription_.close();
    notifier_.reset();
  }
  const S* current() const override { return notifier_ ? &notifier_->state() : nullptr; }

 private:
  std::function<std::unique_ptr<N>(Ref&)> create_;
  std::unique_ptr<N> notifier_;
  Subscription subscription_;
};

template <typename T>
class FutureElement final : public Element<AsyncValue<T>> {
 public:
  FutureElement(ProviderContainer& container, ProviderPtr provider, std::function<async::Task<T>(Ref&)> create)
      : Element<AsyncValue<T>>(container, std::move(provider)), create_(std::move(create)) {}

 protected:
  void build() override {
    tasks_.cancelAll();
    std::optional<AsyncValue<T>> previous;
    if (this->builtBefore()) previous.emplace(std::move(value_));
    value_ = AsyncValue<T>::loading();
    try {
      tasks_.start(create_(this->ref()), std::function<void(async::Outcome<T>)>(
                                             [this](async::Outcome<T> outcome) { complete(std::move(outcome)); }));
    } catch (...) {
      value_ = AsyncValue<T>::error(std::current_exception());
    }
    this->created();
    this->publish(previous ? &*previous : nullptr);
  }
  void teardown() noexcept override { tasks_.cancelAll(); }
  const AsyncValue<T>* current() const override { return &value_; }

 private:
  void complete(async::Outcome<T> outcome) {
    auto next = outcome.ok() ? AsyncValue<T>::data(std::move(outcome.value())) : AsyncValue<T>::error(outcome.error());
    if (this->building()) {  // finished without suspending: publish() reports it as the first value
      value_ = std::move(next);
      return;
    }
    AsyncValue<T> previous = std::exchange(value_, std::move(next));
    this->changed(&previous, value_);
  }

  std::function<async::Task<T>(Ref&)> create_;
  AsyncValue<T> value_;
  async::TaskScope tasks_;  // last: a running creation goes before the value it writes
};

// Kinds: what a provider makes, what it gives, and its element.
template <typename T>
struct ValueKind {
  using Value = T;
  using Created = T;
  using ElementType = ValueElement<T>;
  static std::string typeName() { return "Provider<" + state::typeName<T>() + ">"; }
  static std::unique_ptr<ElementBase> element(ProviderContainer& c, ProviderPtr p, std::function<T(Ref&)> create) {
    return std::make_unique<ElementType>(c, std::move(p), std::move(create));
  }
};

template <typename T>
struct StateKind {
  using Value = T;
  using Created = T;
  using Notifier = StateController<T>;
  using ElementType = NotifierElement<Notifier>;
  static std::string typeName() { return "StateProvider<" + state::typeName<T>() + ">"; }
  static std::unique_ptr<ElementBase> element(ProviderContainer& c, ProviderPtr p, std::function<T(Ref&)> create) {
    return std::make_unique<ElementType>(
        c, std::move(p), [create = std::move(create)](Ref& ref) { return std::make_unique<Notifier>(create(ref)); });
  }
};

template <typename N>
struct NotifierKind {
  using Value = typename N::State;
  using Created = std::unique_ptr<N>;
  using Notifier = N;
  using ElementType = NotifierElement<N>;
  static std::string typeName() {
    return "StateNotifierProvider<" + state::typeName<N>() + ", " + state::typeName<Value>() + ">";
  }
  static std::unique_ptr<ElementBase> element(ProviderContainer& c, ProviderPtr p,
                                              std::function<Created(Ref&)> create) {
    return std::make_unique<ElementType>(c, std::move(p), std::move(create));
  }
};

template <typename N>
struct AsyncNotifierKind : NotifierKind<N> {
  static std::string typeName() {
    return "AsyncNotifierProvider<" + state::typeName<N>() + ", " + state::typeName<typename N::ValueType>() + ">";
  }
};

template <typename T>
struct FutureKind {
  using Value = AsyncValue<T>;
  using Created = async::Task<T>;
  using ElementType = FutureElement<T>;
  static std::string typeName() { return "FutureProvider<" + state::typeName<T>() + ">"; }
  static std::unique_ptr<ElementBase> element(ProviderContainer& c, ProviderPtr p,
                                              std::function<Created(Ref&)> create) {
    return std::make_unique<ElementType>(c, std::move(p), std::move(create));
  }
};

template <typename Kind>
class Def final : public ProviderBase {
 public:
  using Create = std::function<typename Kind::Created(Ref&)>;
  Def(ProviderOptions options, Create create, const void* family = nullptr, std::shared_ptr<const ArgBase> arg = {})
      : ProviderBase(std::move(options), family, std::move(arg)), create_(std::move(create)) {}

  std::string typeName() const override { return (autoDispose() ? "AutoDispose" : "") + Kind::typeName(); }
  std::unique_ptr<ElementBase> createElement(ProviderContainer& owner, ProviderPtr identity) const override {
    return Kind::element(owner, std::move(identity), create_);
  }
  // The same provider (name, identity) made by `create`.
  std::shared_ptr<const Def> withCreate(Create create) const {
    return std::make_shared<Def>(options(), std::move(create), family(), argument());
  }

 private:
  Create create_;
};

template <typename Arg, typename Hash, typename Equal>
struct ArgBox final : ArgBase {
  explicit ArgBox(Arg v) : value(std::move(v)) {}
  std::size_t hash() const override { return Hash{}(value); }
  bool equals(const ArgBase& other) const override {
    const auto* same = dynamic_cast<const ArgBox*>(&other);
    return same != nullptr && Equal{}(value, same->value);
  }
  std::string text() const override { return describeValue(value); }
  Arg value;
};

}  // namespace detail

// Common part of every provider handle.
template <typename Kind>
class ProviderHandle {
 public:
  using ValueType = typename Kind::Value;
  using Created = typename Kind::Created;
  using Create = std::function<Created(Ref&)>;
  using KindType = Kind;
  static constexpr bool kNotifierHandle = false;

  explicit ProviderHandle(Create create, ProviderOptions options = {})
      : def_(std::make_shared<const detail::Def<Kind>>(std::move(options), std::move(create))) {}
  // Internal: a handle on an existing definition (family members).
  explicit ProviderHandle(std::shared_ptr<const detail::Def<Kind>> def) : def_(std::move(def)) {}

  [[nodiscard]] ProviderPtr identity() const { return def_; }
  [[nodiscard]] const ProviderBase& base() const noexcept { return *def_; }
  [[nodiscard]] const std::string& name() const noexcept { return def_->name(); }

  [[nodiscard]] Override overrideWith(Create create) const { return Override(def_, def_->withCreate(std::move(create))); }

  static const ValueType& get(detail::ElementBase& element) {
    return static_cast<detail::Element<ValueType>&>(element).value();
  }

  bool operator==(const ProviderHandle& other) const { return def_->sameIdentity(*other.def_); }

 protected:
  std::shared_ptr<const detail::Def<Kind>> def_;
};

// The notifier of a state, notifier or async-notifier provider: read(p.notifier()) gives N&.
template <typename N>
class NotifierHandle {
 public:
  static constexpr bool kNotifierHandle = true;
  explicit NotifierHandle(ProviderPtr provider) : provider_(std::move(provider)) {}
  [[nodiscard]] ProviderPtr identity() const { return provider_; }
  static N& get(detail::ElementBase& element) { return static_cast<detail::NotifierElement<N>&>(element).notifier(); }

 private:
  ProviderPtr provider_;
};

template <typename T>
class Provider : public ProviderHandle<detail::ValueKind<T>> {
 public:
  using ProviderHandle<detail::ValueKind<T>>::ProviderHandle;
  [[nodiscard]] Override overrideWithValue(T value) const {
    return this->overrideWith([value = std::move(value)](Ref&) { return value; });
  }
};


// A provider whose value is held by a notifier it creates.
template <typename Kind>
class NotifierProvider : public ProviderHandle<Kind> {
 public:
  using Notifier = typename Kind::Notifier;
  using ProviderHandle<Kind>::ProviderHandle;
  [[nodiscard]] NotifierHandle<Notifier> notifier() const { return NotifierHandle<Notifier>(this->def_); }
};

template <typename N>
using StateNotifierProvider = NotifierProvider<detail::NotifierKind<N>>;

template <typename T>
class StateProvider : public NotifierProvider<detail::StateKind<T>> {
 public:
  using NotifierProvider<detail::StateKind<T>>::NotifierProvider;
  [[nodiscard]] Override overrideWithValue(T value) const {
    return this->overrideWith([value = std::move(value)](Ref&) { return value; });
  }
};
template <typename N>
using AsyncNotifierProvider = NotifierProvider<detail::AsyncNotifierKind<N>>;

template <typename T>
class FutureProvider : public ProviderHandle<detail::FutureKind<T>> {
 public:
  using ProviderHandle<detail::FutureKind<T>>::ProviderHandle;
  [[nodiscard]] Override overrideWithValue(T value) const {
    return this->overrideWith([value = std::move(value)](Ref&) -> async::Task<T> { co_return value; });
  }
};

// A provider per argument value. P is one of the provider types above.
template <typename P, typename Arg, typename Hash = std::hash<Arg>, typename Equal = std::equal_to<Arg>>
class Family {
 public:
  using Kind = typename P::KindType;
  using Create = std::function<typename P::Created(Ref&, const Arg&)>;

  explicit Family(Create create, ProviderOptions options = {})
      : core_(std::make_shared<const Core>(Core{std::move(create), std::move(options)})) {}

  // The member for `arg`: equal arguments give equal providers (one instance per container).
  [[nodiscard]] P operator()(Arg arg) const { return P(member(core_->create, std::move(arg))); }

  // Replaces the creation of every member.
  [[nodiscard]] Override overrideWith(Create create) const {
    auto core = core_;
    return Override(core_.get(), [core, create = std::move(create)](const ProviderBase& original) -> ProviderPtr {
      const auto& box = static_cast<const detail::ArgBox<Arg, Hash, Equal>&>(*original.argument());
      return core->memberDef(create, box.value);
    });
  }

  [[nodiscard]] const std::string& name() const noexcept { return core_->options.name; }

 private:
  struct Core {
    Create create;
    ProviderOptions options;
    std::shared_ptr<const detail::Def<Kind>> memberDef(const Create& make, Arg arg) const {
      auto box = std::make_shared<const detail::ArgBox<Arg, Hash, Equal>>(arg);
      return std::make_shared<const detail::Def<Kind>>(
          options, [make, arg = std::move(arg)](Ref& ref) { return make(ref, arg); }, this, std::move(box));
    }
  };
  std::shared_ptr<const detail::Def<Kind>> member(const Create& make, Arg arg) const {
    return core_->memberDef(make, std::move(arg));
  }

  std::shared_ptr<const Core> core_;
};

}  // namespace murmel::state
