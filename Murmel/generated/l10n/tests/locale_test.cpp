/*
 * Checks how locale names are rewritten, parsed and matched, with a table of cases for most tests.
 * Two kinds of matching are covered and they differ on failure: resolveLocaleName works on names
 * and may find nothing, while resolveSupportedLocale works on parsed locales and falls back to the
 * first supported one. For zh_SG the former gives no result and the latter gives zh_CN.
 */
#include "murmel/l10n/locale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "murmel/l10n/app_localization_delegate.h"

namespace murmel::l10n {
namespace {

const std::vector<std::string> kCatalogueNames{"ar", "de", "en",    "es",    "fi",   "fr", "id",
                                               "ja", "ka", "ko",    "ms",    "no",   "ru", "sv",
                                               "th", "tr", "zh_CN", "zh_HK", "zh_TW"};

bool isCatalogue(std::string_view name) {
  return std::find(kCatalogueNames.begin(), kCatalogueNames.end(), name) != kCatalogueNames.end();
}

// Takes the country before the script, the reverse of the field order in Locale, because most
// cases have a country and no script. L("zh", "TW", "Hant") is therefore named zh_Hant_TW.
Locale L(std::string language, std::optional<std::string> country = std::nullopt,
         std::optional<std::string> script = std::nullopt) {
  return Locale{std::move(language), std::move(script), std::move(country)};
}

// English goes first because the first entry is the fallback for unknown locales. The others keep
// their list order, which puts zh_CN ahead of zh_HK and zh_TW and makes it the match for zh_SG.
std::vector<Locale> supported() {
  std::vector<Locale> out{L("en")};
  for (const std::string& name : kCatalogueNames) {
    if (name != "en") out.push_back(parseLocale(name));
  }
  return out;
}

TEST(LocaleNames, CanonicalShortAndReplacedForms) {
  struct Case {
    std::string name, canonical, shortForm, replaced;
  };
  // The canonical form changes only the separator and the case of a short region, so DE_at becomes
  // DE_AT with its language untouched. The short form does lower the language, giving "de".
  // Replacement works both ways for pairs such as nb and no.
  const std::vector<Case> cases{
      {"C", "en_ISO", "C", "C"},
      {"de", "de", "de", "de"},
      {"de-at", "de_AT", "de", "de-at"},
      {"de_AT", "de_AT", "de", "de_AT"},
      {"DE_at", "DE_AT", "de", "DE_at"},
      {"zh_Hant_TW", "zh_Hant_TW", "zh", "zh_Hant_TW"},
      {"zh-hant", "zh_hant", "zh", "zh-hant"},  // a four-letter rest keeps its case
      {"fil_ph", "fil_PH", "fil", "fil_ph"},
      {"abcdef", "abcdef", "abcdef", "abcdef"},  // no separator at 2 or 3
      {"DEU", "DEU", "deu", "DEU"},
      {"invalid", "invalid", "in", "invalid"},
      {"x", "x", "x", "x"},
      {"nb", "nb", "nb", "no"},
      {"no", "no", "no", "nb"},
      {"iw", "iw", "iw", "he"},
      {"he", "he", "he", "iw"},
      {"tl", "tl", "tl", "fil"},
      {"in", "in", "in", "id"},
      {"id", "id", "id", "in"},
      {"nb_NO", "nb_NO", "nb", "nb_NO"},  // only a whole code is exchanged
  };
  for (const Case& c : cases) {
    EXPECT_EQ(canonicalizedLocale(c.name), c.canonical) << c.name;
    EXPECT_EQ(shortLocale(c.name), c.shortForm) << c.name;
    EXPECT_EQ(replacedLocale(c.name), c.replaced) << c.name;
  }
}

TEST(LocaleNames, BuiltFromALocale) {
  EXPECT_EQ(localeName(L("de")), "de");
  EXPECT_EQ(localeName(L("de", "AT")), "de_AT");
  EXPECT_EQ(localeName(L("zh", "TW", "Hant")), "zh_Hant_TW");
  // An empty country counts as none and leaves no trailing underscore.
  EXPECT_EQ(localeName(L("de", "")), "de");
  // The built name comes out in canonical form, where C is en_ISO.
  EXPECT_EQ(localeName(L("C")), "en_ISO");
}

TEST(LocaleNames, ResolutionAgainstTheCatalogueNames) {
  struct Case {
    std::string name;
    std::optional<std::string> resolved;
  };
  // A name may match through its short or replaced form: nb_NO shortens to nb, which is exchanged
  // for no. Plain zh and zh_Hant_TW find nothing, since each Chinese catalogue carries a region
  // and the short form is only zh. C fails as a raw name, while en_ISO shortens to en.
  const std::vector<Case> cases{
      {"en", "en"},
      {"en_US", "en"},
      {"en_ISO", "en"},
      {"de_AT", "de"},
      {"de_DE", "de"},
      {"de-at", "de"},
      {"zh_CN", "zh_CN"},
      {"zh_HK", "zh_HK"},
      {"zh_TW", "zh_TW"},
      {"zh-tw", "zh_TW"},
      {"zh", std::nullopt},
      {"zh_SG", std::nullopt},
      {"zh_Hant_TW", std::nullopt},
      {"no_NO", "no"},
      {"nb", "no"},
      {"nb_NO", "no"},
      {"in", "id"},
      {"in_ID", "id"},
      {"xx", std::nullopt},
      {"C", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(resolveLocaleName(c.name, isCatalogue), c.resolved) << c.name;
  // The literal name "fallback" is tried as well, so a source that has it catches names that match
  // nothing else.
  const auto withFallback = [](std::string_view n) { return n == "fallback"; };
  EXPECT_EQ(resolveLocaleName("xx", withFallback), "fallback");
}

TEST(LocaleNames, ParsedFromTheEnvironmentsForms) {
  struct Case {
    std::string text;
    Locale locale;
  };
  // The codeset after the dot and the modifier after @ are dropped, so sr_RS@latin gets no script.
  // Case is normalised and old codes are renewed: in becomes id, iw becomes he, and region DD
  // becomes DE. nb is kept here and is matched to no only later.
  const std::vector<Case> cases{
      {"de_AT.UTF-8", L("de", "AT")},
      {"nb_NO.UTF-8@euro", L("nb", "NO")},
      {"C", L("C")},
      {"C.UTF-8", L("C")},
      {"POSIX", L("C")},
      {"", L("C")},
      {"zh-Hant-TW", L("zh", "TW", "Hant")},
      {"zh_hant_tw", L("zh", "TW", "Hant")},
      {"in_ID", L("id", "ID")},
      {"iw", L("he")},
      {"de_DD", L("de", "DE")},
      {"sr_RS@latin", L("sr", "RS")},
      {"es_419", L("es", "419")},
      {"EN_us", L("en", "US")},
  };
  for (const Case& c : cases) EXPECT_EQ(parseLocale(c.text), c.locale) << c.text;
}

TEST(SupportedLocales, TheWantedLocaleFindsACatalogueLocale) {
  const std::vector<Locale> all = supported();
  struct Case {
    std::string wanted;
    Locale chosen;
  };
  // Language and region together beat language alone, which beats region alone. ug_CN shares only
  // its region with a supported locale and so gets zh_CN.
  const std::vector<Case> cases{
      {"en_US.UTF-8", L("en")},
      {"de_AT.UTF-8", L("de")},
      {"zh_SG", L("zh", "CN")},  // first of the language
      {"zh_TW", L("zh", "TW")},  // language and region
      {"zh-Hant-HK", L("zh", "HK")},
      {"nb_NO.UTF-8", L("no")},  // Norwegian Bokmål is the catalogue "no"
      {"nb", L("no")},
      {"in_ID", L("id")},
      {"C", L("en")},
      {"xx_YY", L("en")},        // unknown: the first supported locale
      {"ug_CN", L("zh", "CN")},  // no Uyghur, same region
      {"fr_CA", L("fr")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(resolveSupportedLocale(parseLocale(c.wanted), all), c.chosen) << c.wanted;
  // Neither the language nor the region matches, so the only entry is returned.
  EXPECT_EQ(resolveSupportedLocale(L("de", "AT"), std::vector<Locale>{L("en")}), L("en"));
}

TEST(SupportedLocales, DelegateAcceptsByLanguageIncludingRenamedCodes) {
  const AppLocalizationDelegate delegate(supported());
  // Stops on a wrong size before front() and back() are read, which an empty list would not allow.
  ASSERT_EQ(delegate.supportedLocales().size(), 19u);
  EXPECT_EQ(delegate.supportedLocales().front(), L("en"));
  EXPECT_EQ(delegate.supportedLocales().back(), L("zh", "TW"));
  EXPECT_TRUE(delegate.isSupported(L("zh", "SG")));  // the language matches, though no catalogue fits zh_SG
  EXPECT_TRUE(delegate.isSupported(parseLocale("in")));
  // Built directly, so the code is still "in". The delegate itself has to know the renamed code,
  // not just the parser.
  EXPECT_TRUE(delegate.isSupported(L("in")));
  EXPECT_TRUE(delegate.isSupported(L("nb", "NO")));
  EXPECT_FALSE(delegate.isSupported(L("he")));
  EXPECT_FALSE(delegate.isSupported(L("xx")));
  EXPECT_FALSE(delegate.shouldReload());
  EXPECT_EQ(delegate.resolve(L("nb", "NO")), L("no"));
}

}  // namespace
}  // namespace murmel::l10n
