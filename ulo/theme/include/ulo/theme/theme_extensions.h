#pragma once
// Typed records attached to a theme and found again by their type. Each extension type T offers
// `T lerp(const T* other, double t) const`; `other` is null when the theme blended toward has no
// extension of that type.

#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace ulo {

class ThemeExtensions {
 public:
  // Appends an extension; a second one of the same type replaces the first in its place.
  template <class T>
  void add(T value) {
    auto entry = std::make_shared<const Holder<T>>(std::move(value));
    for (auto& existing : entries_) {
      if (existing->type() == typeid(T)) {
        existing = std::move(entry);
        return;
      }
    }
    entries_.push_back(std::move(entry));
  }

  template <class T>
  [[nodiscard]] const T* find() const {
    for (const auto& entry : entries_) {
      if (entry->type() == typeid(T)) return &static_cast<const Holder<T>&>(*entry).value;
    }
    return nullptr;
  }

  // The extension of type T; a theme without one is a programming error.
  template <class T>
  [[nodiscard]] const T& get() const {
    if (const T* found = find<T>()) return *found;
    throw std::logic_error(std::string("theme has no extension of type ") + typeid(T).name());
  }

  [[nodiscard]] std::size_t size() const { return entries_.size(); }
  [[nodiscard]] std::type_index typeAt(std::size_t index) const { return entries_.at(index)->type(); }

  // Every extension of this theme blended toward the one of the same type in `other`.
  [[nodiscard]] ThemeExtensions lerp(const ThemeExtensions& other, double t) const {
    ThemeExtensions out;
    for (const auto& entry : entries_) out.entries_.push_back(entry->lerp(other.findEntry(entry->type()), t));
    return out;
  }

 private:
  struct Entry {
    virtual ~Entry() = default;
    [[nodiscard]] virtual std::type_index type() const = 0;
    [[nodiscard]] virtual std::shared_ptr<const Entry> lerp(const Entry* other, double t) const = 0;
  };

  template <class T>
  struct Holder final : Entry {
    explicit Holder(T v) : value(std::move(v)) {}
    [[nodiscard]] std::type_index type() const override { return typeid(T); }
    [[nodiscard]] std::shared_ptr<const Entry> lerp(const Entry* other, double t) const override {
      const T* otherValue = other ? &static_cast<const Holder<T>*>(other)->value : nullptr;
      return std::make_shared<const Holder<T>>(value.lerp(otherValue, t));
    }
    T value;
  };

  [[nodiscard]] const Entry* findEntry(std::type_index type) const {
    for (const auto& entry : entries_) {
      if (entry->type() == type) return entry.get();
    }
    return nullptr;
  }

  std::vector<std::shared_ptr<const Entry>> entries_;
};

}  // namespace ulo
