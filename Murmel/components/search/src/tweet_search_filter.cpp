/*
 * Models an advanced search filter, edits it and turns it into query text. The notifier's setters
 * normalise what was typed and apply it through change; buildQuery later adds the operators,
 * quotes and minus signs, so the stored entries stay free of them. isValid and isEmpty tell
 * whether there is something to search for or nothing set at all. The provider family is keyed by
 * the initial filter, which is why the filter needs a hash that agrees with its equality.
 */
#include "murmel/search/tweet_search_filter.h"

#include <functional>

#include "murmel/misc/text_helpers.h"

namespace murmel::search {

namespace {

const std::vector<std::string> kHashSigns = {"#", "\xEF\xBC\x83"};  // "#" and the full-width "＃"
const std::vector<std::string> kMentionSigns = {"@"};

// Absent and empty entries are skipped. Stored, an empty one would become a bare "-" or "url:"
// term in buildQuery.
void append(std::vector<std::string>& list, const std::optional<std::string>& entry) {
  if (entry && !entry->empty()) list.push_back(*entry);
}

// An index past the end is ignored: index 3 in a list of 3 leaves it as it is.
void removeAt(std::vector<std::string>& list, std::size_t index) {
  if (index < list.size()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
}

// Only a space makes a phrase: a tab does not.
bool hasSpace(const std::string& text) { return text.find(' ') != std::string::npos; }

// The result depends on the order of the calls, because the seed is shifted and mixed with each
// value. Swapping two fields in hash() therefore changes the hash.
void hashCombine(std::size_t& seed, std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

}  // namespace

std::string toString(TweetSearchResultType type) {
  switch (type) {
    case TweetSearchResultType::mixed:
      return "TweetSearchResultType.mixed";
    case TweetSearchResultType::popular:
      return "TweetSearchResultType.popular";
    case TweetSearchResultType::recent:
      return "TweetSearchResultType.recent";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "TweetSearchResultType.mixed";
}

// Asks for at least one term that says what to find. Exclusions and switches alone do not count: a
// filter with nothing but the excluded phrase "spam" is neither valid nor empty, which is the case
// the filter page shows its hint for.
bool TweetSearchFilterData::isValid() const {
  return !tweetAuthor.empty() || !replyingTo.empty() || !includesPhrases.empty() || !includesHashtags.empty() ||
         !includesMentions.empty() || !includesUrls.empty();
}

// Empty means equal to a default-built filter, so what counts as set follows from operator==.
bool TweetSearchFilterData::isEmpty() const { return *this == TweetSearchFilterData{}; }

// Collects the terms in a fixed order and joins them with single spaces. For example, author
// "user1", included phrase "red car", excluded hashtag "#ad" and the included images switch give:
// from:user1 "red car" -#ad filter:images
std::string TweetSearchFilterData::buildQuery() const {
  std::vector<std::string> terms;
  if (!tweetAuthor.empty()) terms.push_back("from:" + tweetAuthor);
  if (!replyingTo.empty()) terms.push_back("to:" + replyingTo);
  for (const auto& phrase : includesPhrases) terms.push_back(hasSpace(phrase) ? "\"" + phrase + "\"" : phrase);
  // The minus goes before the opening quote so that it covers the whole phrase: red car becomes
  // -"red car", while spam becomes -spam.
  for (const auto& phrase : excludesPhrases) terms.push_back(hasSpace(phrase) ? "-\"" + phrase + "\"" : "-" + phrase);
  for (const auto& tag : includesHashtags) terms.push_back(tag);
  for (const auto& tag : excludesHashtags) terms.push_back("-" + tag);
  for (const auto& mention : includesMentions) terms.push_back(mention);
  for (const auto& mention : excludesMentions) terms.push_back("-" + mention);
  for (const auto& url : includesUrls) terms.push_back("url:" + url);
  // Should both switches be set, the included one wins and no contradictory pair of terms is
  // written.
  if (includesRetweets) {
    terms.emplace_back("filter:retweets");
  } else if (excludesRetweets) {
    terms.emplace_back("-filter:retweets");
  }
  // The two media kinds merge into one term only when both are included or both excluded. Mixed
  // choices are written one by one: images included and video excluded give "filter:images
  // -filter:native_video".
  if (includesImages && includesVideo) {
    terms.emplace_back("filter:media");
  } else if (excludesImages && excludesVideo) {
    terms.emplace_back("-filter:media");
  } else {
    if (includesImages) {
      terms.emplace_back("filter:images");
    } else if (excludesImages) {
      terms.emplace_back("-filter:images");
    }
    if (includesVideo) {
      terms.emplace_back("filter:native_video");
    } else if (excludesVideo) {
      terms.emplace_back("-filter:native_video");
    }
  }
  std::string query;
  for (std::size_t i = 0; i < terms.size(); ++i) {
    if (i > 0) query += ' ';
    query += terms[i];
  }
  return std::string(trimSpace(query));
}

// Equal filters must hash alike, so a field that operator== ignores must not be mixed in here, and
// a new field that it compares should be.
std::size_t TweetSearchFilterData::hash() const {
  std::size_t seed = 0;
  const std::hash<std::string> text;
  const auto list = [&](const std::vector<std::string>& entries) {
    // The size goes in first to mark where each list begins. With "a" in the first of two lists
    // the sequence is 1, a, 0; with "a" in the second it is 0, 1, a. Without the sizes both would
    // be just a.
    hashCombine(seed, entries.size());
    for (const auto& entry : entries) hashCombine(seed, text(entry));
  };
  hashCombine(seed, text(tweetAuthor));
  hashCombine(seed, text(replyingTo));
  hashCombine(seed, static_cast<std::size_t>(resultType));
  list(includesPhrases);
  list(includesHashtags);
  list(includesMentions);
  list(includesUrls);
  list(excludesPhrases);
  list(excludesHashtags);
  list(excludesMentions);
  const bool flags[] = {includesRetweets, includesImages, includesVideo, excludesRetweets, excludesImages, excludesVideo};
  for (bool flag : flags) hashCombine(seed, flag ? 1 : 0);
  return seed;
}

// Both hash signs are given as the ones to recognise, while the plain "#" is the one to add. A
// nullopt result is later skipped by append.
std::optional<std::string> hashtagEntry(const std::string& text) { return prependIfMissing(text, "#", kHashSigns); }

std::optional<std::string> mentionEntry(const std::string& text) { return prependIfMissing(text, "@", kMentionSigns); }

// The name is stored without its "@" because buildQuery writes it straight after "from:";
// setReplyingTo does the same for "to:".
void TweetSearchFilterNotifier::setTweetAuthor(const std::string& text) {
  change([&](TweetSearchFilterData& f) { f.tweetAuthor = removePrependedSymbol(text, kMentionSigns); });
}
void TweetSearchFilterNotifier::setReplyingTo(const std::string& text) {
  change([&](TweetSearchFilterData& f) { f.replyingTo = removePrependedSymbol(text, kMentionSigns); });
}
void TweetSearchFilterNotifier::setResultType(TweetSearchResultType type) {
  change([&](TweetSearchFilterData& f) { f.resultType = type; });
}
// The switch setters leave the opposite switch alone. The page keeps the two apart by disabling
// one while the other is on, and buildQuery settles the case where both are set.
void TweetSearchFilterNotifier::setIncludesRetweets(bool value) {
  change([&](TweetSearchFilterData& f) { f.includesRetweets = value; });
}
void TweetSearchFilterNotifier::setIncludesImages(bool value) {
  change([&](TweetSearchFilterData& f) { f.includesImages = value; });
}
void TweetSearchFilterNotifier::setIncludesVideo(bool value) {
  change([&](TweetSearchFilterData& f) { f.includesVideo = value; });
}
void TweetSearchFilterNotifier::setExcludesRetweets(bool value) {
  change([&](TweetSearchFilterData& f) { f.excludesRetweets = value; });
}
void TweetSearchFilterNotifier::setExcludesImages(bool value) {
  change([&](TweetSearchFilterData& f) { f.excludesImages = value; });
}
void TweetSearchFilterNotifier::setExcludesVideo(bool value) {
  change([&](TweetSearchFilterData& f) { f.excludesVideo = value; });
}
// Phrases are stored as typed, since quoting is left to buildQuery; hashtags and mentions get
// their sign before they are stored.
void TweetSearchFilterNotifier::addIncludingPhrase(const std::string& text) {
  change([&](TweetSearchFilterData& f) { append(f.includesPhrases, text); });
}
void TweetSearchFilterNotifier::addIncludingHashtag(const std::string& text) {
  change([&](TweetSearchFilterData& f) { append(f.includesHashtags, hashtagEntry(text)); });
}
void TweetSearchFilterNotifier::addIncludingMention(const std::string& text) {
  change([&](TweetSearchFilterData& f) { append(f.includesMentions, mentionEntry(text)); });
}
void TweetSearchFilterNotifier::addIncludingUrl(const std::string& text) {
  change([&](TweetSearchFilterData& f) { append(f.includesUrls, text); });
}
void TweetSearchFilterNotifier::addExcludingPhrase(const std::string& text) {
  change([&](TweetSearchFilterData& f) { append(f.excludesPhrases, text); });
}
void TweetSearchFilterNotifier::addExcludingHashtag(const std::string& text) {
  change([&](TweetSearchFilterData& f) { append(f.excludesHashtags, hashtagEntry(text)); });
}
void TweetSearchFilterNotifier::addExcludingMention(const std::string& text) {
  change([&](TweetSearchFilterData& f) { append(f.excludesMentions, mentionEntry(text)); });
}
// The index is a position in the list as it is now. Removing 0 from a, b, c makes b the new 0, so
// an index taken before an earlier removal points to another entry.
void TweetSearchFilterNotifier::removeIncludingPhrase(std::size_t index) {
  change([&](TweetSearchFilterData& f) { removeAt(f.includesPhrases, index); });
}
void TweetSearchFilterNotifier::removeIncludingHashtag(std::size_t index) {
  change([&](TweetSearchFilterData& f) { removeAt(f.includesHashtags, index); });
}
void TweetSearchFilterNotifier::removeIncludingMention(std::size_t index) {
  change([&](TweetSearchFilterData& f) { removeAt(f.includesMentions, index); });
}
void TweetSearchFilterNotifier::removeIncludingUrls(std::size_t index) {
  change([&](TweetSearchFilterData& f) { removeAt(f.includesUrls, index); });
}
void TweetSearchFilterNotifier::removeExcludingPhrase(std::size_t index) {
  change([&](TweetSearchFilterData& f) { removeAt(f.excludesPhrases, index); });
}
void TweetSearchFilterNotifier::removeExcludingHashtag(std::size_t index) {
  change([&](TweetSearchFilterData& f) { removeAt(f.excludesHashtags, index); });
}
void TweetSearchFilterNotifier::removeExcludingMention(std::size_t index) {
  change([&](TweetSearchFilterData& f) { removeAt(f.excludesMentions, index); });
}

// The initial filter is the key: whoever wants the same notifier must ask with an equal initial
// filter, and later edits do not change that key. An absent one starts from a default filter.
const state::Family<state::StateNotifierProvider<TweetSearchFilterNotifier>, std::optional<TweetSearchFilterData>,
                    TweetSearchFilterHash>
    tweetSearchFilterProvider(
        [](state::Ref&, const std::optional<TweetSearchFilterData>& initial) {
          return std::make_unique<TweetSearchFilterNotifier>(initial.value_or(TweetSearchFilterData{}));
        },
        {.name = "TweetSearchFilterProvider", .autoDispose = true});

}  // namespace murmel::search
