/*
 * Runs Localizations and MessageLookup on small hand-made catalogues, so the expected texts do not
 * depend on the shipped ones. Most tests go through loadAndRead, which registers a name, makes it
 * the default and reads one message. FakeCatalogues counts the lookups it creates, which shows
 * when a catalogue is really made. Each test declares its source before the Localizations that
 * refers to it, so the source is destroyed last.
 */
#include "murmel/l10n/localizations.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "murmel/l10n/locale.h"

namespace murmel::l10n {
namespace {

// Small catalogues; "ja" lacks "about" on purpose.
constexpr MessageEntry kDe[] = {
    {"about", "Über", "", false}, {"follow", "Folgen", "", false}, {"followersTitle", "", " Follower", true}};
constexpr MessageEntry kEn[] = {{"about", "About", "", false},
                                {"follow", "Follow", "", false},
                                {"followersTitle", "", " followers", true}};
constexpr MessageEntry kJa[] = {{"follow", "フォロー", "", false},
                                {"followersTitle", "フォロワー", "人", true}};
constexpr MessageEntry kNo[] = {{"about", "Om", "", false}, {"follow", "Følg", "", false}};
constexpr MessageEntry kZhCn[] = {{"follow", "关注", "", false}};
constexpr MessageEntry kZhHk[] = {{"follow", "關注", "", false}};
constexpr MessageEntry kZhTw[] = {{"follow", "追蹤", "", false}};

// Makes a lookup when its name is first asked for and returns the same one afterwards. The
// pointers stay valid while the source lives, because a std::map does not move its elements when
// others are added.
class FakeCatalogues final : public CatalogueSource {
 public:
  std::span<const std::string> names() const override { return names_; }
  const MessageLookup* find(std::string_view name) const override {
    const auto entries = tables_.find(std::string(name));
    if (entries == tables_.end()) return nullptr;
    // Constructs the lookup in place only if the name is new, so a repeated find neither rebuilds
    // it nor raises the count.
    auto [it, made] = made_.try_emplace(std::string(name), name, entries->second);
    if (made) ++creations;
    return &it->second;
  }
  // Mutable, like made_, because find() is const and still has to record a creation.
  mutable int creations = 0;

 private:
  std::vector<std::string> names_{"de", "en", "ja", "no", "zh_CN", "zh_HK", "zh_TW"};
  std::map<std::string, std::span<const MessageEntry>> tables_{
      {"de", kDe},      {"en", kEn},      {"ja", kJa},     {"no", kNo},
      {"zh_CN", kZhCn}, {"zh_HK", kZhHk}, {"zh_TW", kZhTw}};
  mutable std::map<std::string, MessageLookup, std::less<>> made_;
};

// What S::load does with a locale name.
std::string loadAndRead(Localizations& l, const std::string& name, bool* found = nullptr) {
  const bool ok = l.initializeMessages(name);
  if (found) *found = ok;
  // Done even if nothing was found, so a name without a catalogue reads English and not the
  // language loaded before.
  l.setDefaultLocale(name);
  return l.lookup("Follow", "follow");
}

TEST(Localizations, LoaderTable) {
  struct Case {
    Locale locale;
    // Needed beside the text, because "Follow" is the result both of the English catalogue and of
    // the fallback.
    bool found;
    std::string follow;
  };
  const auto L = [](std::string language, std::optional<std::string> country = std::nullopt,
                    std::optional<std::string> script = std::nullopt) {
    return Locale{std::move(language), std::move(script), std::move(country)};
  };
  // C counts as found, since localeName turns it into en_ISO, which shortens to en. zh_Hant_TW is
  // not found although zh_TW exists, because its short form is zh.
  const std::vector<Case> cases{
      {L("en"), true, "Follow"},
      {L("de", "AT"), true, "Folgen"},
      {L("de", "DE"), true, "Folgen"},
      {L("zh", "CN"), true, "关注"},
      {L("zh", "HK"), true, "關注"},
      {L("zh", "TW"), true, "追蹤"},
      {L("zh"), false, "Follow"},
      {L("zh", "SG"), false, "Follow"},
      {L("zh", "TW", "Hant"), false, "Follow"},
      {L("no", "NO"), true, "Følg"},
      {L("nb"), true, "Følg"},
      {L("nb", "NO"), true, "Følg"},
      {L("C"), true, "Follow"},
      {L("xx"), false, "Follow"},
  };
  for (const Case& c : cases) {
    // A new source and registry for each case, so that none can pass on a catalogue registered by
    // an earlier one, as de_DE could after de_AT.
    FakeCatalogues catalogues;
    Localizations l(catalogues);
    bool found = false;
    EXPECT_EQ(loadAndRead(l, localeName(c.locale), &found), c.follow) << localeName(c.locale);
    EXPECT_EQ(found, c.found) << localeName(c.locale);
  }
}

TEST(Localizations, EnglishBeforeAnyLoadAndForMissingKeys) {
  FakeCatalogues catalogues;
  Localizations l(catalogues);
  EXPECT_EQ(l.defaultLocale(), "en_US");
  EXPECT_EQ(l.lookup("About", "about"), "About");
  EXPECT_TRUE(l.registeredNames().empty());
  EXPECT_EQ(catalogues.creations, 0);  // nothing is made before it is selected

  EXPECT_EQ(loadAndRead(l, "ja"), "フォロー");
  EXPECT_EQ(l.lookup("About", "about"), "About");  // the Japanese catalogue lacks it
  // The first argument is the finished English fallback. The catalogue ignores it and puts 12
  // between its own two parts.
  EXPECT_EQ(l.lookup("12 followers", "followersTitle", "12"), "フォロワー12人");
  EXPECT_EQ(l.lookup("Never", "noSuchKey"), "Never");
}

TEST(Localizations, RegistryGrowsAndKeepsEarlierCatalogues) {
  FakeCatalogues catalogues;
  Localizations l(catalogues);
  EXPECT_EQ(loadAndRead(l, "de_AT"), "Folgen");
  // Registered under the resolved name "de", not under the requested de_AT.
  EXPECT_EQ(l.registeredNames(), (std::vector<std::string>{"de"}));
  EXPECT_EQ(loadAndRead(l, "zh_TW"), "追蹤");
  EXPECT_EQ(loadAndRead(l, "de_AT"), "Folgen");  // loading again registers nothing new
  EXPECT_EQ(l.registeredNames(), (std::vector<std::string>{"de", "zh_TW"}));
  // Three loads but two creations: the second de_AT load finds "de" already registered.
  EXPECT_EQ(catalogues.creations, 2);
  EXPECT_EQ(l.lookup("25 followers", "followersTitle", "25"), "25 Follower");

  // A name that finds no catalogue leaves the registry alone and reads English.
  EXPECT_EQ(loadAndRead(l, "zh_SG"), "Follow");
  EXPECT_EQ(l.registeredNames().size(), 2u);
}

TEST(Localizations, ALookupBeforeRegistrationDoesNotStickOnceTheCatalogueArrives) {
  FakeCatalogues catalogues;
  Localizations l(catalogues);
  l.setDefaultLocale("de");
  // This miss is remembered for "de". initializeMessages has to discard it, or the lookup after
  // registration would still answer in English.
  EXPECT_EQ(l.lookup("Follow", "follow"), "Follow");  // nothing registered yet
  ASSERT_TRUE(l.initializeMessages("de"));
  EXPECT_EQ(l.lookup("Follow", "follow"), "Folgen");
}

TEST(MessageLookup, EvaluatesConstantAndParameterisedEntries) {
  const MessageLookup ja("ja", kJa);
  EXPECT_EQ(ja.localeName(), "ja");
  EXPECT_EQ(ja.evaluate("follow", std::nullopt), "フォロー");
  // A constant message accepts an argument and leaves it out of the text.
  EXPECT_EQ(ja.evaluate("follow", "ignored"), "フォロー");
  EXPECT_EQ(ja.evaluate("followersTitle", "3"), "フォロワー3人");
  EXPECT_EQ(ja.evaluate("Follow", std::nullopt), std::nullopt);  // keys are case-sensitive
  // A missing argument throws, unlike an unknown key, which gives an empty optional.
  EXPECT_THROW((void)ja.evaluate("followersTitle", std::nullopt), std::invalid_argument);
}

}  // namespace
}  // namespace murmel::l10n
