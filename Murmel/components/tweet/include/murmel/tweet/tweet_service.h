#pragma once
// What the live copy of a tweet needs from outside: the service calls of its actions (TweetService),
// translation (TweetTranslator) and the way messages and request errors reach the user. Held together as
// TweetEnvironment by tweetEnvironmentProvider, so tests and other screens can swap any of them.
//
//   auto& env = container.read(tweetEnvironmentProvider);
//   co_await env.service->favorite("1234");   // throws the request's failure
//
// tweetActionPerformed reads the service's own codes from a failure: 139 (already liked), 327 (already
// retweeted) and 144 (no such tweet, e.g. already deleted) mean the action's goal already holds.

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "murmel/async/task.h"
#include "murmel/data/translation.h"
#include "murmel/state/providers.h"

namespace tarvix {
class TarvixClient;
}

namespace murmel::tweet {

// Every call throws when the service did not do what was asked (a refusal included).
class TweetService {
 public:
  virtual ~TweetService() = default;
  virtual async::Task<void> favorite(std::string id) = 0;
  virtual async::Task<void> unfavorite(std::string id) = 0;
  virtual async::Task<void> retweet(std::string id) = 0;
  virtual async::Task<void> unretweet(std::string id) = 0;
  virtual async::Task<void> bookmark(std::string id) = 0;
  virtual async::Task<void> unbookmark(std::string id) = 0;
  virtual async::Task<void> deleteTweet(std::string id) = 0;
};

// The service actions over the web-API wrapper's post group. A bookmark reply that is not "done" is a
// failure: the service refused it.
class TarvixTweetService final : public TweetService {
 public:
  using ClientSource = std::function<async::Task<std::shared_ptr<const tarvix::TarvixClient>>()>;
  explicit TarvixTweetService(ClientSource client) : client_(std::move(client)) {}

  async::Task<void> favorite(std::string id) override;
  async::Task<void> unfavorite(std::string id) override;
  async::Task<void> retweet(std::string id) override;
  async::Task<void> unretweet(std::string id) override;
  async::Task<void> bookmark(std::string id) override;
  async::Task<void> unbookmark(std::string id) override;
  async::Task<void> deleteTweet(std::string id) override;

 private:
  ClientSource client_;
};

// Thrown when the service answers a bookmark request with anything but "done".
struct BookmarkRefused : std::runtime_error {
  BookmarkRefused() : std::runtime_error("the service did not confirm the bookmark change") {}
};

class TweetTranslator {
 public:
  virtual ~TweetTranslator() = default;
  // The language tweets are translated into for the UI locale ("en_GB" → the user's choice or "en").
  [[nodiscard]] virtual std::string targetLanguage(const std::string& locale) const = 0;
  virtual async::Task<data::Translation> translate(std::string text, std::string targetLanguage) = 0;
};

struct TweetEnvironment {
  std::shared_ptr<TweetService> service;
  std::shared_ptr<TweetTranslator> translator;
  // A one-line message at the bottom of the window.
  std::function<void(const std::string&)> showText;
  // A failed request shown to the user (twitterErrorHandler).
  std::function<void(const std::exception_ptr&, const std::string& stackTrace)> reportError;
};

// The service actions over the signed-in session client.
extern const state::Provider<std::shared_ptr<TweetService>> tweetServiceProvider;
// Translation through the engine chosen in the settings.
extern const state::Provider<std::shared_ptr<TweetTranslator>> tweetTranslatorProvider;
// Watches the two above and the message service.
extern const state::Provider<TweetEnvironment> tweetEnvironmentProvider;

// True when the failure carries a reply whose JSON body has an "errors" list with an object whose
// "code" is the number 139, 327 or 144. Never throws.
[[nodiscard]] bool tweetActionPerformed(const std::exception_ptr& failure) noexcept;

}  // namespace murmel::tweet
