/*
 * Getters and setters both go through buildKey, so a setting is written and read under the same
 * stored key. A read asks the store for an optional of the wanted type and falls back to the
 * caller's default when it is empty. A write makes a promise, hands the store a callback that
 * holds it, and returns the promise's future. Nothing is cached here, so views of one store share
 * its values.
 */
#include "ulo/misc/preferences.h"

#include <stdexcept>

namespace ulo {
namespace {

using murmel::async::Future;
using murmel::async::Promise;

// A store callback that completes a promise; the store always calls it exactly once.
murmel::prefs::PreferenceStore::Done completing(Promise<bool> promise) {
  // The closure keeps its own promise, since the setter's local one is gone once the setter has
  // returned.
  return [promise = std::move(promise)](bool written) mutable { (void)promise.setValue(written); };
}

}  // namespace

Preferences::Preferences(std::shared_ptr<murmel::prefs::PreferenceStore> store,
                         std::optional<std::string> prefix)
    : store_(std::move(store)), prefix_(std::move(prefix)) {
  // The getters and setters dereference store_ unchecked, so a null one is refused here. The
  // member is tested because the parameter has been moved from.
  if (!store_) throw std::invalid_argument("a preference view needs a store");
}

std::string Preferences::buildKey(std::string_view key) const {
  // Dots are not escaped: prefix "42" with key "a.b" and prefix "42.a" with key "b" both give
  // "42.a.b".
  if (prefix_ && !prefix_->empty()) return *prefix_ + "." + std::string(key);
  return std::string(key);
}

std::string Preferences::getString(std::string_view key, std::string defaultValue) const {
  return store_->getString(buildKey(key)).value_or(std::move(defaultValue));
}

std::int64_t Preferences::getInt(std::string_view key, std::int64_t defaultValue) const {
  return store_->getInt(buildKey(key)).value_or(defaultValue);
}

bool Preferences::getBool(std::string_view key, bool defaultValue) const {
  return store_->getBool(buildKey(key)).value_or(defaultValue);
}

murmel::prefs::StringList Preferences::getStringList(std::string_view key,
                                                     murmel::prefs::StringList defaultValue) const {
  return store_->getStringList(buildKey(key)).value_or(std::move(defaultValue));
}

Future<bool> Preferences::setString(std::string_view key, std::string value) const {
  Promise<bool> promise;
  // The callback gets a copy of the promise, so the local one can still hand out the future below.
  store_->setString(buildKey(key), std::move(value), completing(promise));
  return promise.future();
}

Future<bool> Preferences::setInt(std::string_view key, std::int64_t value) const {
  Promise<bool> promise;
  store_->setInt(buildKey(key), value, completing(promise));
  return promise.future();
}

Future<bool> Preferences::setBool(std::string_view key, bool value) const {
  Promise<bool> promise;
  store_->setBool(buildKey(key), value, completing(promise));
  return promise.future();
}

Future<bool> Preferences::setStringList(std::string_view key, murmel::prefs::StringList value) const {
  Promise<bool> promise;
  store_->setStringList(buildKey(key), std::move(value), completing(promise));
  return promise.future();
}

Future<bool> Preferences::remove(std::string_view key) const {
  Promise<bool> promise;
  store_->remove(buildKey(key), completing(promise));
  return promise.future();
}

}  // namespace ulo
