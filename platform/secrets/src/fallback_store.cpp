#include "murmel/log/logger.h"
#include "murmel/secrets/secret_store.h"

namespace murmel::secrets {

FallbackSecretStore::FallbackSecretStore(std::unique_ptr<SecretStore> primary,
                                         std::filesystem::path fallbackFile)
    : primary_(std::move(primary)), fallbackFile_(std::move(fallbackFile)) {}

SecretStore& FallbackSecretStore::active() {
  return fallback_ ? *fallback_ : *primary_;
}

void FallbackSecretStore::switchToFallback(const Unavailable& why) {
  fallback_ = std::make_unique<FileSecretStore>(fallbackFile_);
  log::Logger::get("SecretStore")
      .warning("no Secret Service answers; secrets are kept in " + fallbackFile_.string() +
                   ", readable only by this user",
               why.what());
}

template <class F>
auto FallbackSecretStore::run(F&& call) {
  if (!fallback_) {
    try {
      return call(*primary_);
    } catch (const Unavailable& why) {
      switchToFallback(why);
    }
  }
  return call(*fallback_);
}

std::optional<std::string> FallbackSecretStore::lookup(std::string_view key) {
  return run([&](SecretStore& s) { return s.lookup(key); });
}

void FallbackSecretStore::store(std::string_view key, std::string_view secret) {
  run([&](SecretStore& s) { s.store(key, secret); });
}

void FallbackSecretStore::remove(std::string_view key) {
  run([&](SecretStore& s) { s.remove(key); });
}

std::unique_ptr<SecretStore> openSecretStore(const std::filesystem::path& dataFolder) {
  return std::make_unique<FallbackSecretStore>(std::make_unique<LibsecretStore>(),
                                               dataFolder / "secrets.json");
}

}  // namespace murmel::secrets
