/*
 * Gives three collections of stored tweets one shared body of conversion code. What differs
 * between them is a `Layout`, which maps each field to its property number; the serializer, the
 * reader and the schema builder all go through it, so they cannot disagree about a number. The
 * public functions below bind a record type to its layout.
 */
#include "murmel/db/offline_tweet.h"

#include "murmel/db/text_form.h"

namespace murmel::db {
namespace {

using objectdb::PropertyType;

// Property numbers of one collection's schema.
struct Layout {
  int tid, name, userId, loginUserId, screenName, content, json, createdTime, markedTime, insertTime, id;
};

// MyTweets uses this layout too, so a change here renumbers both collections.
constexpr Layout kBookMarksLayout{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// Here `loginUserId` comes after `json` as 7, and `screenName`, `content` and `json` move up to 4,
// 5 and 6. The other numbers equal those above.
constexpr Layout kMyLikesLayout{1, 2, 3, 7, 4, 5, 6, 8, 9, 10, 11};

// Returns the record key, made from the same id string that is written as the last property.
std::int64_t serialize(const OfflineTweet& t, const Layout& l, objectdb::Writer& w) {
  const std::string id = t.id();
  w.writeString(l.tid, t.tid);
  w.writeString(l.name, t.name);
  w.writeString(l.userId, t.userId);
  w.writeString(l.loginUserId, t.loginUserId);
  w.writeString(l.screenName, t.screenName);
  w.writeString(l.content, t.content);
  w.writeString(l.json, t.json);
  w.writeLong(l.createdTime, t.createdTime);
  w.writeLong(l.markedTime, t.markedTime);
  w.writeLong(l.insertTime, t.insertTime);
  w.writeString(l.id, id);
  return objectdb::recordKey(id);
}

// The stored `id` is skipped, as `id()` derives it from `tid`. Absent columns stay absent in the
// record.
template <class T>
T deserialize(const objectdb::Reader& r, const Layout& l) {
  T t;
  t.tid = r.readStringOrNull(l.tid);
  t.name = r.readStringOrNull(l.name);
  t.userId = r.readStringOrNull(l.userId);
  t.loginUserId = r.readStringOrNull(l.loginUserId);
  t.screenName = r.readStringOrNull(l.screenName);
  t.content = r.readStringOrNull(l.content);
  t.json = r.readStringOrNull(l.json);
  t.createdTime = r.readLongOrNull(l.createdTime);
  t.markedTime = r.readLongOrNull(l.markedTime);
  t.insertTime = r.readLongOrNull(l.insertTime);
  return t;
}

// Builds the property list from the layout, placing each entry by its number rather than by the
// order of the `set` calls. The numbers must be exactly 1 to 11: a repeated one would leave
// another slot blank, and one outside the range would write past the vector.
objectdb::Schema schemaOf(std::string name, const Layout& l) {
  std::vector<objectdb::Property> properties(11);
  const auto set = [&](int number, std::string property, PropertyType type) {
    // Numbers start at 1 and slots at 0, so `loginUserId` lands in slot 3 for BookMarks and in
    // slot 6 for MyLikes.
    properties[static_cast<std::size_t>(number - 1)] = {std::move(property), type};
  };
  set(l.tid, "tid", PropertyType::string);
  set(l.name, "name", PropertyType::string);
  set(l.userId, "userId", PropertyType::string);
  set(l.loginUserId, "loginUserId", PropertyType::string);
  set(l.screenName, "screenName", PropertyType::string);
  set(l.content, "content", PropertyType::string);
  set(l.json, "json", PropertyType::string);
  set(l.createdTime, "createdTime", PropertyType::long_);
  set(l.markedTime, "markedTime", PropertyType::long_);
  set(l.insertTime, "insertTime", PropertyType::long_);
  set(l.id, "id", PropertyType::string);
  // Every property but json and id is indexed, in schema order.
  std::vector<std::string> indexes;
  // Since this follows the slots, `loginUserId` is the fourth index for BookMarks but the sixth
  // for MyLikes, where `json` is left out before it.
  for (const auto& p : properties) {
    if (p.name != "json" && p.name != "id") indexes.push_back(p.name);
  }
  return objectdb::Schema{std::move(name), "id", std::move(properties), std::move(indexes)};
}

}  // namespace

std::string OfflineTweet::id() const {
  return textOrNull(tid);
}

std::int64_t serializeBookMarks(const BookMarks& r, objectdb::Writer& w) {
  return serialize(r, kBookMarksLayout, w);
}
BookMarks deserializeBookMarks(const objectdb::Reader& r) {
  return deserialize<BookMarks>(r, kBookMarksLayout);
}
std::int64_t serializeMyLikes(const MyLikes& r, objectdb::Writer& w) {
  return serialize(r, kMyLikesLayout, w);
}
MyLikes deserializeMyLikes(const objectdb::Reader& r) {
  return deserialize<MyLikes>(r, kMyLikesLayout);
}
std::int64_t serializeMyTweets(const MyTweets& r, objectdb::Writer& w) {
  return serialize(r, kBookMarksLayout, w);
}
MyTweets deserializeMyTweets(const objectdb::Reader& r) {
  return deserialize<MyTweets>(r, kBookMarksLayout);
}

// Numbers 4 to 7 name different fields in the two layouts, but all of these are strings. Giving
// one of them another type would break this sharing.
objectdb::PropertyValue deserializeOfflineTweetProp(const objectdb::Reader& reader, int property) {
  // The three schemas agree on every property's type by number, so one of them serves all.
  return objectdb::readProperty(bookMarksSchema().schema, reader, property);
}

// The schema is built once, on the first call, and the reference stays valid afterwards.
const objectdb::CollectionSchema<BookMarks>& bookMarksSchema() {
  static const objectdb::CollectionSchema<BookMarks> schema{
      schemaOf("BookMarks", kBookMarksLayout),
      {serializeBookMarks, deserializeBookMarks, deserializeBookMarksProp}};
  return schema;
}

const objectdb::CollectionSchema<MyLikes>& myLikesSchema() {
  static const objectdb::CollectionSchema<MyLikes> schema{
      schemaOf("MyLikes", kMyLikesLayout), {serializeMyLikes, deserializeMyLikes, deserializeMyLikesProp}};
  return schema;
}

const objectdb::CollectionSchema<MyTweets>& myTweetsSchema() {
  static const objectdb::CollectionSchema<MyTweets> schema{
      schemaOf("MyTweets", kBookMarksLayout),
      {serializeMyTweets, deserializeMyTweets, deserializeMyTweetsProp}};
  return schema;
}

}  // namespace murmel::db
