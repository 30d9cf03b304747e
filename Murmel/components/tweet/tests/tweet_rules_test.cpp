// Card layout rules, picture geometry, list items and the small decisions of the delegates.
#include <gtest/gtest.h>

#include "murmel/tweet/tweet_actions_sheet.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/tweet/tweet_card_rules.h"
#include "murmel/tweet/tweet_card_settings.h"
#include "murmel/tweet/tweet_delegates.h"
#include "murmel/tweet/tweet_image_layout.h"
#include "murmel/widgets/action_button_config.h"

namespace murmel::tweet {
namespace {

using data::LegacyTweetData;
using E = TweetCardElement;
using A = TweetCardActionElement;

// The baseline the other tweets start from: text only, with no retweeter, quote, media or preview
// link set. Both text fields carry the same string, so a test that wants a tweet without text has
// to blank both.
LegacyTweetData plainTweet() {
  LegacyTweetData t;
  t.id = t.originalId = "1";
  t.text = t.visibleText = "hello";
  t.lang = "en";
  return t;
}

// The ratio is width over height: 2.0 is a landscape picture and 1.0 / 3 a tall portrait one.
data::MediaData picture(double ratio) { return data::ImageMediaData{"https://pbs.example/media/a", ratio}; }

// Checks each element against three tweets that differ only in content, with one configuration. An
// element is built when the card is configured for it and the tweet has something to show in it,
// so the full tweet still yields false for `details`.
TEST(CardRules, ShouldBuildFollowsConfigurationAndTweet) {
  const TweetCardConfig& config = kDefaultTweetCardConfig();
  LegacyTweetData plain = plainTweet();
  LegacyTweetData rich = plain;
  rich.retweeter = data::UserData{.id = "9", .name = "Ada"};
  rich.quote = plainTweet();
  rich.media = {picture(1.0)};
  rich.previewUrl = "https://example.com";
  // Copied from the plain tweet, so the missing text is the only difference between the two. The
  // avatar is still expected for it, while the text part is not.
  LegacyTweetData empty = plain;
  empty.text = empty.visibleText = "";

  struct Case {
    E element;
    bool plain, rich, empty;
  };
  const std::vector<Case> cases = {
      {E::retweeter, false, true, false}, {E::text, true, true, false},  {E::quote, false, true, false},
      {E::media, false, true, false},     {E::linkPreview, false, true, false}, {E::avatar, true, true, true},
      {E::details, false, false, false},  // not configured in the default card
      {E::pinned, false, false, false},
  };
  for (const auto& c : cases) {
    // The expectations below are shared by all rows, so the trace names the element that a failure
    // belongs to.
    SCOPED_TRACE(static_cast<int>(c.element));
    EXPECT_EQ(shouldBuild(c.element, plain, config), c.plain);
    EXPECT_EQ(shouldBuild(c.element, rich, config), c.rich);
    EXPECT_EQ(shouldBuild(c.element, empty, config), c.empty);
  }
}

// A `CardSlot` holds the element, whether the card pads it, and the gaps before and after it. With
// an inner gap of 4, neighbouring padded parts stand 2 * 4 = 8 apart, and that gap belongs to the
// upper part. A part directly above the actions row gets 0.
TEST(CardRules, SlotsAndGaps) {
  const double outer = 16, inner = 4;
  LegacyTweetData t = plainTweet();
  t.media = {picture(1.0)};
  t.previewUrl = "https://example.com";
  // top row, text, media, link preview, actions row; translation only when translatable.
  auto slots = cardSlots(t, kDefaultTweetCardConfig(), false, outer, inner);
  const std::vector<CardSlot> expected = {
      {E::topRow, false, 0, 0},          {E::text, true, 0, 2 * inner}, {E::media, true, 0, 2 * inner},
      {E::linkPreview, true, 0, 0},  // followed by the actions row, which pads itself
      {E::actionsRow, false, 0, 0},
  };
  EXPECT_EQ(slots, expected);

  auto translated = cardSlots(t, kDefaultTweetCardConfig(), true, outer, inner);
  // The five slots from above plus the translation. This is an assertion because the next lines
  // index into the vector.
  ASSERT_EQ(translated.size(), 6u);
  // The same text slot had a bottom gap of 8 without the translation; it falls to 0 here, or the
  // two gaps would add up.
  EXPECT_EQ(translated[1], (CardSlot{E::text, true, 0, 0}));  // the translation pads itself
  EXPECT_EQ(translated[2].element, E::translation);

  // Last padded part gets the outer gap; a quote body's first padded part gets one before it.
  TweetCardConfig bare;
  // Text is the only configured element, yet two slots come back: the text sits at index 1, behind
  // a slot that the configuration did not list. No actions row follows, so the text closes the
  // card and takes the outer gap of 16.
  bare.elements = {E::text};
  auto only = cardSlots(t, bare, false, outer, inner);
  ASSERT_EQ(only.size(), 2u);
  EXPECT_EQ(only[1], (CardSlot{E::text, true, 0, outer}));
}

// The gap under the translation: by anything that comes after it, not only the part right after it.
TEST(CardRules, TheGapUnderTheTranslationFollowsWhatComesAfterIt) {
  const double outer = 16, inner = 4;
  struct Case {
    std::vector<E> after;
    double gap;
  };
  // The first part after the translation that draws something decides. Link previews are skipped:
  // in {linkPreview, details} the details give the inner gap of 4, and in {linkPreview,
  // actionsRow} the actions row gives 0. If nothing drawn is left, the translation ends the card
  // and gets 16.
  const std::vector<Case> cases = {
      {{}, outer},
      {{E::linkPreview}, outer},  // a link preview draws nothing
      {{E::media, E::actionsRow}, inner},
      {{E::quote}, inner},
      {{E::linkPreview, E::details}, inner},
      {{E::actionsRow}, 0},
      {{E::linkPreview, E::actionsRow}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after.size());
    // The translation is at index 2, which is the index passed below; the parts under test are
    // appended behind it.
    std::vector<CardSlot> slots = {{E::topRow}, {E::text, true}, {E::translation}};
    for (E e : c.after) slots.push_back({e});
    EXPECT_EQ(translationBottomGap(slots, 2, outer, inner), c.gap);
  }
}

// Whether the stored order applies depends on which object is passed, not on what it contains.
// Code that copies the default configuration before asking therefore loses the user's order.
TEST(CardRules, OnlyTheDefaultObjectTakesTheStoredOrder) {
  const std::vector<std::string> stored = {"share", "favorite"};
  EXPECT_EQ(effectiveCardConfig(kDefaultTweetCardConfig(), stored).actions, (std::vector<A>{A::share, A::favorite}));
  // An empty order gives a card without actions; it does not fall back to the default buttons.
  EXPECT_TRUE(effectiveCardConfig(kDefaultTweetCardConfig(), {}).actions.empty());
  // A copy by value on purpose. Bound as a reference, this would be the default object itself and
  // would take the stored order like the first case.
  const TweetCardConfig copy = kDefaultTweetCardConfig();
  EXPECT_EQ(effectiveCardConfig(copy, stored).actions, kDefaultTweetCardConfig().actions);
  // The detail card knows "reply" but not "showReplies".
  EXPECT_EQ(getDetailBottomActionButtonConfigBykDefaultTweetCardConfig(defaultBottomActionButtons()).actions,
            (std::vector<A>{A::reply, A::retweet, A::favorite, A::bookmark, A::share, A::translate}));
  // In a quoted card the text is two steps of size smaller, the media keeps its size, and there
  // are no actions.
  EXPECT_EQ(style(E::text, quotedTweetCardConfig()).sizeDelta, -2);
  EXPECT_EQ(style(E::media, quotedTweetCardConfig()).sizeDelta, 0);
  EXPECT_TRUE(quotedTweetCardConfig().actions.empty());
}

// The cells are separated by a gap of 2, so a 402 x 202 block gives columns of (402 - 2) / 2 = 200
// and rows of (202 - 2) / 2 = 100, the second ones starting at 202 and 102. With three pictures
// the first takes the full height on the left and the other two are stacked on the right.
TEST(ImageLayout, CellsForOneToFourPictures) {
  using R = CellRect;
  EXPECT_EQ(tweetImageCells(1, 402, 202), (std::vector<R>{{0, 0, 402, 202}}));
  EXPECT_EQ(tweetImageCells(2, 402, 202), (std::vector<R>{{0, 0, 200, 202}, {202, 0, 200, 202}}));
  EXPECT_EQ(tweetImageCells(3, 402, 202), (std::vector<R>{{0, 0, 200, 202}, {202, 0, 200, 100}, {202, 102, 200, 100}}));
  EXPECT_EQ(tweetImageCells(4, 402, 202),
            (std::vector<R>{{0, 0, 200, 100}, {202, 0, 200, 100}, {0, 102, 200, 100}, {202, 102, 200, 100}}));
  // Counts outside one to four give no cells at all, so a caller must not index the result without
  // checking the count.
  EXPECT_TRUE(tweetImageCells(0, 402, 202).empty());
  EXPECT_TRUE(tweetImageCells(5, 402, 202).empty());
}

TEST(ImageLayout, RoundedCornersLieOnTheBlocksCorners) {
  // Row `count - 1` holds one mask for each picture, in the same order as the cells. Within a row
  // the masks share no corner and together make up all four, so the block as a whole looks rounded
  // while its inner edges stay square.
  const std::vector<std::vector<unsigned>> table = {
      {kAllCorners},
      {kTopLeft | kBottomLeft, kTopRight | kBottomRight},
      {kTopLeft | kBottomLeft, kTopRight, kBottomRight},
      {kTopLeft, kTopRight, kBottomLeft, kBottomRight},
  };
  for (int count = 1; count <= 4; ++count) {
    for (int i = 0; i < count; ++i) EXPECT_EQ(tweetImageCorners(count, i), table[count - 1][i]) << count << "/" << i;
  }
  // A count above four, or an index equal to the count, rounds nothing.
  EXPECT_EQ(tweetImageCorners(5, 0), 0u);
  EXPECT_EQ(tweetImageCorners(2, 2), 0u);
}

// The slot is never taller than the space allows: a single item keeps its own ratio unless the
// space's ratio is larger, and the space's ratio is capped at 16:9. For a width of 600 and a
// screen height of 1000 the expected 0.75 equals 600 / 800, the width over four fifths of the
// height. At a width of 2000 the same sum gives 2.5, so the cap applies.
TEST(ImageLayout, MediaSlotRatio) {
  const double wide = 16.0 / 9.0;
  auto with = [](std::vector<data::MediaData> media) {
    LegacyTweetData t = plainTweet();
    t.media = std::move(media);
    return t;
  };
  data::VideoMediaData video;
  video.aspectRatioDouble = 9.0 / 16.0;
  // A GIF uses the same struct as a video and differs by its type, so the copy needs both the type
  // and the ratio replaced.
  data::VideoMediaData gif = video;
  gif.type = data::MediaType::gif;
  gif.aspectRatioDouble = 1.0;
  struct Case {
    const char* name;
    LegacyTweetData tweet;
    bool crop;
    double width, screenHeight;
    std::optional<double> ratio;
  };
  const std::vector<Case> cases = {
      {"no media", plainTweet(), false, 600, 1000, std::nullopt},
      {"three pictures are 16:9 whatever their ratios", with({picture(0.5), picture(3), picture(1)}), false, 600, 1000,
       wide},
      {"landscape picture in a narrow space keeps its ratio", with({picture(2.0)}), false, 600, 1000, 2.0},
      {"portrait 1:3 in a wide space takes the space's ratio", with({picture(1.0 / 3)}), false, 600, 1000, 0.75},
      {"portrait in a very wide space is at most 16:9", with({picture(1.0 / 3)}), false, 2000, 1000, wide},
      {"cropping makes one picture 16:9", with({picture(1.0 / 3)}), true, 600, 2000, wide},
      {"cropping leaves a video alone", with({video}), true, 300, 1000, 9.0 / 16.0},
      {"a square GIF in a narrower space keeps its ratio", with({gif}), false, 600, 1000, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = mediaSlotRatio(c.tweet, c.crop, c.width, c.screenHeight);
    // Stops the test when only one side has a value; past this point `*c.ratio` is read only if it
    // exists.
    ASSERT_EQ(r.has_value(), c.ratio.has_value());
    if (r) {
      EXPECT_DOUBLE_EQ(*r, *c.ratio);
    }
  }
}

// Presence in the cache decides, not the value: a measured height of 0 is returned as 0, and only
// an unknown id gets the 300 default. Treating 0 as "not measured" would make empty items jump.
TEST(TweetListRules, DeferredPlaceholders) {
  const std::map<std::string, double> cache = {{"measured", 512}, {"zero", 0}};
  EXPECT_EQ(deferredPlaceholderHeight(cache, "measured"), 512);
  EXPECT_EQ(deferredPlaceholderHeight(cache, "never"), 300);
  EXPECT_EQ(deferredPlaceholderHeight(cache, "zero"), 0);
}

TEST(Delegates, SecondUserPageOnlyForExactlyThatUser) {
  struct Case {
    const char* location;
    const char* screenName;
    bool same;
  };
  // The name has to be the whole last path segment, directly after `user`. Letter case, a query
  // string, a trailing slash and leading segments make no difference, and an empty name matches no
  // page.
  const std::vector<Case> cases = {
      {"/user/ada", "ada", true},
      {"/user/Ada?tab=media", "ada", true},
      {"/home/user/ada/", "ada", true},
      {"/user/grace_ada", "ada", false},  // only ends with the name
      {"/user/ada/status/1", "ada", false},
      {"/search/ada", "ada", false},
      {"/user/ada", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isUserPageOf(c.location, c.screenName), c.same) << c.location;
}

// Two users share a name here, so only the id can tell them apart. An empty signed-in id matches
// nobody, and the line then shows the name.
TEST(Delegates, RetweeterLineNamesYouByIdNotByName) {
  const data::UserData me{.id = "42", .name = "Ada"};
  const data::UserData namesake{.id = "7", .name = "Ada"};
  EXPECT_EQ(retweeterLine(me, "42"), "You Retweeted");
  EXPECT_EQ(retweeterLine(namesake, "42"), "Ada Retweeted");
  EXPECT_EQ(retweeterLine(me, ""), "Ada Retweeted");
}

}  // namespace
}  // namespace murmel::tweet

namespace murmel::tweet {
namespace {

TEST(TweetActionsSheet, EntriesFollowOwnershipTextAndDelegates) {
  LegacyTweetData t = plainTweet();
  t.user = data::UserData{.id = "42", .name = "Ada", .screenName = "ada"};
  int calls = 0;
  TweetDelegates all;
  // These seven callbacks have the same signature and can be set in one loop; sharing as an image
  // takes more arguments and is set separately. All eight raise the same counter, which copies of
  // `all` share because it is captured by reference.
  for (auto* f : {&all.onDelete, &all.onOpenTweetExternally, &all.onCopyText, &all.onShareTweet, &all.onMute,
                  &all.onBlock, &all.onReport}) {
    *f = [&calls](ViewRef) { ++calls; };
  }
  all.onShareTweetToImage = [&calls](ViewRef, const LegacyTweetData&, const CardBoundary&) { ++calls; };
  using K = TweetActionEntry::Kind;
  const auto kinds = [](const std::vector<TweetActionEntry>& entries) {
    std::vector<K> out;
    for (const auto& e : entries) out.push_back(e.kind);
    return out;
  };
  // The expected order on the sheet. For an own tweet the delete entry goes in front and moves the
  // rest down by one, which is why the checks further down find copy at 2, mute at 5 and block at
  // 6.
  const std::vector<K> others{K::openInBrowser, K::copy, K::share, K::shareAsImage, K::mute, K::block, K::report};
  std::vector<K> own = others;
  own.insert(own.begin(), K::remove);

  struct Case {
    const char* name;
    std::string signedIn;
    bool withDelete;
    std::vector<K> expected;
  };
  // Deleting needs two things at once: the signed-in id equals the author's id, and the delegates
  // offer `onDelete`. The other entries do not depend on who is signed in.
  for (const Case& c : std::vector<Case>{{"another user's tweet", "7", true, others},
                                         {"own tweet", "42", true, own},
                                         {"own tweet, delete not offered", "42", false, others},
                                         {"nobody signed in", "", true, others}}) {
    SCOPED_TRACE(c.name);
    TweetDelegates d = all;
    if (!c.withDelete) d.onDelete = nullptr;
    EXPECT_EQ(kinds(tweetActionEntries(t, d, c.signedIn)), c.expected);
  }

  const auto entries = tweetActionEntries(t, all, "42");
  EXPECT_EQ(entries[0].title, "delete");
  EXPECT_TRUE(entries[0].destructive);
  // The handle isolated left to right, so that it reads "@ada" inside a right-to-left sentence too.
  EXPECT_EQ(entries[5].title, "Mute \u2066@ada\u2069");
  EXPECT_EQ(entries[6].title, "Block \u2066@ada\u2069");
  EXPECT_TRUE(entries[2].enabled);
  state::ProviderContainer container;
  for (const auto& e : entries) e.action(container);
  // Seven plain callbacks plus the image one, each run once. The total also shows that building
  // the entries in the cases above ran none of them.
  EXPECT_EQ(calls, 8);

  // A tweet of only media has nothing to copy.
  t.text = t.visibleText = "";
  // The copy entry stays in its place and is only disabled, so the positions of the entries after
  // it do not shift.
  EXPECT_FALSE(tweetActionEntries(t, all, "42")[2].enabled);
  // A callback the delegates leave out still shows an entry that only closes the sheet.
  const auto bare = tweetActionEntries(t, TweetDelegates{}, "7");
  EXPECT_EQ(bare.size(), 7u);
  // The action is an empty function here, and calling an empty `std::function` throws, so whoever
  // runs an entry has to test it first.
  for (const auto& e : bare) EXPECT_FALSE(e.action) << e.title;
}

}  // namespace
}  // namespace murmel::tweet

namespace murmel::tweet {
namespace {

TEST(TweetCardSettings, TakenFromTheRecordsOfTheStore) {
  // Declared first and so destroyed last, after the store and the containers that work with the
  // file inside it.
  testing::TempDir dir;
  auto store = prefs::PreferenceStore::load(dir.path() / "prefs.json");
  ulo::Preferences plain(store);
  // Without a loaded store (headless tools) cards get the defaults instead of failing.
  state::ProviderContainer bare;
  const TweetCardSettings defaults = bare.read(tweetCardSettingsProvider);
  EXPECT_EQ(defaults.listMaxLine, 0);
  EXPECT_EQ(defaults.listBottomActionButton, defaultBottomActionButtons());
  EXPECT_FALSE(defaults.absoluteTweetTime);
  EXPECT_TRUE(defaults.hidePossiblySensitive);
  TweetCardSettings bareBuilt = defaults;
  // With no store to read from, this second step has to leave the settings as they are.
  bareBuilt.readStoredKeys(bare);
  EXPECT_EQ(bareBuilt, defaults);
  state::ProviderContainer empty({sharedPreferencesProvider.overrideWithValue(store)});
  EXPECT_EQ(empty.read(tweetCardSettingsProvider), defaults);

  (void)plain.setInt("list_max_line", 5);
  (void)plain.setStringList("listBottomActionButton", {"share", "favorite"});
  (void)plain.setBool("showAbsoluteTime", true);
  (void)plain.setBool("alwaysUse24HourFormat", true);
  (void)plain.setBool("autoTransateTweets", true);
  (void)plain.setBool("hidePossiblySensitive", false);
  (void)plain.setString("cropImage", "yes");  // mistyped: the default stays
  // Built after the writes above, so its first read of the settings already sees them.
  state::ProviderContainer loaded({sharedPreferencesProvider.overrideWithValue(store)});
  TweetCardSettings s = loaded.read(tweetCardSettingsProvider);
  s.readStoredKeys(loaded);  // as a card does when it is built
  EXPECT_EQ(s.listMaxLine, 5);
  EXPECT_EQ(s.listBottomActionButton, (std::vector<std::string>{"share", "favorite"}));
  // The stored key names differ from the field names: `showAbsoluteTime` fills
  // `absoluteTweetTime`, and `autoTransateTweets` fills `autoTranslateTweets`. Respelling a key
  // would lose the values already saved under it.
  EXPECT_TRUE(s.absoluteTweetTime && s.alwaysUse24HourFormat && s.autoTranslateTweets);
  EXPECT_FALSE(s.hidePossiblySensitive);
  EXPECT_FALSE(s.cropImage);
  (void)plain.setInt("list_max_line", -4);
  s.readStoredKeys(loaded);
  EXPECT_EQ(s.listMaxLine, 0) << "a negative limit means none";
  (void)plain.remove("list_max_line");
  (void)plain.remove("listBottomActionButton");
  // `s` still holds the order {share, favorite} from before, so reading a missing key must write
  // the default into the field and not just skip it.
  s.readStoredKeys(loaded);
  EXPECT_EQ(s.listMaxLine, 0);
  EXPECT_EQ(s.listBottomActionButton, defaultBottomActionButtons()) << "a removed order reads as the default";
  EXPECT_EQ(storedActionOrder(loaded), defaultBottomActionButtons());

  // The account's own keys carry its id.
  TweetVisibilityPreferences mine(ulo::Preferences(store, "42"));
  mine.setLastViewedMention(1234);
  EXPECT_EQ(mine.lastViewedMention(), 1234);
  // Read through the store directly to pin the key format: the id, a dot, then the name. The keys
  // never written read as an empty string and 0.
  EXPECT_EQ(store->getInt("42.lastViewedMention"), 1234);
  EXPECT_EQ(mine.topCursor(), "");
  EXPECT_EQ(mine.lastVisibleTweet(), 0);
}

// Each setting changes as the settings pages change it, through its record's setter. The keys that their
// own editors write to the store (the action order, the line limit) reach no card on screen: a card reads
// them when it is built. Absolute times have no writer: they are read as stored when the program starts
// (above).
TEST(TweetCardSettings, ListenersHearEveryChangeOfACardSettingAndNothingElse) {
  testing::TempDir dir;
  auto store = prefs::PreferenceStore::load(dir.path() / "prefs.json");
  ulo::Preferences plain(store);
  state::ProviderContainer container({sharedPreferencesProvider.overrideWithValue(store)});
  // The listener writes to this vector by reference, so it is declared before the subscription and
  // outlives it.
  std::vector<TweetCardSettings> heard;
  auto subscription = container.listen(tweetCardSettingsProvider, [&](const TweetCardSettings& s) { heard.push_back(s); });
  // Runs the main loop until nothing is pending, so that the counts below include notifications
  // that arrive late or twice.
  const auto settle = [] { testing::runUntilIdle(); };
  auto& general = container.read(generalPreferencesProvider.notifier());
  auto& display = container.read(displayPreferencesProvider.notifier());
  auto& media = container.read(mediaPreferencesProvider.notifier());
  struct Change {
    std::string name;
    std::function<void()> make;
    std::function<bool(const TweetCardSettings&)> shows;
  };
  // Each change moves a setting away from its current value, since setting the same value again
  // notifies nobody. `shows` then checks that the new value arrived in the settings. Text size is
  // stored as a step: step 1 comes out as a size difference of 2.
  const std::vector<Change> changes = {
      {"automatic translation", [&] { general.setAutoTransateTweets(true); },
       [](auto& s) { return s.autoTranslateTweets; }},
      {"sensitive media", [&] { media.setHidePossiblySensitive(false); },
       [](auto& s) { return !s.hidePossiblySensitive; }},
      {"image framing", [&] { media.setCropImage(true); }, [](auto& s) { return s.cropImage; }},
      {"select to copy", [&] { general.setListCopyMode(false); }, [](auto& s) { return !s.listCopyMode; }},
      {"text size", [&] { display.setFontSizeDeltaId(1); }, [](auto& s) { return s.fontSizeDelta == 2; }},
      {"translation language", [&] { container.read(translatePreferencesProvider.notifier()).setTranslateLanguage("ja"); },
       [](auto& s) { return s.translate.translateLanguage == "ja"; }},
  };
  for (const Change& change : changes) {
    const std::size_t before = heard.size();
    change.make();
    settle();
    // Exactly one notification for each change, neither none nor two. It must be an assertion,
    // because `heard.back()` on an empty vector is undefined.
    ASSERT_EQ(heard.size(), before + 1) << change.name;
    EXPECT_TRUE(change.shows(heard.back())) << change.name;
  }
  // The line limit and the action order, keys of other settings, of an account, a setting that no card
  // shows, or a value set again unchanged reach no card.
  (void)plain.setInt("list_max_line", 3);
  (void)plain.setStringList("listBottomActionButton", {"share"});
  (void)plain.remove("list_max_line");
  (void)plain.setString("theme", "dark");
  (void)ulo::Preferences(store, "42").setInt("list_max_line", 9);
  display.setFontSizeDeltaId(1);  // already this step
  general.setListCopyMode(false);  // already off
  settle();
  // Still one entry for each change in the table, so none of the writes since then was heard.
  EXPECT_EQ(heard.size(), changes.size());
  // A card built now reads them as stored.
  TweetCardSettings built = container.read(tweetCardSettingsProvider);
  // Picks up the order {share}, which was stored without any notification. The limit is 0 because
  // its plain key was removed again; the 9 saved for account 42 sits under that account's key and
  // does not show up here.
  built.readStoredKeys(container);
  EXPECT_EQ(built.listMaxLine, 0);
  EXPECT_EQ(built.listBottomActionButton, std::vector<std::string>{"share"});
}

}  // namespace
}  // namespace murmel::tweet
