// The wire rules of encoding: keys in ascending byte order, required and defaulted members always,
// optional members only when set, unions as their variant's own object, and exact round trips.

#include <gtest/gtest.h>

#include "test_support.h"

namespace tarvix::testmodel {
namespace {

TEST(EncodeRules, KeysFollowTheirByteOrderAndOptionalMembersOnlyWhenSet) {
  const Holder minimal = decodeOk<Holder>(kMinimalHolder);
  EXPECT_EQ(encode(minimal), R"({"count":1,"flag":false,"leaf":{},"maybe":true,"strict":{"id":"s"},"tags":[]})");

  const std::string full = R"({"source":"web","by_id":{"z":{},"a":{"text":"t"}},"when":"2020-01-02T03:04:05Z",)"
                           R"("raws_with_nulls":[null],"raws":[[]],"raw":{"x":[null]},"ratio":0.5,"ids":[],"tags":["t"],)"
                           R"("shapes":[{"kind":"Circle","radius":1},{"side":2,"kind":"Square"}],)"
                           R"("shape":{"kind":"Square"},"strict_opt":{"id":"o"},"strict":{"id":"s"},"leaf":{"text":"l"},)"
                           R"("maybe":false,"flag":true,"dir":"Top","day":"2020-01-02","count":9,"alert":"NewTweets",)"
                           R"("_under":"u","Upper":"U"})";
  const Holder h = decodeOk<Holder>(full);
  const std::string written = encode(h);
  EXPECT_EQ(keysOf(written),
            (std::vector<std::string>{"Upper", "_under", "alert", "by_id", "count", "day", "dir", "flag", "ids", "leaf",
                                      "maybe", "ratio", "raw", "raws", "raws_with_nulls", "shape", "shapes", "source",
                                      "strict", "strict_opt", "tags", "when"}));
  // The decoded value survives a round trip, and writing it again gives the same text.
  const Holder again = decodeOk<Holder>(written);
  EXPECT_EQ(again, h);
  EXPECT_EQ(encode(again), written);
  EXPECT_NE(written.find(R"("by_id":{"z":{},"a":{"text":"t"}})"), std::string::npos);
  EXPECT_NE(written.find(R"("dir":"Top")"), std::string::npos);
  EXPECT_NE(written.find(R"("alert":"NewTweets")"), std::string::npos);
  EXPECT_NE(written.find(R"("source":"web")"), std::string::npos);
}

TEST(EncodeRules, AUnionWritesOnlyItsVariantsOwnObject) {
  const auto circle = decodeOk<ShapeHolder>(R"({"shape":{"radius":4,"kind":"Circle","extra":1}})");
  EXPECT_EQ(encode(circle), R"({"shape":{"kind":"Circle","radius":4}})");
  EXPECT_EQ(decodeOk<ShapeHolder>(encode(circle)), circle);

  // A variant without a member for the discriminator is written without it and cannot be read back.
  const auto blob = decodeOk<ShapeHolder>(R"({"shape":{"kind":"Blob","color":"red"}})");
  EXPECT_EQ(encode(blob), R"({"shape":{"color":"red"}})");
  EXPECT_EQ(decodeError<ShapeHolder>(encode(blob)).message(), "color");
}

TEST(EncodeRules, ValuesThatCannotBeWrittenFailBeforeAnyOutput) {
  ShapeHolder empty;  // built by hand without a variant
  EXPECT_THROW((void)encode(empty), CodecError);
  Outer outer;  // a required nested member left unset
  EXPECT_THROW((void)encode(outer), CodecError);
}

TEST(EncodeRules, TheRegistryFindsCodecsByDeclaredTypeName) {
  const Serializers& s = testSerializers();
  ASSERT_NE(s.find("Holder"), nullptr);
  ASSERT_NE(s.find("Direction"), nullptr);
  ASSERT_NE(s.find("string"), nullptr);
  EXPECT_EQ(s.find("Nothing"), nullptr);

  auto any = s.decode("Holder", kMinimalHolder);
  ASSERT_TRUE(any.ok());
  const Holder& h = std::any_cast<const Holder&>(any.value());
  EXPECT_EQ(h.count, 1);
  EXPECT_EQ(s.encode("Holder", any.value()), encode(h));
  EXPECT_EQ(s.decode("Nothing", "{}").error().text(), "Bad state: No serializer for 'Nothing'.");
  EXPECT_EQ(s.decode("Holder", "{}").error().message(), "strict");
  try {
    (void)s.encode("Holder", std::any(std::string("not a holder")));
    FAIL() << "a value of another type was written";
  } catch (const CodecError& e) {
    EXPECT_EQ(e.kind(), CodecError::Kind::type);
  }
}

}  // namespace
}  // namespace tarvix::testmodel
