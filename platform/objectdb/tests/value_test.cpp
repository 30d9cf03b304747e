/*
 * Checks how property values become cells and come back, with no database involved. A Writer made
 * for a number of properties fills the cells, and a Reader over them gives the values back;
 * properties count from 1 but cells from 0, so property 2 is cells[1]. Absent longs and times are
 * stored as a marker number, absent texts, doubles and flags as an empty cell. Reading tells a
 * missing value from a cell of the wrong kind and from a property number that does not exist.
 */
#include "murmel/objectdb/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "murmel/objectdb/error.h"

namespace murmel::objectdb {
namespace {

TEST(WriterReader, AbsentValuesUseTheirMarkersAndReadBackAsAbsent) {
  Writer w(6);
  w.writeString(1, std::optional<std::string>());
  w.writeLong(2, std::nullopt);
  w.writeDateTime(3, std::nullopt);
  w.writeDouble(4, std::nullopt);
  w.writeBool(5, std::nullopt);
  // NaN is stored like an absent double, so it reads back as no value.
  w.writeDouble(6, std::nan(""));
  const auto& cells = w.cells();
  EXPECT_TRUE(std::holds_alternative<std::monostate>(cells[0]));
  EXPECT_EQ(std::get<std::int64_t>(cells[1]), kAbsentLong);
  EXPECT_EQ(std::get<std::int64_t>(cells[2]), kAbsentLong);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(cells[3]));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(cells[4]));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(cells[5]));

  Reader r("T", cells);
  EXPECT_EQ(r.readStringOrNull(1), std::nullopt);
  // The form without OrNull turns an absent text into an empty one, so the difference is lost to
  // its caller.
  EXPECT_EQ(r.readString(1), "");
  EXPECT_EQ(r.readLongOrNull(2), std::nullopt);
  EXPECT_EQ(r.readDateTimeOrNull(3), std::nullopt);
  EXPECT_EQ(r.readDoubleOrNull(4), std::nullopt);
  EXPECT_EQ(r.readBoolOrNull(5), std::nullopt);
  EXPECT_EQ(r.readDoubleOrNull(6), std::nullopt);
  // A non-nullable long keeps whatever was stored, the marker included.
  EXPECT_EQ(r.readLong(2), kAbsentLong);
}

TEST(WriterReader, PresentValuesRoundTrip) {
  const DateTime when{std::chrono::microseconds(1'700'000'000'123'456)};
  Writer w(6);
  // Empty text and false are values, not absence, and must come back as themselves.
  w.writeString(1, std::string_view(""));
  w.writeLong(2, -5);
  w.writeDateTime(3, when);
  w.writeDouble(4, 12.5);
  w.writeByte(5, 3);
  w.writeBool(6, false);
  Reader r("T", w.cells());
  EXPECT_EQ(r.readStringOrNull(1), std::optional<std::string>(""));
  EXPECT_EQ(r.readLongOrNull(2), -5);
  EXPECT_EQ(r.readDateTimeOrNull(3), when);
  // A time is stored as its plain count of microseconds since the epoch.
  EXPECT_EQ(std::get<std::int64_t>(w.cells()[2]), 1'700'000'000'123'456);
  EXPECT_EQ(r.readDoubleOrNull(4), 12.5);
  EXPECT_EQ(r.readByteOrNull(5), std::uint8_t{3});
  EXPECT_EQ(r.readBoolOrNull(6), false);
}

TEST(WriterReader, DateTimeFromLocalTimeIsTheSameInstant) {
  // An instant has no zone: whatever zone it was built in, the stored microseconds are UTC-based.
  using namespace std::chrono;
  const auto utc = sys_days{2024y / 3 / 10} + 23h + 30min;
  const DateTime instant = time_point_cast<microseconds>(utc);
  Writer w(1);
  w.writeDateTime(1, instant);
  // March 10, 2024 is day 19792 after the epoch: 19792 * 86400 = 1710028800 seconds, and 23:30
  // adds 84600, giving 1710113400.
  EXPECT_EQ(std::get<std::int64_t>(w.cells()[0]), 1710113400LL * 1'000'000);
  EXPECT_EQ(Reader("T", w.cells()).readDateTimeOrNull(1), instant);
}

TEST(WriterReader, ByteOutsideItsRangeReadsAsNoValue) {
  // The first two lie outside 0 to 255. A plain cast would turn 300 into 44 and -1 into 255, so
  // the range has to be checked before narrowing.
  const std::vector<Cell> cells{std::int64_t{300}, std::int64_t{-1}, std::monostate{}};
  Reader r("T", cells);
  EXPECT_EQ(r.readByteOrNull(1), std::nullopt);
  EXPECT_EQ(r.readByteOrNull(2), std::nullopt);
  EXPECT_EQ(r.readByteOrNull(3), std::nullopt);
}

TEST(WriterReader, CellsOfTheWrongKindAreCorrupt) {
  // Each cell is read below as a type it does not fit, in the order of the property numbers.
  const std::vector<Cell> cells{std::int64_t{7}, std::string("x"), std::int64_t{2}, Unreadable{},
                                std::string("1")};
  Reader r("T", cells);
  EXPECT_THROW((void)r.readStringOrNull(1), CorruptRecord);
  EXPECT_THROW((void)r.readLongOrNull(2), CorruptRecord);
  EXPECT_THROW((void)r.readBoolOrNull(3), CorruptRecord);  // a flag is 0 or 1
  EXPECT_THROW((void)r.readStringOrNull(4), CorruptRecord);
  // The text "1" looks like a number but is still refused: texts are not converted.
  EXPECT_THROW((void)r.readDoubleOrNull(5), CorruptRecord);
}

TEST(WriterReader, UnknownPropertyNumbersFailWithTheirNumber) {
  const std::vector<Cell> cells{std::monostate{}};
  Reader r("T", cells);
  try {
    (void)r.readStringOrNull(9);
    // Reached only if the read did not throw, which would otherwise let the test pass.
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Unknown property: 9");
  }
  Writer w(1);
  // Numbering starts at 1, so 0 is refused by the writer just as 9 was by the reader.
  EXPECT_THROW(w.writeLong(0, 1), std::invalid_argument);
}

}  // namespace
}  // namespace murmel::objectdb
