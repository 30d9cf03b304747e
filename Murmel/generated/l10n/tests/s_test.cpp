/*
 * Checks the English texts by way of the S accessor, the generated catalogues and the locale
 * delegate. Loading a locale, through S::load or the delegate, sets the process-wide accessor that
 * S::current() returns, and S::load also moves the default locale of the shared localizations. The
 * accessor test needs a process in which nothing has loaded yet, so it comes before the delegate
 * test, which loads as well.
 */
#include "murmel/l10n/s.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <algorithm>

#include "murmel/l10n/localizations.h"

namespace murmel {
namespace {

// One scenario: the accessor's state is process-wide, so the order of steps matters.
TEST(S, EnglishAccessorFromBeforeTheFirstLoadThroughLocaleChanges) {
  EXPECT_THROW((void)S::current(), std::logic_error);
  EXPECT_EQ(S().about(), "About");  // before any load: default locale en_US, no catalogue

  S& s = S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
  // load() hands back the current accessor itself, not a copy, hence the comparison of addresses.
  EXPECT_EQ(&s, &S::current());
  EXPECT_EQ(l10n::globalLocalizations().defaultLocale(), "en");
  EXPECT_STREQ(icu::Locale::getDefault().getName(), "en");

  EXPECT_EQ(s.follow(), "Follow");
  EXPECT_EQ(s.delete_(), "Delete");
  EXPECT_EQ(s.blockEd(), "Blocked");
  EXPECT_EQ(s.blocked(), "Blocked");
  EXPECT_EQ(s.openBrowser(), s.openInBrowser());
  EXPECT_EQ(s.whatisHappening(), "What's happening?");
  EXPECT_EQ(s.imageDownLoad(), "Download image");
  EXPECT_EQ(s.privacyPolicy(), "Privacy Policy");
  EXPECT_EQ(s.followersTitle("12"), "12 followers");
  EXPECT_EQ(s.followingTitle("1.2K"), "1.2K following");
  EXPECT_EQ(s.uploadingImgIndex(3), "Uploading image 3");
  EXPECT_EQ(s.ConfirmAccountDeletionDesc("@ada"), "Do you want to delete @ada?");
  EXPECT_EQ(s.playVideoModelAuto("5"), "Auto mode, uses slow playback mode within 5 minutes");
  EXPECT_EQ(s.videoDownloadToPhoto(s.downloadManager()),
            "Videos under 2 minutes will be saved to the gallery, while videos over 2 minutes will be "
            "downloaded to the Download Manager");

  // The POSIX locale reads as English.
  S::load(l10n::Locale{"C", std::nullopt, std::nullopt});
  // The name is normalised on the way: "C" comes out as "en_ISO", so the stored default differs
  // from the language code passed in.
  EXPECT_EQ(l10n::globalLocalizations().defaultLocale(), "en_ISO");
  EXPECT_EQ(S::current().countBookMarks("7"), "Bookmark count: 7");

  // A locale without any catalogue loads all the same, with English texts.
  S::load(l10n::Locale{"xx", std::nullopt, std::string("YY")});
  // Language and country are joined by an underscore, and the name is kept though no catalogue
  // matches it.
  EXPECT_EQ(l10n::globalLocalizations().defaultLocale(), "xx_YY");
  EXPECT_EQ(S::current().settings(), "Settings");
}

TEST(S, TheEnglishCatalogueHoldsEveryKeyWithItsDefault) {
  const l10n::CatalogueSource& catalogues = l10n::generatedCatalogues();
  const auto names = catalogues.names();
  ASSERT_TRUE(std::is_sorted(names.begin(), names.end()));
  ASSERT_NE(std::find(names.begin(), names.end(), "en"), names.end());
  const l10n::MessageLookup* en = catalogues.find("en");
  // Stops the test on null, since the lines below dereference the pointer.
  ASSERT_NE(en, nullptr);
  EXPECT_EQ(en, catalogues.find("en"));  // one shared instance
  EXPECT_EQ(en->localeName(), "en");
  for (const char* key :
       {"AutoTranslateTweets", "blockEd", "whatisHappening", "termsOfUse", "videoQuality"}) {
    ASSERT_NE(en->entry(key), nullptr) << key;
    EXPECT_FALSE(en->entry(key)->parameterised);
  }
  EXPECT_EQ(en->evaluate("uploadingImgIndex", "3"), "Uploading image 3");
  // Keys are message names, matched by case: "blockEd" is one, its text "Blocked" is not.
  EXPECT_EQ(en->entry("Blocked"), nullptr);
  EXPECT_EQ(catalogues.find("en_US"), nullptr);  // exact names only
}

TEST(S, DelegateOffersEnglishFirstAndFindsItForAnyLocale) {
  const l10n::AppLocalizationDelegate& delegate = S::delegate();
  ASSERT_FALSE(delegate.supportedLocales().empty());
  EXPECT_EQ(delegate.supportedLocales().front(), (l10n::Locale{"en", std::nullopt, std::nullopt}));
  EXPECT_EQ(delegate.supportedLocales().size(), l10n::generatedCatalogues().names().size());
  // No catalogue is named "xx", so resolve() settles on "en", the front of the list.
  const l10n::Locale chosen = delegate.resolve(l10n::Locale{"xx", std::nullopt, std::nullopt});
  EXPECT_EQ(chosen.languageCode, "en");
  EXPECT_EQ(&delegate.load(chosen), &S::current());
}

}  // namespace
}  // namespace murmel
