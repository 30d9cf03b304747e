#include "murmel/secrets/secret_store.h"

namespace murmel::secrets {

void MemorySecretStore::check() const {
  if (unavailable_) throw Unavailable("the secret store is unavailable");
}

std::optional<std::string> MemorySecretStore::lookup(std::string_view key) {
  check();
  auto found = entries_.find(key);
  if (found == entries_.end()) return std::nullopt;
  return found->second;
}

void MemorySecretStore::store(std::string_view key, std::string_view secret) {
  check();
  entries_.insert_or_assign(std::string(key), std::string(secret));
}

void MemorySecretStore::remove(std::string_view key) {
  check();
  if (auto found = entries_.find(key); found != entries_.end()) entries_.erase(found);
}

}  // namespace murmel::secrets
