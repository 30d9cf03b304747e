/*
 * Sends tweet actions to the server, recognises failures that mean the goal already holds, and
 * bundles what TweetNotifier works with into a TweetEnvironment. Each action awaits a client, then
 * makes one request, and a failure reaches the caller as an exception. The environment provider
 * watches the service, the translator and the message service, so it is remade when one of them
 * changes.
 */
#include "murmel/tweet/tweet_service.h"

#include <boost/json/value.hpp>

#include <stdexcept>

#include "murmel/api/translate_service.h"
#include "murmel/api/twitter_api_v3.h"
#include "murmel/http/error.h"
#include "murmel/services/message_service.h"
#include "murmel/services/twitter_error_handler.h"
#include "murmel/settings/translate_preferences.h"
#include "tarvix/client/tarvix.h"
#include "tarvix/runtime/reply_parse.h"

namespace murmel::tweet {
namespace {

// Anything but an object with a numeric `code` answers false without throwing, since the entries
// come from a server's reply.
bool alreadyDoneCode(const boost::json::value& entry) {
  const auto* object = entry.if_object();
  if (object == nullptr) return false;
  const auto* code = object->if_contains("code");
  if (code == nullptr || !code->is_number()) return false;
  // Boost.JSON keeps 139 as an integer and 139.0 as a double. Converting each kind to double lets
  // one comparison cover them, and it is exact for numbers this small.
  double n = 0;
  if (code->is_int64()) n = static_cast<double>(code->get_int64());
  else if (code->is_uint64()) n = static_cast<double>(code->get_uint64());
  else if (code->is_double()) n = code->get_double();
  else return false;
  return n == 139 || n == 327 || n == 144;
}

// Runs for each action, so the client comes from the session current at that moment. The action
// holds the shared_ptr until its request is done.
async::Task<std::shared_ptr<const tarvix::TarvixClient>> sessionClient(state::ProviderContainer* container) {
  tarvix::TarvixClient client = co_await api::twitterApiV3(*container);
  co_return std::make_shared<const tarvix::TarvixClient>(std::move(client));
}

// The translation engine chosen in the settings; the target is the engine's language for the locale.
class ServiceTranslator final : public TweetTranslator {
 public:
  explicit ServiceTranslator(state::ProviderContainer& container) : container_(container) {}
  // The preferences are read on each call, so a new target language applies without a new
  // translator.
  std::string targetLanguage(const std::string& locale) const override {
    return container_.read(translatePreferencesProvider).activeTranslateLanguage(l10n::parseLocale(locale));
  }
  async::Task<data::Translation> translate(std::string text, std::string targetLanguage) override {
    return container_.read(api::translateServiceProvider.notifier()).translate(std::move(text), std::move(targetLanguage));
  }

 private:
  state::ProviderContainer& container_;
};

}  // namespace

// A reply of {"errors":[{"code":139}]} gives true. No failure, another exception type, a missing
// response or an unreadable body gives false.
bool tweetActionPerformed(const std::exception_ptr& failure) noexcept {
  try {
    if (!failure) return false;
    std::rethrow_exception(failure);
  } catch (const http::RequestError& error) {
    // The outer catch does not cover what is thrown inside this handler. Without an inner try, an
    // exception while parsing would leave a noexcept function and end the program.
    try {
      if (!error.response()) return false;
      boost::system::error_code ec;
      const boost::json::value body = tarvix::codec::parseReplyValue(error.response()->body, ec);
      if (ec || !body.is_object()) return false;
      const auto* errors = body.as_object().if_contains("errors");
      if (errors == nullptr || !errors->is_array()) return false;
      for (const auto& entry : errors->as_array()) {
        // One matching entry is enough, whatever the other entries say.
        if (alreadyDoneCode(entry)) return true;
      }
    } catch (...) {
    }
  } catch (...) {
  }
  return false;
}

async::Task<void> TarvixTweetService::favorite(std::string id) {
  auto client = co_await client_();
  (void)co_await client->getPostApi().postFavoriteTweet(std::move(id));
}
async::Task<void> TarvixTweetService::unfavorite(std::string id) {
  auto client = co_await client_();
  (void)co_await client->getPostApi().postUnfavoriteTweet(std::move(id));
}
async::Task<void> TarvixTweetService::retweet(std::string id) {
  auto client = co_await client_();
  (void)co_await client->getPostApi().postCreateRetweet(std::move(id));
}
async::Task<void> TarvixTweetService::unretweet(std::string id) {
  auto client = co_await client_();
  (void)co_await client->getPostApi().postDeleteRetweet(std::move(id));
}
async::Task<void> TarvixTweetService::bookmark(std::string id) {
  auto client = co_await client_();
  // This call can report a refusal through its result without throwing. The exception makes send()
  // see it as a failure, as with the other actions.
  if (!co_await client->getPostApi().createBookMark(std::move(id))) throw BookmarkRefused();
}
async::Task<void> TarvixTweetService::unbookmark(std::string id) {
  auto client = co_await client_();
  if (!co_await client->getPostApi().deleteBookMark(std::move(id))) throw BookmarkRefused();
}
async::Task<void> TarvixTweetService::deleteTweet(std::string id) {
  auto client = co_await client_();
  (void)co_await client->getPostApi().postDeleteTweet(std::move(id));
}

const state::Provider<std::shared_ptr<TweetService>> tweetServiceProvider([](state::Ref& ref) -> std::shared_ptr<TweetService> {
  // The service calls the lambda long after this function has returned, so it captures the
  // container's address; the container has to outlive the service.
  state::ProviderContainer* container = &ref.container();
  return std::make_shared<TarvixTweetService>([container] { return sessionClient(container); });
});

const state::Provider<std::shared_ptr<TweetTranslator>> tweetTranslatorProvider(
    [](state::Ref& ref) -> std::shared_ptr<TweetTranslator> {
      ref.watch(api::translateServiceProvider);  // a new engine choice makes a new translator
      return std::make_shared<ServiceTranslator>(ref.container());
    });

const state::Provider<TweetEnvironment> tweetEnvironmentProvider([](state::Ref& ref) {
  TweetEnvironment env;
  env.service = ref.watch(tweetServiceProvider);
  env.translator = ref.watch(tweetTranslatorProvider);
  std::shared_ptr<MessageService> messages = ref.watch(messageServiceProvider);
  // Holding the shared_ptr keeps the message service alive for tasks that copied the environment
  // and finish after the provider was remade.
  env.showText = [messages](const std::string& text) { messages->showText(text); };
  state::ProviderContainer* container = &ref.container();
  env.reportError = [container](const std::exception_ptr& error, const std::string& stackTrace) {
    twitterErrorHandler(*container, error, stackTrace);
  };
  return env;
});

}  // namespace murmel::tweet
