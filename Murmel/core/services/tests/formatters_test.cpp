// Counts and times as the screens show them.

#include "murmel/services/formatters.h"

#include <gtest/gtest.h>
#include <unicode/timezone.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace murmel {
namespace {

TEST(Formatters, CompactCountsAndRelativeTimes) {
  EXPECT_EQ(compactCount(0, "en"), "");
  EXPECT_EQ(compactCount(999, "en"), "999");
  EXPECT_EQ(compactCount(1234, "en"), "1.2K");
  EXPECT_EQ(compactCount(15'300'000, "en"), "15M");
  const auto now = std::chrono::system_clock::now();
  EXPECT_EQ(relativeTime(now - std::chrono::seconds(5), now, "en"), "now");
  EXPECT_NE(relativeTime(now - std::chrono::minutes(5), now, "en").find('5'), std::string::npos);
  EXPECT_NE(relativeTime(now - std::chrono::hours(3), now, "en").find('3'), std::string::npos);
}

// A tweet's action counts: a unit by size (thousands to trillions), one decimal at most, the locale's
// digits and unit signs where its short form counts in that unit, else K, M, B, T.
TEST(Formatters, ActionCountsTakeTheUnitBySizeAndOneDecimal) {
  struct Case {
    std::int64_t n;
    const char* locale;
    const char* shown;
  };
  // The locales' own unit signs stand after a space that does not break.
  const std::vector<Case> cases = {
      {0, "en", ""},
      {999, "en", "999"},
      {1'000, "en", "1K"},
      {1'234, "en", "1.2K"},
      {1'250, "en", "1.3K"},  // half up
      {1'500, "en", "1.5K"},
      {12'345, "en", "12.3K"},
      {999'950, "en", "1000K"},  // still thousands: the unit follows the size, not the rounded quotient
      {1'000'000, "en", "1M"},
      {15'300'000, "en", "15.3M"},
      {1'500'000'000, "en", "1.5B"},
      {2'000'000'000'000, "en", "2T"},
      {12'345, "de", "12,3K"},  // German short forms write thousands in full
      {15'300'000, "de", "15,3\u00a0Mio."},
      {1'500'000'000, "es", "1,5\u00a0mil\u00a0M"},  // not the short form's "1500 M"
      {12'345, "ja", "12.3K"},  // not ten thousands ("1.2万")
      {15'300'000, "ja", "15.3M"},
      {12'345, "ar", "\u0661\u0662\u066b\u0663\u00a0\u0623\u0644\u0641"},
      {5'000, "ar", "\u0665\u00a0\u0622\u0644\u0627\u0641"},  // the plural form of three to ten
  };
  for (const Case& c : cases) EXPECT_EQ(actionCount(c.n, c.locale), c.shown) << c.n << " " << c.locale;
}

TEST(Formatters, AbsoluteTimeInBothClockForms) {
  icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));
  using namespace std::chrono;
  const auto at = sys_days{year{2024} / 3 / 5} + hours(13) + minutes(7);
  EXPECT_EQ(absoluteTime(at, true, "en"), "13:07 · 3/5/24");
  const std::string twelve = absoluteTime(at, false, "en");
  EXPECT_EQ(twelve.rfind("1:07", 0), 0u) << twelve;
  EXPECT_NE(twelve.find("PM · 3/5/24"), std::string::npos) << twelve;
}

// The details line reads the time of day and the full date, never a short one.
TEST(Formatters, DetailsTimeReadsTheTimeOfDayAndTheFullDate) {
  icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));
  using namespace std::chrono;
  const auto at = sys_days{year{2024} / 3 / 5} + hours(13) + minutes(7);
  struct Case {
    bool use24Hour;
    const char* locale;
    const char* expected;
  };
  for (const Case& c : {Case{true, "en", "13:07 · Tuesday, March 5, 2024"},
                        Case{true, "de", "13:07 · Dienstag, 5. März 2024"}}) {
    EXPECT_EQ(detailsTime(at, c.use24Hour, c.locale), c.expected) << c.locale;
  }
  const std::string twelve = detailsTime(at, false, "en");
  EXPECT_EQ(twelve.rfind("1:07", 0), 0u) << twelve;
  EXPECT_NE(twelve.find("PM · Tuesday, March 5, 2024"), std::string::npos) << twelve;
}

}  // namespace
}  // namespace murmel
