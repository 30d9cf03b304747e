// The session client provider: one client per stored cookie string, built against the fake service with
// the operation table; a cookie string without its two cookies fails every reader; the shipped table
// names every operation the wrapper calls.

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <fstream>
#include <sstream>

#include "murmel/api/twitter_api_v3.h"
#include "murmel/preferences/auth_preferences.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"

namespace murmel::api {
namespace {

using testing::FakeService;
using testing::Reply;

// Runs the real providers in a container whose outer edges are replaced: preferences, secrets,
// service address, operation table and HTTP client.
class ClientProviderTest : public ::testing::Test {
 protected:
  // The constructor body runs after all members are initialised, so the service, store and secrets
  // are ready for the overrides although the container is declared after them.
  ClientProviderTest() {
    service.on("GET", "/", Reply::html(FakeService::fixture("web_root.html")));
    container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        sharedPreferencesProvider.overrideWithValue(store),
        secretStoreProvider.overrideWithValue(std::static_pointer_cast<secrets::SecretStore>(secrets)),
        serviceSettingsProvider.overrideWithValue(tarvix::ServiceSettings::pointedAt(service.url())),
        operationTableProvider.overrideWithValue(FakeService::fixture("operations.json")),
        sharedHttpClientProvider.overrideWithValue(http::HttpClient::create()),
    });
  }
  // The container goes first, then the loop runs until idle, so work left by the providers ends
  // while the service and the stores still exist.
  ~ClientProviderTest() override {
    container.reset();
    testing::runUntilIdle();
  }
  // Only the cookie string varies; the id and name stay fixed, so a new client in the test can
  // only come from a new cookie. Running the loop lets the change settle before the next read.
  void signIn(const std::string& cookie) {
    container->read(authPreferencesProvider.notifier()).setAuth(cookie, "42", "Ada");
    testing::runUntilIdle();
  }

  FakeService service;
  testing::TempDir dir;
  std::shared_ptr<prefs::PreferenceStore> store = prefs::PreferenceStore::load(dir / "prefs.json");
  std::shared_ptr<secrets::MemorySecretStore> secrets = std::make_shared<secrets::MemorySecretStore>();
  std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(ClientProviderTest, OneClientPerSessionAndFailureWithoutItsCookies) {
  signIn("auth_token=secret; ct0=csrf");
  auto client = testing::runSync(twitterApiV3(*container));
  EXPECT_TRUE(client.placeholder()->contains("HomeTimeline"));
  auto again = testing::runSync(twitterApiV3(*container));
  // Each call returns a wrapper by value, so sharing shows only in the session client that
  // generated() gives.
  EXPECT_EQ(again.generated(), client.generated());  // the same session client

  signIn("auth_token=other; ct0=csrf2");
  auto next = testing::runSync(twitterApiV3(*container));
  EXPECT_NE(next.generated(), client.generated());

  // "auth_token" is missing here. The valid session before it must not lend its client to this
  // one.
  signIn("ct0=only");
  EXPECT_THROW((void)testing::runSync(twitterApiV3(*container)), tarvix::MissingSessionCookie);
}

TEST(OperationTableAssetTest, NamesEveryOperationWithAQueryId) {
  const char* source = std::getenv("MURMEL_SOURCE_DIR");
  // Stops the test here, since building a std::string from a null pointer below would be
  // undefined.
  ASSERT_NE(source, nullptr);
  std::ifstream in(std::string(source) + "/Murmel/api/assets/config/placeholder.json");
  std::stringstream text;
  text << in.rdbuf();
  // If the file cannot be opened the text is empty, and parse() throws on it, which fails the
  // test.
  const auto table = boost::json::parse(text.str()).as_object();
  for (const char* name :
       {"AudioSpaceById", "Bookmarks", "CombinedLists", "Followers", "Following", "Likes", "ListLatestTweetsTimeline",
        "ListMembers", "ListsManagementPageTimeline", "SearchTimeline", "TweetDetail", "UserByScreenName", "UserMedia",
        "UserTweets", "UserTweetsAndReplies", "UsersByRestIds", "CreateBookmark", "CreateRetweet", "CreateTweet",
        "DeleteBookmark", "DeleteRetweet", "DeleteTweet", "FavoriteTweet", "HomeLatestTimeline", "HomeTimeline",
        "UnfavoriteTweet"}) {
    // An assertion that ends the test, because at(name) below would throw without saying which
    // name is absent.
    ASSERT_TRUE(table.contains(name)) << name;
    const auto& entry = table.at(name).as_object();
    EXPECT_TRUE(entry.at("queryId").is_string()) << name;
    // "variables" may be left out, but when present it must be an object.
    if (entry.contains("variables")) {
      EXPECT_TRUE(entry.at("variables").is_object()) << name;
    }
  }
  // One id is fixed by value, so replacing it in the asset means changing it here too.
  EXPECT_EQ(table.at("TweetDetail").at("queryId").as_string(), "559hs_YZNV4IgA3Z6zIIuw");
}

}  // namespace
}  // namespace murmel::api
