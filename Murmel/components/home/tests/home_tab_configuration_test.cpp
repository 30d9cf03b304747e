// The home tabs of an account: what a stored text becomes (as stored, repaired, or the built-in tabs
// written back), what each change does to the tabs and the store, the ten-list limit, and the Trove
// edition's own built-in tabs.

#include <gtest/gtest.h>

#include "murmel/home/home_tab_configuration.h"
#include "murmel/home/home_tab_configuration_notifier.h"
#include "murmel/l10n/s.h"
#include "murmel/log/logger.h"
#include "murmel/prefs/preference_store.h"
#include "murmel/testing/temp_dir.h"

namespace murmel::home {
namespace {

// Drives the tab notifiers through a preference store in a temporary directory. A test puts JSON
// text under an account's key, makes a notifier that loads it, then compares the resulting state,
// the text left in the store and the captured log records. Text has to be stored before the
// notifier that is to load it is made. The helpers below build the JSON by concatenation, so a
// case can hold damaged input that the encoder would not write. This constant is compared
// character by character, so its key order and lack of spaces matter.
constexpr const char* kDefaultsText =
    R"({"entries":[{"id":"home","type":"defaultType","icon":"home","name":"For You","visible":true,"mediaModel":false},)"
    R"({"id":"following","type":"defaultType","icon":"following","name":"Following","visible":true,"mediaModel":false}]})";

// The type goes in unquoted, so callers pass their own quotes, and extra has to start with a
// comma: entry("l", "\"list\"", R"(,"visible":"yes")") gives
// {"id":"l","type":"list","visible":"yes"}. Nothing is escaped.
std::string entry(const std::string& id, const std::string& type, const std::string& extra = "") {
  return R"({"id":")" + id + R"(","type":)" + type + extra + "}";
}
// Has no comma at either end, so anything appended has to bring its own.
std::string builtIns() { return entry("home", "\"defaultType\"") + "," + entry("following", "\"defaultType\""); }
std::string lists(int count) {
  std::string out;
  // The comma comes before each entry, so the result can directly follow builtIns(), and a count
  // of 0 adds nothing.
  for (int i = 0; i < count; ++i) out += "," + entry("l" + std::to_string(i), "\"list\"", R"(,"name":"L")");
  return out;
}
std::string stored(const std::string& entries) { return R"({"entries":[)" + entries + "]}"; }

// Keeps order and duplicates, so one comparison checks both which tabs there are and where they
// stand.
std::vector<std::string> ids(const std::vector<HomeTabEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.id);
  return out;
}

class HomeTabConfigurationTest : public ::testing::Test {
 protected:
  // The level lets the notifiers' ordinary messages reach the capture, not only the severe ones.
  // English has to be loaded before the built-in tabs are first used, because their names are made
  // once per process and the tests compare them with English text.
  void SetUp() override {
    log::Logger::root().setLevel(log::Level::all);
    S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
  }

  // Each call gives a new view of the one shared store under account 42, so what a notifier writes
  // through its own view can be read back here.
  ulo::Preferences account() { return ulo::Preferences(store, std::string("42")); }
  void store_(const std::string& text) { (void)account().setString(kHomeTabConfigurationKey, text); }
  // The fallback text tells a key that was never written from one holding an empty string.
  std::string written() { return account().getString(kHomeTabConfigurationKey, "<nothing>"); }
  // The picker replaces chance with index 0, which keeps icon choice repeatable.
  HomeTabConfigurationNotifier make() { return HomeTabConfigurationNotifier(account(), [](std::size_t) { return 0; }); }

  // Declared before the store, so the directory exists when the store loads from it and outlives
  // it on destruction.
  testing::TempDir dir;
  std::shared_ptr<prefs::PreferenceStore> store = prefs::PreferenceStore::load(dir / "preferences.json");
  log::Capture logs{"HomeTabConfigurationNotifier"};
};

// A row with an error text expects a rejection; a row without one expects the text to be accepted
// and left alone.
TEST_F(HomeTabConfigurationTest, StoredTextBecomesTheTabsOrTheBuiltInTabsWrittenBack) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> expectedIds;  // empty: the built-in tabs after a rejection
    std::string error;                     // the rejection's reason
  };
  // The rows show that built-in tabs are checked by number and by allowed id, not for one of each:
  // home twice passes with two, home alone fails with one. An entry without a type does not count
  // as built-in, so it may stand as a third, and its unknown key and null name do no harm. Ten and
  // eleven lists sit on either side of the limit.
  const std::vector<Case> cases{
      {"as stored, lists after the built-ins", stored(builtIns() + lists(2)), {"home", "following", "l0", "l1"}, ""},
      {"reordered, one hidden", stored(entry("following", "\"defaultType\"") + "," +
                                       entry("home", "\"defaultType\"", R"(,"visible":false)")),
       {"following", "home"}, ""},
      {"ten lists", stored(builtIns() + lists(10)), {}, ""},
      {"an entry without a type", stored(builtIns() + "," + R"({"id":"x","name":null,"unknown":[1]})"),
       {"home", "following", "x"}, ""},
      {"eleven lists", stored(builtIns() + lists(11)), {}, "invalid list count"},
      {"no following", stored(entry("home", "\"defaultType\"")), {}, "invalid default tabs count: 1\nexpected 2"},
      {"a built-in named media", stored(entry("home", "\"defaultType\"") + "," + entry("media", "\"defaultType\"")),
       {}, "invalid entry in configuration"},
      {"home twice, no following", stored(entry("home", "\"defaultType\"") + "," + entry("home", "\"defaultType\"")),
       {"home", "home"}, ""},
      {"an unknown type", stored(builtIns() + "," + entry("l", "\"folder\"")), {}, "\"type\""},
      {"a numeric id", stored(builtIns() + R"(,{"id":5,"type":"list"})"), {}, "\"id\""},
      {"visible as text", stored(builtIns() + "," + entry("l", "\"list\"", R"(,"visible":"yes")")), {}, "\"visible\""},
      {"mediaModel as number", stored(builtIns() + "," + entry("l", "\"list\"", R"(,"mediaModel":1)")), {}, "\"mediaModel\""},
      {"entries not an array", R"({"entries":{}})", {}, "\"entries\""},
      {"an entry not an object", stored(builtIns() + ",3"), {}, "not an object"},
      {"not JSON", "{\"entries\":[", {}, "not JSON"},
      {"a JSON array", "[]", {}, "not an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, records of an earlier row could satisfy the checks of this one.
    logs.clear();
    store_(c.text);
    const auto tabs = make().state();
    if (!c.error.empty()) {
      EXPECT_EQ(tabs, HomeTabConfiguration::defaultConfiguration());
      EXPECT_EQ(written(), kDefaultsText) << "the damaged text is replaced";
      bool logged = false;
      for (const auto& r : logs.records()) {
        // The message carries the whole rejected text, which ties the record to this row.
        if (r.level == log::Level::severe && r.message == "invalid home tabs configuration " + c.text) {
          logged = true;
          // Looks for a fragment only, since many rows name just the offending key, such as
          // "type".
          EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        }
      }
      // The loop checks nothing if no record matches, so the flag makes a missing message fail.
      EXPECT_TRUE(logged);
    } else {
      // The ten-list row leaves its ids empty although it is accepted; for it, only the unchanged
      // text and the log are checked.
      if (!c.expectedIds.empty()) {
        EXPECT_EQ(ids(tabs.entries), c.expectedIds);
      }
      EXPECT_EQ(written(), c.text) << "a sound configuration is not rewritten";
      EXPECT_TRUE(logs.contains("initialized home tabs configuration"));
    }
  }
}

// An absent key is not treated as damage: the defaults are used but not stored, unlike after a
// rejection.
TEST_F(HomeTabConfigurationTest, NothingStoredGivesTheBuiltInTabsAndWritesNothing) {
  const auto tabs = make().state();
  ASSERT_EQ(tabs.entries.size(), 2u);
  EXPECT_EQ(tabs.entries[0], (HomeTabEntry{"home", HomeTabEntryType::defaultType, "home", "For You", true, false}));
  EXPECT_EQ(tabs.entries[1].name, "Following");
  EXPECT_EQ(tabs.visibleEntries().size(), 2u);
  EXPECT_EQ(written(), "<nothing>");
  EXPECT_TRUE(logs.contains("no home tabs configuration exists"));
  EXPECT_EQ(encodeHomeTabConfiguration(tabs), kDefaultsText) << "keys in their stored order";
}

// Entries load as stored, a repeated one too; a third built-in entry is still one too many.
TEST_F(HomeTabConfigurationTest, AnEntryStoredTwiceStaysAsStored) {
  const std::string list = entry("77", "\"list\"", R"(,"icon":"T","name":"Tech")");
  const std::string twice = stored(builtIns() + "," + list + "," + list);
  store_(twice);
  EXPECT_EQ(ids(make().state().entries), (std::vector<std::string>{"home", "following", "77", "77"}));
  EXPECT_EQ(written(), twice) << "nothing to repair";
  store_(stored(builtIns() + "," + entry("home", "\"defaultType\"")));
  EXPECT_EQ(make().state(), HomeTabConfiguration::defaultConfiguration());
  EXPECT_EQ(written(), kDefaultsText);
}

// The target index is counted before the entry is taken out, so a move towards the end lands one
// place lower. From 0 to 3, home leaves [following, l0] and goes in at 2, the end; from 0 to 2 it
// goes in at 1. Moves towards the front need no adjustment.
TEST_F(HomeTabConfigurationTest, ReorderFollowsTheReorderableListsConvention) {
  struct Case {
    std::size_t from, to;
    std::vector<std::string> expected;
  };
  for (const Case& c : std::vector<Case>{{0, 3, {"following", "l0", "home"}},
                                         {2, 0, {"l0", "home", "following"}},
                                         {0, 2, {"following", "home", "l0"}},
                                         {1, 1, {"home", "following", "l0"}}}) {
    // Stored afresh for each row, because a reorder is written back and would otherwise be the
    // next row's starting order.
    store_(stored(builtIns() + lists(1)));
    auto tabs = make();
    tabs.reorder(c.from, c.to);
    EXPECT_EQ(ids(tabs.state().entries), c.expected) << c.from << " → " << c.to;
    EXPECT_EQ(decodeHomeTabConfiguration(written()), tabs.state()) << "each change writes the whole text";
  }
}

TEST_F(HomeTabConfigurationTest, ListsAreAddedUpToTenOnceEachWithALetterOrARandomIcon) {
  auto tabs = make();
  tabs.addList(data::TwitterListData{.name = "Tech", .id = "7"});
  EXPECT_EQ(tabs.state().entries.back(), (HomeTabEntry{"7", HomeTabEntryType::list, "T", "Tech", true, false}));
  EXPECT_TRUE(logs.contains("adding list Tech"));
  tabs.addList(data::TwitterListData{.name = "Tech again", .id = "7"});
  // The id decides, not the name: the second call has a new name but the same id and adds nothing.
  EXPECT_EQ(tabs.state().listEntries().size(), 1u) << "a list has one tab";

  std::size_t asked = 0;
  HomeTabConfigurationNotifier random(account(), [&](std::size_t n) {
    asked = n;
    // Picks the last index offered, which has to map to the last key of the icon table.
    return n - 1;
  });
  // An empty name has no first letter to use as the icon, so the picker is asked.
  random.addList(data::TwitterListData{.name = "", .id = "8"});
  // With "search" at index 4, 43 choices mean the table holds 47 keys.
  EXPECT_EQ(asked, 43u) << "the keys from \"search\" on";
  EXPECT_EQ(random.state().entries.back().icon, "triangle");
  // É takes two bytes in UTF-8, so cutting the name after one byte would leave invalid text.
  random.addList(data::TwitterListData{.name = "Émile", .id = "9"});
  EXPECT_EQ(random.state().entries.back().icon, "É") << "a whole character, not half of one";

  // Lists 7, 8 and 9 are already there, so ids 10 to 16 fill the remaining seven places.
  for (int i = 10; random.state().canAddMoreLists(); ++i) random.addList(data::TwitterListData{.name = "x", .id = std::to_string(i)});
  EXPECT_EQ(random.state().listEntries().size(), 10u);
  const auto full = random.state();
  random.addList(data::TwitterListData{.name = "eleventh", .id = "99"});
  EXPECT_EQ(random.state(), full);
}

TEST_F(HomeTabConfigurationTest, EditsChangeOneEntryAndBuiltInTabsAreHiddenNotRemoved) {
  store_(stored(builtIns() + lists(1)));
  auto tabs = make();
  // Removing a built-in tab leaves the entries as they were, yet the attempt is still logged.
  tabs.remove(0);
  EXPECT_EQ(ids(tabs.state().entries), (std::vector<std::string>{"home", "following", "l0"}));
  EXPECT_TRUE(logs.contains("removing 0"));
  tabs.toggleVisible(1);
  EXPECT_EQ(ids(tabs.state().visibleEntries()), (std::vector<std::string>{"home", "l0"}));
  tabs.switchMediaModel(2);
  EXPECT_TRUE(tabs.state().entries[2].showMediaModel());
  // The same switch as by index, but addressed by the entry; it undoes the call before.
  tabs.switchMediaModelByHomeTabEntry(tabs.state().entries[2]);
  EXPECT_FALSE(tabs.state().entries[2].mediaModel);
  tabs.changeName(2, "");
  tabs.changeIcon(2, "moon");
  EXPECT_EQ(tabs.state().entries[2].name, "");
  EXPECT_EQ(tabs.state().entries[2].icon, "moon");
  tabs.remove(2);
  EXPECT_EQ(ids(tabs.state().entries), (std::vector<std::string>{"home", "following"}));
  EXPECT_EQ(decodeHomeTabConfiguration(written()), tabs.state());
  // Hiding has to reach the store as well, or the tab would be back at the next load.
  EXPECT_FALSE(decodeHomeTabConfiguration(written()).entries[1].visible);
}

TEST_F(HomeTabConfigurationTest, TroveHasItsOwnBuiltInTabsAndIgnoresTheMediaFlag) {
  // Makes a new notifier on each call, so each result reflects what the store holds at that
  // moment.
  const auto trove = [&] { return TrvHomeTabConfigurationTrvNotifier(account()).state(); };
  const auto defaults = trove();
  ASSERT_EQ(defaults.entries.size(), 3u);
  EXPECT_EQ(defaults.entries[0], (HomeTabEntryTrv{"bookmarks", HomeTabEntryTypeTrv::defaultType, "bookMarks", "BookMarks", true}));
  EXPECT_EQ(defaults.entries[2].name, "MyFavorites");

  // The fixture's capture listens under the other notifier's name, so this one needs its own.
  log::Capture troveLogs("TrvHomeTabConfigurationTrvNotifier");
  const std::string twoOfThree = stored(entry("bookmarks", "\"defaultType\"") + "," + entry("mytweets", "\"defaultType\""));
  (void)account().setString(kHomeTabConfigurationTrvKey, twoOfThree);
  EXPECT_EQ(trove(), HomeTabConfigurationTrv::defaultConfiguration());
  EXPECT_EQ(decodeHomeTabConfigurationTrv(account().getString(kHomeTabConfigurationTrvKey, "")), defaults);
  ASSERT_FALSE(troveLogs.records().empty());
  EXPECT_EQ(troveLogs.records().back().level, log::Level::severe);
  EXPECT_EQ(troveLogs.records().back().error, "invalid default tabs count: 2\nexpected 3");

  // A mediaModel of the wrong type makes the other edition reject the text; here it is accepted,
  // as the next check on the first id shows.
  const std::string withMedia = stored(entry("mytweets", "\"defaultType\"", R"(,"mediaModel":"ignored")") + "," +
                                       entry("bookmarks", "\"defaultType\"") + "," + entry("myFavorites", "\"defaultType\""));
  (void)account().setString(kHomeTabConfigurationTrvKey, withMedia);
  EXPECT_EQ(trove().entries[0].id, "mytweets");
  EXPECT_EQ(encodeHomeTabConfiguration(defaults).find("mediaModel"), std::string::npos);
  EXPECT_EQ(written(), "<nothing>") << "the editions keep apart";
}

// The built-in tabs are named once, in the language of their first use; a configuration keeps the
// names it was stored with whatever language is loaded later.
TEST(HomeTabNames, BuiltInNamesAreThoseOfTheFirstUseAndStoredNamesStay) {
  // This test does not use the fixture, so it loads its own language before touching the built-in
  // names.
  S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
  const std::vector<HomeTabEntry>& first = defaultHomeTabEntries();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].name, "For You");
  S::load(l10n::Locale{"de", std::nullopt, "DE"});
  // Comparing addresses shows that the list itself is reused, not rebuilt with equal names.
  EXPECT_EQ(&defaultHomeTabEntries(), &first) << "made once per process";
  EXPECT_EQ(defaultHomeTabEntries()[0].name, "For You");
  EXPECT_EQ(defaultHomeTabEntries()[1].name, "Following");
  const std::string german = encodeHomeTabConfiguration(HomeTabConfiguration{{{
      {"home", HomeTabEntryType::defaultType, "home", "Für dich", true, false},
      {"following", HomeTabEntryType::defaultType, "following", "Folge ich", true, false}}}});
  // Decoding under English shows that the stored name is not translated, and leaves English loaded
  // for tests that run later.
  S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
  EXPECT_EQ(decodeHomeTabConfiguration(german).entries[0].name, "Für dich");
}

TEST(HomeTabIcons, LettersAreOneCharacterAndTheTableKeepsItsOrder) {
  EXPECT_EQ(kHomeTabIconKeys.front(), "home");
  // The random choice of a list icon starts at this key, so moving it would change which icons can
  // be drawn.
  EXPECT_EQ(kHomeTabIconKeys[4], "search");
  EXPECT_EQ(kHomeTabIconKeys.back(), "triangle");
  // The samples take one, two, three and four bytes in UTF-8, so the test is for one character,
  // not one byte.
  for (const char* letter : {"T", "É", "€", "😀"}) EXPECT_TRUE(isLetterIcon(letter)) << letter;
  for (const char* key : {"", "at", "bookMarks", "TT"}) EXPECT_FALSE(isLetterIcon(key)) << key;
}

}  // namespace
}  // namespace murmel::home
