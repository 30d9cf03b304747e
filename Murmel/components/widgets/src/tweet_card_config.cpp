/*
 * Builds tweet card layouts: one shared default, made on first use, and copies of a layout that
 * swap its elements and, if asked, its actions.
 */
#include "murmel/widgets/tweet_card_config.h"

namespace murmel {

TweetCardConfig TweetCardConfig::copyWith(
    std::vector<TweetCardElement> newElements,
    std::optional<std::vector<TweetCardActionElement>> newActions) const {
  TweetCardConfig copy = *this;
  copy.elements = std::move(newElements);
  // An empty list still replaces the actions; only nullopt keeps the old ones.
  if (newActions) copy.actions = std::move(*newActions);
  return copy;
}

const TweetCardConfig& kDefaultTweetCardConfig() {
  using E = TweetCardElement;
  using A = TweetCardActionElement;
  static const TweetCardConfig config{
      {E::retweeter, E::avatar, E::name, E::handle, E::text, E::translation, E::quote, E::media,
       E::actionsButton, E::actionsRow, E::linkPreview},
      {A::showReplies, A::retweet, A::favorite, A::bookmark, A::share, A::translate},
      {}};
  return config;
}

}  // namespace murmel
