// The stored accounts: one record per user id, the cookie string in the secret store only.

#include "murmel/authentication/login_users.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "murmel/db/local_database.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"

namespace murmel {
namespace {

// An empty picture leaves profileImage unset, so a test can sign in an account without one by
// leaving out the last argument.
UserData user(std::string id, std::string name, std::string screenName, std::string picture = "") {
  UserData out{std::move(id), std::move(name), std::move(screenName)};
  if (!picture.empty()) out.profileImage = UserProfileImage::fromUrl(picture);
  return out;
}

class LoginUsersTest : public ::testing::Test {
 protected:
  // Asks the secret store directly, past the notifier, so a test can tell what was kept as a
  // secret from what the account list reports.
  std::optional<std::string> secret(const std::string& key) { return testing::runSync(secrets->lookup(key)); }
  LoginUsersNotifier& notifier() { return container.read(loginUsersProvider.notifier()); }
  const std::vector<db::LoginUser>& accounts() { return container.read(loginUsersProvider); }

  // The order of the members matters: the directory must exist before the database opens in it,
  // and the container is destroyed first, while the things its store works on still stand.
  testing::TempDir dir;
  db::LocalDatabase database = db::openLocalDatabase(dir.path());
  // The fixture shares this object with the LoginUserStore in the container, so setUnavailable()
  // called by a test affects the sign-in as well.
  std::shared_ptr<secrets::MemorySecretStore> secrets = std::make_shared<secrets::MemorySecretStore>();
  state::ProviderContainer container{
      {loginUserStoreProvider.overrideWithValue(std::make_shared<db::LoginUserStore>(database, secrets))}};
};

TEST_F(LoginUsersTest, SigningInTwiceKeepsOneRecordWithTheLaterValues) {
  EXPECT_TRUE(accounts().empty());
  testing::runSync(
      notifier().addUser(user("42", "Ann", "ann", "https://pbs.twimg.com/profile_images/1/old_normal.jpg"), "ct0=1; auth_token=old"));
  testing::runSync(notifier().addUser(user("7", "Bob", "bob"), "ct0=2; auth_token=bob"));
  // The third sign-in repeats id 42 with every other value changed, so three calls must leave two
  // records.
  testing::runSync(notifier().addUser(user("42", "Ann B.", "annb", "https://pbs.twimg.com/profile_images/1/new_normal.jpg"),
                                      "ct0=3; auth_token=new"));
  ASSERT_EQ(accounts().size(), 2u);
  // Found by id and not by position, which leaves the order of the accounts out of what is tested.
  const auto ann = std::find_if(accounts().begin(), accounts().end(), [](const auto& a) { return a.id() == "42"; });
  ASSERT_NE(ann, accounts().end());
  EXPECT_EQ(ann->name, "Ann B.");
  EXPECT_EQ(ann->screenName, "annb");
  EXPECT_EQ(ann->icon, "https://pbs.twimg.com/profile_images/1/new.jpg");  // the full-size picture
  EXPECT_EQ(ann->cookies, "ct0=3; auth_token=new");
  // A user without a picture is stored with the empty text, not without one.
  const auto bob = std::find_if(accounts().begin(), accounts().end(), [](const auto& a) { return a.id() == "7"; });
  EXPECT_EQ(bob->icon, std::optional<std::string>(""));
  // The database row holds no cookie string.
  for (const db::LoginUser& row : database.loginUsers().where().findAll()) EXPECT_EQ(row.cookies, "");
  // The key is the user id followed by ".cookies", so the second sign-in of 42 overwrites the
  // first one's secret.
  EXPECT_EQ(secret("42.cookies"), "ct0=3; auth_token=new");
}

TEST_F(LoginUsersTest, DeletingRemovesTheRecordAndItsSecret) {
  testing::runSync(notifier().addUser(user("42", "Ann", "ann"), "ct0=1; auth_token=a"));
  testing::runSync(notifier().deleteUser("9"));  // unknown: nothing changes
  EXPECT_EQ(accounts().size(), 1u);
  testing::runSync(notifier().deleteUser("42"));
  EXPECT_TRUE(accounts().empty());
  EXPECT_FALSE(secret("42.cookies"));
}

TEST_F(LoginUsersTest, AnAccountWhoseSecretCannotBeStoredIsNotAdded) {
  secrets->setUnavailable(true);
  // The store's error has to reach the caller of addUser() through the task.
  EXPECT_THROW(testing::runSync(notifier().addUser(user("42", "Ann", "ann"), "ct0=1; auth_token=a")),
               secrets::Error);
  secrets->setUnavailable(false);
  // Loading again, with the secrets readable, would bring back a row left in the database by the
  // failed sign-in; the state alone could hide it.
  testing::runSync(notifier().loadUsers());
  EXPECT_TRUE(accounts().empty());
}

}  // namespace
}  // namespace murmel
