#pragma once
// Preferences: the typed view of the preference store through which every stored setting is read and
// written. A view with a prefix stores each key as prefix + "." + key (the signed-in user's id keeps
// per-account settings apart); without a prefix, or with an empty one, keys are stored as given.
// Stored data depends on this key rule.
//
//   ulo::Preferences prefs(store);                 // or (store, userId)
//   bool tiled = prefs.getBool("mediaTiled", true);
//   prefs.setBool("mediaTiled", false);            // memory now; the returned future when on disk
//
// Reads are synchronous; a stored value of another type reads as the default (the store logs it). Writes
// change memory at once and return a future of whether the file took the change; callers may drop it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "murmel/async/promise.h"
#include "murmel/prefs/preference_store.h"

namespace ulo {

class Preferences {
 public:
  explicit Preferences(std::shared_ptr<murmel::prefs::PreferenceStore> store,
                       std::optional<std::string> prefix = std::nullopt);

  [[nodiscard]] std::string getString(std::string_view key, std::string defaultValue) const;
  [[nodiscard]] std::int64_t getInt(std::string_view key, std::int64_t defaultValue) const;
  [[nodiscard]] bool getBool(std::string_view key, bool defaultValue) const;
  [[nodiscard]] murmel::prefs::StringList getStringList(std::string_view key,
                                                        murmel::prefs::StringList defaultValue) const;

  murmel::async::Future<bool> setString(std::string_view key, std::string value) const;
  murmel::async::Future<bool> setInt(std::string_view key, std::int64_t value) const;
  murmel::async::Future<bool> setBool(std::string_view key, bool value) const;
  murmel::async::Future<bool> setStringList(std::string_view key, murmel::prefs::StringList value) const;
  murmel::async::Future<bool> remove(std::string_view key) const;

  // The key as stored: prefix + "." + key, or the key itself.
  [[nodiscard]] std::string buildKey(std::string_view key) const;

  [[nodiscard]] const std::optional<std::string>& prefix() const { return prefix_; }
  [[nodiscard]] const std::shared_ptr<murmel::prefs::PreferenceStore>& store() const { return store_; }

  // Views are equal when they address the same keys of the same store.
  bool operator==(const Preferences& other) const {
    return store_ == other.store_ && prefix_ == other.prefix_;
  }

 private:
  std::shared_ptr<murmel::prefs::PreferenceStore> store_;
  std::optional<std::string> prefix_;
};

}  // namespace ulo
