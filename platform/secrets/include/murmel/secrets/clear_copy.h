#pragma once
// Older versions kept cookie strings in clear text (the session in the preference file, stored accounts
// in the database). One rule moves such a clear copy into the secret store, wherever it was found:
//
//   - the secret store already holds a value under the key: that value wins, the clear copy is stale;
//   - else a non-empty clear copy is stored there, and only once that has succeeded is it redundant;
//   - when the secret store cannot be reached (or refuses the value), the clear copy stays and is used,
//     so the session is not lost.
//
//   auto adopted = co_await adoptClearCopy(secrets, "cookie", clearText);
//   use(adopted.value);
//   if (adopted.clearCopyRedundant) removeClearCopy();

#include <memory>
#include <string>

#include "murmel/async/task.h"
#include "murmel/secrets/secret_store.h"

namespace murmel::secrets {

enum class Adoption {
  fromSecretStore,  // the secret store held the value; any clear copy is stale
  moved,            // the clear copy now lives in the secret store
  nothing,          // neither place holds a value
  unreachable,      // the secret store failed; the clear copy is used and kept
};

struct AdoptedSecret {
  AdoptedSecret() = default;
  AdoptedSecret(std::string value, Adoption how) : value(std::move(value)), how(how) {}
  std::string value;  // the secret to use; empty when there is none
  Adoption how = Adoption::nothing;
  // The clear copy may be removed: the secret store holds the value, or there is none.
  [[nodiscard]] bool clearCopyRedundant() const { return how != Adoption::unreachable; }
};

// Never fails: errors of the secret store give Adoption::unreachable and are logged (without the
// value) on `loggerName`.
[[nodiscard]] async::Task<AdoptedSecret> adoptClearCopy(std::shared_ptr<SecretStore> secrets, std::string key,
                                                        std::string clearCopy, std::string loggerName);

}  // namespace murmel::secrets
