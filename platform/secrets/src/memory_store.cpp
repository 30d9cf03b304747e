/*
 * Serves lookup, store and clear from a map, each in the same order: wait while paused, record the
 * call, then fail if set unavailable. A failing call therefore still shows up in calls(), but a
 * paused one does not until it is released.
 */
#include "murmel/secrets/secret_store.h"

namespace murmel::secrets {

void MemorySecretStore::check() const {
  if (unavailable_) throw Unavailable("the secret store is unavailable");
}

void MemorySecretStore::setPaused(bool paused) {
  if (paused && !pause_) {
    pause_.emplace();
  } else if (!paused && pause_) {
    pause_->setValue();
    pause_.reset();
  }
}

async::Task<void> MemorySecretStore::waitWhilePaused() {
  // A loop, because the store may have been paused again by the time a released call resumes.
  while (pause_) {
    const auto released = pause_->future();
    co_await released;
  }
}

async::Task<std::optional<std::string>> MemorySecretStore::lookup(std::string key) {
  co_await waitWhilePaused();
  calls_.push_back("lookup " + key);
  check();
  auto found = entries_.find(key);
  if (found == entries_.end()) co_return std::nullopt;
  co_return found->second;
}

async::Task<void> MemorySecretStore::store(std::string key, std::string secret) {
  co_await waitWhilePaused();
  calls_.push_back("store " + key);
  check();
  entries_.insert_or_assign(std::move(key), std::move(secret));
}

async::Task<void> MemorySecretStore::clear(std::string key) {
  co_await waitWhilePaused();
  calls_.push_back("clear " + key);
  check();
  if (auto found = entries_.find(key); found != entries_.end()) entries_.erase(found);
}

}  // namespace murmel::secrets
