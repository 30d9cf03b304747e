#pragma once
// Which parts a tweet card shows and which action buttons it has, in order, with per-part styles.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace murmel {

enum class TweetCardElement {
  topRow,
  pinned,
  retweeter,
  avatar,
  name,
  handle,
  text,
  translation,
  quote,
  media,
  actionsButton,
  actionsRow,
  details,
  linkPreview,
};

enum class TweetCardActionElement { retweet, favorite, showReplies, reply, bookmark, share, translate };

struct TweetCardElementStyle {
  double sizeDelta = 0;  // added to the part's font and icon sizes
  bool operator==(const TweetCardElementStyle&) const = default;
};

struct TweetCardConfig {
  // Ordered sets: each value once, in showing order.
  std::vector<TweetCardElement> elements;
  std::vector<TweetCardActionElement> actions;
  // A part without an entry uses a size delta of 0.
  std::map<TweetCardElement, TweetCardElementStyle> styles;

  // New elements and, when given, new actions; the styles stay.
  [[nodiscard]] TweetCardConfig copyWith(
      std::vector<TweetCardElement> newElements,
      std::optional<std::vector<TweetCardActionElement>> newActions = std::nullopt) const;

  bool operator==(const TweetCardConfig&) const = default;
};

// retweeter, avatar, name, handle, text, translation, quote, media, actionsButton, actionsRow, linkPreview;
// actions showReplies, retweet, favorite, bookmark, share, translate; no styles.
[[nodiscard]] const TweetCardConfig& kDefaultTweetCardConfig();

}  // namespace murmel
