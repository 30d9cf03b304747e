// The service's creation-time texts and the calendar date of the generated client.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "tarvix/runtime/registry_support.h"
#include "tarvix/runtime/values.h"

namespace tarvix {
namespace {

// The offset is subtracted from the written clock: 20:19:24 +0530 gives 14:49:24 UTC, while
// 20:19:24 -0800 gives 04:19:24 on the following day. Month and day names match in lower case too.
TEST(ServiceDates, CreationTextsGiveTheUtcMomentAfterTheOffset) {
  struct Case {
    const char* text;
    DateTime expected;
  };
  const std::vector<Case> cases = {
      {"Wed Oct 10 20:19:24 +0000 2018", DateTime::utc(2018, 10, 10, 20, 19, 24)},
      {"Wed Oct 10 20:19:24 +0530 2018", DateTime::utc(2018, 10, 10, 14, 49, 24)},
      {"Wed Oct 10 20:19:24 -0800 2018", DateTime::utc(2018, 10, 11, 4, 19, 24)},
      {"Thu Feb 29 00:00:01 +0000 2024", DateTime::utc(2024, 2, 29, 0, 0, 1)},
      {"wed oct 10 20:19:24 +0000 2018", DateTime::utc(2018, 10, 10, 20, 19, 24)},
      // Not the service's form: read as ISO-8601.
      {"2018-10-10T20:19:24Z", DateTime::utc(2018, 10, 10, 20, 19, 24)},
      {"2018-10-10T20:19:24.5+02:00", DateTime::utc(2018, 10, 10, 18, 19, 24, 500000)},
      {"20181010 20:19:24z", DateTime::utc(2018, 10, 10, 20, 19, 24)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const DateTime got = dateFormatFromTwitterFormat(c.text);
    EXPECT_TRUE(got.isUtc);
    EXPECT_EQ(got, c.expected) << got.toIso8601();
  }
}

// Covers an unknown month, days and months out of range and a missing offset; the error must quote
// the rejected text unchanged.
TEST(ServiceDates, TextsInNeitherFormFailWithAFormatError) {
  for (const char* text : {"", "yesterday", "Wed Foo 10 20:19:24 +0000 2018", "Wed Oct 32 20:19:24 +0000 2018",
                           "2018-13-01T00:00:00Z", "Wed Oct 10 20:19:24 2018"}) {
    SCOPED_TRACE(text);
    try {
      (void)dateFormatFromTwitterFormat(text);
      // FAIL returns from the whole test, so texts after one that wrongly parses are not tried.
      FAIL() << "parsed";
    } catch (const CodecError& e) {
      EXPECT_EQ(e.kind(), CodecError::Kind::format);
      EXPECT_EQ(e.text(), std::string("Invalid date format: ") + text);
    }
  }
}

TEST(ServiceDates, IsoTextsWithoutAZoneAreLocalTime) {
  ::setenv("TZ", "Asia/Kolkata", 1);
  ::tzset();
  // Parsed while the zone is +05:30, but checked after the switch to UTC. The expected 14:49:24
  // thus shows that the offset is applied during parsing, not later in toUtc.
  const auto local = parseIso8601("2018-10-10T20:19:24");
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  ASSERT_TRUE(local);
  EXPECT_FALSE(local->isUtc);
  EXPECT_EQ(local->toUtc(), DateTime::utc(2018, 10, 10, 14, 49, 24));
}

TEST(CalendarDate, TextFormOrderingAndCodec) {
  // Month and day are padded to two digits, the year is not.
  EXPECT_EQ((Date{5, 3, 7}).toString(), "5-03-07");
  EXPECT_EQ((Date{2024, 12, 31}).toString(), "2024-12-31");
  EXPECT_LT((Date{2024, 2, 29}), (Date{2024, 3, 1}));
  EXPECT_LT((Date{2023, 12, 31}), (Date{2024, 1, 1}));
  EXPECT_EQ((Date{1, 2, 3}).hashCode(), (Date{1, 2, 3}).hashCode());

  Serializers serializers;
  codec::addPlainCodecs(serializers);
  auto decoded = serializers.decode("Date", R"("2024-02-29")");
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(std::any_cast<Date>(decoded.value()), (Date{2024, 2, 29}));
  EXPECT_EQ(serializers.encode("Date", std::any(Date{5, 3, 7})), R"("5-03-07")");
  // An unquoted 20 is valid JSON of the wrong type, whereas a string that holds no date is a
  // format error.
  EXPECT_EQ(serializers.decode("Date", "20").error().kind(), CodecError::Kind::type);
  EXPECT_EQ(serializers.decode("Date", R"("someday")").error().kind(), CodecError::Kind::format);
}

}  // namespace
}  // namespace tarvix
