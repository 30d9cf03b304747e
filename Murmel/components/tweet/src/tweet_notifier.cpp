/*
 * Holds the live copy of a tweet and carries out the actions on it. Toggles are optimistic: run()
 * shows the change at once and spawns send(), which puts the old values back if the request fails.
 * Deletion spawns a task too but leaves the state as it is, while translation raises a busy flag
 * that its task lowers again. initialize() has to come first, since the actions return early
 * without a tweet. Tasks read the state again after waiting, because other actions may have
 * changed it meanwhile.
 */
#include "murmel/tweet/tweet_notifier.h"

#include <chrono>

#include "murmel/log/logger.h"
#include "murmel/misc/cache_for.h"
#include "murmel/preferences/auth_preferences.h"
#include "catalogue_text.h"

namespace murmel::tweet {
namespace {

using data::LegacyTweetData;

std::string notTranslateTips() {
  return catalogueText(&S::notTranslateTips, "Tweet cannot be translated, please check your language translation settings");
}

log::Logger& logger() { return log::Logger::get("TweetNotifier"); }

// An exception_ptr can be looked into only by rethrowing it. Null gives an empty string, and
// something not derived from std::exception gives a fixed text.
std::string errorText(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
  return {};
}

// One toggling action: when it applies, how it changes the record, which fields it owns, what it sends.
struct Toggle {
  // Keeps a repeated action from counting twice: a tweet already favorited is not favorited again,
  // so its count goes up once.
  bool (*applies)(const LegacyTweetData&);
  void (*change)(LegacyTweetData&);
  // Copies back just the fields its own action changed and leaves the rest of `current` alone.
  void (*restore)(LegacyTweetData& current, const LegacyTweetData& before);
  // A pointer to the service method, which lets one send() serve every action in the table.
  async::Task<void> (TweetService::*request)(std::string);
  const char* done;
  const char* failed;
};

// Stops at zero: a tweet marked as favorited but served with a count of 0 stays at 0 when that is
// undone.
std::int64_t down(std::int64_t n) { return n > 0 ? n - 1 : 0; }

const Toggle& toggle(TweetAction action) {
  // The rows are indexed by the numeric value of TweetAction, so they must stay in the order of
  // that enum; a new action needs its row at the matching place.
  static const Toggle table[] = {
      {[](const LegacyTweetData& t) { return !t.favorited; },
       [](LegacyTweetData& t) { t.favorited = true, ++t.favoriteCount; },
       [](LegacyTweetData& t, const LegacyTweetData& b) { t.favorited = b.favorited, t.favoriteCount = b.favoriteCount; },
       &TweetService::favorite, "favorited ", "error favoriting "},
      {[](const LegacyTweetData& t) { return t.favorited; },
       [](LegacyTweetData& t) { t.favorited = false, t.favoriteCount = down(t.favoriteCount); },
       [](LegacyTweetData& t, const LegacyTweetData& b) { t.favorited = b.favorited, t.favoriteCount = b.favoriteCount; },
       &TweetService::unfavorite, "un-favorited ", "error un-favoriting "},
      {[](const LegacyTweetData& t) { return !t.retweeted; },
       [](LegacyTweetData& t) { t.retweeted = true, ++t.retweetCount; },
       [](LegacyTweetData& t, const LegacyTweetData& b) { t.retweeted = b.retweeted, t.retweetCount = b.retweetCount; },
       &TweetService::retweet, "retweeted ", "error retweeting "},
      {[](const LegacyTweetData& t) { return t.retweeted; },
       [](LegacyTweetData& t) { t.retweeted = false, t.retweetCount = down(t.retweetCount); },
       [](LegacyTweetData& t, const LegacyTweetData& b) { t.retweeted = b.retweeted, t.retweetCount = b.retweetCount; },
       &TweetService::unretweet, "un-retweeted ", "error un-retweeting "},
      {[](const LegacyTweetData& t) { return !t.bookMarked; },
       [](LegacyTweetData& t) { t.bookMarked = true, ++t.bookMarkCount; },
       [](LegacyTweetData& t, const LegacyTweetData& b) { t.bookMarked = b.bookMarked, t.bookMarkCount = b.bookMarkCount; },
       &TweetService::bookmark, "book marked ", "error bookmarked "},
      {[](const LegacyTweetData& t) { return t.bookMarked; },
       [](LegacyTweetData& t) { t.bookMarked = false, t.bookMarkCount = down(t.bookMarkCount); },
       [](LegacyTweetData& t, const LegacyTweetData& b) { t.bookMarked = b.bookMarked, t.bookMarkCount = b.bookMarkCount; },
       &TweetService::unbookmark, "un-bookmark ", "error bookmark "},
  };
  return table[static_cast<int>(action)];
}

}  // namespace

TweetNotifier::TweetNotifier(state::ProviderContainer& container) : StateNotifier(std::nullopt), container_(container) {}

// Read anew for each action, so that an action started after a settings change uses the new
// service and translator.
TweetEnvironment TweetNotifier::environment() const { return container_.read(tweetEnvironmentProvider); }

void TweetNotifier::initialize(const LegacyTweetData& tweet) {
  // Later calls change nothing, so a tweet handed over from a list cannot overwrite what was done
  // here since.
  if (!state()) setState(tweet);
}

void TweetNotifier::run(TweetAction action) {
  const Toggle& t = toggle(action);
  if (!state() || !t.applies(*state())) return;
  // The old copy travels with the request: it supplies the id to send and the values to restore.
  // With a favorite count of 7, `next` shows 8 at once and a failure brings back 7.
  LegacyTweetData before = *state();
  LegacyTweetData next = before;
  t.change(next);
  setState(std::move(next));
  tasks().spawn(send(action, std::move(before)));
}

async::Task<void> TweetNotifier::send(TweetAction action, LegacyTweetData before) {
  const Toggle& t = toggle(action);
  // The hooks of the moment the action started, for its whole course.
  const TweetEnvironment env = environment();
  // A handler may not contain co_await, so the error is kept here and dealt with after the try
  // block; the other tasks below do the same.
  std::exception_ptr failure;
  try {
    auto request = (env.service.get()->*t.request)(before.id);
    co_await std::move(request);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    logger().fine(t.done + before.id);
    co_return;
  }
  if (tweetActionPerformed(failure)) co_return;  // the goal already holds: keep what is shown
  logger().log(log::Level::warning, t.failed + before.id, errorText(failure));
  if (state()) {
    // Starts from the present state rather than from `before`. If a retweet was made while a
    // failing like was under way, only the like is taken back and the retweet stays shown.
    LegacyTweetData current = *state();
    t.restore(current, before);
    setState(std::move(current));
  }
  env.reportError(failure, {});
}

void TweetNotifier::deleteTweet(std::function<void()> onDeleted) {
  if (!state()) return;
  log::Logger::get("TweetNotifier").fine("deleting tweet");
  tasks().spawn(sendDelete(state()->id, std::move(onDeleted)));
}

// The callback runs only after success and may be empty. The id is taken by value, so the task
// does not depend on the notifier's state while it waits.
async::Task<void> TweetNotifier::sendDelete(std::string id, std::function<void()> onDeleted) {
  const TweetEnvironment env = environment();
  std::exception_ptr failure;
  try {
    auto request = env.service->deleteTweet(std::move(id));
    co_await std::move(request);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    env.reportError(failure, {});
    env.showText("error deleting tweet");
    co_return;
  }
  env.showText("tweet deleted");
  if (onDeleted) onDeleted();
}

void TweetNotifier::translate(const std::string& locale) {
  if (!state()) return;
  // The translator turns the interface locale into its own target language, and that result is
  // used for the checks and for the request.
  const std::string target = environment().translator->targetLanguage(locale);
  if (!state()->translatable(target)) {
    logger().fine(notTranslateTips());
    return;
  }
  // A quoted tweet is translated through the notifier of its own id, so the result reaches
  // whatever shows that notifier. The call recurses, so a quote within the quote is handled in the
  // same way.
  if (state()->quote && state()->quote->translatable(target)) {
    const LegacyTweetData& quote = *state()->quote;
    auto& quoteNotifier = container_.read(tweetProvider(quote.originalId).notifier());
    quoteNotifier.initialize(quote);
    quoteNotifier.translate(locale);
  }
  LegacyTweetData next = *state();
  next.isTranslating = true;
  // Copied rather than moved, since next.text is still needed for the request.
  setState(next);
  tasks().spawn(sendTranslate(next.text, target));
}

async::Task<void> TweetNotifier::sendTranslate(std::string text, std::string target) {
  const TweetEnvironment env = environment();
  std::optional<data::Translation> result;
  std::exception_ptr failure;
  try {
    auto translating = env.translator->translate(std::move(text), std::move(target));
    result = co_await std::move(translating);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) async::logIgnoredError(failure);
  if (result && !result->isTranslated()) env.showText(notTranslateTips());
  if (!state()) co_return;
  LegacyTweetData next = *state();
  // After a failure `result` is empty, so this clears the translation. The busy flag is lowered on
  // success and failure alike, or the tweet would stay marked as translating.
  next.translation = std::move(result);
  next.isTranslating = false;
  setState(std::move(next));
}

const state::Family<state::StateNotifierProvider<TweetNotifier>, std::string> tweetProvider(
    [](state::Ref& ref, const std::string&) {
      cacheFor(ref, std::chrono::seconds(300));
      // What one account was served and did (liked, retweeted, bookmarked) is not the next account's.
      perAccount(ref);
      // The settings behind the service and the translator are read when used: a change of them must not
      // drop what the live copy holds (an optimistic like under way, a translation).
      return std::make_unique<TweetNotifier>(ref.container());
    },
    {.name = "", .autoDispose = true});

}  // namespace murmel::tweet
