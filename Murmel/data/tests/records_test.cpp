// The user, profile picture, video, relationship, list and translation records.

#include <glib.h>
#include <gtest/gtest.h>

#include "murmel/data/legacy_tweet_data.h"
#include "murmel/data_test/tweet_json.h"
#include "tarvix/runtime/values.h"

namespace murmel::data {
namespace {

// The object is printed to text and decoded from there, so tests pass through the wrapper's own
// reader just as a received reply would. A decoding error is thrown, which gtest reports as a
// failed test, instead of an empty result being dereferenced.
tarvix::User decodeUser(const boost::json::object& json) {
  auto r = tarvix::standardSerializers().decode<tarvix::User>(boost::json::serialize(json));
  if (!r) throw std::runtime_error(r.error().what());
  return *r;
}

// Takes one user from the service's JSON through decoding, `fromV3`, `toJson` and `fromJson`.
// Values the test does not set itself, such as the creation time and the picture address, come
// from `userJson`.
TEST(UserDataTest, FromLegacyUser) {
  auto json = data_test::userJson("42", "Ada", "ada");
  auto& legacy = json["legacy"].as_object();
  legacy["description"] = "I write #code and hold $GTK";
  // The two entity groups test different things: the description's tags and symbols, and the
  // profile link. The link has a `display_url` but no `expanded_url`, so that a partly filled
  // entry is read too.
  legacy["entities"] = {{"description", {{"hashtags", boost::json::array{{{"text", "code"}}}},
                                         {"symbols", boost::json::array{{{"text", "GTK"}}}},
                                         {"urls", boost::json::array{}},
                                         {"user_mentions", boost::json::array{}}}},
                        {"url", {{"hashtags", boost::json::array{}},
                                 {"symbols", boost::json::array{}},
                                 {"urls", boost::json::array{{{"url", "https://t.co/u"}, {"display_url", "ada.dev"}}}},
                                 {"user_mentions", boost::json::array{}}}}};
  // The three counts differ on purpose: if two of them were swapped in the conversion, the checks
  // for 7, 8 and 9 below would fail.
  legacy["followers_count"] = 7;
  legacy["friends_count"] = 8;
  legacy["statuses_count"] = 9;
  legacy["protected"] = true;
  const auto u = UserData::fromV3(decodeUser(json));
  EXPECT_EQ(u.id, "42");
  EXPECT_EQ(u.name, "Ada");
  EXPECT_EQ(u.screenName, "ada");
  EXPECT_EQ(u.description, "I write #code and hold $GTK");
  ASSERT_TRUE(u.descriptionEntities);
  EXPECT_EQ(u.descriptionEntities->hashtags, std::vector<TagData>{{"code"}});
  EXPECT_TRUE(u.descriptionEntities->cashtags.empty()) << "the service's symbols are not kept";
  EXPECT_TRUE(u.descriptionEntities->media.empty());
  ASSERT_TRUE(u.url);
  EXPECT_EQ(u.url->displayUrl, "ada.dev");
  // `expanded_url` was left out of the input, and a missing address reads as empty text without
  // dropping the whole link.
  EXPECT_EQ(u.url->expandedUrl, "");
  EXPECT_TRUE(u.isProtected);
  EXPECT_FALSE(u.isVerified);  // absent
  EXPECT_EQ(u.followersCount, 7);
  EXPECT_EQ(u.followingCount, 8);
  EXPECT_EQ(u.tweetCount, 9);
  ASSERT_TRUE(u.createdAt);
  // 1175172886000 ms after the epoch is 12:54:46 UTC on 29 March 2007. Comparing durations also
  // pins the unit, since a value kept in seconds would be a thousand times off.
  EXPECT_EQ(u.createdAt->time_since_epoch(), std::chrono::milliseconds(1175172886000));
  ASSERT_TRUE(u.profileImage);
  EXPECT_EQ(u.profileImage->bigger(), "https://pbs.example/p/abc_bigger.jpg");

  // The record goes through printed text and not just through the JSON object, so each value must
  // also survive printing and parsing.
  const auto back = UserData::fromJson(boost::json::parse(boost::json::serialize(u.toJson())).as_object());
  EXPECT_EQ(back, u);
  // Only the start of the text is compared, so the fields printed after the name may change
  // without breaking this test.
  EXPECT_TRUE(u.toString().starts_with("UserData(id: 42, name: Ada"));
}

// A date that cannot be read must not cost the rest of the record. Empty text, text in no known
// form and an absent key all leave `createdAt` empty, and for the first two the name is checked as
// well.
TEST(UserDataTest, MissingOrUnreadableCreationDateLeavesItEmpty) {
  for (const char* created : {"", "yesterday"}) {
    auto json = data_test::userJson("42", "Ada", "ada");
    json["legacy"].as_object()["created_at"] = created;
    const auto u = UserData::fromV3(decodeUser(json));
    EXPECT_FALSE(u.createdAt) << created;
    EXPECT_EQ(u.name, "Ada");
  }
  auto json = data_test::userJson("42", "Ada", "ada");
  json["legacy"].as_object().erase("created_at");
  EXPECT_FALSE(UserData::fromV3(decodeUser(json)).createdAt);
}

// Uses the wrapper's date reader as the reference: whatever it makes of `created`,
// `UserData::fromV3` must give the same. No expected instant is written down, so a text the
// wrapper accepts oddly has to be accepted in the same odd way.
void expectReadLikeTheWrapper(const std::string& created) {
  std::optional<Instant> expected;
  try {
    // When the wrapper throws, the assignment never happens and `expected` stays empty, which
    // stands for "not readable". The catch block can therefore be empty.
    expected = std::chrono::time_point_cast<std::chrono::milliseconds>(tarvix::dateFormatFromTwitterFormat(created).instant);
  } catch (const std::exception&) {
  }
  auto json = data_test::userJson("42", "Ada", "ada");
  json["legacy"].as_object()["created_at"] = created;
  // Comparing the optionals covers both outcomes: two empty ones are equal, while an empty one
  // never equals an instant. Accepting a text that the wrapper refuses fails just as a wrong time
  // does.
  EXPECT_EQ(UserData::fromV3(decodeUser(json)).createdAt, expected) << created;
}

// The service's creation times read as the wrapper's date reader reads them: the usual form and every
// text near it (letter case, offsets either way, days that do not exist, a day of one digit, other forms).
TEST(UserDataTest, CreationTimesReadLikeTheWrappersDateReader) {
  // The entries carry no verdict of their own. Whether a date such as 29 February 2023 is refused
  // or rolls over to March is settled by the wrapper inside `expectReadLikeTheWrapper`, so new
  // texts can be added without working out their result.
  for (const char* created : {"Wed Oct 10 20:19:24 +0000 2018", "wed OCT 10 20:19:24 +0000 2018",
                              "Wed Oct 10 20:19:24 +0130 2018", "Sun Jan 01 00:10:00 -0845 2023",
                              "Thu Feb 29 23:59:59 +0000 2024", "Fri Feb 29 10:00:00 +0000 2023",
                              "Wed Oct 10 24:00:00 +0000 2018", "Wed Oct 10 20:19:60 +0000 2018",
                              "Xyz Oct 10 20:19:24 +0000 2018", "Wed Oct 00 20:19:24 +0000 2018",
                              "Wed Oct  1 20:19:24 +0000 2018", "Wed Oct 1a 20:19:24 +0000 2018",
                              "Wed Oct 10 20:19:24 +0000 2018 ", "Wed Oct 10 20:19:24 +00a0 2018",
                              "Wed Oct 10 20:19:24 *0000 2018", "Wed Oct 10 20:19:24 +0000 0000",
                              "2018-10-10T20:19:24Z", "Wed Oct 10 20:19:24 2018",
                              // characters next to letters and digits: past "Z", below "0", past "9"
                              "Wed Oc\x7F 10 20:19:24 +0000 2018", "[ed Oct 10 20:19:24 +0000 2018",
                              "Wed O@t 10 20:19:24 +0000 2018", "Wed Oct 10 20:19:24 +0000 2/18",
                              "Wed Oct 10 20:19:24 +0000 20:8", "Wed Oct 10 2\x10:19:24 +0000 2018",
                              // every month and weekday name, the last day of each month and the day after it,
                              // leap days of centuries, the year 0, the largest offsets
                              "Mon Jan 31 00:00:00 +0000 2022", "Tue Feb 28 23:59:59 +0000 2023",
                              "Wed Mar 31 12:00:00 +0000 2021", "Thu Apr 30 12:00:00 +0000 2020",
                              "Fri Apr 31 12:00:00 +0000 2020", "Sat May 31 12:00:00 +0000 2025",
                              "Sun Jun 30 12:00:00 +0000 2024", "Sun Jun 31 12:00:00 +0000 2024",
                              "Mon Jul 31 12:00:00 +0000 2023", "Tue Aug 31 12:00:00 +0000 2023",
                              "Wed Sep 30 12:00:00 +0000 2023", "Wed Sep 31 12:00:00 +0000 2023",
                              "Thu Oct 31 12:00:00 +0000 2023", "Fri Nov 30 12:00:00 +0000 2023",
                              "Fri Nov 31 12:00:00 +0000 2023", "Sat Dec 31 23:59:59 -2359 9999",
                              "Tue Feb 29 00:00:00 +0000 2000", "Thu Feb 29 00:00:00 +0000 1900",
                              "Sat Feb 29 00:00:00 +0000 0000", "Mon Jan 01 00:00:00 +9999 1970",
                              "Wed Dec 31 23:59:59 -9959 1969", "Mon Jan 01 00:00:00 +0000 1600",
                              "Mon Jan 32 00:00:00 +0000 2022", "Mon Jun 99 00:00:00 +0000 2022",
                              "Mon Jux 01 00:00:00 +0000 2022", "Mun Jan 01 00:00:00 +0000 2022",
                              "MON JAN 01 00:00:00 +0000 2022", "Mon J\xC3\xA1 01 00:00:00 +0000 2022"}) {
    expectReadLikeTheWrapper(created);
  }
  // Every place of the usual form holding each character next to the ones it may hold (the form is read
  // eight bytes at a time).
  const std::string usual = "Wed Oct 10 20:19:24 +0000 2018";
  // The usual form has 30 characters and 18 are tried at each place, which makes 540 texts. The
  // set holds the neighbours of each accepted range: "/" and ":" around the digits, "@" and "["
  // around the capitals, "`" and "{" around the small letters. Range checks that are off by one
  // show up there.
  for (std::size_t at = 0; at < usual.size(); ++at) {
    for (const char c : std::string(" +-/0159:;@AZ[`az{")) {
      // Each text starts from a fresh copy, so exactly one place is replaced and a failure points
      // to that place alone.
      std::string created = usual;
      created[at] = c;
      expectReadLikeTheWrapper(created);
    }
  }
}

// The sizes differ only in the marker in the address: `_normal` becomes `_mini` or `_bigger`, or
// is taken out for the original.
TEST(UserProfileImageTest, Sizes) {
  const auto image = UserProfileImage::fromUrl("https://pbs.twimg.com/profile_images/1/a_normal.jpg");
  EXPECT_EQ(image.mini(), "https://pbs.twimg.com/profile_images/1/a_mini.jpg");
  EXPECT_EQ(image.normal(), "https://pbs.twimg.com/profile_images/1/a_normal.jpg");
  EXPECT_EQ(image.bigger(), "https://pbs.twimg.com/profile_images/1/a_bigger.jpg");
  EXPECT_EQ(image.original(), "https://pbs.twimg.com/profile_images/1/a.jpg");

  // Without a `_normal` marker there is nothing to swap, so the sizes come out alike instead of
  // being empty.
  const auto plain = UserProfileImage::fromUrl("https://pbs.twimg.com/p.jpg");
  EXPECT_EQ(plain.mini(), plain.normal());
  EXPECT_EQ(plain.bigger(), plain.original());
  EXPECT_EQ(plain.mini(), "https://pbs.twimg.com/p.jpg");

  // Addresses beyond the plain form are checked by the full parser, which is lenient but not blind.
  for (const char* bad : {"https://[::1/_normal", "https://pbs.twimg.com:99999/a_normal.jpg"}) {
    // The first address opens a bracketed host and never closes it; the second has a port above
    // 65535, the highest there is. Both contain the marker, so it is the address check that leaves
    // `normal()` empty.
    EXPECT_FALSE(UserProfileImage::fromUrl(bad).normal()) << bad;
  }
  // The escape and the query must come through unchanged. Decoding `%20` or rebuilding the address
  // from its parts could alter text that the swap has no business touching.
  const auto escaped = UserProfileImage::fromUrl("https://pbs.twimg.com/a%20b_normal.jpg?x=1");
  EXPECT_EQ(escaped.bigger(), "https://pbs.twimg.com/a%20b_bigger.jpg?x=1");

  // Plain addresses are accepted without GLib's parser, and must be exactly those it accepts.
  for (const std::string url :
       {"https://pbs.twimg.com/a_normal.jpg", "http://pbs.twimg.com/a_normal.jpg", "https://pbs.twimg.com", "https://",
        "https:///a_normal.jpg", "https://a_b.example/x_normal.jpg", "https://a~b.example/x_normal.jpg",
        "https://PBS.twimg.com/A-b.c~d_normal.JPG", "https://pbs.twimg.com/a b_normal.jpg", "https://pbs.twimg.com/\xC3\xA9",
        "pbs.twimg.com/a_normal.jpg", "", "https://pbs.twimg.com:443/a", "https://me@pbs.twimg.com/a",
        "https://pbs.twimg.com/a?b#c", "https://pbs.twimg.com/a%zz", "https://pbs.twimg.com//a", "ftp://pbs.twimg.com/a"}) {
    // GLib's answer is the expected value, so the list mixes good and bad addresses without
    // marking them. `g_uri_is_valid` returns a `gboolean`, which is an integer, and comparing it
    // with `FALSE` gives a real `bool` to match `has_value()`.
    EXPECT_EQ(UserProfileImage::fromUrl(url).normal().has_value(),
              g_uri_is_valid(url.c_str(), G_URI_FLAGS_PARSE_RELAXED, nullptr) != FALSE)
        << url;
  }

  // Long paths are read sixteen bytes at a time: every character a plain path may not hold, and those it
  // may, at places on either side of sixteen bytes, against GLib.
  for (const std::string odd : {" ", "%", "|", "\\", "[", "]", "{", "}", "^", "`", "<", ">", "\"", "\x7F", "\x01",
                                "\xC3\xA9", "#", "?", "@", ":", "!", "=", "&", "'", "*", "+", ",", ";", "(", "$",
                                "_", "~", "-", ".", "/", "Z", "z", "0", "9", "@", "[", "`", "{"}) {
    // The path begins with `/profile_images/`, which is 16 bytes, so the odd character stands at
    // byte 16 + `at` of the path, counted from 0. With 15 it is at byte 31, the last of a block of
    // sixteen, and with 16 it is at byte 32, the first of the next.
    for (const std::size_t at : {0, 14, 15, 16, 31, 33, 47}) {
      // The text after `odd` matters for "%": followed by "b_" it is not an escape of two hex
      // digits, so this case tests a stray percent sign.
      const std::string url = "https://pbs.twimg.com/profile_images/" + std::string(at, 'a') + odd + "b_normal.jpg";
      EXPECT_EQ(UserProfileImage::fromUrl(url).normal().has_value(),
                g_uri_is_valid(url.c_str(), G_URI_FLAGS_PARSE_RELAXED, nullptr) != FALSE)
          << url;
    }
  }

  // Every marker is swapped, and a marker formed only by a removal stays.
  const auto twice = UserProfileImage::fromUrl("https://pbs.twimg.com/x_normal/_no_normalrmal_normal.png");
  EXPECT_EQ(twice.mini(), "https://pbs.twimg.com/x_mini/_no_minirmal_mini.png");
  EXPECT_EQ(twice.bigger(), "https://pbs.twimg.com/x_bigger/_no_biggerrmal_bigger.png");
  // Taking the markers out of `_no_normalrmal_normal` joins `_no` and `rmal` into a new `_normal`,
  // which must stay. The removal therefore has to be a single pass that moves forward; searching
  // again from the start would leave `x/.png`.
  EXPECT_EQ(twice.original(), "https://pbs.twimg.com/x/_normal.png");
}

TEST(UserProfileImageTest, StoredSizesReadBackAsTheyWereWritten) {
  // A stored set of sizes reads back as it was written, whether or not it is the one its normal address
  // makes, and equals another only when all four sizes do.
  using Sizes = std::array<std::optional<std::string>, 4>;  // mini, normal, bigger, original
  const std::string normal = "https://pbs.twimg.com/profile_images/1/a_normal.jpg";
  const auto made = UserProfileImage::fromUrl(normal);
  const Sizes madeSizes = {made.mini(), made.normal(), made.bigger(), made.original()};
  // The cases must all differ from one another, because the comparison of every pair below expects
  // equality only where `i == j`. A repeated entry would make that check fail.
  const std::vector<Sizes> cases = {
      madeSizes,
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {made.mini(), normal, "https://cdn.example/avatar/7", made.original()},  // one size replaced
      {std::nullopt, normal, std::nullopt, std::nullopt},                        // only the normal size
      {made.mini(), std::nullopt, made.bigger(), made.original()},               // no normal size
      {std::nullopt, "not an address", std::nullopt, std::nullopt},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Sizes& c = cases[i];
    // `of` takes the four sizes as given, with no address check and no derivation. That is why
    // "not an address" is kept here, although `fromUrl` would refuse such text.
    const auto image = UserProfileImage::of(c[0], c[1], c[2], c[3]);
    EXPECT_EQ((Sizes{image.mini(), image.normal(), image.bigger(), image.original()}), c) << i;
    UserData user;
    user.profileImage = image;
    const auto back = UserData::fromJson(boost::json::parse(boost::json::serialize(user.toJson())).as_object());
    // For case 1, with all four sizes empty, the picture must still be present after reading back.
    // A set of empty sizes is not the same as no picture.
    ASSERT_TRUE(back.profileImage) << i;
    EXPECT_EQ(*back.profileImage, image) << i;
    // Only case 0 holds exactly the sizes that `fromUrl` makes. Case 2 shares its normal address
    // but has another bigger size, so comparing normal addresses alone would wrongly call them
    // equal.
    EXPECT_EQ(image == made, c == madeSizes) << i;
    for (std::size_t j = 0; j < cases.size(); ++j) {
      EXPECT_EQ(image == UserProfileImage::of(cases[j][0], cases[j][1], cases[j][2], cases[j][3]), i == j) << i << " " << j;
    }
  }
  // A refused address gives the default value; nothing is thrown and the bad text is not kept.
  EXPECT_EQ(UserProfileImage::fromUrl("no address"), UserProfileImage{});
}

// Does for media what `decodeUser` does for users: it decodes from printed text and throws on an
// error.
tarvix::Media decodeMedia(const boost::json::object& json) {
  auto r = tarvix::standardSerializers().decode<tarvix::Media>(boost::json::serialize(json));
  if (!r) throw std::runtime_error(r.error().what());
  return *r;
}

TEST(VideoMediaDataTest, VariantOrderAspectRatioAndBestUrl) {
  auto json = data_test::videoJson("video", "v");
  json["video_info"] = {{"aspect_ratio", boost::json::array{4, 3, 1}},
                        {"variants", boost::json::array{{{"bitrate", 500}, {"url", "mid"}},
                                                        {{"url", "none"}},
                                                        {{"bitrate", 100}, {"url", "low"}},
                                                        {{"bitrate", 900}, {"url", "high"}},
                                                        {{"bitrate", 50}}}}};
  const auto v = VideoMediaData::fromV3(decodeMedia(json));
  // Variants go from the lowest bitrate to the highest, 100, 500, 900, and the one without a
  // bitrate comes last. The entry with bitrate 50 has no address and is dropped, otherwise it
  // would come first.
  EXPECT_EQ(v.variants, (std::vector<std::string>{"low", "mid", "high", "none"}));
  // The best address is the one with the highest bitrate, not the last in the list, which here is
  // "none".
  EXPECT_EQ(v.bestUrl(), "high");
  // The list 4, 3, 1 is not taken as 4:3 with something left over; the ratio falls back to 16:9.
  EXPECT_DOUBLE_EQ(v.aspectRatioDouble, 16.0 / 9.0);  // three numbers
  EXPECT_FALSE(v.duration);
  EXPECT_EQ(v.type, MediaType::video);

  // Variants of equal rank keep the service's order.
  json["video_info"] = {{"variants", boost::json::array{{{"bitrate", 300}, {"url", "a"}},
                                                        {{"url", "n1"}},
                                                        {{"bitrate", 300}, {"url", "b"}},
                                                        {{"bitrate", 100}, {"url", "c"}},
                                                        {{"url", "n2"}},
                                                        {{"bitrate", 300}, {"url", "d"}}}}};
  // Bitrate 100 puts "c" first, the three at 300 follow as "a", "b", "d", and those without a
  // bitrate close the list as "n1", "n2". This needs a stable sort, since an unstable one may
  // reorder equal entries.
  EXPECT_EQ(VideoMediaData::fromV3(decodeMedia(json)).variants,
            (std::vector<std::string>{"c", "a", "b", "d", "n1", "n2"}));

  // A single number is no ratio either, and with no variants at all `bestUrl` gives empty text
  // instead of failing.
  json["video_info"] = {{"aspect_ratio", boost::json::array{1}}};
  const auto bare = VideoMediaData::fromV3(decodeMedia(json));
  EXPECT_EQ(bare.bestUrl(), "");
  EXPECT_DOUBLE_EQ(bare.aspectRatioDouble, 16.0 / 9.0);

  auto gif = data_test::videoJson("animated_gif", "g");
  // A bitrate of 0 is still a bitrate, so this sole variant must be found. A search that only
  // accepts values above 0 would return nothing.
  gif["video_info"] = {{"variants", boost::json::array{{{"bitrate", 0}, {"url", "only"}}}}};
  EXPECT_EQ(VideoMediaData::fromV3(decodeMedia(gif)).bestUrl(), "only");
  EXPECT_EQ(VideoMediaData::fromV3(decodeMedia(gif)).type, MediaType::gif);
}

TEST(MediaDataTest, StoredJsonRoundTrip) {
  // One image and one video, so `fromJson` has to tell from the stored form which kind it holds.
  // The video also carries a duration and a nested image, which must survive the trip too.
  const std::vector<MediaData> media = {ImageMediaData{"https://p/a", 1.5},
                                        VideoMediaData{1.0, std::chrono::milliseconds(3000), {"a", "b"},
                                                       ImageMediaData{"https://p/t", 1.0}, MediaType::gif}};
  for (const auto& m : media) EXPECT_EQ(MediaData::fromJson(m.toJson()), m) << m.toString();
  // The size and format are added to the stored address as a query, so the address itself is kept
  // without one.
  EXPECT_EQ(media[0].appropriateUrl(), "https://p/a?name=medium&format=jpg");
}

TEST(RelationshipDataTest, FromLegacy) {
  auto json = data_test::userJson("1", "A", "a");
  auto& legacy = json["legacy"].as_object();
  legacy["followed_by"] = true;
  legacy["follow_request_sent"] = true;
  legacy["notifications"] = true;
  const auto user = decodeUser(json);
  const auto r = RelationshipData::fromV3(*user.legacy);
  EXPECT_TRUE(r.followedBy);
  EXPECT_TRUE(r.followingReceived);
  EXPECT_TRUE(r.followingRequested);
  EXPECT_TRUE(r.markedSpam);
  EXPECT_FALSE(r.muting);
  EXPECT_FALSE(r.canDm);
  // The test sets none of these last three flags, and they read as false.
  EXPECT_FALSE(r.following);
}

TEST(TwitterListDataTest, FromList) {
  // Decodes and converts in one step, so both lists below take the same path from text to
  // `TwitterListData`.
  auto decodeList = [](const boost::json::object& json) {
    auto r = tarvix::standardSerializers().decode<tarvix::TimelineTwitterListList>(boost::json::serialize(json));
    if (!r) throw std::runtime_error(r.error().what());
    return TwitterListData::fromV3(*r);
  };
  const auto list = decodeList({{"name", "Friends"},
                                {"id_str", "77"},
                                {"mode", "Private"},
                                {"created_at", 1000},
                                {"member_count", 3},
                                {"default_banner_media", {{"media_info", {{"original_img_url", "https://b/default"}}}}},
                                {"user_results", {{"result", data_test::userJson("1", "Owner", "owner")}}}});
  EXPECT_EQ(list.name, "Friends");
  EXPECT_EQ(list.id, "77");
  // The mode was given as "Private" with a capital letter, and `isPrivate` must recognise that
  // spelling.
  EXPECT_TRUE(list.isPrivate());
  // Only the default banner is given here, and its address serves as the icon.
  EXPECT_EQ(list.iconUrl, "https://b/default");
  EXPECT_EQ(list.memberCount, 3);
  // A missing count stays empty and does not become 0, so "unknown" can be told from "no
  // subscribers". A missing description, by contrast, reads as empty text.
  EXPECT_FALSE(list.subscriberCount);
  // A list's `created_at` is a number of milliseconds, unlike a user's, which is a date in words.
  EXPECT_EQ(list.createdAt->time_since_epoch(), std::chrono::milliseconds(1000));
  ASSERT_TRUE(list.user);
  EXPECT_EQ(list.user->name, "Owner");
  EXPECT_EQ(list.description, "");

  // With an empty `user_results` and nothing else, the conversion must still succeed: there is no
  // owner, the mode falls back to "public" and the icon is empty.
  const auto bare = decodeList({{"user_results", boost::json::object{}}});
  EXPECT_FALSE(bare.user);
  EXPECT_EQ(bare.mode, "public");
  EXPECT_FALSE(bare.isPrivate());
  EXPECT_EQ(bare.iconUrl, "");
}

TEST(TranslationTest, IsTranslatedOnlyWhenTheTextChanged) {
  // Line breaks at the end of the translated text do not count as a change, so "Hallo" and "Hallo"
  // with two breaks are the same text.
  EXPECT_FALSE((Translation{"Hallo", "Hallo\n\n", "de", "Deutsch"}.isTranslated()));
  EXPECT_TRUE((Translation{"Hallo", "Hello\n\n", "de", "Deutsch"}.isTranslated()));
  // The last field is left empty to check that an absent value reads back as absent and not as
  // empty text.
  const Translation t{"a", "b\n", std::string("auto"), std::nullopt};
  EXPECT_EQ(Translation::fromJson(t.toJson()), t);
}

}  // namespace
}  // namespace murmel::data
