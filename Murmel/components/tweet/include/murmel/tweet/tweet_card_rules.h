#pragma once
// The layout rules of a tweet card, free of any widget: which parts a card shows (shouldBuild), which of
// them take the card's side padding, the gaps between them, the configuration a list card really uses, and
// the items of a tweet list. The card widgets follow these; tests check them without a display.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "murmel/data/legacy_tweet_data.h"
#include "murmel/widgets/tweet_card_config.h"

namespace murmel::tweet {

[[nodiscard]] bool shouldBuild(TweetCardElement element, const data::LegacyTweetData& tweet,
                               const TweetCardConfig& config);
[[nodiscard]] bool requiresPadding(TweetCardElement element);
[[nodiscard]] TweetCardElementStyle style(TweetCardElement element, const TweetCardConfig& config);

// The default configuration object itself becomes the list card of the stored order; any other
// configuration (even one equal in content) is used as it is.
[[nodiscard]] TweetCardConfig effectiveCardConfig(const TweetCardConfig& config,
                                                  const std::vector<std::string>& listBottomActionButton);

// A quoted tweet inside a card: avatar, name, handle, text, translation, media, actionsButton; no
// actions; the texts and icons two points smaller.
[[nodiscard]] const TweetCardConfig& quotedTweetCardConfig();

// One part of the card body in display order with the space around it.
struct CardSlot {
  TweetCardElement element;
  bool padded = false;  // outer spacing left and right
  double gapBefore = 0;
  double gapAfter = 0;
  bool operator==(const CardSlot&) const = default;
};

// The parts of the body in their fixed order: top row, text, translation, media, quote, link preview,
// details, actions row; `translatable` says whether the tweet can be translated to the active target.
[[nodiscard]] std::vector<CardSlot> cardSlots(const data::LegacyTweetData& tweet, const TweetCardConfig& config,
                                              bool translatable, double outerSpacing, double innerSpacing);

// The gap under the translation, the slot at `index`: the inner spacing when media, a quote or the details
// come after it; the outer spacing when nothing does (no media, quote, actions row or details); else none.
[[nodiscard]] double translationBottomGap(const std::vector<CardSlot>& slots, std::size_t index, double outerSpacing,
                                          double innerSpacing);

// The height a deferred card reserves: the last measured height, 300 when never measured.
[[nodiscard]] double deferredPlaceholderHeight(const std::map<std::string, double>& cache, const std::string& id);

}  // namespace murmel::tweet
