// The request-error handler's messages in a real window: the rate-limit bar with its "info" dialog.

#include "gui_support.h"
#include "murmel/http/error.h"
#include "murmel/http/response.h"
#include "murmel/preferences/auth_preferences.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/prefs/preference_store.h"
#include "murmel/secrets/secret_store.h"
#include "murmel/services/twitter_error_handler.h"
#include "murmel/state/container.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"

namespace murmel {
namespace {

using namespace std::chrono_literals;
using testgui::findButton;
using testgui::findLabel;

std::exception_ptr tooManyRequests(http::Headers headers) {
  auto reply = std::make_shared<http::Response>();
  reply->statusCode = 429;
  reply->headers = std::make_shared<const http::Headers>(std::move(headers));
  return std::make_exception_ptr(
      http::RequestError(http::ErrorKind::status, http::RequestOptions{}, "status 429", std::move(reply)));
}

class ErrorMessageTest : public testgui::WindowFixture {
 protected:
  state::ProviderContainer container;
};

TEST_F(ErrorMessageTest, ARateLimitWithoutResetOffersItsExplanation) {
  twitterErrorHandler(container, tooManyRequests({}));
  ASSERT_NE(findLabel(*host, "rate limit reached\nplease try again later"), nullptr);
  Gtk::Button* info = findButton(*host, "info");
  ASSERT_NE(info, nullptr);
  testgui::screenshot(*host, "rate_limit_bar");

  testgui::pointerClick(*info);
  EXPECT_EQ(host->dialogCount(), 1u);
  EXPECT_EQ(host->currentMessageBar(), nullptr) << "the action closes the bar";
  ASSERT_NE(findLabel(*host, "rate limit reached"), nullptr);
  testgui::screenshot(*host, "rate_limit_dialog");

  ASSERT_NE(findButton(*host, "ok"), nullptr);
  testgui::pointerClick(*findButton(*host, "ok"));
  EXPECT_EQ(host->dialogCount(), 0u);
}

// The explanation names this program.
TEST_F(ErrorMessageTest, TheRateLimitExplanationNamesMurmel) {
  twitterErrorHandler(container, tooManyRequests({}));
  ASSERT_NE(findButton(*host, "info"), nullptr);
  testgui::pointerClick(*findButton(*host, "info"));
  ASSERT_EQ(host->dialogCount(), 1u);
  EXPECT_NE(findLabel(*host,
                      "Due to limitations from Twitter, Murmel runs into rate limits (e.g. when liking a Tweet).\n\n"
                      "Unfortunately you'll have to wait a bit and try again later."),
            nullptr);
}

TEST_F(ErrorMessageTest, ARateLimitWithAResetTimeSaysHowLong) {
  // The fake clock's calendar starts at 2024-01-01T00:00:00Z.
  twitterErrorHandler(container, tooManyRequests({{"x-rate-limit-reset", std::to_string(1704067200 + 90)}}));
  EXPECT_NE(findLabel(*host, "rate limit reached\nplease try again in 1:30 minutes"), nullptr);
  EXPECT_EQ(findButton(*host, "info"), nullptr);
  clock.advance(4s);
  EXPECT_EQ(host->currentMessageBar(), nullptr);
}

// "Log in to new account" ends the session under the sign-in page, and the pages it left behind find no
// session for their requests: the sign-in page shows no error for them. While a session is stored (a
// sign-in under way included), its failures are told as before.
class SignedOutErrors : public testgui::WindowFixture {};

TEST_F(SignedOutErrors, ARequestWithoutASessionShowsNothingOnTheSignInPage) {
  struct Case {
    const char* what;
    std::string cookie;
    bool shown;
  };
  for (const Case& c : {Case{"signed out", "", false}, Case{"a sign-in under way", "auth_token=a; ct0=b", true}}) {
    SCOPED_TRACE(c.what);
    murmel::testing::TempDir dir;
    auto prefs = prefs::PreferenceStore::load(dir / "preferences.json");
    state::ProviderContainer container({sharedPreferencesProvider.overrideWithValue(prefs),
                                        secretStoreProvider.overrideWithValue(std::make_shared<secrets::MemorySecretStore>())});
    if (!c.cookie.empty()) container.read(authPreferencesProvider.notifier()).setAuth(c.cookie, "", "");
    // What the session client's factory throws for the empty cookie string of a signed-out session.
    twitterErrorHandler(container, std::make_exception_ptr(std::runtime_error(
                                       "the session cookie string has no \"auth_token\" cookie")));
    murmel::testing::runUntilIdle();
    EXPECT_EQ(findLabel(*host, "an unexpected error occurred") != nullptr, c.shown);
  }
}

}  // namespace
}  // namespace murmel
