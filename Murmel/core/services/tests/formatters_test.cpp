// Counts and times as the screens show them.

#include "murmel/services/formatters.h"

#include <gtest/gtest.h>
#include <unicode/timezone.h>

#include <chrono>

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
