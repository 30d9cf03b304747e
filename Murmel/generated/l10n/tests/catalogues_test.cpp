// The shipped catalogues against the rules every language must keep: the same keys in the same order as
// English, no empty text, each parameterised message placing its one argument where that language's
// grammar puts it, English wording only where a language really uses the English word, and the
// relations between neighbouring catalogues (the two traditional Chinese ones, Indonesian and Malay).

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <glib.h>

#include "murmel/l10n/app_localization_delegate.h"
#include "murmel/l10n/catalogues.h"

namespace murmel::l10n {
namespace {

// The order matters: the first test compares it with the source's own names() one by one.
const std::vector<std::string> kLocales{"ar", "de", "en", "es", "fi", "fr", "id", "ja", "ka", "ko",
                                        "ms", "no", "ru", "sv", "th", "tr", "zh_CN", "zh_HK", "zh_TW"};

const MessageLookup& catalogue(const std::string& name) {
  const MessageLookup* found = generatedCatalogues().find(name);
  // Throwing names the missing catalogue and ends the running test, where returning a reference
  // through a null pointer would be undefined.
  if (found == nullptr) throw std::runtime_error("no catalogue " + name);
  return *found;
}

// Writes {} where the argument goes, so two messages are equal only if the argument also stands in
// the same place. A missing key gives an empty string, so two missing keys would compare as equal.
std::string text(const std::string& locale, std::string_view key) {
  const MessageEntry* e = catalogue(locale).entry(key);
  return e ? std::string(e->before) + (e->parameterised ? "{}" : "") + std::string(e->after) : "";
}

TEST(Catalogues, EveryLocaleShipsInTheLoadersOrder) {
  const auto names = generatedCatalogues().names();
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()), kLocales);
}

TEST(Catalogues, EveryCatalogueHoldsEnglishsKeysInOrderWithNonEmptyTexts) {
  const auto english = catalogue("en").entries();
  // The number of messages is fixed here, so adding or removing a key in the catalogues means
  // changing it too.
  ASSERT_EQ(english.size(), 169u);
  for (const auto& locale : kLocales) {
    SCOPED_TRACE(locale);
    const auto entries = catalogue(locale).entries();
    // Has to stop the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(entries.size(), english.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].key, english[i].key);
      EXPECT_EQ(entries[i].parameterised, english[i].parameterised) << entries[i].key;
      // One side may be empty, as in followersTitle, whose argument comes first in English. Only a
      // message with no fixed text at all fails.
      EXPECT_FALSE(entries[i].before.empty() && entries[i].after.empty()) << entries[i].key;
      EXPECT_TRUE(g_utf8_validate(entries[i].before.data(), static_cast<gssize>(entries[i].before.size()), nullptr));
    }
  }
}

// Where the argument stands: start, end or inside, and "joined" where a letter, ending, bracket, hyphen or
// apostrophe of the fixed text touches it without a space.
std::string placement(const MessageEntry& e) {
  // Works on whole code points, so Japanese or Chinese characters count as letters. Spaces and
  // other punctuation do not join.
  const auto joins = [](gunichar c) {
    return g_unichar_isalnum(c) || c == '\'' || c == '-' || c == '(' || c == ')';
  };
  // The part before the argument is judged by its last character, found by stepping back from the
  // end over UTF-8 continuation bytes. The empty check has to come first, since there is no
  // previous character to find in an empty text.
  const bool before = !e.before.empty() &&
                      joins(g_utf8_get_char(g_utf8_find_prev_char(e.before.data(), e.before.data() + e.before.size())));
  const bool after = !e.after.empty() && joins(g_utf8_get_char(e.after.data()));
  // Emptiness of the first part is tested first, so "start" means that nothing precedes the
  // argument.
  std::string where = e.before.empty() ? "start" : e.after.empty() ? "end" : "inside";
  if (before && after) return where + ", joined both";
  if (before) return where + ", joined before";
  if (after) return where + ", joined after";
  return where;
}

TEST(Catalogues, ParameterisedMessagesPlaceTheirArgumentAsTheLanguageNeeds) {
  // These keys are the columns of the table below: the expectation at index i in a row belongs to
  // the key at index i here.
  const std::vector<std::string> keys{"ConfirmAccountDeletionDesc", "ConfirmAccountSwitchDesc", "countBookMarks",
                                      "followersTitle",             "followingTitle",           "playVideoModelAuto",
                                      "uploadingImgIndex",          "videoDownloadToPhoto"};
  const std::string jA = "start, joined after", iA = "inside, joined after", iB = "inside, joined both";
  // For example, the last Turkish column is "inside, joined after", because the text goes on with
  // an apostrophe and ending right behind the argument, as in X'a. The last Finnish column is the
  // same, since the ending "iin" is attached directly.
  const std::map<std::string, std::vector<std::string>> table{
      {"ar", {"inside", "inside", "end", "start", "end", "inside", "end", "end"}},
      {"de", {"inside", "inside", "end", "start", "start", "inside", "inside", "inside"}},
      {"en", {"inside", "inside", "end", "start", "start", "inside", "end", "end"}},
      {"es", {"inside", "inside", "end", "start", "end", "inside", "end", "end"}},
      {"fi", {"inside", "inside", "end", "start", "end", "inside", "end", iA}},
      {"fr", {"inside", "inside", "end", "start", "start", "inside", "end", "end"}},
      {"id", {"inside", "inside", "end", "start", "end", "inside", "end", "end"}},
      {"ja", {jA, jA, "end", iB, jA, iA, iB, iB}},
      {"ka", {"inside", iA, "end", "start", "start", "inside", "end", iA}},
      {"ko", {jA, jA, iA, iA, jA, iA, "inside", iA}},
      {"ms", {"inside", "inside", "end", "start", "end", "inside", "end", "end"}},
      {"no", {"inside", "inside", "end", "start", "end", "inside", "end", "end"}},
      {"ru", {"inside", "inside", "end", "start", "start", "inside", "end", "end"}},
      {"sv", {"inside", "inside", "end", "start", "end", "inside", "end", "end"}},
      {"th", {"inside", "inside", "end", "inside", "inside", "inside", "end", "end"}},
      {"tr", {"start", "start", "end", "start", "start", "inside", "inside", iA}},
      {"zh_CN", {"inside", "inside", "inside", "start", "start", "inside", "inside", "end, joined before"}},
      {"zh_HK", {"inside", "inside", "end", "start", "inside", "inside", "end", "end, joined before"}},
      {"zh_TW", {"inside", "inside", "end", "start", "inside", "inside", "end", "end, joined before"}},
  };
  for (const auto& [locale, where] : table) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const MessageEntry* e = catalogue(locale).entry(keys[i]);
      // A missing key ends the whole test, because placement() needs a real entry.
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(placement(*e), where[i]) << locale << " " << keys[i] << ": " << text(locale, keys[i]);
    }
  }
}

TEST(Catalogues, TextsEqualEnglishOnlyWhereTheLanguageUsesTheEnglishWord) {
  // Checked in both directions: an unlisted text that equals the English fails, and so does a
  // listed one that no longer does. A locale without a row, such as ja or ru, may share no text
  // with English.
  const std::map<std::string, std::set<std::string>> same{
      {"de", {"follower", "live", "pause", "timeline", "tweets", "video"}}, {"es", {"tweets"}},
      {"fi", {"live", "media", "video"}},  {"fr", {"menu", "mentions", "pause", "transStable", "tweets", "volume"}},
      {"id", {"media", "menu", "retweet", "tweet", "video", "volume"}},  {"ms", {"media", "menu", "retweet", "tweet", "video"}},
      {"no", {"media", "pause", "retweet", "tweet", "tweets", "video"}}, {"sv", {"live", "media", "tweets", "video"}},
      {"tr", {"retweet", "video"}}};
  for (const auto& locale : kLocales) {
    // English would match itself on every key.
    if (locale == "en") continue;
    const auto wanted = same.count(locale) ? same.at(locale) : std::set<std::string>{};
    for (const MessageEntry& e : catalogue("en").entries()) {
      const bool equal = text(locale, e.key) == text("en", e.key);
      EXPECT_EQ(equal, wanted.count(std::string(e.key)) > 0) << locale << " " << e.key << ": " << text(locale, e.key);
    }
  }
}

// A card's buttons are heard by their names one after another: in every language each is told from the
// others it stands beside, and none is heard as the first words of another ("Add" before "Add bookmark").
TEST(Catalogues, TheButtonsOfACardAreToldApartByTheirNames) {
  // Names in one inner list are alternatives and are not compared with each other. Names from
  // different lists must be distinct, so a new button needs a list of its own.
  const std::vector<std::vector<const char*>> choices{{"reply", "replies"}, {"retweet", "unretweet"},
                                                      {"like", "unlike"},   {"bookmark", "removeBookmark"},
                                                      {"share"},            {"translate"},
                                                      {"moreActions"}};
  // The space after the shared start limits this to whole words: "Add" begins "Add bookmark" but
  // not "Address". Equal texts give false here and are caught by the separate inequality check.
  const auto startsWith = [](const std::string& whole, const std::string& start) {
    return whole.size() > start.size() && whole.compare(0, start.size(), start) == 0 && whole[start.size()] == ' ';
  };
  for (const auto& locale : kLocales) {
    for (std::size_t a = 0; a < choices.size(); ++a) {
      // Visits every pair of lists in both orders. The start check needs that, as it only asks
      // whether x begins y and not the reverse.
      for (std::size_t b = 0; b < choices.size(); ++b) {
        if (a == b) continue;
        for (const char* one : choices[a]) {
          for (const char* other : choices[b]) {
            const std::string x = text(locale, one), y = text(locale, other);
            EXPECT_NE(x, y) << locale << " " << one << " and " << other;
            EXPECT_FALSE(startsWith(y, x)) << locale << " " << one << " '" << x << "' begins " << other << " '" << y << "'";
          }
        }
      }
    }
  }
}

TEST(Catalogues, NeighbouringCataloguesShareAndSplitWhatTheirLanguagesDo) {
  // Counts the keys whose texts in a and b agree when same is true, or differ when it is false.
  // Each comparison contributes 1 or 0 to the sum.
  const auto count = [](const std::string& a, const std::string& b, bool same) {
    int n = 0;
    for (const MessageEntry& e : catalogue("en").entries()) n += (text(a, e.key) == text(b, e.key)) == same;
    return n;
  };
  // These are exact counts, so rewording a single text in one of these catalogues can change them.
  // With 169 keys, 32 differences leave 137 texts that Hong Kong and Taiwan share.
  EXPECT_EQ(count("zh_HK", "zh_TW", false), 32);
  EXPECT_EQ(count("id", "ms", true), 50);
  EXPECT_EQ(text("zh_HK", "uploadingImg"), "正在上載圖片");
  EXPECT_EQ(text("zh_TW", "uploadingImg"), "正在上傳圖片");
  EXPECT_EQ(text("zh_HK", "follow"), "關注");
  EXPECT_EQ(text("zh_TW", "follow"), "追蹤");
  EXPECT_EQ(text("zh_HK", "privacyPolicy"), "私隱政策");
  EXPECT_EQ(text("zh_TW", "privacyPolicy"), "隱私權政策");

  // One English text, two entries; and two English texts, one translation.
  EXPECT_EQ(text("ar", "blockEd"), "تم الحظر");
  EXPECT_EQ(text("ar", "blocked"), "محظور");
  for (const auto& locale : kLocales) {
    // In all other locales, English included, the two keys must read alike, so a change to one has
    // to be made to the other.
    if (locale != "ar") {
      EXPECT_EQ(text(locale, "blockEd"), text(locale, "blocked")) << locale;
    }
  }
  // These two keys keep separate Chinese wordings and must not be merged.
  EXPECT_EQ(text("zh_CN", "openBrowser"), "打开浏览器");
  EXPECT_EQ(text("zh_CN", "openInBrowser"), "在浏览器中打开");
  EXPECT_EQ(text("fr", "follower"), "Abonné");
  EXPECT_EQ(text("fr", "following"), "Abonné");
  EXPECT_EQ(text("no", "follower"), "Følger");
  EXPECT_EQ(text("no", "following"), "Følger");
}

TEST(Catalogues, QuotedSentencesKeepTheirGrammar) {
  struct Case {
    std::string locale, key, argument, expected;
  };
  // Whole sentences show what the placement table cannot: that the fixed text fits around a real
  // argument. In Finnish, "Latausmanager" plus the ending "iin" reads "Latausmanageriin"; in
  // Korean, 7 is followed directly by its counter.
  const std::vector<Case> cases{
      {"fi", "videoDownloadToPhoto", "Latausmanager",
       "Alle 2 minuutin videot tallennetaan galleriaan, yli 2 minuutin videot ladataan Latausmanageriin"},
      {"tr", "videoDownloadToPhoto", "X",
       "2 dakikadan kısa videolar galeriye kaydedilecek, 2 dakikadan uzun videolar ise X'a indirilecek"},
      {"ka", "ConfirmAccountSwitchDesc", "anna", "გსურთ გადართვა anna-ზე?"},
      {"ko", "ConfirmAccountDeletionDesc", "anna", "anna을(를) 삭제하시겠습니까?"},
      {"ko", "countBookMarks", "7", "북마크 수: 7개"},
      {"ja", "followersTitle", "25", "フォロワー25人"},
      {"zh_CN", "countBookMarks", "7", "书签数量: 7 个"},
      {"th", "followersTitle", "25", "ผู้ติดตาม 25 คน"},
      {"fr", "ConfirmAccountDeletionDesc", "anna", "Voulez-vous supprimer anna ?"},
      {"tr", "ConfirmAccountDeletionDesc", "anna", "anna hesabını silmek istiyor musunuz?"},
      {"es", "followingTitle", "25", "Siguiendo a 25"},
      // An argument is inserted as it is: markup characters stay text for the view to escape.
      {"de", "ConfirmAccountSwitchDesc", "<b>&amp;</b>", "Möchtest du zu <b>&amp;</b> wechseln?"},
  };
  for (const auto& c : cases) {
    // evaluate returns an optional, so a missing key compares unequal to the expected text and
    // fails the case.
    EXPECT_EQ(catalogue(c.locale).evaluate(c.key, c.argument), c.expected) << c.locale << " " << c.key;
  }
}

}  // namespace
}  // namespace murmel::l10n

namespace murmel::l10n {
namespace {

// Which catalogue the interface shows for a stored choice and a system locale.
TEST(Catalogues, TheChosenOrSystemLanguagePicksItsCatalogue) {
  // The catalogue names begin with "ar", yet unknown locales below end at English, so
  // supportedLocalesOf has to put English first in its list.
  const AppLocalizationDelegate delegate(AppLocalizationDelegate::supportedLocalesOf(generatedCatalogues()));
  struct Case {
    // Empty means that no choice is stored and the system language decides.
    std::optional<std::string> chosen;
    std::string system;  // LANGUAGE, as the desktop session sets it
    std::string shown;
  };
  // The expected value is the name of the resolved locale, not of the wanted one: fr_FR.UTF-8
  // loses its codeset and region and shows "fr", while zh_TW keeps its region because the Chinese
  // catalogues are told apart by it.
  const std::vector<Case> cases{
      {"de", "fr_FR", "de"},
      {std::nullopt, "fr_FR.UTF-8", "fr"},
      {std::nullopt, "ja_JP", "ja"},
      {std::nullopt, "nb_NO", "no"},  // Norwegian Bokmål has the Norwegian catalogue
      {std::nullopt, "pt_BR", "en"},  // no catalogue: English
      {std::nullopt, "C", "en"},
      {std::nullopt, "zh_TW", "zh_TW"},
      {std::nullopt, "zh_HK", "zh_HK"},
      {std::nullopt, "zh_CN", "zh_CN"},
      {std::nullopt, "zh", "zh_CN"},
      {"zh_HK", "en_US", "zh_HK"},
      {"ar", "en_US", "ar"},
      {"xx", "sv_SE", "en"},  // a stored code of no catalogue: the first supported, whatever the system
      {"xx", "pt_PT", "en"},
      {"xx_TW", "sv_SE", "zh_TW"},  // ... or the catalogue of its region
  };
  for (const auto& c : cases) {
    // Set before resolve() runs, which takes the system language from the environment when there
    // is no choice. It is set for the cases with a choice as well, to show that the choice wins.
    g_setenv("LANGUAGE", c.system.c_str(), TRUE);
    // An absent choice stays absent instead of being parsed, since an empty text would parse to
    // the locale C and count as a choice.
    const std::optional<Locale> chosen = c.chosen ? std::optional(parseLocale(*c.chosen)) : std::nullopt;
    EXPECT_EQ(localeName(delegate.resolve(chosen)), c.shown) << c.chosen.value_or("(system)") << " on " << c.system;
  }
  // Keeps the last case's language from reaching tests that run later in the same process.
  g_unsetenv("LANGUAGE");
}

}  // namespace
}  // namespace murmel::l10n
