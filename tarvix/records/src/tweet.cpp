/*
 * Compares, hashes, prints and builds single tweet records and the pages that hold them. Quoted
 * and retweeted tweets are records of the same type, so comparing, hashing and printing recurse
 * into them, while the shared lists are compared and hashed by address. A record passes through
 * its builder, which guarantees a non-null reply list; a page's builder refuses to work without
 * data.
 */
#include "tarvix/records/tweet.h"

#include "record_support.h"
#include "tarvix/runtime/text.h"

namespace tarvix {

namespace {

// The pointer test settles both-null and shared records without a deep comparison; one null
// against a record is unequal.
bool sameRecord(const std::shared_ptr<const TweetApiUtils>& a, const std::shared_ptr<const TweetApiUtils>& b) {
  if (a == b) return true;
  return a && b && *a == *b;
}

// The static vector outlives every call, so replies() can hand out a reference even when `reply`
// is null, as in a record made without the builder.
const std::vector<TweetApiUtils>& noReplies() {
  static const std::vector<TweetApiUtils> none;
  return none;
}

}  // namespace

const std::vector<TweetApiUtils>& TweetApiUtils::replies() const { return reply ? *reply : noReplies(); }

bool operator==(const TweetApiUtils& a, const TweetApiUtils& b) {
  return a.raw == b.raw && a.tweet == b.tweet && a.user == b.user && a.reply == b.reply &&
         sameRecord(a.quoted, b.quoted) && sameRecord(a.retweeted, b.retweeted) &&
         a.promotedMetadata == b.promotedMetadata && a.twitterList == b.twitterList && a.userList == b.userList;
}

std::uint32_t TweetApiUtils::hashCode() const {
  codec::Jenkins j;
  j.add(codec::hashOf(raw));
  j.add(codec::hashOf(tweet));
  j.add(codec::hashOf(user));
  j.add(records::identityHash(reply));
  // Nested records are hashed by content because operator== compares them by content; an address
  // here would give equal records different hashes.
  j.add(quoted ? quoted->hashCode() : codec::kNullHash);
  j.add(retweeted ? retweeted->hashCode() : codec::kNullHash);
  j.add(codec::hashOf(promotedMetadata));
  j.add(records::identityHash(twitterList));
  j.add(records::identityHash(userList));
  return j.finish();
}

void TweetApiUtils::appendText(codec::TextWriter& w) const {
  w.open("TweetApiUtils");
  if (raw) w.field("raw", raw);
  if (tweet) w.field("tweet", tweet);
  if (user) w.field("user", user);
  if (reply) w.field("reply", *reply);
  if (quoted) w.field("quoted", *quoted);
  if (retweeted) w.field("retweeted", *retweeted);
  if (promotedMetadata) w.field("promotedMetadata", *promotedMetadata);
  if (twitterList) w.field("twitterList", *twitterList);
  if (userList) w.field("userList", *userList);
  w.close();
}

std::string TweetApiUtils::toString() const { return codec::textOf(*this); }

TweetApiUtilsBuilder TweetApiUtils::toBuilder() const {
  // `quoted` and `retweeted` have the same type, so swapping them in this positional list would
  // compile unnoticed.
  return TweetApiUtilsBuilder{raw, tweet, user, reply, quoted, retweeted, promotedMetadata, twitterList, userList};
}

// The temporary copy selects the && overload below, so this does not call itself, and the original
// builder keeps its members.
TweetApiUtils TweetApiUtilsBuilder::build() const& { return TweetApiUtilsBuilder(*this).build(); }

TweetApiUtils TweetApiUtilsBuilder::build() && {
  TweetApiUtils out{std::move(raw), std::move(tweet), std::move(user), std::move(reply), std::move(quoted),
                    std::move(retweeted), std::move(promotedMetadata), std::move(twitterList), std::move(userList)};
  // Each build without replies makes its own list, so two such records compare unequal even if all
  // else matches. toBuilder() carries the pointer along, which keeps a rebuilt record equal to its
  // source.
  if (!out.reply) out.reply = std::make_shared<const std::vector<TweetApiUtils>>();
  return out;
}

std::uint32_t TweetListApiUtilsResponse::hashCode() const {
  codec::Jenkins j;
  j.add(raw ? raw->hashCode() : codec::kNullHash);
  // The header's hash is a std::size_t, so it is cut to its low 32 bits and masked to the range
  // identityHash also keeps to.
  j.add(header ? codec::kHashMask & static_cast<std::uint32_t>(hashValue(*header)) : codec::kNullHash);
  j.add(cursor.hashCode());
  j.add(records::identityHash(data));
  return j.finish();
}

void TweetListApiUtilsResponse::appendText(codec::TextWriter& w) const {
  w.open("TweetListApiUtilsResponse");
  if (raw) w.field("raw", *raw);
  if (header) w.field("header", header->toString());
  w.field("cursor", cursor);
  if (data) w.field("data", std::string("<") + std::to_string(data->size()) + " records>");
  w.close();
}

std::string TweetListApiUtilsResponse::toString() const { return codec::textOf(*this); }

TweetListApiUtilsResponseBuilder TweetListApiUtilsResponse::toBuilder() const {
  return TweetListApiUtilsResponseBuilder{raw, header, cursor, data};
}

TweetListApiUtilsResponse TweetListApiUtilsResponseBuilder::build() const {
  // A page without tweets needs an empty list, not null, because tweets() dereferences `data`
  // unchecked.
  if (!data) throw codec::nullFieldError("TweetListApiUtilsResponse", "data");
  return TweetListApiUtilsResponse{raw, header, cursor, data};
}

}  // namespace tarvix
