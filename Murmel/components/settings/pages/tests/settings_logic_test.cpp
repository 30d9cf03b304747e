// What the settings pages decide without a display: clearing the caches, the stored order of the action
// buttons after each drop, the rows of the two language dialogs and the font family filter.

#include <gtest/gtest.h>

#include <fstream>

#include "../../tests/settings_fixture.h"
#include "murmel/l10n/s.h"
#include "murmel/settings/action_button_order.h"
#include "murmel/settings/clear_page.h"
#include "murmel/settings/font_selection_page.h"
#include "murmel/settings/general_preferences.h"
#include "murmel/settings/language_pages.h"
#include "murmel/testing/temp_dir.h"

namespace murmel {
namespace {

using test::SettingsFixture;

// Seeds three kinds of offline rows plus one account, clears, and then counts each kind, so a
// clear that reaches too far fails as surely as one that leaves something behind.
TEST(ClearCaches, EmptiesBookmarksAndHeightsOfEveryAccountAndNothingElse) {
  testing::TempDir dir;
  const db::LocalDatabase database = db::openLocalDatabase(dir.path());
  EXPECT_EQ(offlineBookmarkCount(database), 0u);
  database.write([&] {
    // The first entry spells out std::pair because the loop takes its element type from it; the
    // bare braces after it rely on that. Ann gets two bookmarks and Bob one, so a clear limited to
    // a single account would leave at least one.
    for (const auto& [tid, account] : {std::pair{"1", "ann"}, {"2", "ann"}, {"3", "bob"}}) {
      db::BookMarks mark;
      mark.tid = tid;
      mark.loginUserId = account;
      database.bookMarks().put(mark);
      db::MyLikes like;
      like.tid = tid;
      database.myLikes().put(like);
      db::FrameTemp height;
      height.tid = tid;
      height.h = 120;
      database.frameTemps().put(height);
    }
    db::LoginUser user;
    user.userId = "42";
    database.loginUsers().put(user);
  });
  // Three counts both accounts together, and shows that the rows were there before the clear.
  EXPECT_EQ(offlineBookmarkCount(database), 3u);

  // The result is 0 although three bookmarks were stored, so it is not the number removed; it
  // agrees with the count read next.
  EXPECT_EQ(clearCaches(database), 0u);
  EXPECT_EQ(offlineBookmarkCount(database), 0u);
  EXPECT_EQ(database.frameTemps().count(), 0u);
  EXPECT_EQ(database.myLikes().count(), 3u) << "other offline copies stay";
  EXPECT_EQ(database.loginUsers().count(), 1u) << "stored accounts stay";
  EXPECT_EQ(clearCaches(database), 0u) << "an empty cache clears again";
}

// The new index is a slot counted before the dragged row is taken out, so a move down lands one
// place earlier: 0→3 puts "reply" at index 2, and 1→7 puts "showReplies" at 6, the last place. A
// move up, such as 6→0, needs no such shift.
TEST(ActionButtonOrder, EveryDropStoresTheNewOrderAtOnce) {
  struct Case {
    int oldIndex, newIndex;
    std::vector<std::string> expected;
  };
  const std::vector<std::string> defaults{"reply", "showReplies", "retweet", "favorite", "bookmark", "share", "translate"};
  for (const Case& c : std::vector<Case>{
           {0, 3, {"showReplies", "retweet", "reply", "favorite", "bookmark", "share", "translate"}},
           {6, 0, {"translate", "reply", "showReplies", "retweet", "favorite", "bookmark", "share"}},
           {2, 3, defaults},  // dropped where it was: the same order, stored again
           {1, 7, {"reply", "retweet", "favorite", "bookmark", "share", "translate", "showReplies"}},
       }) {
    // A fixture for each case, so that every drop starts from the default order and an empty
    // store.
    SettingsFixture f;
    auto& order = f.container->read(bottomActionButtonListProvider.notifier());
    EXPECT_EQ(f.container->read(bottomActionButtonListProvider), defaults);
    // Reading the defaults must not write them. This also gives the 2→3 case its meaning: the key
    // found afterwards can come from the drop alone, though the order did not change.
    EXPECT_FALSE(f.store->contains(kListBottomActionButtonKey));
    order.reorderList(c.oldIndex, c.newIndex);
    EXPECT_EQ(f.container->read(bottomActionButtonListProvider), c.expected) << c.oldIndex << "→" << c.newIndex;
    EXPECT_EQ(f.store->getStringList(kListBottomActionButtonKey), c.expected) << c.oldIndex << "→" << c.newIndex;
  }
}

TEST(ActionButtonOrder, StartsFromTheStoredListKeepsUnknownNamesAndIgnoresDropsOutsideIt) {
  SettingsFixture f(R"({"listBottomActionButton": ["share", "zap", "reply"]})");
  auto& order = f.container->read(bottomActionButtonListProvider.notifier());
  order.reorderList(1, 0);
  EXPECT_EQ(f.store->getStringList(kListBottomActionButtonKey), (std::vector<std::string>{"zap", "share", "reply"}));
  // With three entries the rows are 0 to 2 and the slots 0 to 3. Row 3, slot 4 and row -1 each
  // fall just outside, and the list must stay as it was.
  order.reorderList(3, 0);
  order.reorderList(0, 4);
  order.reorderList(-1, 1);
  EXPECT_EQ(f.container->read(bottomActionButtonListProvider), (std::vector<std::string>{"zap", "share", "reply"}));

  // Loading a language changes the labels bottomButtonItem returns without a locale being passed,
  // so the test goes back to English at its end.
  S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
  EXPECT_EQ(bottomButtonItem("zap").label, "Unknown");
  EXPECT_EQ(bottomButtonItem("reply").label, "Replying to");
  EXPECT_EQ(bottomButtonItem("retweet").label, "retweet");
  EXPECT_EQ(bottomButtonItem("favorite").label, "Likes");
  // The retweet row and the unknown row keep their English words in every interface language.
  S::load(l10n::Locale{"de", std::nullopt, std::nullopt});
  EXPECT_EQ(bottomButtonItem("retweet").label, "retweet");
  EXPECT_EQ(bottomButtonItem("zap").label, "Unknown");
  // Proves that German is really loaded; without it the two checks above would pass on English
  // labels too.
  EXPECT_NE(bottomButtonItem("favorite").label, "Likes");
  S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
}

// Keeps the labels and their order and drops the stored values, for checks where the value does
// not matter.
std::vector<std::string> labels(const std::vector<Choice>& rows) {
  std::vector<std::string> out;
  for (const Choice& row : rows) out.push_back(row.label);
  return out;
}

TEST(TranslateLanguageChoices, SystemFirstThenTheTableFilteredByCodeOrName) {
  const l10n::Locale en{"en", std::nullopt, std::nullopt};
  const auto all = translateLanguageChoices("", en);
  // The System row and 104 languages.
  ASSERT_EQ(all.size(), 105u);
  EXPECT_EQ(all.front(), (Choice{"", "System (English)"}));
  EXPECT_EQ(all[1], (Choice{"af", "Afrikaans"}));
  EXPECT_EQ(translateLanguageChoices("", l10n::Locale{"zh", std::nullopt, "TW"}).front().label, "System (繁體中文)");
  EXPECT_EQ(translateLanguageChoices("", l10n::Locale{"zh", std::nullopt, "CN"}).front().label, "System (简体中文)");
  // "deu" is longer than the code "de", so this row is found by its name; "zh" below is found by
  // code, as neither name has Latin letters.
  EXPECT_EQ(labels(translateLanguageChoices("deu", en)), std::vector<std::string>{"Deutsch"});
  EXPECT_EQ(labels(translateLanguageChoices("DEU", en)), std::vector<std::string>{"Deutsch"});
  EXPECT_EQ(labels(translateLanguageChoices("zh", en)), (std::vector<std::string>{"简体中文", "繁體中文"}));
  // The System row is filtered like the others here, whereas localeChoices keeps its own even when
  // nothing matches.
  EXPECT_TRUE(translateLanguageChoices("qqq", en).empty());
}

TEST(LocaleChoices, TheRowOfTheInterfaceComesFirstAndTakesTheNameOfItsLanguage) {
  const l10n::Locale en{"en", std::nullopt, std::nullopt};
  const l10n::Locale enUS{"en", std::nullopt, "US"}, enGB{"en", std::nullopt, "GB"};
  // The interface in English on an en_US desktop: the system row is renamed English, no second row.
  const auto us = localeChoices("", en, enUS);
  // The first row stands for English as well, so the 19 languages make 19 rows.
  ASSERT_EQ(us.size(), 19u);
  EXPECT_EQ(us.front(), (Choice{"US", "English"}));
  EXPECT_EQ(std::count_if(us.begin(), us.end(), [](const Choice& c) { return c.label == "System"; }), 0);
  // On en_GB no language has the desktop's country: System first, then all 19.
  const auto gb = localeChoices("", en, enGB);
  ASSERT_EQ(gb.size(), 20u);
  EXPECT_EQ(gb.front(), (Choice{"GB", "System"}));
  EXPECT_EQ(labels(localeChoices("de", en, enGB)), (std::vector<std::string>{"System", "Deutsch"}));
  EXPECT_EQ(labels(localeChoices("sv", en, enGB)), (std::vector<std::string>{"System", "Svenska"}));
  // The first row survives a filter that matches no language.
  EXPECT_EQ(labels(localeChoices("zz", en, enGB)), std::vector<std::string>{"System"});
  // English is filtered out, so it does not rename the system row.
  EXPECT_EQ(labels(localeChoices("de", en, enUS)), (std::vector<std::string>{"System", "Deutsch"}));
  // A Chinese interface of Taiwan: its own language first, and only once.
  const auto tw = localeChoices("", l10n::Locale{"zh", std::nullopt, "TW"}, enUS);
  ASSERT_EQ(tw.size(), 19u);
  // The interface's own country, TW, wins over the desktop's US. The plain English interface above
  // has no country, so there the desktop's is used.
  EXPECT_EQ(tw.front(), (Choice{"TW", "繁體中文 (台灣)"}));
}

TEST(FontFilter, KeepsFamiliesContainingTheTextWhateverItsCase) {
  FontSelectionNotifier fonts({"", "ABeeZee", "Alegreya Sans SC", "Open Sans", "Noto Serif", ""});
  // Empty family names are dropped when the list is taken in, and the others keep their order.
  EXPECT_EQ(fonts.state(), (std::vector<std::string>{"ABeeZee", "Alegreya Sans SC", "Open Sans", "Noto Serif"}));
  fonts.updateFilter("sans");
  EXPECT_EQ(fonts.state(), (std::vector<std::string>{"Alegreya Sans SC", "Open Sans"}));
  fonts.updateFilter(" serif");  // not trimmed
  EXPECT_EQ(fonts.state(), (std::vector<std::string>{"Noto Serif"}));
  fonts.updateFilter("qq");
  EXPECT_TRUE(fonts.state().empty());
  // Each filter starts again from the full list, not from the last result: after "qq" left
  // nothing, the empty text brings back all four.
  fonts.updateFilter("");
  EXPECT_EQ(fonts.state().size(), 4u);
}

}  // namespace
}  // namespace murmel
