/*
 * Asks the secret store first and writes the clear copy there only when nothing was found, turning
 * an Error into a result the caller can act on.
 */
#include "murmel/secrets/clear_copy.h"

#include "murmel/log/logger.h"

namespace murmel::secrets {

async::Task<AdoptedSecret> adoptClearCopy(std::shared_ptr<SecretStore> secrets, std::string key,
                                          std::string clearCopy, std::string loggerName) {
  std::optional<std::string> secret;
  std::string failure;
  try {
    secret = co_await secrets->lookup(key);
    if (!secret && !clearCopy.empty()) {
      co_await secrets->store(key, clearCopy);
      log::Logger::get(loggerName).info("moved the clear-text copy of \"" + key + "\" to the secret store");
      co_return AdoptedSecret(std::move(clearCopy), Adoption::moved);
    }
  } catch (const Error& error) {
    // A failed lookup and a failed store both end here; clearCopy is still intact, as it is moved
    // from only after the store succeeded.
    failure = error.what();
  }
  if (!failure.empty()) {
    log::Logger::get(loggerName).warning("cannot reach the secret store for \"" + key + "\"", failure);
    co_return AdoptedSecret(std::move(clearCopy), Adoption::unreachable);
  }
  if (secret) co_return AdoptedSecret(std::move(*secret), Adoption::fromSecretStore);
  co_return AdoptedSecret();
}

}  // namespace murmel::secrets
