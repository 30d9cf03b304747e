#pragma once
// TweetApiUtils: one entry of a tweet timeline as the wrapper returns it — the item result as the reply
// held it, the tweet unwrapped from it, its author, the quoted and retweeted tweets as records of their
// own, the replies of a conversation module and the promoted marker. List and user entries of a tweet
// timeline come as carriers that hold only `twitterList` or `userList`.
//
// Its JSON form is the stored form of offline tweets (bookmarks, likes, own tweets), so it binds every
// later version of the program:
//   {"raw": "<ItemResult JSON>", "tweet": "<Tweet JSON>", "user": "<User JSON>", "reply": [{...}, ...],
//    "quoted": {...} | null, "retweeted": {...} | null, "promotedMetadata": "<JSON>"}
// Absent models are written as the text "null". Reading never throws: a record that cannot be read
// gives none and one warning on the logger "TweetApiUtils".
//
//   std::string stored = boost::json::serialize(record.toJson());
//   std::optional<TweetApiUtils> back = TweetApiUtils::fromJson(stored);

#include <boost/json/object.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvix/model/models.h"
#include "tarvix/records/header.h"
#include "tarvix/records/timeline.h"

namespace tarvix {

struct TweetApiUtilsBuilder;

struct TweetApiUtils {
  Ref<ItemResult> raw;  // a visibility wrapper stays here
  Ref<Tweet> tweet;
  Ref<User> user;
  std::shared_ptr<const std::vector<TweetApiUtils>> reply;  // never null once built; compared by identity
  std::shared_ptr<const TweetApiUtils> quoted;
  std::shared_ptr<const TweetApiUtils> retweeted;
  std::optional<RawJson> promotedMetadata;  // only on promoted tweets
  std::shared_ptr<const std::vector<TimelineTwitterList>> twitterList;  // list carriers; by identity
  std::shared_ptr<const std::vector<TimelineUser>> userList;            // user carriers; by identity

  // The replies, empty when there are none.
  [[nodiscard]] const std::vector<TweetApiUtils>& replies() const;

  // Same models by value, same nested records by value, the three lists by identity.
  friend bool operator==(const TweetApiUtils& a, const TweetApiUtils& b);
  [[nodiscard]] std::uint32_t hashCode() const;
  [[nodiscard]] std::string toString() const;
  void appendText(codec::TextWriter& w) const;
  [[nodiscard]] TweetApiUtilsBuilder toBuilder() const;

  // The stored form (see above).
  [[nodiscard]] boost::json::object toJson() const;
  [[nodiscard]] static std::optional<TweetApiUtils> fromJson(const boost::json::object& stored);
  [[nodiscard]] static std::optional<TweetApiUtils> fromJson(std::string_view storedText);
};

struct TweetApiUtilsBuilder {
  Ref<ItemResult> raw;
  Ref<Tweet> tweet;
  Ref<User> user;
  std::shared_ptr<const std::vector<TweetApiUtils>> reply;
  std::shared_ptr<const TweetApiUtils> quoted;
  std::shared_ptr<const TweetApiUtils> retweeted;
  std::optional<RawJson> promotedMetadata;
  std::shared_ptr<const std::vector<TimelineTwitterList>> twitterList;
  std::shared_ptr<const std::vector<TimelineUser>> userList;

  // An unset `reply` becomes a new empty list.
  [[nodiscard]] TweetApiUtils build() const&;
  // The same, taking the builder's members instead of copying them (a shared pointer's copy is an
  // atomic count up and down again): every tweet of every page is built once.
  [[nodiscard]] TweetApiUtils build() &&;
};

struct TweetListApiUtilsResponseBuilder;

// One page of a tweet timeline.
struct TweetListApiUtilsResponse {
  std::optional<ApiUtilsRaw> raw;         // absent for mentions
  std::optional<ApiUtilsHeader> header;   // absent for mentions
  CursorApiUtilsResponse cursor;
  std::shared_ptr<const std::vector<TweetApiUtils>> data;  // never null; compared by identity

  [[nodiscard]] const std::vector<TweetApiUtils>& tweets() const { return *data; }

  friend bool operator==(const TweetListApiUtilsResponse& a, const TweetListApiUtilsResponse& b) {
    return a.raw == b.raw && a.header == b.header && a.cursor == b.cursor && a.data == b.data;
  }
  [[nodiscard]] std::uint32_t hashCode() const;
  [[nodiscard]] std::string toString() const;
  void appendText(codec::TextWriter& w) const;
  [[nodiscard]] TweetListApiUtilsResponseBuilder toBuilder() const;
};

struct TweetListApiUtilsResponseBuilder {
  std::optional<ApiUtilsRaw> raw;
  std::optional<ApiUtilsHeader> header;
  CursorApiUtilsResponse cursor;
  std::shared_ptr<const std::vector<TweetApiUtils>> data;

  // Throws CodecError (null field "TweetListApiUtilsResponse"."data") without data.
  [[nodiscard]] TweetListApiUtilsResponse build() const;
};

}  // namespace tarvix
