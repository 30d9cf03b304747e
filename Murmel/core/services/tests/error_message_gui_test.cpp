// The request-error handler's messages in a real window: the rate-limit bar with its "info" dialog.

#include "gui_support.h"
#include "murmel/http/error.h"
#include "murmel/http/response.h"
#include "murmel/services/twitter_error_handler.h"
#include "murmel/state/container.h"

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

}  // namespace
}  // namespace murmel
