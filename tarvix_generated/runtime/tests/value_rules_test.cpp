// The leaf values: raw JSON held exactly, 64-bit integers, floating numbers with NaN and the
// infinities, date-times and dates, and the hash and text forms of values.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "test_support.h"

namespace tarvix::testmodel {
namespace {

// Adds one member to the smallest Holder that decodes. The argument is a whole key and value in
// JSON, without a comma, and must not be count or strict unless a duplicate is wanted.
std::string holderWith(const std::string& member) { return R"({"count":1,"strict":{"id":"s"},)" + member + "}"; }

TEST(ValueRules, RawJsonIsHeldExactlyAndComparedAsJson) {
  const Holder h = decodeOk<Holder>(holderWith(R"("raw": {"a": null, "b": [1, 2.5, "x\"y", true, {}], "c": -7})"));
  ASSERT_TRUE(h.raw);
  EXPECT_EQ(h.raw->text(), R"({"a":null,"b":[1,2.5,"x\"y",true,{}],"c":-7})");
  EXPECT_EQ(decodeOk<Holder>(encode(h)), h);
  const Holder escaped = decodeOk<Holder>(holderWith(R"("raw":{"s":"a\"b\\c\nd\u0001\u00e9","n":[1e2,0.1,-0.0]})"));
  // The parsed value is written anew, not copied from the source: 1e2 becomes 100.0 and the
  // escaped e with an accent becomes its two UTF-8 bytes, while the control character stays an
  // escape. -0.0 keeps its sign.
  EXPECT_EQ(escaped.raw->text(), "{\"s\":\"a\\\"b\\\\c\\nd\\u0001\xC3\xA9\",\"n\":[100.0,0.1,-0.0]}");
  EXPECT_EQ(decodeOk<Holder>(encode(escaped)), escaped);
  // Keys are escaped as texts are; integers beyond 64 signed bits, empty containers in a row, and values
  // nested deeper than the writer follows in one go (twenty levels, mixing arrays and objects) come out whole.
  std::string deep;
  // Grows beside deep with the same tokens but no spaces, the form text() gives.
  std::string deepWritten;
  for (int i = 0; i < 20; ++i) {
    deep += i % 2 == 0 ? R"({"d": )" : "[ ";
    deepWritten += i % 2 == 0 ? R"({"d":)" : "[";
  }
  deep += "1";
  deepWritten += "1";
  // Closes the levels from the inside out, so level 19, an array, comes first. Each level gets an
  // empty container after its nested value, which makes the writer return to every level and go on
  // there.
  for (int i = 19; i >= 0; --i) {
    deep += i % 2 == 0 ? ", \"e\": [] }" : ", {} ]";
    deepWritten += i % 2 == 0 ? ",\"e\":[]}" : ",{}]";
  }
  const struct {
    std::string json;
    std::string text;
  } rawCases[] = {
      {R"({"a\"b\n": 1, "\u0002": "q"})", "{\"a\\\"b\\n\":1,\"\\u0002\":\"q\"}"},
      {"[18446744073709551615, -9223372036854775808, 1.5e300, []]", "[18446744073709551615,-9223372036854775808,1.5e+300,[]]"},
      {R"([[], {}, [{}], {"x": {}}])", R"([[],{},[{}],{"x":{}}])"},
      {deep, deepWritten},
      {R"("alone")", R"("alone")"},
      // An escape just after a whole word of plain text, or in its last few bytes; a short plain text
      // followed by others that need escapes.
      {R"(["abcdefgh\n", "abcdefghijk\"", "xy", "\"\"", "abcdefgh", "q\t"])",
       R"(["abcdefgh\n","abcdefghijk\"","xy","\"\"","abcdefgh","q\t"])"},
  };
  for (const auto& c : rawCases) {
    SCOPED_TRACE(c.json);
    const Holder h2 = decodeOk<Holder>(holderWith(R"("raw":)" + c.json));
    ASSERT_TRUE(h2.raw);
    EXPECT_EQ(h2.raw->text(), c.text);
  }
  // Values longer than the decoder gathers at a time come out whole: a long text with escapes on either
  // side of the block edges, and many short members.
  std::string text(700, 'x');
  // 255 and 256 lie on either side of a multiple of 256, and 511 just before the next, counted in
  // the unescaped text.
  for (std::size_t at : {250u, 255u, 256u, 511u}) text[at] = '\n';
  std::string escapedText = text;
  // Each line break becomes a backslash and an n. Searching on from the same place still ends,
  // since the replacement holds no line break.
  for (std::size_t at = escapedText.find('\n'); at != std::string::npos; at = escapedText.find('\n', at)) {
    escapedText.replace(at, 1, "\\n");
  }
  std::string members;
  std::string written;
  // members is the spaced source and written the compact result: i = 2 adds , "k2": 14 to one and
  // ,"k2":14 to the other. The leading commas follow the member t.
  for (int i = 0; i < 120; ++i) {
    members += ", \"k" + std::to_string(i) + "\": " + std::to_string(i * 7);
    written += ",\"k" + std::to_string(i) + "\":" + std::to_string(i * 7);
  }
  const Holder longer = decodeOk<Holder>(holderWith(R"("raw": {"t": ")" + escapedText + "\"" + members + "}"));
  EXPECT_EQ(longer.raw->text(), R"({"t":")" + escapedText + "\"" + written + "}");

  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  // Equality is that of JSON values: the order of members does not count, the order of elements
  // does, 1 equals 1.0, and a null member is not the same as a missing one.
  const std::vector<Case> cases = {
      {R"({"a":1,"b":2})", R"({"b":2,"a":1})", true},
      {"[1,2]", "[2,1]", false},
      {"1", "1.0", true},
      {R"({"a":null})", "{}", false},
      {R"("x")", R"("y")", false},
      {R"({"a":{"b":[1,{"c":null}]}})", R"({"a":{"b":[1,{"c":null}]}})", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    const Holder x = decodeOk<Holder>(holderWith(std::string(R"("raw":)") + c.a));
    const Holder y = decodeOk<Holder>(holderWith(std::string(R"("raw":)") + c.b));
    EXPECT_EQ(x == y, c.equal);
    // Only equal rows must agree on the hash, as unequal values may share one. It follows that the
    // hash may depend neither on member order nor on whether a number was written 1 or 1.0.
    if (c.equal) {
      EXPECT_EQ(x.hashCode(), y.hashCode());
    }
  }

  // Lists of raw values: nulls fail, unless the list keeps them.
  EXPECT_FALSE(testSerializers().decode<Holder>(holderWith(R"("raws":[1,null])")).ok());
  const Holder kept = decodeOk<Holder>(holderWith(R"("raws_with_nulls":[1,null,{"a":null}])"));
  ASSERT_TRUE(kept.rawsWithNulls);
  ASSERT_EQ(kept.rawsWithNulls->size(), 3u);
  // The null keeps its place as an empty element, so the list has three entries and is written
  // back with the null in the middle.
  EXPECT_FALSE((*kept.rawsWithNulls)[1]);
  EXPECT_EQ(keysOf(encode(kept)).size(), keysOf(encode(decodeOk<Holder>(encode(kept)))).size());
  EXPECT_NE(encode(kept).find(R"("raws_with_nulls":[1,null,{"a":null}])"), std::string::npos);

  // RawHolder requires raw, and a null counts as absent for raw JSON too, so the failure names the
  // field.
  EXPECT_EQ(decodeError<RawHolder>(R"({"raw":null})").message(), "raw");
}

TEST(ValueRules, IntegersAreExact64BitValuesWithoutFraction) {
  struct Case {
    const char* json;
    std::optional<std::int64_t> value;
  };
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour through floating point
  // would change it. 9223372036854775808 is one past the maximum. 1.0 and 1e3 are whole in value
  // but refused for their form.
  const std::vector<Case> cases = {
      {"9007199254740993", 9007199254740993LL},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"0", 0},
      {"9223372036854775808", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
      {R"("5")", std::nullopt},
      {"true", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // holderWith would not do here, because it already writes a count of its own.
    const std::string json = std::string(R"({"strict":{"id":"s"},"count":)") + c.json + "}";
    if (c.value) {
      const Holder h = decodeOk<Holder>(json);
      EXPECT_EQ(h.count, *c.value);
      EXPECT_NE(encode(h).find(std::string(R"("count":)") + c.json), std::string::npos);
    } else {
      EXPECT_EQ(decodeError<Holder>(json).kind(), CodecError::Kind::type);
    }
  }
}

TEST(ValueRules, NumbersKeepTheirFormAndCarryNaNAndTheInfinitiesAsTexts) {
  struct Case {
    const char* json;
    const char* written;
  };
  const std::vector<Case> cases = {
      {"3", "3"}, {"-2.5", "-2.5"}, {"2.0", "2.0"}, {R"("NaN")", R"("NaN")"}, {R"("INF")", R"("INF")"}, {R"("-INF")", R"("-INF")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const Holder h = decodeOk<Holder>(holderWith(std::string(R"("ratio":)") + c.json));
    const std::string text = encode(h);
    EXPECT_NE(text.find(std::string(R"("ratio":)") + c.written), std::string::npos) << text;
    // The NaN row passes here as well, so the comparison must take NaN as equal to itself, which
    // == on doubles does not.
    EXPECT_EQ(decodeOk<Holder>(text), h);
  }
  EXPECT_TRUE(decodeOk<Holder>(holderWith(R"("ratio":3)")).ratio->isInteger());
  EXPECT_TRUE(std::isnan(decodeOk<Holder>(holderWith(R"("ratio":"NaN")")).ratio->asDouble()));
  EXPECT_EQ(decodeOk<Holder>(holderWith(R"("ratio":"-INF")")).ratio->asDouble(), -std::numeric_limits<double>::infinity());
  // The form is kept for writing but does not count in comparisons: 1 and 1.0 are equal, though
  // each is written as it came.
  EXPECT_EQ(decodeOk<Holder>(holderWith(R"("ratio":1)")), decodeOk<Holder>(holderWith(R"("ratio":1.0)")));
  // The special texts match by case, so "nan" is refused where "NaN" is read.
  EXPECT_FALSE(testSerializers().decode<Holder>(holderWith(R"("ratio":"nan")")).ok());
  EXPECT_FALSE(testSerializers().decode<Holder>(holderWith(R"("ratio":true)")).ok());
}

TEST(ValueRules, DateTimesAreReadAsUtcAndWrittenAsIso8601) {
  const Holder h = decodeOk<Holder>(holderWith(R"("when":"2024-02-29T10:00:00.250+05:30")"));
  ASSERT_TRUE(h.when);
  EXPECT_TRUE(h.when->isUtc);
  // 10:00 at +05:30 is 04:30 in UTC, and the fraction .250 is 250000 microseconds.
  EXPECT_EQ(*h.when, DateTime::utc(2024, 2, 29, 4, 30, 0, 250000));
  // The offset is not kept: the instant is written in UTC, with a Z.
  EXPECT_NE(encode(h).find(R"("when":"2024-02-29T04:30:00.250Z")"), std::string::npos);
  EXPECT_EQ(decodeOk<Holder>(encode(h)), h);

  // A text that is no date-time fails with a format failure that no decode level wraps.
  const CodecError bad = decodeError<Holder>(holderWith(R"("when":"yesterday")"));
  EXPECT_EQ(bad.kind(), CodecError::Kind::format);
  EXPECT_EQ(bad.text(), "Invalid date format: yesterday");
  EXPECT_EQ(decodeError<Holder>(holderWith(R"("when":5)")).kind(), CodecError::Kind::type);

  Holder local = h;
  // The instant stays the same and only the UTC mark is cleared, so the refusal rests on the mark
  // alone.
  local.when = DateTime{h.when->instant, false};
  try {
    (void)encode(local);
    // Without this line, an encode that returned normally would pass the test unseen.
    FAIL() << "a local date-time was written";
  } catch (const CodecError& e) {
    EXPECT_EQ(e.kind(), CodecError::Kind::argument);
    EXPECT_EQ(e.message(), "Must be in utc for serialization.");
  }
}

TEST(ValueRules, DatesTravelAsTheirTextForm) {
  const Holder h = decodeOk<Holder>(holderWith(R"("day":"2024-02-29")"));
  EXPECT_EQ(h.day, (Date{2024, 2, 29}));
  EXPECT_NE(encode(h).find(R"("day":"2024-02-29")"), std::string::npos);
  // A text with a time and an offset is moved to UTC before the day is taken: 23:30 at -02:00 is
  // 01:30 on the next day, and the day after February 29 is March 1.
  EXPECT_EQ(decodeOk<Holder>(holderWith(R"("day":"2024-02-29T23:30:00-02:00")")).day, (Date{2024, 3, 1}));
}

TEST(ValueRules, EqualValuesHaveEqualHashesWithin29Bits) {
  const Holder a = decodeOk<Holder>(holderWith(R"("tags":["x","y"],"shape":{"kind":"Circle","radius":1},"raw":{"k":1})"));
  // The same members as in a, in another order both in the Holder and inside shape.
  const Holder b = decodeOk<Holder>(holderWith(R"("raw":{"k":1},"shape":{"radius":1,"kind":"Circle"},"tags":["x","y"])"));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hashCode(), b.hashCode());
  EXPECT_LT(a.hashCode(), 1u << 29);
  // Only the order of the tags differs from a. The hashes are not compared, since unequal values
  // may share one.
  const Holder c = decodeOk<Holder>(holderWith(R"("tags":["y","x"],"shape":{"kind":"Circle","radius":1},"raw":{"k":1})"));
  EXPECT_NE(a, c);
  // Two variants with equal members are different values.
  const auto circle = decodeOk<ShapeHolder>(R"({"shape":{"kind":"Circle","radius":1}})");
  const auto square = decodeOk<ShapeHolder>(R"({"shape":{"kind":"Square","side":1}})");
  EXPECT_NE(circle, square);
}

TEST(ValueRules, TheTextFormIndentsNestedValuesAndLeavesOutAbsentMembers) {
  const Holder h = decodeOk<Holder>(
      R"({"count":3,"strict":{"id":"s"},"dir":"Bottom","tags":["a"],"shape":{"kind":"Square","side":2}})");
  // Members are printed in name order, not in that of the JSON: tags came before shape but is
  // printed last. dir shows its member name, bottom, not the wire value. flag, leaf and maybe
  // appear with their defaults, while unset members such as ratio are left out. Each level of
  // nesting indents by two more spaces, and a list stays on one line.
  EXPECT_EQ(h.toString(),
            "Holder {\n"
            "  count=3,\n"
            "  dir=bottom,\n"
            "  flag=false,\n"
            "  leaf=Leaf {\n"
            "  },\n"
            "  maybe=true,\n"
            "  shape=Shape {\n"
            "    oneOf=Square {\n"
            "      kind=Square,\n"
            "      side=2,\n"
            "    },\n"
            "  },\n"
            "  strict=Strict {\n"
            "    id=s,\n"
            "  },\n"
            "  tags=[a],\n"
            "}");
}

}  // namespace
}  // namespace tarvix::testmodel
