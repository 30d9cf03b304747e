#pragma once
// Where credentials (session cookie strings) live: the desktop's Secret Service through libsecret, or,
// when no Secret Service answers, a file in the data folder readable only by the user. Secrets never
// reach a log line; error messages name keys, never values.
//
//   auto secrets = openSecretStore(dataFolder);     // libsecret, falling back to a file
//   co_await secrets->store("cookie", cookieString);
//   std::optional<std::string> cookie = co_await secrets->lookup("cookie");
//   co_await secrets->clear("cookie");
//
// Every call is asynchronous: a locked keyring may wait for the user for as long as it likes without
// holding up the window. Calls of one store take effect in the order they were made (a clear made after
// a store is never overtaken by it). Keep the store alive until its calls have finished (the providers
// hold it for the whole process).

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "murmel/async/promise.h"
#include "murmel/async/task.h"

namespace murmel::secrets {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The secret service did not answer (no session bus, no service, a locked keyring the user would not
// unlock).
class Unavailable : public Error {
 public:
  using Error::Error;
};

// The Secret Service answered and would not keep the secret: the person dismissed its prompt (to create
// or to unlock the keyring), or the keyring refused the call otherwise. Asking again would only put the
// same question to the person again.
class Refused : public Unavailable {
 public:
  using Unavailable::Unavailable;
};

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // The secret under `key`, or none.
  [[nodiscard]] virtual async::Task<std::optional<std::string>> lookup(std::string key) = 0;
  // Replaces the secret under `key`.
  [[nodiscard]] virtual async::Task<void> store(std::string key, std::string secret) = 0;
  // Removes the secret under `key`; clearing an absent key is no error.
  [[nodiscard]] virtual async::Task<void> clear(std::string key) = 0;
};

// Keeps secrets in memory; for tests. `setUnavailable(true)` makes every call fail with Unavailable;
// `setPaused(true)` holds every call (as a keyring waiting for its password does) until
// `setPaused(false)`.
class MemorySecretStore final : public SecretStore {
 public:
  async::Task<std::optional<std::string>> lookup(std::string key) override;
  async::Task<void> store(std::string key, std::string secret) override;
  async::Task<void> clear(std::string key) override;

  void setUnavailable(bool unavailable) { unavailable_ = unavailable; }
  void setPaused(bool paused);
  [[nodiscard]] const std::map<std::string, std::string, std::less<>>& entries() const { return entries_; }
  // Calls made so far ("lookup <key>", "store <key>", "clear <key>"), in the order they took effect.
  [[nodiscard]] const std::vector<std::string>& calls() const { return calls_; }

 private:
  async::Task<void> waitWhilePaused();
  void check() const;
  std::map<std::string, std::string, std::less<>> entries_;
  std::vector<std::string> calls_;
  bool unavailable_ = false;
  std::optional<async::Promise<void>> pause_;
};

// A JSON file of key/secret pairs, mode 0600, written atomically; read once, at first use. An unreadable
// file is moved aside (kept) and the store starts empty; a store left empty removes its file. The file is
// small: its calls finish at once.
class FileSecretStore final : public SecretStore {
 public:
  explicit FileSecretStore(std::filesystem::path file) : file_(std::move(file)) {}
  async::Task<std::optional<std::string>> lookup(std::string key) override;
  async::Task<void> store(std::string key, std::string secret) override;
  async::Task<void> clear(std::string key) override;
  [[nodiscard]] const std::filesystem::path& file() const { return file_; }
  // The keys the file holds.
  [[nodiscard]] std::vector<std::string> keys();

 private:
  [[nodiscard]] std::optional<std::string> lookupNow(std::string_view key);
  void storeNow(std::string_view key, std::string_view secret);
  void clearNow(std::string_view key);
  void load();
  void save();
  std::filesystem::path file_;
  std::map<std::string, std::string, std::less<>> entries_;
  bool loaded_ = false;
};

// The Secret Service (GNOME Keyring, KWallet ...) through libsecret's asynchronous calls. Items carry the
// attribute "murmel-key" under the schema "org.murmel.Secret". Fails with Unavailable when no service
// answers, and with Refused when it answers with a refusal (a prompt the person dismissed).
class LibsecretStore final : public SecretStore {
 public:
  async::Task<std::optional<std::string>> lookup(std::string key) override;
  async::Task<void> store(std::string key, std::string secret) override;
  async::Task<void> clear(std::string key) override;
};

// What the user is told once when secrets go to the file: no Secret Service answered.
inline constexpr const char* kFallbackNotice =
    "No keyring answered, so Murmel keeps your sign-in in a file in its data folder that only your user "
    "can read.";

// Uses `primary`, and a FileSecretStore at `fallbackFile` for each call the primary fails with
// Unavailable; the first such call is announced by one warning in the log and one call of the fallback
// listener (for the user). Every call asks the primary again, so a keyring that was slow to unlock (or
// not there when the user signed in) takes over once it answers: before its first call, whatever the file
// holds is moved into it and the file removed. A refusal is different: the person said no to the
// keyring's prompt, and each call would ask them again, so the file serves every call for the rest of the
// run. A clear made while only the file answers is kept in the
// file as an empty secret and carried out on the keyring when it answers, so a sign-out removes the
// secret from both; an empty secret reads as none. Runs its calls one after another, in the order made.
class FallbackSecretStore final : public SecretStore {
 public:
  FallbackSecretStore(std::unique_ptr<SecretStore> primary, std::filesystem::path fallbackFile);
  async::Task<std::optional<std::string>> lookup(std::string key) override;
  async::Task<void> store(std::string key, std::string secret) override;
  async::Task<void> clear(std::string key) override;
  // Whether the last call went to the file.
  [[nodiscard]] bool usingFallback() const { return onFile_; }

  // Called once with kFallbackNotice when the file takes over; at once when it already has. One
  // listener; setting another replaces it.
  void onFallback(std::function<void(const std::string& notice)> listener);

 private:
  // A call's place in the queue: it starts once `previous` (the call made before it) has finished.
  struct Turn {
    Turn(std::optional<async::Future<void>> before, async::Promise<void> finished)
        : previous(std::move(before)), done(std::move(finished)) {}
    std::optional<async::Future<void>> previous;
    async::Promise<void> done;
  };
  Turn takeTurn();
  void switchToFallback(const Unavailable& why);
  FileSecretStore& file();
  async::Task<void> moveFileIntoPrimary();
  template <typename T, typename Call, typename OnFile>
  async::Task<T> inTurn(Turn turn, Call call, OnFile onFile);

  std::unique_ptr<SecretStore> primary_;
  std::filesystem::path fallbackFile_;
  std::unique_ptr<FileSecretStore> fallback_;
  bool onFile_ = false;
  bool refused_ = false;  // for the rest of the run
  std::optional<async::Future<void>> last_;
  std::function<void(const std::string&)> listener_;
  bool announced_ = false;
};

// libsecret, falling back to "<dataFolder>/secrets.json".
[[nodiscard]] std::unique_ptr<FallbackSecretStore> openSecretStore(const std::filesystem::path& dataFolder);

}  // namespace murmel::secrets
