// Building models by hand: defaults in fresh builders, the null-field and nested-field failures in
// the same order as decoding, and copies through toBuilder.

#include <gtest/gtest.h>

#include "test_support.h"

namespace tarvix::testmodel {
namespace {

std::string buildFailure(const HolderBuilder& b) {
  try {
    (void)b.build();
  } catch (const CodecError& e) {
    return e.text();
  }
  return {};
}

TEST(BuildRules, AFreshBuilderHoldsTheDefaultsAndFailsLikeADecode) {
  HolderBuilder b;
  EXPECT_EQ(b.flag, false);
  EXPECT_EQ(b.maybe, true);
  // Both count and strict are missing: the nested member is reported.
  EXPECT_EQ(buildFailure(b),
            "Tried to build class \"Holder\" but nested builder for field \"strict\" threw: "
            "Tried to construct class \"Strict\" with null for non-nullable field \"id\".");
  b.strict = Strict{.id = "s"};
  EXPECT_EQ(buildFailure(b), "Tried to construct class \"Holder\" with null for non-nullable field \"count\".");
  b.count = 1;
  const Holder built = b.build();
  EXPECT_EQ(built, decodeOk<Holder>(kMinimalHolder));
  EXPECT_EQ(encode(built), encode(decodeOk<Holder>(kMinimalHolder)));

  b.flag = std::nullopt;  // a caller clearing a defaulted required member
  EXPECT_EQ(buildFailure(b), "Tried to construct class \"Holder\" with null for non-nullable field \"flag\".");
}

TEST(BuildRules, AUnionBuilderWithoutAVariantFails) {
  ShapeHolderBuilder b;
  try {
    (void)b.build();
    FAIL();
  } catch (const CodecError& e) {
    EXPECT_EQ(e.text(),
              "Tried to build class \"ShapeHolder\" but nested builder for field \"shape\" threw: "
              "Tried to construct class \"Shape\" with null for non-nullable field \"oneOf\".");
  }
  b.shape = Shape{Ref<Circle>(Circle{.kind = "Circle", .radius = 2})};
  EXPECT_EQ(encode(b.build()), R"({"shape":{"kind":"Circle","radius":2}})");
}

TEST(BuildRules, ToBuilderCopiesAValueForAChangedCopy) {
  const Holder original = decodeOk<Holder>(R"({"count":1,"strict":{"id":"s"},"tags":["a"],"maybe":false})");
  HolderBuilder b = original.toBuilder();
  EXPECT_EQ(b.build(), original);
  b.count = 2;
  b.tags->push_back("b");
  const Holder changed = b.build();
  EXPECT_EQ(changed.count, 2);
  EXPECT_EQ(changed.tags, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(changed.maybe, false);
  EXPECT_EQ(original.count, 1);
  EXPECT_EQ(original.tags.size(), 1u);
}

}  // namespace
}  // namespace tarvix::testmodel
