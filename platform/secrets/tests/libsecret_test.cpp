// The Secret Service implementation against a real (throw-away) keyring, against a service that never
// answers, and without any bus. The cases need the environment ctest prepares; run directly, they skip
// instead of touching a real keyring.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

#include "murmel/log/logger.h"
#include "murmel/secrets/secret_store.h"
#include "murmel/testing/temp_dir.h"
#include "store_basics.h"

namespace murmel::secrets {
namespace {

using testing::runSync;

constexpr std::string_view kNoBus = "unix:path=/nonexistent/murmel-test-bus";

bool privateKeyring() {
  return std::getenv("MURMEL_KEYRING_TEST") != nullptr;
}
bool privateBusWithoutKeyring() {
  return std::getenv("MURMEL_SILENT_SECRET_SERVICE_TEST") != nullptr;
}
bool noBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  return address != nullptr && address == kNoBus;
}

TEST(LibsecretStore, KeepsSecretsInTheKeyring) {
  if (!privateKeyring()) GTEST_SKIP() << "needs the throw-away keyring of with_keyring.sh";
  LibsecretStore store;
  checkStoreBasics(store);
  EXPECT_EQ(runSync(LibsecretStore().lookup("42.cookies")), "auth_token=xyz");
}

TEST(LibsecretStore, WithAServiceNoFileIsWritten) {
  if (!privateKeyring()) GTEST_SKIP() << "needs the throw-away keyring of with_keyring.sh";
  testing::TempDir dir;
  auto store = openSecretStore(dir.path());
  runSync(store->store("cookie", "auth_token=abc"));
  EXPECT_EQ(runSync(store->lookup("cookie")), "auth_token=abc");
  EXPECT_FALSE(std::filesystem::exists(dir / "secrets.json"));
  runSync(store->clear("cookie"));
}

TEST(LibsecretStore, WithoutABusTheFileTakesOverWithOneWarning) {
  if (!noBus()) GTEST_SKIP() << "needs DBUS_SESSION_BUS_ADDRESS=" << kNoBus;
  EXPECT_THROW((void)runSync(LibsecretStore().lookup("cookie")), Unavailable);
  testing::TempDir dir;
  log::Capture capture("SecretStore");
  auto store = openSecretStore(dir.path());
  EXPECT_EQ(runSync(store->lookup("cookie")), std::nullopt);
  runSync(store->store("cookie", "auth_token=abc"));
  EXPECT_EQ(runSync(store->lookup("cookie")), "auth_token=abc");
  EXPECT_TRUE(std::filesystem::exists(dir / "secrets.json"));
  EXPECT_EQ(capture.records().size(), 1U);
}

// Drops every method call the connection receives, so none is ever answered.
GDBusMessage* swallowCalls(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer) {
  if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
    g_object_unref(message);
    return nullptr;
  }
  return message;
}

// A Secret Service that takes the calls and never answers (a keyring waiting for a password nobody
// types) must not hold up the main loop: other work goes on while the lookup waits.
TEST(LibsecretStore, AnUnansweredLookupHoldsOnlyItsCaller) {
  if (!privateBusWithoutKeyring()) GTEST_SKIP() << "needs a private session bus (dbus-run-session)";
  GError* error = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  ASSERT_NE(address, nullptr) << (error ? error->message : "");
  GDBusConnection* silent = g_dbus_connection_new_for_address_sync(
      address, static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  g_free(address);
  ASSERT_NE(silent, nullptr) << (error ? error->message : "");
  g_dbus_connection_add_filter(silent, swallowCalls, nullptr, nullptr);
  GVariant* reply = g_dbus_connection_call_sync(
      silent, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", "org.freedesktop.secrets", 4U /* do not queue */), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  ASSERT_NE(reply, nullptr) << (error ? error->message : "");
  guint32 granted = 0;
  g_variant_get(reply, "(u)", &granted);
  g_variant_unref(reply);
  ASSERT_EQ(granted, 1U) << "the name is taken";

  LibsecretStore store;
  async::TaskScope scope;
  bool answered = false;
  scope.start(store.lookup("cookie"), [&](async::Outcome<std::optional<std::string>>) { answered = true; });
  bool otherWorkRan = false;
  guint timer = g_timeout_add(
      300,
      +[](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &otherWorkRan);
  ASSERT_TRUE(testing::runUntil([&] { return otherWorkRan || answered; }));
  EXPECT_TRUE(otherWorkRan);
  EXPECT_FALSE(answered);
  if (!otherWorkRan) g_source_remove(timer);
  scope.cancelAll();
  g_object_unref(silent);
}

}  // namespace
}  // namespace murmel::secrets
