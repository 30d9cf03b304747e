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

// Whether `error` came from a Secret Service that answered, rather than from no bus, no service or no
// answer in time (which a later call may find different).
bool answeredByTheService(const GError* error) {
  if (error == nullptr || error->domain == G_IO_ERROR) return false;
  if (error->domain != G_DBUS_ERROR) return true;  // libsecret's own: locked, no such collection ...
  switch (static_cast<GDBusError>(error->code)) {
    case G_DBUS_ERROR_SERVICE_UNKNOWN:
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_NO_REPLY:
    case G_DBUS_ERROR_IO_ERROR:
    case G_DBUS_ERROR_NO_SERVER:
    case G_DBUS_ERROR_TIMEOUT:
    case G_DBUS_ERROR_TIMED_OUT:
    case G_DBUS_ERROR_DISCONNECTED:
    case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
    case G_DBUS_ERROR_SPAWN_FORK_FAILED:
    case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
    case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
    case G_DBUS_ERROR_SPAWN_FAILED:
    case G_DBUS_ERROR_SPAWN_SETUP_FAILED:
    case G_DBUS_ERROR_SPAWN_CONFIG_INVALID:
    case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
    case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
    case G_DBUS_ERROR_SPAWN_PERMISSIONS_INVALID:
    case G_DBUS_ERROR_SPAWN_FILE_INVALID:
    case G_DBUS_ERROR_SPAWN_NO_MEMORY:
      return false;
    default:
      return true;  // a dismissed prompt ends with the keyring's own error about the collection it did not make
  }
}

// One call in flight: what libsecret hands back to its callback. It owns copies of everything it needs,
// so the call may finish after the task that started it is gone.
template <typename T>
struct Pending {
  Pending(const char* what, std::string key) : what(what), key(std::move(key)) {}
  const char* what;
  std::string key;
  async::Promise<T> promise;

  // Any failure counts as "unavailable": the caller then keeps secrets elsewhere. When the service itself
  // answered (a prompt the person dismissed, a keyring that stayed locked), it is a refusal: asking
  // again would put the question to the person again.
  void fail(GError* error) {
    std::string message = std::string(what) + " \"" + key + "\": " + (error ? error->message : "no answer");
    const bool refused = answeredByTheService(error);
    if (error) g_error_free(error);
    if (refused) {
      promise.setException(Refused(message));
    } else {
      promise.setException(Unavailable(message));
    }
  }
};

void lookedUp(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Pending<std::optional<std::string>>> pending(
      static_cast<Pending<std::optional<std::string>>*>(data));
  GError* error = nullptr;
  gchar* secret = secret_password_lookup_finish(result, &error);
  if (error) return pending->fail(error);
  if (!secret) {
    pending->promise.setValue(std::nullopt);
    return;
  }
  std::string out(secret);
  secret_password_free(secret);  // wipes the copy
  pending->promise.setValue(std::move(out));
}

void stored(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Pending<void>> pending(static_cast<Pending<void>*>(data));
  GError* error = nullptr;
  const gboolean ok = secret_password_store_finish(result, &error);
  if (error || !ok) return pending->fail(error);
  pending->promise.setValue();
}

void cleared(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Pending<void>> pending(static_cast<Pending<void>*>(data));
  GError* error = nullptr;
  (void)secret_password_clear_finish(result, &error);  // false without an error: there was nothing to clear
  if (error) return pending->fail(error);
  pending->promise.setValue();
}

}  // namespace

async::Task<std::optional<std::string>> LibsecretStore::lookup(std::string key) {
  auto pending = std::make_unique<Pending<std::optional<std::string>>>("cannot look up the secret", key);
  const auto answer = pending->promise.future();
  secret_password_lookup(schema(), nullptr, lookedUp, pending.release(), "murmel-key", key.c_str(), nullptr);
  co_return co_await answer;
}

async::Task<void> LibsecretStore::store(std::string key, std::string secret) {
  auto pending = std::make_unique<Pending<void>>("cannot store the secret", key);
  const auto answer = pending->promise.future();
  const std::string label = "Murmel: " + key;
  secret_password_store(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr, stored,
                        pending.release(), "murmel-key", key.c_str(), nullptr);
  co_await answer;
}

async::Task<void> LibsecretStore::clear(std::string key) {
  auto pending = std::make_unique<Pending<void>>("cannot remove the secret", key);
  const auto answer = pending->promise.future();
  secret_password_clear(schema(), nullptr, cleared, pending.release(), "murmel-key", key.c_str(), nullptr);
  co_await answer;
}

}  // namespace murmel::secrets
