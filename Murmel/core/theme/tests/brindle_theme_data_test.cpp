/*
 * Checks that theme records survive the trip through JSON, that malformed ones are refused, and
 * that palette themes and lists of stored themes come out as expected. Most tests start from the
 * one record kFreshSky and vary it through copyWith, or vary its text through withKey. The
 * single-record tests expect ThemeDataFormatError for bad input, while the CustomThemes tests
 * expect a logged warning and a skipped entry.
 */
#include "murmel/theme/brindle_theme_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "murmel/log/logger.h"
#include "ulo/color/tonal_palette.h"

namespace murmel {
namespace {

// The colours are in decimal, as they appear in the JSON: 4280381166 is 0xFF216EEE and 341937635
// is 0x14618DE3. kFreshSkyJson holds the same values, so the two must change together.
const BrindleThemeData kFreshSky{
    .name = "Fresh Sky",
    .backgroundColors = {4294967295},
    .primaryColor = 4280381166,
    .secondaryColor = 4283141117,
    .cardColor = 341937635,
    .statusBarColor = 16777215,
    .navBarColor = 16777215,
};

const std::string kFreshSkyJson =
    R"({"name":"Fresh Sky","backgroundColors":[4294967295],"primaryColor":4280381166,"secondaryColor":4283141117,)"
    R"("cardColor":341937635,"statusBarColor":16777215,"navBarColor":16777215})";

// The text is compared byte for byte, so a space, a changed key order or a number written with an
// exponent would fail here, even though the reader might still accept it.
TEST(BrindleThemeData, StoredFormIsCompactWithTheSevenKeysInOrder) {
  EXPECT_EQ(kFreshSky.toJsonText(), kFreshSkyJson);
  const BrindleThemeData back = BrindleThemeData::fromJsonText(kFreshSky.toJsonText());
  EXPECT_EQ(back, kFreshSky);
  EXPECT_EQ(std::hash<BrindleThemeData>{}(back), std::hash<BrindleThemeData>{}(kFreshSky));

  // Two backgrounds exercise the array beyond the single element that kFreshSky has.
  const BrindleThemeData two =
      kFreshSky.copyWith({.backgroundColors = std::vector<std::int64_t>{0xFF2F4F4F, 0xFF006400}});
  EXPECT_EQ(BrindleThemeData::fromJsonText(two.toJsonText()), two);
}

// The Fresh Sky text with one member's raw value replaced, or the member left out for nullopt.
std::string withKey(const std::string& key, const std::optional<std::string>& value) {
  const std::vector<std::pair<std::string, std::string>> members{
      {"name", "\"Fresh Sky\""},        {"backgroundColors", "[4294967295]"}, {"primaryColor", "4280381166"},
      {"secondaryColor", "4283141117"}, {"cardColor", "341937635"},           {"statusBarColor", "16777215"},
      {"navBarColor", "16777215"}};
  std::string json;
  for (const auto& [k, v] : members) {
    // A member left out is skipped before the value is used, so the dereference below is reached
    // only when there is a value.
    if (k == key && !value) continue;
    // Whether the text is still empty, not the position in the list, decides between brace and
    // comma. Without "name" the text therefore still opens properly, with "backgroundColors"
    // first.
    json += (json.empty() ? "{\"" : ",\"") + k + "\":" + (k == key ? *value : v);
  }
  return json + "}";
}

TEST(BrindleThemeData, ReadingTable) {
  struct Case {
    std::string name;
    std::string json;
    std::optional<BrindleThemeData> expected;  // none: the read must fail
  };
  // Cases with a record must read to exactly that record; those with nullopt must throw. Numbers
  // may have a fraction or an exponent, so 1.6777215e7 reads as 16777215, but strings, null and
  // booleans don't count as numbers. 1e30 is a valid JSON number and fails only because it lies
  // beyond the 64-bit range.
  std::vector<Case> cases{
      {"fresh sky", kFreshSkyJson, kFreshSky},
      {"fraction dropped", withKey("primaryColor", "4280381166.9"), kFreshSky},
      {"negative fraction towards zero", withKey("cardColor", "-1.7"), kFreshSky.copyWith({.cardColor = -1})},
      {"exponent form", withKey("navBarColor", "1.6777215e7"), kFreshSky},
      {"background fractions", withKey("backgroundColors", "[4294967295.5,1]"),
       kFreshSky.copyWith({.backgroundColors = std::vector<std::int64_t>{4294967295, 1}})},
      {"extra key ignored", R"({"foo":[1,{"x":null}],)" + kFreshSkyJson.substr(1), kFreshSky},
      {"colour as string", withKey("primaryColor", "\"4280381166\""), std::nullopt},
      {"colour null", withKey("secondaryColor", "null"), std::nullopt},
      {"colour bool", withKey("statusBarColor", "true"), std::nullopt},
      {"name as number", withKey("name", "7"), std::nullopt},
      {"name null", withKey("name", "null"), std::nullopt},
      {"backgrounds as object", withKey("backgroundColors", "{}"), std::nullopt},
      {"background element string", withKey("backgroundColors", "[\"1\"]"), std::nullopt},
      {"background element null", withKey("backgroundColors", "[1,null]"), std::nullopt},
      {"empty background list", withKey("backgroundColors", "[]"),
       kFreshSky.copyWith({.backgroundColors = std::vector<std::int64_t>{}})},
      {"beyond 64 bits", withKey("primaryColor", "1e30"), std::nullopt},
      {"array instead of object", "[1,2]", std::nullopt},
      {"not JSON", "{\"name\":", std::nullopt},
  };
  // Each of the seven keys is left out once, since none of them has a default.
  for (const char* key : {"name", "backgroundColors", "primaryColor", "secondaryColor", "cardColor",
                          "statusBarColor", "navBarColor"}) {
    cases.push_back({std::string("without ") + key, withKey(key, std::nullopt), std::nullopt});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + ": " + c.json);
    if (c.expected) {
      EXPECT_EQ(BrindleThemeData::fromJsonText(c.json), *c.expected);
    } else {
      EXPECT_THROW((void)BrindleThemeData::fromJsonText(c.json), ThemeDataFormatError);
    }
  }
}

// Swapped backgrounds and a single trailing space in the name are enough to make two records
// differ, while a copy with no changes equals its source.
TEST(BrindleThemeData, EqualityIsOrderedAndCoversEveryField) {
  const BrindleThemeData ab = kFreshSky.copyWith({.backgroundColors = std::vector<std::int64_t>{1, 2}});
  const BrindleThemeData ba = kFreshSky.copyWith({.backgroundColors = std::vector<std::int64_t>{2, 1}});
  EXPECT_NE(ab, ba);
  EXPECT_NE(kFreshSky, kFreshSky.copyWith({.name = "Fresh Sky "}));
  EXPECT_NE(kFreshSky, kFreshSky.copyWith({.navBarColor = 0}));
  EXPECT_EQ(kFreshSky, kFreshSky.copyWith({}));
}

TEST(BrindleThemeData, TextForm) {
  EXPECT_EQ(
      kFreshSky.copyWith({.backgroundColors = std::vector<std::int64_t>{1, 2}}).toString(),
      "BrindleThemeData(name: Fresh Sky, backgroundColors: [1, 2], primaryColor: 4280381166, "
      "secondaryColor: 4283141117, cardColor: 341937635, statusBarColor: 16777215, navBarColor: 16777215)");
}

TEST(BrindleThemeData, DynamicThemesFromTheCorePalette) {
  // Expected values come from the same palette rather than from literals, so the test pins which
  // tone goes to which field and not how the tones are computed.
  const ulo::CorePalette palette = ulo::CorePalette::of(ulo::Color(0xFF3584E4));  // a desktop accent blue
  const BrindleThemeData light =
      BrindleThemeData::fromCorePalette(palette, ulo::Brightness::light, "Material You · light");
  const BrindleThemeData dark =
      BrindleThemeData::fromCorePalette(palette, ulo::Brightness::dark, "Material You · dark");

  EXPECT_EQ(light.name, "Material You · light");
  ASSERT_EQ(light.backgroundColors.size(), 1u);
  EXPECT_EQ(light.backgroundColors[0], palette.neutral.tone(99).value);
  EXPECT_EQ(light.primaryColor, palette.primary.tone(40).value);
  EXPECT_EQ(light.secondaryColor, palette.tertiary.tone(40).value);
  // The card's opacity of 0.3 is 76.5 out of 255, which comes out as alpha 77, or 0x4D.
  EXPECT_EQ(light.cardColor, palette.neutral.tone(80).withAlpha(0x4D).value);
  EXPECT_EQ(light.statusBarColor, palette.neutral.tone(99).withAlpha(0).value);
  EXPECT_EQ(light.navBarColor, light.statusBarColor);

  ASSERT_EQ(dark.backgroundColors.size(), 1u);
  EXPECT_EQ(dark.backgroundColors[0], palette.neutral.tone(10).value);
  EXPECT_EQ(dark.primaryColor, palette.primary.tone(80).value);
  EXPECT_EQ(dark.secondaryColor, palette.tertiary.tone(80).value);
  EXPECT_EQ(dark.cardColor, palette.neutral.tone(30).withAlpha(0x4D).value);
  EXPECT_EQ(ulo::Color::fromInt(dark.navBarColor).alpha(), 0);
  // The stored form of a dynamic theme reads back unchanged.
  EXPECT_EQ(BrindleThemeData::fromJsonText(dark.toJsonText()), dark);
}

TEST(CustomThemes, UndecodableEntriesAreLoggedAndSkipped) {
  // The capture has to exist before decoding starts, and its name must match the logger that
  // decodeCustomTheme uses.
  log::Capture capture("_decodeThemeData");
  const BrindleThemeData second = kFreshSky.copyWith({.name = "Mine"});
  const std::vector<std::string> stored{
      kFreshSkyJson,
      R"({"name":"Empty","backgroundColors":[],"primaryColor":1,"secondaryColor":1,"cardColor":1,)"
      R"("statusBarColor":1,"navBarColor":1})",
      "not json at all",
      second.toJsonText(),
  };
  const std::vector<BrindleThemeData> themes = decodeCustomThemes(stored);
  // A theme without background colours is a theme; only what is no theme record is left out.
  ASSERT_EQ(themes.size(), 3u);
  EXPECT_EQ(themes[0], kFreshSky);
  EXPECT_EQ(themes[1].name, "Empty");
  EXPECT_TRUE(themes[1].backgroundColors.empty());
  EXPECT_EQ(themes[2], second);
  const auto records = capture.records();
  // Of the four entries only the third fails, so there is one warning; the empty background list
  // must not cause another.
  ASSERT_EQ(records.size(), 1u);
  for (const auto& record : records) {
    EXPECT_EQ(record.level, log::Level::warning);
    EXPECT_EQ(record.message, "unable to decode custom theme data");
    EXPECT_FALSE(record.error.empty());
  }
}

// A stored theme is read as strictly as any other: one colour that is missing, null or of another JSON
// type loses the whole entry; nothing is filled in from another theme.
TEST(CustomThemes, AnEntryWithABadColourIsLeftOut) {
  const std::string head = R"({"name":"Mine","backgroundColors":[4294967295],"primaryColor":1,)";
  // In turn: navBarColor missing, cardColor null, secondaryColor a string, statusBarColor a
  // boolean, and a string as the second background after a valid first one. Everything else in
  // each entry is well formed, so the one bad value alone must cause the refusal.
  const std::vector<std::string> bad{
      head + R"("secondaryColor":2,"cardColor":3,"statusBarColor":4})",
      head + R"("secondaryColor":2,"cardColor":null,"statusBarColor":4,"navBarColor":5})",
      head + R"("secondaryColor":"2","cardColor":3,"statusBarColor":4,"navBarColor":5})",
      head + R"("secondaryColor":2,"cardColor":3,"statusBarColor":true,"navBarColor":5})",
      R"({"name":"Mine","backgroundColors":[4294967295,"x"],"primaryColor":1,"secondaryColor":2,"cardColor":3,)"
      R"("statusBarColor":4,"navBarColor":5})",
  };
  for (const std::string& text : bad) {
    SCOPED_TRACE(text);
    // A new capture for each text keeps a warning from an earlier entry from satisfying the checks
    // for this one.
    log::Capture capture("_decodeThemeData");
    EXPECT_EQ(decodeCustomTheme(text), std::nullopt);
    // The valid neighbour must still come through, so a bad entry costs only itself and not the
    // whole list.
    EXPECT_TRUE(decodeCustomThemes({kFreshSkyJson, text}) == std::vector<BrindleThemeData>{kFreshSky});
    ASSERT_FALSE(capture.records().empty());
    EXPECT_EQ(capture.records()[0].message, "unable to decode custom theme data");
  }
}

}  // namespace
}  // namespace murmel
