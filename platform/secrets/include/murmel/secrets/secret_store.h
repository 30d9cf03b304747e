#pragma once
// Where credentials (session cookie strings) live: the desktop's Secret Service through libsecret, or,
// when no Secret Service answers, a file in the data folder readable only by the user. Secrets never
// reach a log line; error messages name keys, never values.
//
//   auto secrets = openSecretStore(dataFolder);     // libsecret, falling back to a file
//   secrets->store("cookie", cookieString);
//   std::optional<std::string> cookie = secrets->lookup("cookie");
//
// Calls are synchronous and made on the UI thread (a lookup is one D-Bus round trip).

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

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

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  [[nodiscard]] virtual std::optional<std::string> lookup(std::string_view key) = 0;
  virtual void store(std::string_view key, std::string_view secret) = 0;
  virtual void remove(std::string_view key) = 0;  // removing an absent key is no error
};

// Keeps secrets in memory; for tests. `setUnavailable(true)` makes every call fail with Unavailable.
class MemorySecretStore final : public SecretStore {
 public:
  std::optional<std::string> lookup(std::string_view key) override;
  void store(std::string_view key, std::string_view secret) override;
  void remove(std::string_view key) override;

  void setUnavailable(bool unavailable) { unavailable_ = unavailable; }
  [[nodiscard]] const std::map<std::string, std::string, std::less<>>& entries() const { return entries_; }

 private:
  void check() const;
  std::map<std::string, std::string, std::less<>> entries_;
  bool unavailable_ = false;
};

// A JSON file of key/secret pairs, mode 0600, written atomically; read once, at first use. An unreadable
// file is moved aside (kept) and the store starts empty.
class FileSecretStore final : public SecretStore {
 public:
  explicit FileSecretStore(std::filesystem::path file) : file_(std::move(file)) {}
  std::optional<std::string> lookup(std::string_view key) override;
  void store(std::string_view key, std::string_view secret) override;
  void remove(std::string_view key) override;
  [[nodiscard]] const std::filesystem::path& file() const { return file_; }

 private:
  void load();
  void save();
  std::filesystem::path file_;
  std::map<std::string, std::string, std::less<>> entries_;
  bool loaded_ = false;
};

// The Secret Service (GNOME Keyring, KWallet ...) through libsecret. Items carry the attribute
// "murmel-key" under the schema "org.murmel.Secret". Fails with Unavailable when no service answers.
class LibsecretStore final : public SecretStore {
 public:
  std::optional<std::string> lookup(std::string_view key) override;
  void store(std::string_view key, std::string_view secret) override;
  void remove(std::string_view key) override;
};

// Uses `primary` until it fails with Unavailable; from then on, for the rest of the process, a
// FileSecretStore at `fallbackFile`, announced by one warning in the log.
class FallbackSecretStore final : public SecretStore {
 public:
  FallbackSecretStore(std::unique_ptr<SecretStore> primary, std::filesystem::path fallbackFile);
  std::optional<std::string> lookup(std::string_view key) override;
  void store(std::string_view key, std::string_view secret) override;
  void remove(std::string_view key) override;
  [[nodiscard]] bool usingFallback() const { return fallback_ != nullptr; }

 private:
  SecretStore& active();
  void switchToFallback(const Unavailable& why);
  template <class F>
  auto run(F&& call);

  std::unique_ptr<SecretStore> primary_;
  std::filesystem::path fallbackFile_;
  std::unique_ptr<SecretStore> fallback_;
};

// libsecret, falling back to "<dataFolder>/secrets.json".
[[nodiscard]] std::unique_ptr<SecretStore> openSecretStore(const std::filesystem::path& dataFolder);

}  // namespace murmel::secrets
