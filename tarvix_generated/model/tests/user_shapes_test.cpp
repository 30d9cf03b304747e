// Users of every shape the service has sent (2023 with everything under "legacy"; 2025 and 2026 with
// names, avatar, counters and relations under "core", "avatar", "relationship_counts" …, often without
// "legacy"): the values land in `User.legacy` whichever shape came, the newer place winning, and a
// user written and read back (the stored form of saved tweets) stays the same.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "model_test_support.h"

namespace tarvix::test {
namespace {

// One legacy value as the application reads it, printed for comparison.
struct Probe {
  const char* name;
  std::function<std::string(const UserLegacy&)> read;
};

template <class T>
std::string show(const std::optional<T>& value) {
  if (!value) return "<absent>";
  if constexpr (std::is_same_v<T, bool>) return *value ? "true" : "false";
  else if constexpr (std::is_same_v<T, std::string>) return *value;
  else return std::to_string(*value);
}
std::string show(bool value) { return value ? "true" : "false"; }
std::string show(std::int64_t value) { return std::to_string(value); }

const std::vector<Probe>& probes() {
  static const std::vector<Probe> all = {
      {"name", [](const UserLegacy& l) { return show(l.name); }},
      {"screenName", [](const UserLegacy& l) { return show(l.screenName); }},
      {"createdAt", [](const UserLegacy& l) { return show(l.createdAt); }},
      {"profileImageUrlHttps", [](const UserLegacy& l) { return show(l.profileImageUrlHttps); }},
      {"profileBannerUrl", [](const UserLegacy& l) { return show(l.profileBannerUrl); }},
      {"location", [](const UserLegacy& l) { return show(l.location); }},
      {"protected", [](const UserLegacy& l) { return show(l.protected_); }},
      {"verified", [](const UserLegacy& l) { return show(l.verified); }},
      {"description", [](const UserLegacy& l) { return show(l.description); }},
      {"url", [](const UserLegacy& l) { return show(l.url); }},
      {"followersCount", [](const UserLegacy& l) { return show(l.followersCount); }},
      {"friendsCount", [](const UserLegacy& l) { return show(l.friendsCount); }},
      {"statusesCount", [](const UserLegacy& l) { return show(l.statusesCount); }},
      {"mediaCount", [](const UserLegacy& l) { return show(l.mediaCount); }},
      {"favouritesCount", [](const UserLegacy& l) { return show(l.favouritesCount); }},
      {"following", [](const UserLegacy& l) { return show(l.following); }},
      {"followedBy", [](const UserLegacy& l) { return show(l.followedBy); }},
      {"blocking", [](const UserLegacy& l) { return show(l.blocking); }},
      {"muting", [](const UserLegacy& l) { return show(l.muting); }},
      {"canDm", [](const UserLegacy& l) { return show(l.canDm); }},
      {"followRequestSent", [](const UserLegacy& l) { return show(l.followRequestSent); }},
      {"pinnedTweet", [](const UserLegacy& l) {
         return l.pinnedTweetIdsStr && !l.pinnedTweetIdsStr->empty() ? l.pinnedTweetIdsStr->front() : "<absent>";
       }},
      {"descriptionUrl", [](const UserLegacy& l) {
         return l.entities && l.entities->url && !l.entities->url->urls.empty()
                    ? l.entities->url->urls.front().expandedUrl.value_or("<none>")
                    : "<absent>";
       }},
  };
  return all;
}

constexpr const char* kIds = R"("__typename":"User","id":"VXNlcjox","rest_id":"1")";

// A 2023 user: everything under "legacy".
const std::string kLegacyOnly = std::string("{") + kIds + R"(,"legacy":{
  "name":"Old Name","screen_name":"old","created_at":"Mon Jan 02 00:00:00 +0000 2012",
  "profile_image_url_https":"https://img/old.jpg","profile_banner_url":"https://banner/old","location":"Berlin",
  "protected":true,"verified":true,"description":"old bio","url":"https://t.co/old",
  "followers_count":10,"friends_count":20,"statuses_count":30,"media_count":4,"favourites_count":50,
  "following":true,"followed_by":true,"blocking":false,"muting":true,"can_dm":true,"follow_request_sent":true,
  "pinned_tweet_ids_str":["111"],"entities":{"url":{"urls":[{"expanded_url":"https://old.example"}]}}}})";

// A 2026 user: no "legacy" at all.
const std::string kNewerOnly = std::string("{") + kIds + R"(,
  "core":{"name":"New Name","screen_name":"new","created_at":"Sat Dec 14 04:35:55 +0000 2013"},
  "avatar":{"image_url":"https://img/new.jpg"},"banner":{"image_url":"https://banner/new"},
  "location":{"location":"127.0.0.1"},"privacy":{"protected":false},"verification":{"verified":false},
  "profile_bio":{"description":"new bio","entities":{"description":{},"url":{"urls":[{"expanded_url":"https://new.example"}]}}},
  "website":{"url":"https://t.co/new"},"relationship_counts":{"followers":695695,"following":762},
  "tweet_counts":{"tweets":4319,"media_tweets":829},"action_counts":{"favorites_count":2642},
  "relationship_perspectives":{"following":false,"followed_by":false,"blocking":true,"blocked_by":false,"muting":false},
  "dm_permissions":{"can_dm":false},"follow_request_sent":false,"pinned_items":{"tweet_ids_str":["222"]}})";

// Both at once: the newer places must win.
std::string both() { return kNewerOnly.substr(0, kNewerOnly.size() - 1) + "," + kLegacyOnly.substr(kLegacyOnly.find("\"legacy\"")); }

const std::vector<std::string> kOldValues = {
    "Old Name", "old", "Mon Jan 02 00:00:00 +0000 2012", "https://img/old.jpg", "https://banner/old", "Berlin", "true",
    "true", "old bio", "https://t.co/old", "10", "20", "30", "4", "50", "true", "true", "false", "true", "true", "true",
    "111", "https://old.example"};
const std::vector<std::string> kNewValues = {
    "New Name", "new", "Sat Dec 14 04:35:55 +0000 2013", "https://img/new.jpg", "https://banner/new", "127.0.0.1",
    "false", "false", "new bio", "https://t.co/new", "695695", "762", "4319", "829", "2642", "false", "false", "true",
    "false", "false", "false", "222", "https://new.example"};

TEST(UserShapes, EveryShapeCarriesItsValuesInLegacyAndTheNewerPlaceWins) {
  struct Case {
    const char* shape;
    std::string json;
    const std::vector<std::string>& expected;
  };
  for (const Case& c : {Case{"2023 legacy only", kLegacyOnly, kOldValues}, Case{"2026 without legacy", kNewerOnly, kNewValues},
                        Case{"both places", both(), kNewValues}}) {
    const User user = decodeOk<User>(c.json);
    ASSERT_EQ(probes().size(), c.expected.size());
    for (std::size_t i = 0; i < probes().size(); ++i) {
      EXPECT_EQ(probes()[i].read(*user.legacy), c.expected[i]) << c.shape << ": " << probes()[i].name;
    }
  }
}

TEST(UserShapes, StoredFormKeepsOneLegacyFormAndReadsBackTheSameUser) {
  // A 2023 user is written exactly as before: the fold leaves it alone.
  const User old = decodeOk<User>(kLegacyOnly);
  UserBuilder plain(old);
  EXPECT_EQ(standardSerializers().encode(old), standardSerializers().encode(plain.build()));

  for (const std::string& json : {kNewerOnly, both()}) {
    const User user = decodeOk<User>(json);
    const std::string stored = standardSerializers().encode(user);
    EXPECT_EQ(stored.find("\"core\""), std::string::npos) << stored;
    EXPECT_NE(stored.find(R"("screen_name":"new")"), std::string::npos) << stored;
    EXPECT_EQ(decodeOk<User>(stored), user);
  }
}

TEST(UserShapes, MistypedNewerValuesFailTheDecode) {
  for (const char* bad : {R"("core":{"name":5})", R"("core":"text")", R"("relationship_counts":{"followers":"many"})",
                          R"("privacy":{"protected":"no"})"}) {
    const std::string json = std::string("{") + kIds + "," + bad + "}";
    EXPECT_NE(decodeFailure<User>(json), "") << bad;
  }
  // Null places and null values are absent, as everywhere else.
  const User user = decodeOk<User>(std::string("{") + kIds + R"(,"core":null,"avatar":{"image_url":null}})");
  EXPECT_FALSE(user.legacy->name);
  EXPECT_FALSE(user.legacy->profileImageUrlHttps);
}

TEST(UserShapes, RepeatedMembersAndSeveralMistypedValuesReadAsALookupByKeyWould) {
  const auto user = [](const std::string& members) { return std::string("{") + kIds + "," + members + "}"; };
  // The first member of a name counts, also when it is null; a holder's place is found wherever it stands.
  struct Case {
    const char* members;
    const char* name;
  };
  for (const Case& c : {Case{R"("core":{"name":"A"},"core":{"name":"B"})", "A"},
                        Case{R"("core":{"screen_name":"s","name":"A","name":"B"})", "A"},
                        Case{R"("core":{"name":null,"name":"B"})", "<absent>"},
                        Case{R"("core":null,"core":{"name":"B"})", "<absent>"}}) {
    EXPECT_EQ(show(decodeOk<User>(user(c.members)).legacy->name), c.name) << c.members;
  }
  // With several mistyped values the first place in reading order fails, whatever the members' order:
  // the name (a text) before the follower count (an integer).
  for (const char* members : {R"("relationship_counts":{"followers":"many"},"core":{"name":5})",
                              R"("core":{"name":5},"relationship_counts":{"followers":"many"})"}) {
    const std::string failure = decodeFailure<User>(user(members));
    EXPECT_NE(failure.find("'string'"), std::string::npos) << failure;
    EXPECT_EQ(failure.find("'int64'"), std::string::npos) << failure;
  }
  // A holder that is not an object fails when its first place is read, after the places before it.
  const std::string failure = decodeFailure<User>(user(R"("privacy":"text","core":{"name":5})"));
  EXPECT_NE(failure.find("'string'"), std::string::npos) << failure;
  EXPECT_EQ(failure.find("Map<String, dynamic>"), std::string::npos) << failure;
}

// The newer places are gathered in the decoder's loop over the user's members but read after it: a
// missing field still fails before a mistyped newer value, and a user written as a flat key and value
// array (which the decoder accepts for any model) has no newer places.
TEST(UserShapes, NewerValuesAreReadAfterTheFieldsAndOnlyFromAnObject) {
  const std::string failure = decodeFailure<User>(R"({"__typename":"User","id":"VXNlcjox","core":{"name":5}})");
  EXPECT_NE(failure.find("restId"), std::string::npos) << failure;
  EXPECT_EQ(failure.find("'string'"), std::string::npos) << failure;

  const User flat = decodeOk<User>(
      R"(["__typename","User","id","VXNlcjox","rest_id","1","core",{"name":"B"},"privacy",null,"legacy",{"name":"A"}])");
  EXPECT_EQ(show(flat.legacy->name), "A");
  const User newer = decodeOk<User>(R"({"__typename":"User","id":"VXNlcjox","rest_id":"1","core":{"name":"B"},)"
                                    R"("privacy":null,"legacy":{"name":"A"}})");
  EXPECT_EQ(show(newer.legacy->name), "B");
}

// A page decoded for its records passes over the places whose legacy members no record reads (the
// relations, permissions, banner, media and like counts, pinned tweets): as if absent, so a value there
// that would not decode costs the page nothing. Every place a record reads arrives as in a whole decode.
TEST(UserShapes, APageForItsRecordsPassesOverThePlacesNoRecordReads) {
  const auto decodeBoth = [](const std::string& user) {
    const std::string text = R"({"data":{"users":[{"result":)" + user + "}]}}";
    auto page = standardSerializers().decodePage<UsersResponse>(text);
    auto whole = standardSerializers().decode<UsersResponse>(text);
    auto first = [](auto& reply) -> std::optional<User> {
      if (!reply.ok() || reply->data->users.empty() || !reply->data->users[0].result) return std::nullopt;
      return *reply->data->users[0].result;
    };
    return std::pair{first(page), first(whole)};
  };
  const std::set<std::string> passedOver = {"profileBannerUrl", "mediaCount", "favouritesCount", "following",
                                            "followedBy",       "blocking",   "muting",          "canDm",
                                            "followRequestSent", "pinnedTweet"};
  const auto [page, whole] = decodeBoth(kNewerOnly);
  ASSERT_TRUE(page && whole);
  const UserLegacy nothing = *Codec<UserLegacy>::empty();
  for (const Probe& probe : probes()) {
    const std::string expected = probe.read(passedOver.count(probe.name) ? nothing : *whole->legacy);
    EXPECT_EQ(probe.read(*page->legacy), expected) << probe.name;
  }
  // The user carries values there that a whole decode reads.
  EXPECT_TRUE(whole->legacy->blocking);
  EXPECT_TRUE(whole->legacy->profileBannerUrl);

  const std::string ids = std::string("{") + kIds + ",";
  for (const char* bad : {R"("relationship_perspectives":{"blocking":"yes"})", R"("banner":5)",
                          R"("pinned_items":{"tweet_ids_str":[1]})", R"("possibly_sensitive":"no")"}) {
    const auto [shown, kept] = decodeBoth(ids + bad + "}");
    EXPECT_TRUE(shown) << bad;
    EXPECT_FALSE(kept) << bad;
  }
  for (const char* bad : {R"("core":{"name":5})", R"("relationship_counts":{"followers":"many"})"}) {
    const auto [shown, kept] = decodeBoth(ids + bad + "}");
    EXPECT_FALSE(shown) << bad;
    EXPECT_FALSE(kept) << bad;
  }
}

// The newer values are written into the legacy part the decode made for this user; a user without one
// shares the empty part of every such user, which must stay empty for the next.
TEST(UserShapes, NewerValuesNeverReachAnotherUsersLegacyPart) {
  const User first = decodeOk<User>(kNewerOnly);
  EXPECT_EQ(show(first.legacy->name), "New Name");
  const User bare = decodeOk<User>(std::string("{") + kIds + "}");
  EXPECT_EQ(show(bare.legacy->name), "<absent>");
  EXPECT_FALSE(bare.legacy->followersCount);
  EXPECT_EQ(bare.legacy, Codec<UserLegacy>::empty());
  // Users decoded after it leave its values as they were.
  const User old = decodeOk<User>(kLegacyOnly);
  const User mixed = decodeOk<User>(both());
  EXPECT_EQ(show(old.legacy->name), "Old Name");
  EXPECT_EQ(show(mixed.legacy->name), "New Name");
  EXPECT_EQ(show(first.legacy->screenName), "new");
  EXPECT_NE(first.legacy.get(), mixed.legacy.get());
}

// A page decoded for its records decodes a user that comes again equal in every value once, and both
// places share it; a copy under the same id with another value, and the users of a whole decode, stand
// on their own. Nothing is shared from one page to the next.
TEST(UserShapes, AUserComingAgainEqualInAPageIsDecodedOnce) {
  auto user = [](const char* id, const char* name, const char* more) {
    return std::string(R"({"result":{"__typename":"User","id":"VXNlcjo)") + id + R"(","rest_id":")" + id +
           R"(","core":{"name":")" + name + R"(","screen_name":"u)" + id + "\"}" + more + "}}";
  };
  const std::string text = R"({"data":{"users":[)" + user("1", "Ada", "") + "," + user("1", "Ada", "") + "," +
                           user("1", "Ada L.", "") + "," + user("2", "Bob", "") + "," +
                           user("1", "Ada", R"(,"is_blue_verified":true)") + "," + user("1", "Ada", "") +
                           "]}}";
  const auto page = standardSerializers().decodePage<UsersResponse>(text);
  const auto whole = standardSerializers().decode<UsersResponse>(text);
  ASSERT_TRUE(page.ok()) << page.error().text();
  ASSERT_TRUE(whole.ok()) << whole.error().text();
  const auto& shared = page->data->users;
  const auto& own = whole->data->users;
  ASSERT_EQ(shared.size(), 6U);
  ASSERT_EQ(own.size(), 6U);
  for (std::size_t i = 0; i < shared.size(); ++i) EXPECT_EQ(*shared[i].result, *own[i].result) << i;
  EXPECT_EQ(shared[0].result.get(), shared[1].result.get());
  EXPECT_EQ(shared[0].result.get(), shared[5].result.get());
  EXPECT_NE(shared[0].result.get(), shared[2].result.get());
  EXPECT_EQ(show(shared[2].result->legacy->name), "Ada L.");
  EXPECT_NE(shared[0].result.get(), shared[3].result.get());
  EXPECT_NE(shared[0].result.get(), shared[4].result.get());
  EXPECT_TRUE(shared[4].result->isBlueVerified);
  EXPECT_NE(own[0].result.get(), own[1].result.get());
  const auto again = standardSerializers().decodePage<UsersResponse>(text);
  ASSERT_TRUE(again.ok());
  EXPECT_NE(again->data->users[0].result.get(), shared[0].result.get());
}

// Which second copy of a user in a page shares the first one's value: only one equal in every value and
// in the order of its members. Texts differing in their last byte or past their first word, texts whose
// bytes run on alike but split elsewhere, numbers of another kind or whose bits look like another kind,
// reordered lists and members, and members a page passes over all count.
TEST(UserShapes, OnlyACopyEqualInEveryValueSharesTheFirst) {
  const std::string base =
      R"({"__typename":"User","id":"VXNlcjox","rest_id":"1","core":{"name":"Ada Lovel","screen_name":"ada"},)"
      R"("profile_bio":{"description":"Counting engines since 1843"},"relationship_counts":{"followers":5},)"
      R"("pinned_items":{"tweet_ids_str":["10","20"]},"privacy":{"protected":false},)"
      R"("business_account":{"big":[2449958197289549825,1e131]},)"
      R"("affiliates_highlighted_label":{"label":{"badge":5}}})";
  auto with = [&](std::string_view from, std::string_view to) {
    std::string copy = base;
    const auto at = copy.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return copy.replace(at, from.size(), to);
  };
  const struct {
    const char* what;
    std::string copy;
    bool shared;
  } cases[] = {
      {"the same", base, true},
      {"a name's last byte", with("Ada Lovel", "Ada Lovem"), false},
      {"a text past its first word", with("since 1843", "since 1842"), false},
      {"a shorter text", with("Ada Lovel", "Ada Love"), false},
      {"a count", with(R"("followers":5)", R"("followers":6)"), false},
      {"a number of another kind", with(R"("badge":5)", R"("badge":5.0)"), false},
      // Their second tape words begin with the byte that marks a text and a list.
      {"an integer whose bits read as a text", with("2449958197289549825", "2449958197289549826"), false},
      {"a fraction whose bits read as a list", with("1e131", "2e131"), false},
      {"a reordered list", with(R"(["10","20"])", R"(["20","10"])"), false},
      {"reordered members",
       with(R"("name":"Ada Lovel","screen_name":"ada")", R"("screen_name":"ada","name":"Ada Lovel")"), false},
      {"a flag", with(R"("protected":false)", R"("protected":true)"), false},
      {"an object for an array", with(R"({"badge":5})", "[]"), false},
      {"the last text", with(R"("badge":5)", R"("badgf":5)"), false},
      {"a text's end moved into the next",
       with(R"("Ada Lovel","screen_name":"ada")", R"("Ada Love","screen_name":"lada")"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = R"({"data":{"users":[{"result":)" + base + R"(},{"result":)" + c.copy + "}]}}";
    const auto page = standardSerializers().decodePage<UsersResponse>(text);
    const auto alone =
        standardSerializers().decodePage<UsersResponse>(R"({"data":{"users":[{"result":)" + c.copy + "}]}}");
    ASSERT_TRUE(page.ok()) << page.error().text();
    ASSERT_TRUE(alone.ok()) << alone.error().text();
    const auto& users = page->data->users;
    ASSERT_EQ(users.size(), 2U);
    EXPECT_EQ(users[0].result.get() == users[1].result.get(), c.shared);
    EXPECT_EQ(*users[1].result, *alone->data->users[0].result);
  }
}

// Users of a page come in several shapes: their id stands at another place among their members, counted
// from the first or the last, behind a nested member of the same name. Each is still found, so that
// copies share and no two users are taken for one.
TEST(UserShapes, CopiesShareWhereverTheirIdStands) {
  auto user = [](const char* before, const char* id, const char* after) {
    return std::string(R"({"result":{"__typename":"User",)") + before + R"("rest_id":)" + id +
           R"(,"core":{"name":"N","screen_name":"s"})" + after + "}}";
  };
  const std::string shapes[] = {
      user(R"("id":"VXNlcjox",)", R"("1")", ""),
      user(R"("id":"VXNlcjoy","is_blue_verified":true,)", R"("2")", ""),
      user(R"("id":"VXNlcjoz",)", R"("3")", R"(,"privacy":{"protected":false},"location":{"location":"x"})"),
      user(R"("a":[1,2.5,{"b":null}],"c":{},"id":"VXNlcjo0",)", R"("4")", R"(,"tweet_counts":{"tweets":7})"),
      user(R"("id":"VXNlcjo1","x":{"rest_id":"9"},)", R"("5")", ""),
      user(R"("id":"VXNlcjo2",)", R"("1")", ""),
  };
  std::string list;
  for (int round = 0; round < 3; ++round) {
    for (const auto& shape : shapes) list += (list.empty() ? "" : ",") + shape;
  }
  const auto page = standardSerializers().decodePage<UsersResponse>(R"({"data":{"users":[)" + list + "]}}");
  ASSERT_TRUE(page.ok()) << page.error().text();
  const auto& users = page->data->users;
  const std::size_t n = std::size(shapes);
  ASSERT_EQ(users.size(), 3 * n);
  for (std::size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    // The last user has the first one's id and another value: the first one keeps the id, and this one
    // is decoded each time on its own.
    EXPECT_EQ(users[i].result.get() == users[n + i].result.get(), i + 1 != n);
    EXPECT_EQ(users[n + i].result.get() == users[2 * n + i].result.get(), i + 1 != n);
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(users[2 * n + i].result.get(), users[j].result.get()) << j;
  }
  EXPECT_EQ(users[4].result->restId, "5");
  EXPECT_EQ(users[n - 1].result->id, "VXNlcjo2");
}

}  // namespace
}  // namespace tarvix::test
