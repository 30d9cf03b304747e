// The advanced search filter: the query it builds (a table over every kind of term and the rules that
// decide between them), when it is valid or empty, and the editor that changes one field at a time.

#include <gtest/gtest.h>

#include <functional>

#include "murmel/search/tweet_search_filter.h"
#include "murmel/state/container.h"
#include "murmel/testing/main_loop.h"

namespace murmel::search {
namespace {

// Spelled as its three UTF-8 bytes, so code that looks at a single char cannot recognise this
// sign; it has to compare the whole sequence.
const std::string kFullWidthHash = "\xEF\xBC\x83";  // "＃"

// One row of the table: `set` changes a default filter, and the other fields are what that filter
// must then report. `valid` and `empty` are given separately because they are not opposites: a
// filter with only an excluded phrase is neither valid nor empty.
struct QueryCase {
  const char* name;
  std::function<void(TweetSearchFilterData&)> set;
  std::string query;
  bool valid;
  bool empty;
};

TEST(TweetSearchFilterTest, BuildsTheQueryTermsInTheirOrder) {
  // Media is decided as a pair before each kind is looked at alone. Both kinds wanted gives
  // `filter:media` even against both exclusions; otherwise both left out gives `-filter:media`
  // even if pictures are wanted; only then does each kind get a term of its own. In these rows
  // exclusions, retweets, media or a result type alone never make a filter valid, while an author,
  // an included phrase or an included hashtag does.
  const std::vector<QueryCase> cases = {
      {"all defaults", [](auto&) {}, "", false, true},
      {"author and replied-to account come first, whatever else is set",
       [](auto& f) {
         // Set in the reverse of the expected order, so the row shows that the place of a term
         // depends on its kind and not on when it was set.
         f.includesPhrases = {"gtk"};
         f.replyingTo = "bob";
         f.tweetAuthor = "ada";
       },
       "from:ada to:bob gtk", true, false},
      {"a phrase with a space is quoted, one without is not, a tab is no space",
       [](auto& f) { f.includesPhrases = {"open source", "linux", "a\tb"}; }, "\"open source\" linux a\tb", true, false},
      {"excluded phrases: a minus, quoted when they hold a space",
       [](auto& f) { f.excludesPhrases = {"spam", "buy now"}; }, "-spam -\"buy now\"", false, false},
      {"phrases before hashtags before mentions before links",
       [](auto& f) {
         // Again in reverse. Entries of one list keep their stored order, inclusions come before
         // exclusions of the same kind, and the signs come from the stored texts: the query adds
         // only the minus or `url:`.
         f.includesUrls = {"gnome.org", "kde.org"};
         f.excludesMentions = {"@bot"};
         f.includesMentions = {"@ada"};
         f.excludesHashtags = {"#ad", kFullWidthHash + "promo"};
         f.includesHashtags = {"#gtk", kFullWidthHash + "linux"};
         f.excludesPhrases = {"x"};
         f.includesPhrases = {"y"};
       },
       "y -x #gtk " + kFullWidthHash + "linux -#ad -" + kFullWidthHash + "promo @ada -@bot url:gnome.org url:kde.org",
       true, false},
      {"the query operators and non-Latin text go in as stored",
       [](auto& f) {
         // Only a space brings quotes, so the first phrase keeps just its own pair, while the
         // second is quoted whole with its OR inside. The excluded phrase gets the usual minus on
         // top of its own, which gives `--minus`.
         f.includesPhrases = {"\"exact\"", "cats OR dogs", "日本語"};
         f.excludesPhrases = {"-minus"};
       },
       "\"exact\" \"cats OR dogs\" 日本語 --minus", true, false},
      {"retweets wanted", [](auto& f) { f.includesRetweets = true; }, "filter:retweets", false, false},
      {"retweets wanted wins over retweets left out",
       [](auto& f) { f.includesRetweets = f.excludesRetweets = true; }, "filter:retweets", false, false},
      {"retweets left out", [](auto& f) { f.excludesRetweets = true; }, "-filter:retweets", false, false},
      {"pictures and videos wanted: all media, whatever the exclusions",
       [](auto& f) { f.includesImages = f.includesVideo = f.excludesImages = f.excludesVideo = true; }, "filter:media",
       false, false},
      {"pictures and videos left out: no media", [](auto& f) { f.excludesImages = f.excludesVideo = true; },
       "-filter:media", false, false},
      {"pictures wanted with both left out: no media",
       [](auto& f) { f.includesImages = f.excludesImages = f.excludesVideo = true; }, "-filter:media", false, false},
      {"pictures wanted, videos left out",
       [](auto& f) {
         // One kind wanted and the other left out is neither pair, so two terms are expected.
         f.includesImages = true;
         f.excludesVideo = true;
       },
       "filter:images -filter:native_video", false, false},
      {"videos wanted, pictures left out",
       [](auto& f) {
         // The picture term still comes first, although here it is the excluded one.
         f.includesVideo = true;
         f.excludesImages = true;
       },
       "-filter:images filter:native_video", false, false},
      {"only a result type: not empty, not valid, no term",
       [](auto& f) { f.resultType = TweetSearchResultType::recent; }, "", false, false},
      {"entries are not trimmed one by one, the whole query is", [](auto& f) { f.includesPhrases = {" padded"}; },
       "\" padded\"", true, false},
      {"a blank author still makes a term", [](auto& f) { f.tweetAuthor = " "; }, "from:", true, false},
      {"Unicode white space leaves both ends of the query, not its middle",
       [](auto& f) { f.includesHashtags = {"\u3000#a\u3000", "#b\u00A0\u2009"}; }, "#a\u3000 #b", true, false},
      {"a cut-off sequence at the end is no white space",
       [](auto& f) { f.includesHashtags = {"#a\xE3\x80"}; }, "#a\xE3\x80", true, false},
  };
  for (const auto& c : cases) {
    // A new filter for each row, so that nothing set by an earlier row can leak into a later one.
    TweetSearchFilterData filter;
    c.set(filter);
    EXPECT_EQ(filter.buildQuery(), c.query) << c.name;
    EXPECT_EQ(filter.isValid(), c.valid) << c.name;
    EXPECT_EQ(filter.isEmpty(), c.empty) << c.name;
  }
}

TEST(TweetSearchFilterTest, EqualFiltersHashAlikeAndListsCompareInOrder) {
  // Equal filters must hash alike to work as keys in hashed containers. Unequal ones are checked
  // only with the comparison, since two different filters may share a hash.
  TweetSearchFilterData a;
  a.includesHashtags = {"#a", "#b"};
  TweetSearchFilterData b = a;
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
  // The same two hashtags swapped, so only their order can make the filters differ.
  b.includesHashtags = {"#b", "#a"};
  EXPECT_NE(a, b);
  TweetSearchFilterData c = a;
  // The copy has to come before the clear; the other way round both lists would be empty and the
  // check below would no longer be about the field.
  c.excludesHashtags = c.includesHashtags;
  c.includesHashtags.clear();
  EXPECT_NE(a, c);  // the same texts in another field
  EXPECT_EQ(toString(TweetSearchResultType::popular), "TweetSearchResultType.popular");
}

// Gives each test its own container and an editor that starts without a given filter. `keep` is
// declared after `container` because it is made from it, and is therefore also destroyed first.
// The subscription holds the editor between calls, since an edit is lost once nobody listens.
class FilterEditorTest : public ::testing::Test {
 protected:
  TweetSearchFilterNotifier& editor() { return container.read(tweetSearchFilterProvider(std::nullopt).notifier()); }
  // Uses the same `std::nullopt` key as editor(), so it shows the state that the setters change.
  // The tests call it again after each change instead of holding on to the reference.
  const TweetSearchFilterData& filter() { return container.read(tweetSearchFilterProvider(std::nullopt)); }

  state::ProviderContainer container;
  state::Subscription keep = container.listen(tweetSearchFilterProvider(std::nullopt), [](const auto&) {});
};

TEST_F(FilterEditorTest, AccountsLoseOneLeadingAtSign) {
  editor().setTweetAuthor("@ada");
  // Only the first sign goes, so `@@bob` is kept as `@bob` and appears in the query as `to:@bob`.
  editor().setReplyingTo("@@bob");
  EXPECT_EQ(filter().tweetAuthor, "ada");
  EXPECT_EQ(filter().replyingTo, "@bob");
  // An empty author removes the `from:` term, unlike the single space in the table above, which
  // still makes one.
  editor().setTweetAuthor("");
  EXPECT_EQ(filter().tweetAuthor, "");
  EXPECT_EQ(filter().buildQuery(), "to:@bob");
}

TEST_F(FilterEditorTest, HashtagsAndMentionsGetTheirSignAndLoneSignsAddNothing) {
  // One call to an adder. `add` holds a pointer to a member function, called with the notifier as
  // its first argument, and `list` is a pointer to the data member that the call should fill.
  struct Add {
    std::function<void(TweetSearchFilterNotifier&, const std::string&)> add;
    std::vector<std::string> TweetSearchFilterData::*list;
    std::string typed;
    std::vector<std::string> after;
  };
  // Either form of the hash sign counts as present, so a full-width one gets no second `#` in
  // front. A sign alone or an empty text leaves the list empty, and a phrase keeps its outer
  // spaces.
  const std::vector<Add> adds = {
      {&TweetSearchFilterNotifier::addIncludingHashtag, &TweetSearchFilterData::includesHashtags, "gtk", {"#gtk"}},
      {&TweetSearchFilterNotifier::addIncludingHashtag, &TweetSearchFilterData::includesHashtags, "#gtk", {"#gtk"}},
      {&TweetSearchFilterNotifier::addIncludingHashtag, &TweetSearchFilterData::includesHashtags, kFullWidthHash + "gtk",
       {kFullWidthHash + "gtk"}},
      {&TweetSearchFilterNotifier::addIncludingHashtag, &TweetSearchFilterData::includesHashtags, "#", {}},
      {&TweetSearchFilterNotifier::addIncludingHashtag, &TweetSearchFilterData::includesHashtags, kFullWidthHash, {}},
      {&TweetSearchFilterNotifier::addExcludingHashtag, &TweetSearchFilterData::excludesHashtags, "", {}},
      {&TweetSearchFilterNotifier::addExcludingHashtag, &TweetSearchFilterData::excludesHashtags, "ad", {"#ad"}},
      {&TweetSearchFilterNotifier::addIncludingMention, &TweetSearchFilterData::includesMentions, "ada", {"@ada"}},
      {&TweetSearchFilterNotifier::addIncludingMention, &TweetSearchFilterData::includesMentions, "@", {}},
      {&TweetSearchFilterNotifier::addExcludingMention, &TweetSearchFilterData::excludesMentions, "@bot", {"@bot"}},
      {&TweetSearchFilterNotifier::addIncludingPhrase, &TweetSearchFilterData::includesPhrases, " as typed ",
       {" as typed "}},
      {&TweetSearchFilterNotifier::addIncludingUrl, &TweetSearchFilterData::includesUrls, "", {}},
  };
  for (const auto& a : adds) {
    // A container for each row instead of the fixture's, so that entries do not pile up in lists
    // that several rows share.
    state::ProviderContainer fresh;
    auto keepAlive = fresh.listen(tweetSearchFilterProvider(std::nullopt), [](const auto&) {});
    a.add(fresh.read(tweetSearchFilterProvider(std::nullopt).notifier()), a.typed);
    const TweetSearchFilterData& f = fresh.read(tweetSearchFilterProvider(std::nullopt));
    EXPECT_EQ(f.*a.list, a.after) << a.typed;
    // Comparing with a default filter that has just this list filled covers every other field at
    // once, so an adder that writes to the wrong list fails here.
    TweetSearchFilterData onlyThat;
    onlyThat.*a.list = a.after;
    EXPECT_EQ(f, onlyThat) << "another field changed for " << a.typed;
  }
}

TEST_F(FilterEditorTest, AddingTwiceKeepsBothAndRemovingOutsideTheListChangesNothing) {
  editor().addIncludingHashtag("gtk");
  editor().addIncludingHashtag("gtk");
  editor().addIncludingUrl("a.org");
  EXPECT_EQ(filter().includesHashtags, (std::vector<std::string>{"#gtk", "#gtk"}));
  // Index 5 lies past the end of the two entries and must be ignored.
  editor().removeIncludingHashtag(5);
  EXPECT_EQ(filter().includesHashtags.size(), 2u);
  // Removal goes by position and not by text: one of the two equal entries goes and the other
  // stays.
  editor().removeIncludingHashtag(0);
  editor().removeIncludingUrls(0);
  EXPECT_EQ(filter().includesHashtags, (std::vector<std::string>{"#gtk"}));
  EXPECT_TRUE(filter().includesUrls.empty());
}

TEST_F(FilterEditorTest, AnInclusionLeavesTheMatchingExclusionAlone) {
  // The exclusion is set first, so the later inclusion would be the call to clear it if the two
  // were tied together.
  editor().setExcludesImages(true);
  editor().setIncludesImages(true);
  EXPECT_TRUE(filter().excludesImages);
  EXPECT_TRUE(filter().includesImages);
  editor().setResultType(TweetSearchResultType::popular);
  EXPECT_EQ(filter().resultType, TweetSearchResultType::popular);
  // Videos are not left out here, so the rule for both exclusions does not apply. For pictures
  // alone the inclusion wins, and no `-filter:images` is added.
  EXPECT_EQ(filter().buildQuery(), "filter:images");  // the result type takes no part
}

TEST(FilterEditorStartTest, EachEditorStartsFromTheFilterItWasHanded) {
  // Serves both as the starting value and as the key under which the editor is found again.
  TweetSearchFilterData given;
  given.tweetAuthor = "ada";
  state::ProviderContainer container;
  {
    // Lives only to the end of this block, which stands for one visit to the page.
    auto keep = container.listen(tweetSearchFilterProvider(given), [](const auto&) {});
    container.read(tweetSearchFilterProvider(given).notifier()).setTweetAuthor("bob");
    EXPECT_EQ(container.read(tweetSearchFilterProvider(given)).tweetAuthor, "bob");
  }
  // Lets the work queued when the subscription ended run before the same key is used again.
  testing::runUntilIdle();
  // The page went away: the next visit starts again from what it is handed.
  auto keep = container.listen(tweetSearchFilterProvider(given), [](const auto&) {});
  // The edit to `bob` went into the editor's state and not into `given`, so the new editor starts
  // from `ada`.
  EXPECT_EQ(container.read(tweetSearchFilterProvider(given)).tweetAuthor, "ada");
  // Another key means another editor, which sees nothing of `given`.
  EXPECT_TRUE(container.read(tweetSearchFilterProvider(std::nullopt)).isEmpty());
}

}  // namespace
}  // namespace murmel::search
