/*
 * Decides which parts of a tweet card appear, in what order and with what vertical gaps.
 * Candidates pass through shouldBuild in a fixed order, and cardSlots spaces the survivors by
 * asking requiresPadding about each one and its successor. translationBottomGap works on such a
 * finished slot list, while the remaining helpers pick the config, style or placeholder height.
 */
#include "murmel/tweet/tweet_card_rules.h"

#include <algorithm>

#include "murmel/widgets/action_button_config.h"

namespace murmel::tweet {

using E = TweetCardElement;

bool shouldBuild(E element, const data::LegacyTweetData& tweet, const TweetCardConfig& config) {
  if (std::find(config.elements.begin(), config.elements.end(), element) == config.elements.end()) return false;
  switch (element) {
    case E::retweeter: return tweet.isRetweet();
    case E::text: return tweet.hasText();
    case E::quote: return tweet.quote.has_value();
    case E::media: return !tweet.media.empty();
    case E::linkPreview: return tweet.previewUrl.has_value();
    default: return true;
  }
}

bool requiresPadding(E element) {
  switch (element) {
    case E::topRow:
    case E::translation:
    case E::actionsButton:
    case E::actionsRow: return false;
    default: return true;
  }
}

TweetCardElementStyle style(E element, const TweetCardConfig& config) {
  const auto found = config.styles.find(element);
  return found == config.styles.end() ? TweetCardElementStyle{} : found->second;
}

TweetCardConfig effectiveCardConfig(const TweetCardConfig& config, const std::vector<std::string>& keys) {
  // Compares addresses, not contents: a copy of the default config counts as custom, is returned
  // unchanged and leaves keys unused.
  if (&config != &kDefaultTweetCardConfig()) return config;
  return getBottomActionButtonConfigBykDefaultTweetCardConfig(keys);
}

const TweetCardConfig& quotedTweetCardConfig() {
  static const TweetCardConfig config = [] {
    TweetCardConfig c;
    c.elements = {E::avatar, E::name, E::handle, E::text, E::translation, E::media, E::actionsButton};
    // Media gets no entry here, so style() falls back to a default-constructed style for it.
    for (E e : {E::avatar, E::name, E::handle, E::text, E::translation, E::actionsButton}) c.styles[e] = {-2};
    return c;
  }();
  return config;
}

std::vector<CardSlot> cardSlots(const data::LegacyTweetData& tweet, const TweetCardConfig& config, bool translatable,
                                double outer, double inner) {
  // Added without consulting config.elements, so the list is never empty.
  std::vector<E> shown = {E::topRow};
  for (E e : {E::text, E::translation, E::media, E::quote, E::linkPreview, E::details, E::actionsRow}) {
    if (!shouldBuild(e, tweet, config)) continue;
    // shouldBuild checks only the config for translation, so translatability has to be tested
    // here.
    if (e == E::translation && !translatable) continue;
    shown.push_back(e);
  }
  std::vector<CardSlot> slots;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    CardSlot slot{shown[i]};
    if (requiresPadding(shown[i])) {
      slot.padded = true;
      if (i == 0) slot.gapBefore = outer;
      if (i + 1 == shown.size()) {
        slot.gapAfter = outer;
      } else if (requiresPadding(shown[i + 1])) {
        // With inner 4 and outer 12, text followed by a final quote gets 8 after it and the quote
        // gets 12; text before actionsRow keeps the slot's initial gapAfter.
        slot.gapAfter = 2 * inner;
      }
    }
    slots.push_back(slot);
  }
  return slots;
}

double translationBottomGap(const std::vector<CardSlot>& slots, std::size_t index, double outer, double inner) {
  bool anything = false;
  for (std::size_t i = index + 1; i < slots.size(); ++i) {
    switch (slots[i].element) {
      case E::media:
      case E::quote:
      case E::details: return inner;
      // Keeps scanning, since a later content element would still make the result inner;
      // actionsRow alone yields 0.
      case E::actionsRow: anything = true; break;
      default: break;
    }
  }
  return anything ? 0 : outer;
}

double deferredPlaceholderHeight(const std::map<std::string, double>& cache, const std::string& id) {
  const auto found = cache.find(id);
  return found == cache.end() ? 300.0 : found->second;
}

}  // namespace murmel::tweet
