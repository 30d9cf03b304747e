// The mute keywords: what typed text adds, the stored form, the presets, and the timelines dropping the
// tweets that hold a keyword, in any letter case, from their next load on.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "filters_fixture.h"
#include "murmel/filters/mute_keywords.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/testing/temp_dir.h"

namespace murmel::filters {
namespace {

using Keywords = std::vector<std::string>;

TEST(MuteKeywordsInputTest, WhatTypedTextAdds) {
  struct Case {
    std::string typed;
    Keywords added;
  };
  const std::vector<Case> cases{
      {"spoiler", {"spoiler"}},
      {" ass ", {" ass "}},  // blanks around a single keyword are meant: whole words only
      {"", {}},
      {"   ", {}},
      {"\t \n", {}},
      {"spam, scam", {"spam", "scam"}},  // never stored as one keyword that reads back as two
      {"a,,b", {"a", "b"}},
      {",", {}},
      {" , ,", {}},
      {"Ünïcode,日本語", {"Ünïcode", "日本語"}},
  };
  for (const auto& c : cases) EXPECT_EQ(keywordsFromInput(c.typed), c.added) << "typed \"" << c.typed << "\"";
}

class MuteKeywordsStoreTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  std::shared_ptr<prefs::PreferenceStore> store = prefs::PreferenceStore::load(dir / "prefs.json");
  ulo::Preferences prefs{store};
  std::string stored() const { return prefs.getString(kMuteKeywordsKey, "<none>"); }
};

TEST_F(MuteKeywordsStoreTest, StoredFormReadsBackAsWritten) {
  EXPECT_EQ(readMuteKeywords(prefs), Keywords{});
  (void)prefs.setString(kMuteKeywordsKey, "");
  EXPECT_EQ(readMuteKeywords(prefs), Keywords{});
  (void)prefs.setString(kMuteKeywordsKey, "a,,b,,,c,");
  EXPECT_EQ(readMuteKeywords(prefs), (Keywords{"a", "b", "c"}));
  saveMuteKeywords(prefs, {"a", "b", "a", "c", "b"});
  EXPECT_EQ(stored(), "a,b,c");
}

TEST_F(MuteKeywordsStoreTest, AddAddPresetDeleteAndClear) {
  (void)prefs.setString(kMuteKeywordsKey, "x,,porn");
  MuteKeywordsNotifier keywords(prefs);
  EXPECT_EQ(keywords.state(), (Keywords{"x", "porn"}));

  EXPECT_TRUE(keywords.add("spoiler"));
  EXPECT_TRUE(keywords.add("spoiler"));  // already there: one copy
  EXPECT_FALSE(keywords.add("  "));
  EXPECT_FALSE(keywords.add(""));
  EXPECT_TRUE(keywords.add("one,two"));
  EXPECT_EQ(keywords.state(), (Keywords{"x", "porn", "spoiler", "one", "two"}));
  EXPECT_EQ(stored(), "x,porn,spoiler,one,two");
  // Reopened, the page shows what it showed.
  EXPECT_EQ(MuteKeywordsNotifier(prefs).state(), keywords.state());

  // A preset adds only what is missing, in its order, after the existing keywords.
  const MuteList& english = muteListItems().at(2);
  keywords.addAll(english.keywords());
  ASSERT_EQ(keywords.state().size(), 5 + english.keywords().size() - 1);
  EXPECT_EQ(keywords.state()[5], english.keywords()[1]);  // "porn" was there
  EXPECT_EQ(readMuteKeywords(prefs), keywords.state());

  keywords.remove("spoiler");
  keywords.remove("not there");
  EXPECT_EQ(readMuteKeywords(prefs).size(), keywords.state().size());
  EXPECT_EQ(std::ranges::count(readMuteKeywords(prefs), "spoiler"), 0);

  keywords.removeAll();
  EXPECT_EQ(keywords.state(), Keywords{});
  EXPECT_EQ(stored(), "");
  EXPECT_TRUE(keywords.add("later"));
  EXPECT_EQ(stored(), "later");  // no leading comma
}

TEST(MutePresetsTest, ThreeListsOfDistinctKeywords) {
  const auto& presets = muteListItems();
  ASSERT_EQ(presets.size(), 3U);
  EXPECT_EQ(presets[0].id, "1");
  EXPECT_EQ(presets[1].id, "2");
  EXPECT_EQ(presets[2].id, "30");
  for (const auto& preset : presets) {
    const auto keywords = preset.keywords();
    EXPECT_GE(keywords.size(), 20U) << preset.id;
    std::set<std::string> seen;
    for (const auto& k : keywords) {
      EXPECT_FALSE(k.empty()) << preset.id;
      EXPECT_FALSE(keywordsFromInput(k).empty()) << preset.id << ": \"" << k << "\" is only blanks";
      EXPECT_TRUE(seen.insert(k).second) << preset.id << ": \"" << k << "\" twice";
    }
    EXPECT_FALSE(preset.name.empty());
    EXPECT_EQ(preset.description, presets[0].description);
    EXPECT_NE(preset.toJson().find("\"listUpdateTime\":\""), std::string::npos);
  }
  EXPECT_EQ(&muteListItems(), &presets);  // made once
}

// The README tells how many keywords each preset holds: what "Add All" mutes, not a count of the source.
TEST(MutePresetsTest, TheReadmeGivesEachPresetItsSize) {
  const char* source = std::getenv("MURMEL_SOURCE_DIR");
  std::ifstream file(std::filesystem::path(source != nullptr ? source : ".") / "README.md");
  const std::string readme((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string text;  // the README's lines joined by single spaces, as a reader sees them
  for (const char c : readme) {
    if (c == '\n' || c == ' ') {
      if (!text.empty() && text.back() != ' ') text += ' ';
    } else {
      text += c;
    }
  }
  const std::regex said(R"(preset lists are shorter lists of the program's own \((\d+), (\d+) and (\d+) keywords)");
  std::smatch sizes;
  ASSERT_TRUE(std::regex_search(text, sizes, said)) << "no word on the presets' sizes";
  const auto& presets = muteListItems();
  ASSERT_EQ(presets.size(), 3U);
  for (std::size_t i = 0; i < presets.size(); ++i) {
    EXPECT_EQ(std::to_string(presets[i].keywords().size()), sizes[static_cast<int>(i) + 1].str()) << presets[i].name;
  }
}

using MuteOnNextLoadTest = HomeOverCapture;

TEST_F(MuteOnNextLoadTest, TweetsHoldingAKeywordInAnyCaseGoOnTheNextLoad) {
  const std::string shouting = "2085472697924890822";  // "TRUMP: Abdulrahman ..."
  const std::string plain = "2085464240828076379";     // "Trump on Iran: ..."
  const std::string other = "2085471763383853110";     // Fedorov, no keyword
  const auto before = reload();
  ASSERT_TRUE(holds(before, shouting) && holds(before, plain) && holds(before, other))
      << before.size() << " " << holds(before, shouting) << holds(before, plain) << holds(before, other);

  // The page changes the store; the timeline reads it when it filters its next page.
  const auto page = container->listen(muteKeywordsProvider, [](const Keywords&) {});  // as the page keeps it
  auto& keywords = container->read(muteKeywordsProvider.notifier());
  ASSERT_TRUE(keywords.add("tRuMp"));
  const auto after = reload();
  EXPECT_FALSE(holds(after, shouting));
  EXPECT_FALSE(holds(after, plain));
  EXPECT_TRUE(holds(after, other));
  EXPECT_LT(after.size(), before.size());

  keywords.removeAll();
  EXPECT_EQ(reload(), before);
}

}  // namespace
}  // namespace murmel::filters
