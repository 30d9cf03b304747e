#include <libsecret/secret.h>

#include "murmel/secrets/secret_store.h"

namespace murmel::secrets {
namespace {

const SecretSchema* schema() {
  static const SecretSchema value = {
      "org.murmel.Secret",
      SECRET_SCHEMA_NONE,
      {{"murmel-key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &value;
}

// Any failure of the service counts as "unavailable": the caller then keeps secrets elsewhere.
[[noreturn]] void fail(GError* error, const char* what, std::string_view key) {
  std::string message =
      std::string(what) + " \"" + std::string(key) + "\": " + (error ? error->message : "no answer");
  if (error) g_error_free(error);
  throw Unavailable(message);
}

}  // namespace

std::optional<std::string> LibsecretStore::lookup(std::string_view key) {
  const std::string k(key);
  GError* error = nullptr;
  gchar* secret = secret_password_lookup_sync(schema(), nullptr, &error, "murmel-key", k.c_str(), nullptr);
  if (error) fail(error, "cannot look up the secret", key);
  if (!secret) return std::nullopt;
  std::string out(secret);
  secret_password_free(secret);  // wipes the copy
  return out;
}

void LibsecretStore::store(std::string_view key, std::string_view secret) {
  const std::string k(key);
  const std::string value(secret);
  const std::string label = "Murmel: " + k;
  GError* error = nullptr;
  const gboolean ok =
      secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr,
                                 &error, "murmel-key", k.c_str(), nullptr);
  if (error || !ok) fail(error, "cannot store the secret", key);
}

void LibsecretStore::remove(std::string_view key) {
  const std::string k(key);
  GError* error = nullptr;
  secret_password_clear_sync(schema(), nullptr, &error, "murmel-key", k.c_str(), nullptr);
  if (error) fail(error, "cannot remove the secret", key);
}

}  // namespace murmel::secrets
