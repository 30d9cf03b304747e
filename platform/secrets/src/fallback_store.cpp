#include "murmel/async/main_context.h"
#include "murmel/log/logger.h"
#include "murmel/secrets/secret_store.h"

namespace murmel::secrets {
namespace {

// Marks a call's turn as over however its frame ends (value, error or destruction).
struct TurnRelease {
  explicit TurnRelease(async::Promise<void> done) : done(std::move(done)) {}
  TurnRelease(const TurnRelease&) = delete;
  TurnRelease& operator=(const TurnRelease&) = delete;
  ~TurnRelease() { done.setValue(); }
  async::Promise<void> done;
};

}  // namespace

FallbackSecretStore::FallbackSecretStore(std::unique_ptr<SecretStore> primary, std::filesystem::path fallbackFile)
    : primary_(std::move(primary)), fallbackFile_(std::move(fallbackFile)) {}

FallbackSecretStore::Turn FallbackSecretStore::takeTurn() {
  Turn turn(last_, async::Promise<void>());
  last_ = turn.done.future();
  return turn;
}

void FallbackSecretStore::switchToFallback(const Unavailable& why) {
  fallback_ = std::make_unique<FileSecretStore>(fallbackFile_);
  log::Logger::get("SecretStore")
      .warning("no Secret Service answers; secrets are kept in " + fallbackFile_.string() +
                   ", readable only by this user",
               why.what());
  if (listener_ && !announced_) {
    announced_ = true;
    async::runGuarded([&] { listener_(kFallbackNotice); });
  }
}

void FallbackSecretStore::onFallback(std::function<void(const std::string& notice)> listener) {
  listener_ = std::move(listener);
  if (fallback_ && listener_ && !announced_) {
    announced_ = true;
    async::runGuarded([&] { listener_(kFallbackNotice); });
  }
}

template <typename T, typename Call>
async::Task<T> FallbackSecretStore::inTurn(Turn turn, Call call) {
  if (turn.previous) {
    try {
      co_await *turn.previous;
    } catch (...) {
      // The call before failed or was dropped: its caller has heard of it; this one goes ahead.
    }
  }
  const TurnRelease release(turn.done);
  if (!fallback_) {
    try {
      auto onPrimary = call(*primary_);
      co_return co_await std::move(onPrimary);
    } catch (const Unavailable& why) {
      switchToFallback(why);
    }
  }
  auto onFile = call(*fallback_);
  co_return co_await std::move(onFile);
}

async::Task<std::optional<std::string>> FallbackSecretStore::lookup(std::string key) {
  auto call = [key](SecretStore& store) { return store.lookup(key); };
  return inTurn<std::optional<std::string>>(takeTurn(), std::move(call));
}

async::Task<void> FallbackSecretStore::store(std::string key, std::string secret) {
  auto call = [key, secret](SecretStore& store) { return store.store(key, secret); };
  return inTurn<void>(takeTurn(), std::move(call));
}

async::Task<void> FallbackSecretStore::clear(std::string key) {
  auto call = [key](SecretStore& store) { return store.clear(key); };
  return inTurn<void>(takeTurn(), std::move(call));
}

std::unique_ptr<FallbackSecretStore> openSecretStore(const std::filesystem::path& dataFolder) {
  return std::make_unique<FallbackSecretStore>(std::make_unique<LibsecretStore>(), dataFolder / "secrets.json");
}

}  // namespace murmel::secrets
