#pragma once
// LegacyTweetData: the application's record of one tweet, the form every timeline, detail page and card
// holds. Built from the web-API tweet by fromV3, which decides which tweet of a retweet is shown, what
// it quotes, which media it carries, which links get a preview card and what text is shown.
// Immutable: an action builds a modified copy (plain aggregate copies with the fields changed).
//
//   LegacyTweetData tweet = LegacyTweetData::fromV3(*entry.tweet);
//   LegacyTweetData liked = tweet; liked.favorited = true; ++liked.favoriteCount;
//
// The stored JSON form (toJson/fromJson) keeps every field; share pictures and routes pass it on.

#include <boost/json/object.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "murmel/data/entities_data.h"
#include "murmel/data/media_data.h"
#include "murmel/data/translation.h"
#include "murmel/data/user_data.h"

namespace tarvix {
struct Tweet;
struct User;
}  // namespace tarvix

namespace murmel::data {

// The addresses fromV3 and tweetUrl depend on: settings with the service's public values as defaults.
struct TweetDataSettings {
  std::string webOrigin = "https://x.com";
  // Links to the video site get no preview card: its short-link host, and hosts beginning with its name.
  std::string videoShortLinkHost = "youtu.be";
  std::string videoSiteHost = "youtube.com";

  [[nodiscard]] static const TweetDataSettings& defaults();
};

// A shared, immutable record with value equality (the quoted tweet).
template <class T>
class Shared {
 public:
  Shared() = default;
  Shared(T value) : ptr_(std::make_shared<const T>(std::move(value))) {}  // NOLINT: implicit by design
  // Shares the block `ptr` holds.
  explicit Shared(std::shared_ptr<const T> ptr) : ptr_(std::move(ptr)) {}
  // The value made right in the shared block from `from` (anything a T is initialised from), not moved in.
  template <class From>
  [[nodiscard]] static Shared of(From&& from) {
    Shared out;
    out.ptr_ = std::make_shared<const T>(std::forward<From>(from));
    return out;
  }
  [[nodiscard]] const T& operator*() const { return *ptr_; }
  [[nodiscard]] const T* operator->() const { return ptr_.get(); }
  [[nodiscard]] const T* get() const { return ptr_.get(); }
  explicit operator bool() const { return ptr_ != nullptr; }
  [[nodiscard]] bool has_value() const { return ptr_ != nullptr; }
  void reset() { ptr_.reset(); }
  friend bool operator==(const Shared& a, const Shared& b) {
    if (a.ptr_ == b.ptr_) return true;
    if (!a.ptr_ || !b.ptr_) return false;
    return *a.ptr_ == *b.ptr_;
  }

 private:
  std::shared_ptr<const T> ptr_;
};

// A shared, immutable value that is always there (by default one T{} every holder shares), with value
// equality: a tweet's author, held once for all the tweets of that user on a page.
template <class T>
class SharedValue {
 public:
  SharedValue() : ptr_(empty()) {}
  SharedValue(T value) : ptr_(std::make_shared<const T>(std::move(value))) {}  // NOLINT: implicit by design
  // The value made right in the shared block from `from` (anything a T is initialised from), not moved in.
  template <class From>
  [[nodiscard]] static SharedValue of(From&& from) {
    SharedValue out(nullptr);
    out.ptr_ = std::make_shared<const T>(std::forward<From>(from));
    return out;
  }
  [[nodiscard]] const T& operator*() const { return *ptr_; }
  [[nodiscard]] const T* operator->() const { return ptr_.get(); }
  [[nodiscard]] const T* get() const { return ptr_.get(); }
  [[nodiscard]] const std::shared_ptr<const T>& shared() const { return ptr_; }
  friend bool operator==(const SharedValue& a, const SharedValue& b) { return a.ptr_ == b.ptr_ || *a.ptr_ == *b.ptr_; }

 private:
  explicit SharedValue(std::nullptr_t) {}
  static const std::shared_ptr<const T>& empty() {
    static const auto value = std::make_shared<const T>();
    return value;
  }
  std::shared_ptr<const T> ptr_;
};

// The users of one page converted once, keyed by the address of their decoded model: the page's tweets
// by one user hold one record of them. It serves one page while that page's models are alive and is
// then dropped: another page's models may stand at the same addresses.
class PageUsers {
 public:
  // The record of `user` (none gives an empty user).
  [[nodiscard]] SharedValue<UserData> of(const tarvix::User* user);
  // The client name of a tweet's source anchor (see parseSource), read once for each distinct anchor:
  // the tweets of a page come from a few clients. Valid until the next call.
  [[nodiscard]] const std::string& sourceOf(const std::optional<std::string>& source);

 private:
  void grow();

  // An open-addressing table of the records' positions, by the models' addresses: a node per user cost
  // each author of every page a heap block.
  struct Slot {
    const tarvix::User* user = nullptr;
    std::size_t record = 0;
  };
  std::vector<Slot> slots_;
  std::vector<SharedValue<UserData>> records_;
  // Views of the anchors the page's models hold, with their names.
  std::vector<std::pair<std::string_view, std::string>> sources_;
};

struct LegacyTweetData {
  Instant createdAt{};
  SharedValue<UserData> user;
  std::string originalId;  // the delivered tweet's id (for a retweet, the retweet's own)
  std::string id;          // the shown tweet's id (for a retweet, the retweeted tweet's)
  std::string text;
  std::string source;
  std::int64_t retweetCount = 0;
  std::int64_t favoriteCount = 0;
  std::int64_t replyCount = 0;
  std::int64_t bookMarkCount = 0;
  bool retweeted = false;
  bool favorited = false;
  bool bookMarked = false;
  bool possiblySensitive = false;
  std::string lang = "und";
  EntitiesData entities;
  std::optional<std::string> parentTweetId;
  Shared<UserData> retweeter;
  Shared<LegacyTweetData> quote;
  std::optional<std::string> quoteUrl;
  std::string visibleText;
  std::optional<std::string> previewUrl;
  std::vector<std::string> previewUrls;
  std::vector<MediaData> media;
  std::optional<Translation> translation;
  bool isTranslating = false;
  // The conversation a timeline delivered this tweet in (the id of its first tweet): the tweets of one
  // conversation stand one after another and are shown joined as a thread. None for a tweet on its own.
  std::optional<std::string> threadId;

  // Throws when the tweet cannot be converted (a creation time that cannot be read, a retweet without
  // its result). A quoted tweet that fails is left out instead.
  [[nodiscard]] static LegacyTweetData fromV3(const tarvix::Tweet& tweet,
                                              const TweetDataSettings& settings = TweetDataSettings::defaults());
  // The same, taking its users (author, retweeter, quoted author) from the page's converted ones.
  [[nodiscard]] static LegacyTweetData fromV3(const tarvix::Tweet& tweet, PageUsers& users,
                                              const TweetDataSettings& settings = TweetDataSettings::defaults());

  [[nodiscard]] std::string tweetUrl(const TweetDataSettings& settings = TweetDataSettings::defaults()) const;
  [[nodiscard]] bool hasText() const { return !visibleText.empty(); }
  [[nodiscard]] std::optional<MediaType> mediaType() const;
  [[nodiscard]] bool hasImages() const;
  [[nodiscard]] bool hasSingleImage() const { return media.size() == 1 && hasImages(); }
  [[nodiscard]] bool isRtlLanguage() const;
  [[nodiscard]] bool isRetweet() const { return retweeter.has_value(); }

  // There is text, its language is known and the target does not begin with it.
  [[nodiscard]] bool translatable(const std::string& targetLanguage) const;
  [[nodiscard]] bool quoteTranslatable(const std::string& targetLanguage) const;

  [[nodiscard]] boost::json::object toJson() const;
  // Throws for an object of another shape.
  [[nodiscard]] static LegacyTweetData fromJson(const boost::json::object& json);

  bool operator==(const LegacyTweetData&) const = default;
  [[nodiscard]] std::size_t hashCode() const;
  [[nodiscard]] std::string toString() const;
};

// The visible text of a tweet: the quote link and media links removed, links shown in their display
// form, trimmed, HTML entities unescaped.
[[nodiscard]] std::string visibleTextOf(const std::string& fullText, const std::optional<std::string>& quoteUrl,
                                        const EntitiesData& entities);

// The client name inside a tweet's "source" anchor; "" when absent or unmatched.
[[nodiscard]] std::string parseSource(const std::optional<std::string>& source);

}  // namespace murmel::data

template <>
struct std::hash<murmel::data::LegacyTweetData> {
  std::size_t operator()(const murmel::data::LegacyTweetData& t) const noexcept { return t.hashCode(); }
};
