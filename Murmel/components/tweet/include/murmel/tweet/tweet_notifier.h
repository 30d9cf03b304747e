#pragma once
// The live copy of one tweet, shared by every view that shows it (cards, quotes, detail page, gallery), and
// its actions on the service. Actions are optimistic: the changed record is published at once, the request
// follows, and a failure puts back the fields that action changed (changes made meanwhile stay).
//
//   auto& notifier = container.read(tweetProvider(tweet.originalId).notifier());
//   notifier.initialize(tweet);   // the first view wins
//   notifier.favorite();          // everything showing the tweet turns liked at once
//
// Runs on the UI thread; the actions start their requests and return. The service, translator and
// message hooks are read when an action starts, so changing them (another translation engine, say)
// keeps this live copy and what it holds. Views keep the container and the id, never the notifier:
// signing in as another account makes every live copy anew.

#include <functional>
#include <optional>
#include <string>

#include "murmel/data/legacy_tweet_data.h"
#include "murmel/state/providers.h"
#include "murmel/tweet/tweet_service.h"

namespace murmel::tweet {

enum class TweetAction { favorite, unfavorite, retweet, unretweet, bookMark, unBookMark };

class TweetNotifier : public state::StateNotifier<std::optional<data::LegacyTweetData>> {
 public:
  explicit TweetNotifier(state::ProviderContainer& container);

  // Takes `tweet` only while nothing is held.
  void initialize(const data::LegacyTweetData& tweet);

  void favorite() { run(TweetAction::favorite); }
  void unfavorite() { run(TweetAction::unfavorite); }
  void retweet() { run(TweetAction::retweet); }
  void unretweet() { run(TweetAction::unretweet); }
  void bookMark() { run(TweetAction::bookMark); }
  void unBookMark() { run(TweetAction::unBookMark); }
  void run(TweetAction action);

  // Translates the text into the target language for `locale`, and the quote through its own live copy.
  void translate(const std::string& locale);
  // Deletes the tweet on the service; `onDeleted` runs only after the service did it.
  void deleteTweet(std::function<void()> onDeleted);

 private:
  async::Task<void> send(TweetAction action, data::LegacyTweetData before);
  async::Task<void> sendDelete(std::string id, std::function<void()> onDeleted);
  async::Task<void> sendTranslate(std::string text, std::string target);

  [[nodiscard]] TweetEnvironment environment() const;

  state::ProviderContainer& container_;
};

// Keyed by the tweet's originalId; kept alive 300 s after creation, then while something listens.
// Made anew for each signed-in account.
extern const state::Family<state::StateNotifierProvider<TweetNotifier>, std::string> tweetProvider;

}  // namespace murmel::tweet
