/*
 * Checks how an account is split on saving and joined on loading: the row goes to the database
 * with blank cookies, and the cookies go to the secret store under the record id plus ".cookies".
 * Loading also moves cookies found in a row to the secret store, provided that store is available.
 * The helpers run each store call to its end before the next line, so the order of lines is the
 * order of effects. Raw SQL on a second connection plants or reads column values that the record
 * writer would blank.
 */
#include "murmel/db/login_user_store.h"

#include "db_fixture.h"
#include "murmel/log/logger.h"
#include "murmel/testing/main_loop.h"

namespace murmel::db {
namespace {

using test::DbTest;

// The screen name is derived from the name, so "Ann" gives "Ann_". The icon defaults to the empty
// text, not to an absent value.
LoginUser account(const char* id, const char* name, const char* cookies, std::string icon = "") {
  LoginUser u;
  u.userId = id;
  u.name = name;
  u.screenName = std::string(name) + "_";
  u.icon = std::move(icon);
  u.cookies = cookies;
  return u;
}

class LoginUserStoreTest : public DbTest {
 protected:
  // Builds a new store for each call, so results can pass between calls only through the database
  // and the secrets. The temporary lives until the end of the full expression, which covers the
  // runSync call around it.
  LoginUserStore store() { return LoginUserStore(*db, secrets); }
  std::vector<LoginUser> loadAll() { return testing::runSync(store().loadAll()); }
  void add(const LoginUser& user) { testing::runSync(store().add(user)); }
  bool remove(const std::string& userId) { return testing::runSync(store().remove(userId)); }
  // Shared with every store made above, which lets a test inspect the entries or make the secrets
  // unavailable between calls.
  std::shared_ptr<secrets::MemorySecretStore> secrets = std::make_shared<secrets::MemorySecretStore>();
};

TEST_F(LoginUserStoreTest, ASecondSignInReplacesTheAccountAndItsCookies) {
  add(account("42", "first", "auth_token=1", "https://pbs/a.jpg"));
  // Leaves the icon out on purpose: the new record replaces the old one whole, so the first
  // picture must not survive.
  add(account("42", "second", "auth_token=2"));
  const auto users = loadAll();
  ASSERT_EQ(users.size(), 1U);
  EXPECT_EQ(users[0].name, "second");
  EXPECT_EQ(users[0].icon, "");  // no picture is the empty text, not absent
  EXPECT_EQ(users[0].cookies, "auth_token=2");
  EXPECT_EQ(secrets->entries().at("42.cookies"), "auth_token=2");
}

TEST_F(LoginUserStoreTest, TheDatabaseNeverHoldsTheCookieString) {
  add(account("42", "n", "auth_token=SECRET"));
  // rawText gives nullopt for NULL, so equality with "" shows that the column holds empty text.
  EXPECT_EQ(rawText("SELECT cookies FROM LoginUser"), "");
  EXPECT_EQ(rawText("SELECT icon FROM LoginUser"), "");
  // A plain put cannot leak it either: the writer blanks the field.
  db->write([&] { db->loginUsers().put(account("43", "m", "auth_token=OTHER")); });
  EXPECT_EQ(rawText("SELECT COUNT(*) FROM LoginUser WHERE cookies <> ''"), "0");
}

TEST(LoginUserRecord, TextFormNeverShowsTheCookies) {
  EXPECT_EQ(account("42", "Ann", "auth_token=SECRET").toString(),
            "LoginUser(userId: 42, name: Ann, screenName: Ann_, icon: , cookies: <hidden>)");
}

TEST_F(LoginUserStoreTest, AnAccountWithoutUserIdHasTheIdNull) {
  // The id "x" is only a placeholder, removed on the next line. The record id then becomes the
  // text "null", which also forms the secret's key.
  LoginUser u = account("x", "n", "c");
  u.userId.reset();
  add(u);
  EXPECT_TRUE(db->loginUsers().get("null"));
  EXPECT_EQ(secrets->entries().count("null.cookies"), 1U);
}

TEST_F(LoginUserStoreTest, NoCookiesAnywhereGivesTheEmptyText) {
  // Writes past the store, so no secret entry exists and both places lack cookies.
  db->write([&] { db->loginUsers().put(account("7", "n", "")); });
  EXPECT_EQ(loadAll().at(0).cookies, "");
}

TEST_F(LoginUserStoreTest, AClearTextCookieFromAnOlderVersionMovesToTheSecretStore) {
  db->write([&] { db->loginUsers().put(account("42", "n", "")); });
  // Only raw SQL can set up this state, as a put would blank the column.
  rawExec("UPDATE LoginUser SET cookies = 'auth_token=OLD'");
  const auto users = loadAll();
  EXPECT_EQ(users.at(0).cookies, "auth_token=OLD");
  EXPECT_EQ(secrets->entries().at("42.cookies"), "auth_token=OLD");
  EXPECT_EQ(rawText("SELECT cookies FROM LoginUser"), "");
  // The column is blank by now, so this second load can only get the value from the secret store.
  EXPECT_EQ(loadAll().at(0).cookies, "auth_token=OLD");
}

TEST_F(LoginUserStoreTest, TheSecretStoreWinsOverAStaleClearCopy) {
  add(account("42", "n", "auth_token=NEW"));
  rawExec("UPDATE LoginUser SET cookies = 'auth_token=OLD'");
  EXPECT_EQ(loadAll().at(0).cookies, "auth_token=NEW");
  // The losing copy is also wiped from the row, not merely ignored.
  EXPECT_EQ(rawText("SELECT cookies FROM LoginUser"), "");
}

TEST_F(LoginUserStoreTest, WithoutASecretStoreTheClearCopyIsKeptAndUsed) {
  db->write([&] { db->loginUsers().put(account("42", "n", "")); });
  rawExec("UPDATE LoginUser SET cookies = 'auth_token=OLD'");
  secrets->setUnavailable(true);
  // Must exist before loadAll runs, or the records of that call would be missed.
  log::Capture capture("LoginUserStore");
  EXPECT_EQ(loadAll().at(0).cookies, "auth_token=OLD");
  EXPECT_EQ(rawText("SELECT cookies FROM LoginUser"), "auth_token=OLD");
  // Without this check the loop below would pass on an empty list and prove nothing about the
  // messages.
  ASSERT_FALSE(capture.records().empty());
  for (const auto& r : capture.records()) {
    EXPECT_EQ(r.message.find("OLD"), std::string::npos);
    EXPECT_EQ(r.error.find("OLD"), std::string::npos);
  }
}

TEST_F(LoginUserStoreTest, AFailingSecretStoreWritesNoAccount) {
  secrets->setUnavailable(true);
  EXPECT_THROW(add(account("42", "n", "c")), secrets::Unavailable);
  // A failure to keep the secret must not leave a row behind that has no cookies.
  EXPECT_EQ(db->loginUsers().count(), 0U);
}

TEST_F(LoginUserStoreTest, DeletingAnAccountDeletesItsSecret) {
  add(account("42", "n", "c"));
  add(account("43", "m", "d"));
  EXPECT_TRUE(remove("42"));
  // The second removal finds nothing and reports false, while account 43 stays untouched.
  EXPECT_FALSE(remove("42"));
  const auto users = loadAll();
  ASSERT_EQ(users.size(), 1U);
  EXPECT_EQ(users[0].userId, "43");
  EXPECT_EQ(secrets->entries().count("42.cookies"), 0U);
}

}  // namespace
}  // namespace murmel::db
