/*
 * Sends a lookup, store or clear to the primary store and, when that throws Unavailable, repeats
 * it on the file. The public methods wrap their work in two lambdas, one per store, and pass them
 * with a fresh turn to inTurn. That waits for the call before, empties the file into the primary,
 * then makes the call. onFile_ and refused_ carry the outcome over to later calls.
 */
#include <system_error>
#include <type_traits>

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

// Each turn waits on the future left in last_ and leaves its own there: for calls A, B and C, C
// waits for B and B for A. The first turn has no previous.
FallbackSecretStore::Turn FallbackSecretStore::takeTurn() {
  Turn turn(last_, async::Promise<void>());
  last_ = turn.done.future();
  return turn;
}

void FallbackSecretStore::switchToFallback(const Unavailable& why) {
  // One outage gives one warning. A primary that answers resets onFile_, so a later outage is
  // logged again, while announced_ still holds the listener to one notice.
  if (onFile_) return;
  onFile_ = true;
  if (refused_) {
    log::Logger::get("SecretStore")
        .warning("the Secret Service refused to keep secrets; for the rest of this run they are kept in " +
                     fallbackFile_.string() + ", readable only by this user",
                 why.what());
  } else {
    log::Logger::get("SecretStore")
        .warning("no Secret Service answers; secrets are kept in " + fallbackFile_.string() +
                     ", readable only by this user, until one does",
                 why.what());
  }
  if (listener_ && !announced_) {
    announced_ = true;
    async::runGuarded([&] { listener_(kFallbackNotice); });
  }
}

void FallbackSecretStore::onFallback(std::function<void(const std::string& notice)> listener) {
  listener_ = std::move(listener);
  // Without a listener at the switch announced_ stayed false, so the notice is still due here.
  if (onFile_ && listener_ && !announced_) {
    announced_ = true;
    async::runGuarded([&] { listener_(kFallbackNotice); });
  }
}

FileSecretStore& FallbackSecretStore::file() {
  if (!fallback_) fallback_ = std::make_unique<FileSecretStore>(fallbackFile_);
  return *fallback_;
}

async::Task<void> FallbackSecretStore::moveFileIntoPrimary() {
  std::error_code error;
  if (!fallback_ && !std::filesystem::exists(fallbackFile_, error)) co_return;
  FileSecretStore& kept = file();
  for (std::string key : kept.keys()) {
    auto reading = kept.lookup(key);
    const std::optional<std::string> secret = co_await std::move(reading);
    if (secret && !secret->empty()) {
      auto moving = primary_->store(key, *secret);
      co_await std::move(moving);
    } else {
      auto clearing = primary_->clear(key);  // a sign-out made while only the file answered
      co_await std::move(clearing);
    }
    // The entry leaves the file only once the primary has taken it. If the primary fails part way,
    // the remaining entries stay in the file for a later attempt.
    auto forgetting = kept.clear(key);
    co_await std::move(forgetting);
    log::Logger::get("SecretStore").info("moved a secret from the file into the Secret Service", key);
  }
}

template <typename T, typename Call, typename OnFile>
async::Task<T> FallbackSecretStore::inTurn(Turn turn, Call call, OnFile onFile) {
  if (turn.previous) {
    try {
      co_await *turn.previous;
    } catch (...) {
      // The call before failed or was dropped: its caller has heard of it; this one goes ahead.
    }
  }
  const TurnRelease release(turn.done);
  if (refused_) {
    auto inFile = onFile(file());
    co_return co_await std::move(inFile);
  }
  try {
    // The file may be newer than the primary: with an empty "cookie" waiting there, asking the
    // primary first would return the secret the user had cleared. An Unavailable from the move is
    // handled like one from the call.
    auto moving = moveFileIntoPrimary();
    co_await std::move(moving);
    auto onPrimary = call(*primary_);
    if constexpr (std::is_void_v<T>) {
      co_await std::move(onPrimary);
      onFile_ = false;
      co_return;
    } else {
      T result = co_await std::move(onPrimary);
      onFile_ = false;
      co_return result;
    }
  } catch (const Refused& why) {
    // Refused has to be caught ahead of its base Unavailable, or a refusal would pass for an
    // outage. refused_ is set first because switchToFallback picks its message by it.
    refused_ = true;
    switchToFallback(why);
  } catch (const Unavailable& why) {
    switchToFallback(why);
  }
  // Sits after the handlers because C++ allows no co_await inside one.
  auto inFile = onFile(file());
  co_return co_await std::move(inFile);
}

async::Task<std::optional<std::string>> FallbackSecretStore::lookup(std::string key) {
  auto call = [key](SecretStore& store) { return store.lookup(key); };
  auto onFile = [key](FileSecretStore& store) -> async::Task<std::optional<std::string>> {
    auto reading = store.lookup(key);
    std::optional<std::string> secret = co_await std::move(reading);
    if (secret && secret->empty()) co_return std::nullopt;  // cleared, the keyring not yet told
    co_return secret;
  };
  // takeTurn() runs before the inTurn coroutine is entered, so the queue follows the order of the
  // calls, not the order in which their tasks are started.
  return inTurn<std::optional<std::string>>(takeTurn(), std::move(call), std::move(onFile));
}

async::Task<void> FallbackSecretStore::store(std::string key, std::string secret) {
  auto call = [key, secret](SecretStore& store) { return store.store(key, secret); };
  auto onFile = [key, secret](FileSecretStore& store) { return store.store(key, secret); };
  return inTurn<void>(takeTurn(), std::move(call), std::move(onFile));
}

async::Task<void> FallbackSecretStore::clear(std::string key) {
  auto call = [key](SecretStore& store) { return store.clear(key); };
  // The keyring may still hold the secret: an empty one in the file says to clear it there later.
  auto onFile = [key](FileSecretStore& store) { return store.store(key, ""); };
  return inTurn<void>(takeTurn(), std::move(call), std::move(onFile));
}

std::unique_ptr<FallbackSecretStore> openSecretStore(const std::filesystem::path& dataFolder) {
  return std::make_unique<FallbackSecretStore>(std::make_unique<LibsecretStore>(), dataFolder / "secrets.json");
}

}  // namespace murmel::secrets
