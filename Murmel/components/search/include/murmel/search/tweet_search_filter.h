#pragma once
// The advanced tweet search: a structured filter (author, replied-to account, words and phrases,
// hashtags, mentions and links to include or leave out, retweets, pictures and videos wanted or not),
// the raw query text the service's search runs for it, and the editor state the filter page changes one
// field at a time. A filter is never stored.
//
//   TweetSearchFilterData filter;
//   filter.tweetAuthor = "ada";
//   filter.includesImages = true;
//   filter.buildQuery();   // "from:ada filter:images"
//   container.read(tweetSearchFilterProvider(filter).notifier()).addIncludingHashtag("gtk");

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "murmel/state/providers.h"
#include "murmel/state/state_notifier.h"

namespace murmel::search {

enum class TweetSearchResultType { mixed, popular, recent };

// "TweetSearchResultType.mixed", ...
[[nodiscard]] std::string toString(TweetSearchResultType type);

struct TweetSearchFilterData {
  std::string tweetAuthor;  // screen name without "@"
  std::string replyingTo;   // screen name without "@"
  TweetSearchResultType resultType = TweetSearchResultType::mixed;
  std::vector<std::string> includesPhrases;
  std::vector<std::string> includesHashtags;  // each with its "#" or "＃"
  std::vector<std::string> includesMentions;  // each with its "@"
  std::vector<std::string> includesUrls;
  bool includesRetweets = false;
  bool includesImages = false;
  bool includesVideo = false;
  std::vector<std::string> excludesPhrases;
  std::vector<std::string> excludesHashtags;
  std::vector<std::string> excludesMentions;
  bool excludesRetweets = false;
  bool excludesImages = false;
  bool excludesVideo = false;

  bool operator==(const TweetSearchFilterData&) const = default;

  // An author, a replied-to account, or at least one included phrase, hashtag, mention or link: what the
  // service needs to search at all. Exclusions, flags and the result type alone are not enough.
  [[nodiscard]] bool isValid() const;
  // Equal to the all-defaults filter.
  [[nodiscard]] bool isEmpty() const;
  // The raw query: terms in a fixed order, joined by one space, the whole trimmed. Entries go in exactly as
  // stored; the result type takes no part.
  [[nodiscard]] std::string buildQuery() const;
  [[nodiscard]] std::size_t hash() const;
};

struct TweetSearchFilterHash {
  std::size_t operator()(const std::optional<TweetSearchFilterData>& filter) const {
    return filter ? filter->hash() : 0x5eed;
  }
};

// The entry a hashtag list keeps for typed text: "#" put in front unless it starts with "#" or "＃"; none
// for "" or a lone sign (nothing is added then).
[[nodiscard]] std::optional<std::string> hashtagEntry(const std::string& text);
// The same for mentions and "@".
[[nodiscard]] std::optional<std::string> mentionEntry(const std::string& text);

// The filter being edited on the filter page. Every operation replaces the whole filter, changing exactly
// one field; an inclusion never switches the matching exclusion off (the page disables it instead).
class TweetSearchFilterNotifier : public state::StateNotifier<TweetSearchFilterData> {
 public:
  explicit TweetSearchFilterNotifier(TweetSearchFilterData initial) : StateNotifier(std::move(initial)) {}

  void setTweetAuthor(const std::string& text);  // one leading "@" is dropped
  void setReplyingTo(const std::string& text);   // one leading "@" is dropped
  void setResultType(TweetSearchResultType type);
  void setIncludesRetweets(bool value);
  void setIncludesImages(bool value);
  void setIncludesVideo(bool value);
  void setExcludesRetweets(bool value);
  void setExcludesImages(bool value);
  void setExcludesVideo(bool value);
  void addIncludingPhrase(const std::string& text);
  void addIncludingHashtag(const std::string& text);
  void addIncludingMention(const std::string& text);
  void addIncludingUrl(const std::string& text);
  void addExcludingPhrase(const std::string& text);
  void addExcludingHashtag(const std::string& text);
  void addExcludingMention(const std::string& text);
  // An index outside the list changes nothing.
  void removeIncludingPhrase(std::size_t index);
  void removeIncludingHashtag(std::size_t index);
  void removeIncludingMention(std::size_t index);
  void removeIncludingUrls(std::size_t index);
  void removeExcludingPhrase(std::size_t index);
  void removeExcludingHashtag(std::size_t index);
  void removeExcludingMention(std::size_t index);

 private:
  template <class F>
  void change(F&& f) {
    TweetSearchFilterData next = state();
    f(next);
    setState(std::move(next));
  }
};

// One editor per initial filter (none: all defaults), disposed with the page that watches it, so every
// visit of the filter page starts from the filter it was handed.
extern const state::Family<state::StateNotifierProvider<TweetSearchFilterNotifier>,
                           std::optional<TweetSearchFilterData>, TweetSearchFilterHash>
    tweetSearchFilterProvider;

}  // namespace murmel::search
