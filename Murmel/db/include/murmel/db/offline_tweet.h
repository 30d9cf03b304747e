#pragma once
// Offline copies of tweets: the signed-in user's bookmarks (`BookMarks`), likes (`MyLikes`) and own
// tweets (`MyTweets`). Each record keeps a few searchable fields and the whole tweet as stored JSON.
// All three have the same fields; `MyLikes` numbers them differently (4 is `screenName`, 7 is
// `loginUserId`), which its queries must respect.

#include <cstdint>
#include <optional>
#include <string>

#include "murmel/objectdb/collection.h"

namespace murmel::db {

struct OfflineTweet {
  std::optional<std::string> tid;
  std::optional<std::string> name;
  std::optional<std::string> userId;
  std::optional<std::string> loginUserId;
  std::optional<std::string> screenName;
  std::optional<std::string> content;
  std::optional<std::string> json;
  std::optional<std::int64_t> createdTime;  // milliseconds since the epoch
  std::optional<std::int64_t> markedTime;
  std::optional<std::int64_t> insertTime;

  // The tweet id ("null" when absent); a tweet is stored at most once per collection.
  [[nodiscard]] std::string id() const;
  bool operator==(const OfflineTweet&) const = default;
};

struct BookMarks : OfflineTweet {};
struct MyLikes : OfflineTweet {};
struct MyTweets : OfflineTweet {};

std::int64_t serializeBookMarks(const BookMarks& record, objectdb::Writer& writer);
BookMarks deserializeBookMarks(const objectdb::Reader& reader);
std::int64_t serializeMyLikes(const MyLikes& record, objectdb::Writer& writer);
MyLikes deserializeMyLikes(const objectdb::Reader& reader);
std::int64_t serializeMyTweets(const MyTweets& record, objectdb::Writer& writer);
MyTweets deserializeMyTweets(const objectdb::Reader& reader);

// One single-property reader serves all three: texts at 1 to 7, longs at 8 to 10, the id at 11.
objectdb::PropertyValue deserializeOfflineTweetProp(const objectdb::Reader& reader, int property);
inline objectdb::PropertyValue deserializeBookMarksProp(const objectdb::Reader& r, int p) {
  return deserializeOfflineTweetProp(r, p);
}
inline objectdb::PropertyValue deserializeMyLikesProp(const objectdb::Reader& r, int p) {
  return deserializeOfflineTweetProp(r, p);
}
inline objectdb::PropertyValue deserializeMyTweetsProp(const objectdb::Reader& r, int p) {
  return deserializeOfflineTweetProp(r, p);
}

[[nodiscard]] const objectdb::CollectionSchema<BookMarks>& bookMarksSchema();
[[nodiscard]] const objectdb::CollectionSchema<MyLikes>& myLikesSchema();
[[nodiscard]] const objectdb::CollectionSchema<MyTweets>& myTweetsSchema();

// Query methods; `Tid` and `Content` are the property numbers of the collection.
template <class T, int Tid, int Content>
class OfflineTweetQuery : public objectdb::BasicQuery<T, OfflineTweetQuery<T, Tid, Content>> {
 public:
  using objectdb::BasicQuery<T, OfflineTweetQuery>::BasicQuery;
  // An absent id matches the records without `tid`.
  OfflineTweetQuery& tidEqualTo(const std::optional<std::string>& tid) { return this->equalTo(Tid, tid); }
  // Case-sensitive; a record without `content` never matches.
  OfflineTweetQuery& contentContains(std::string text) { return this->contains(Content, std::move(text)); }
};

using BookMarksQuery = OfflineTweetQuery<BookMarks, 1, 6>;
using MyLikesQuery = OfflineTweetQuery<MyLikes, 1, 5>;
using MyTweetsQuery = OfflineTweetQuery<MyTweets, 1, 6>;

using BookMarksCollection = objectdb::Collection<BookMarks, BookMarksQuery>;
using MyLikesCollection = objectdb::Collection<MyLikes, MyLikesQuery>;
using MyTweetsCollection = objectdb::Collection<MyTweets, MyTweetsQuery>;

}  // namespace murmel::db
