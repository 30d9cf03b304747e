// The wire rules of decoding, checked once on small generated models: null versus absent, undeclared
// and differently cased keys, duplicates, enumerations, unions, failure chains and JSON shapes.

#include <gtest/gtest.h>

#include "test_support.h"

namespace tarvix::testmodel {
namespace {

// Each row decodes the same object with the member null and with the member left out, then
// compares whole Holders, so a null that disturbed some other member would show as well.
TEST(DecodeRules, NullBehavesLikeAnAbsentKeyForEveryPresence) {
  struct Case {
    const char* name;
    const char* withNull;
    const char* without;
  };
  const std::vector<Case> cases = {
      {"optional text", R"({"count":1,"strict":{"id":"s"},"Upper":null})", R"({"count":1,"strict":{"id":"s"}})"},
      {"optional model", R"({"count":1,"strict":{"id":"s"},"strict_opt":null})", R"({"count":1,"strict":{"id":"s"}})"},
      {"optional union", R"({"count":1,"strict":{"id":"s"},"shape":null})", R"({"count":1,"strict":{"id":"s"}})"},
      {"optional list", R"({"count":1,"strict":{"id":"s"},"ids":null})", R"({"count":1,"strict":{"id":"s"}})"},
      {"raw json", R"({"count":1,"strict":{"id":"s"},"raw":null})", R"({"count":1,"strict":{"id":"s"}})"},
      {"required list", R"({"count":1,"strict":{"id":"s"},"tags":null})", R"({"count":1,"strict":{"id":"s"}})"},
      {"required model without required members", R"({"count":1,"strict":{"id":"s"},"leaf":null})",
       R"({"count":1,"strict":{"id":"s"}})"},
      {"defaulted", R"({"count":1,"strict":{"id":"s"},"flag":null,"maybe":null})", R"({"count":1,"strict":{"id":"s"}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeOk<Holder>(c.withNull), decodeOk<Holder>(c.without));
  }
  // The comparison above would also pass if both decodes were wrong in the same way, so the values
  // an absent member takes are fixed here: empty optionals, an empty tags list, a leaf without
  // text, flag false and maybe true.
  const Holder h = decodeOk<Holder>(kMinimalHolder);
  EXPECT_FALSE(h.upper);
  EXPECT_FALSE(h.strictOpt);
  EXPECT_TRUE(h.tags.empty());
  ASSERT_TRUE(h.leaf);
  EXPECT_FALSE(h.leaf->text);
  EXPECT_FALSE(h.flag);
  EXPECT_EQ(h.maybe, true);

  // count has no default, so a null leaves nothing to build with. The text is the one a missing
  // count gives, and it has no 'int64' layer, unlike the failure of a count that holds a string.
  const CodecError nullCount = decodeError<Holder>(R"({"count":null,"strict":{"id":"s"}})");
  EXPECT_EQ(nullCount.kind(), CodecError::Kind::nullField);
  EXPECT_EQ(nullCount.text(),
            "Deserializing to 'Holder' failed due to: "
            "Tried to construct class \"Holder\" with null for non-nullable field \"count\".");
}

TEST(DecodeRules, KeysMatchExactlyUnknownOnesAreIgnoredAndTheLaterDuplicateWins) {
  // Count and COUNT carry other numbers than count, so a lookup that ignored case would show up as
  // 7 or 8.
  const Holder h = decodeOk<Holder>(R"({"count":1,"Count":7,"COUNT":8,"extra":{"deep":[1]},"strict":{"id":"s"}})");
  EXPECT_EQ(h.count, 1);
  // Unknown keys leave no trace in the value: the Holder equals one decoded without them, even
  // though extra held a nested object.
  EXPECT_EQ(decodeOk<Holder>(R"({"count":1,"strict":{"id":"s"}})"), h);

  // A near miss, by case or by a leading space, leaves count unset. message() gives the bare name
  // of the missing field, without the layers that text() puts in front.
  EXPECT_EQ(decodeError<Holder>(R"({"Count":1,"strict":{"id":"s"}})").message(), "count");
  EXPECT_EQ(decodeError<Holder>(R"({" count":1,"strict":{"id":"s"}})").message(), "count");

  // Document order settles duplicates: the last one that is not null wins, so 2 replaces 1.
  EXPECT_EQ(decodeOk<Holder>(R"({"count":1,"count":2,"strict":{"id":"s"}})").count, 2);
  // A later null is dropped before the codec sees it, so the earlier value stays.
  EXPECT_EQ(decodeOk<Holder>(R"({"count":1,"count":null,"strict":{"id":"s"}})").count, 1);
  EXPECT_EQ(decodeOk<Holder>(R"({"count":1,"strict":{"id":"a"},"strict":{"id":"b"}})").strict->id, "b");
  // A text replaces an earlier one whether either fits a string's inline buffer or not.
  const std::string longer = "an id longer than a string holds inline";
  EXPECT_EQ(decodeOk<Holder>(R"({"count":1,"strict":{"id":")" + longer + R"(","id":"s"}})").strict->id, "s");
  EXPECT_EQ(decodeOk<Holder>(R"({"count":1,"strict":{"id":"s","id":")" + longer + R"("}})").strict->id, longer);
  // A long text over a long one: the second is one character longer, so keeping the first one's
  // length would lose the exclamation mark.
  EXPECT_EQ(decodeOk<Holder>(R"({"count":1,"strict":{"id":")" + longer + R"(","id":")" + longer + R"(!"}})").strict->id,
            longer + "!");
}

TEST(DecodeRules, EnumerationsTakeWireValuesAndMemberNames) {
  // expected is empty for rows that must fail. failureMessage is then what the failure carries:
  // the text itself when it matches neither spelling, and nothing when the value is no text at
  // all.
  struct Case {
    const char* value;
    std::optional<Direction> expected;
    const char* failureMessage;
  };
  const std::vector<Case> cases = {
      {R"("Top")", Direction::top, ""},
      {R"("top")", Direction::top, ""},
      {R"("Bottom")", Direction::bottom, ""},
      {R"("bottom")", Direction::bottom, ""},
      {R"("BOTTOM")", std::nullopt, "BOTTOM"},
      {R"("")", std::nullopt, ""},
      {"5", std::nullopt, ""},
      {"true", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // The value is spliced in as JSON, which is why the rows for texts bring their own quotes.
    const std::string json = std::string(R"({"count":1,"strict":{"id":"s"},"dir":)") + c.value + "}";
    if (c.expected) {
      EXPECT_EQ(decodeOk<Holder>(json).dir, c.expected);
    } else {
      // A number or a boolean in an enumeration's place is an argument failure, not the type
      // failure that other members give for a wrong JSON kind. Its text then ends right after
      // "Invalid argument(s): ".
      const CodecError e = decodeError<Holder>(json);
      EXPECT_EQ(e.kind(), CodecError::Kind::argument);
      EXPECT_EQ(e.message(), c.failureMessage);
      EXPECT_EQ(e.text(), std::string("Deserializing to 'Holder' failed due to: Deserializing to 'Direction' failed due to: "
                                      "Invalid argument(s): ") +
                              c.failureMessage);
    }
  }
  // A wire value that differs from its member name by more than the first letter.
  EXPECT_EQ(decodeOk<Holder>(R"({"count":1,"strict":{"id":"s"},"alert":"NewTweets"})").alert, AlertKind::newTweets);
  EXPECT_EQ(decodeOk<Holder>(R"({"count":1,"strict":{"id":"s"},"alert":"newTweets"})").alert, AlertKind::newTweets);
  // valueOf looks up member names: "bottom" is found, while "Bottom", which decoding takes as the
  // wire value, throws.
  EXPECT_EQ(valueOf<Direction>("bottom"), Direction::bottom);
  EXPECT_THROW((void)valueOf<Direction>("Bottom"), CodecError);
}

TEST(DecodeRules, UnionsPickTheVariantByTheFirstDiscriminatorKey) {
  // The lambda returns the union by value, because the ShapeHolder it is taken from is gone when
  // the call ends.
  const auto shapeOf = [](const char* json) { return decodeOk<ShapeHolder>(std::string(R"({"shape":)") + json + "}").shape; };
  const Shape circle = shapeOf(R"({"kind":"Circle","radius":2})");
  ASSERT_TRUE(circle.is<Circle>());
  EXPECT_EQ(circle.as<Circle>()->kind, "Circle");
  EXPECT_EQ(circle.as<Circle>()->radius, 2);
  // Asking for a variant that is not held gives a null pointer, so the dereferences above depend
  // on the is<Circle>() assertion before them.
  EXPECT_EQ(circle.as<Square>(), nullptr);
  // The discriminator may stand anywhere in the object: side comes before kind here.
  EXPECT_TRUE(shapeOf(R"({"side":3,"kind":"Square"})").is<Square>());
  // The first key equal to the discriminator decides; the variant then reads the later duplicate.
  const Shape twice = shapeOf(R"({"kind":"Square","kind":"Circle","side":1})");
  ASSERT_TRUE(twice.is<Square>());
  EXPECT_EQ(twice.as<Square>()->kind, "Circle");

  struct Case {
    const char* shape;
    CodecError::Kind kind;
    const char* innermost;
  };
  // Without a kind that holds a value, the failure names the first key that does: radius in both
  // rows, as a null kind is passed over. An empty object has no such key and gives an index
  // failure. Values match by case, so circle finds nothing. Once a variant is found, its own
  // failures add a layer, as 'Circle' does for the missing radius.
  const std::vector<Case> failures = {
      {R"({"kind":"Triangle"})", CodecError::Kind::oneOf, "Couldn't deserialize oneOf for the discriminator value: Triangle"},
      {R"({"kind":"circle","radius":1})", CodecError::Kind::oneOf,
       "Couldn't deserialize oneOf for the discriminator value: circle"},
      {R"({"radius":2,"color":"red"})", CodecError::Kind::oneOf, "Couldn't deserialize oneOf for the discriminator value: radius"},
      {R"({"kind":null,"radius":2})", CodecError::Kind::oneOf, "Couldn't deserialize oneOf for the discriminator value: radius"},
      {R"({})", CodecError::Kind::index, "Index out of range: the object has no member that holds a value"},
      {R"({"kind":7})", CodecError::Kind::type, "Deserializing to 'string' failed due to: Expected a string, got an integer"},
      {R"({"kind":"Circle"})", CodecError::Kind::nullField,
       "Deserializing to 'Circle' failed due to: Tried to construct class \"Circle\" with null for non-nullable field \"radius\"."},
  };
  for (const auto& c : failures) {
    SCOPED_TRACE(c.shape);
    const CodecError e = decodeError<ShapeHolder>(std::string(R"({"shape":)") + c.shape + "}");
    // The kind is that of the innermost failure; the layers of Shape and ShapeHolder add to the
    // text but leave the kind alone.
    EXPECT_EQ(e.kind(), c.kind);
    EXPECT_EQ(e.text(), std::string("Deserializing to 'ShapeHolder' failed due to: Deserializing to 'Shape' failed due to: ") +
                            c.innermost);
  }
  // A required union built from nothing holds no variant.
  EXPECT_EQ(decodeError<ShapeHolder>("{}").text(),
            "Deserializing to 'ShapeHolder' failed due to: Tried to build class \"ShapeHolder\" but nested builder for "
            "field \"shape\" threw: Tried to construct class \"Shape\" with null for non-nullable field \"oneOf\".");
}

TEST(DecodeRules, FailureChainsReadFromTheRootInwardsAndNestedFailuresComeFirst) {
  // Each level that decodes puts its own layer in front of the failure it receives, so the root
  // type, Outer, is read first and the cause last.
  EXPECT_EQ(decodeError<Outer>(R"({"holder":{"strict":{"id":"s"}}})").text(),
            "Deserializing to 'Outer' failed due to: Deserializing to 'Holder' failed due to: "
            "Tried to construct class \"Holder\" with null for non-nullable field \"count\".");
  // The list adds a layer of its own between Outer and Holder, without saying which element
  // failed. That element also lacks strict, yet the wrong type of count is reported: values are
  // decoded as they are met, and missing members are looked for afterwards.
  EXPECT_EQ(decodeError<Outer>(R"({"holder":{"count":1,"strict":{"id":"s"}},"holders":[{"count":"1"}]})").text(),
            "Deserializing to 'Outer' failed due to: Deserializing to 'list<Holder>' failed due to: "
            "Deserializing to 'Holder' failed due to: Deserializing to 'int64' failed due to: Expected an integer, got a string");

  // Order declares a (text), b (a model with a required member), c (an enumeration): all missing.
  const CodecError nested = decodeError<Order>("{}");
  // b is reported although a is declared before it and is missing too: nested builders are
  // finished before the model checks its own members. With b given, the check goes in declaration
  // order, first a and then, once a is there, c.
  EXPECT_EQ(nested.kind(), CodecError::Kind::nestedField);
  EXPECT_EQ(nested.text(),
            "Deserializing to 'Order' failed due to: Tried to build class \"Order\" but nested builder for field \"b\" "
            "threw: Tried to construct class \"Strict\" with null for non-nullable field \"id\".");
  EXPECT_EQ(decodeError<Order>(R"({"b":{"id":"x"}})").message(), "a");
  EXPECT_EQ(decodeError<Order>(R"({"a":"x","b":{"id":"x"}})").message(), "c");
  // A nested model that arrives is decoded at once: its failure comes through the registry's layers.
  EXPECT_EQ(decodeError<Order>(R"({"a":"x","b":{}})").text(),
            "Deserializing to 'Order' failed due to: Deserializing to 'Strict' failed due to: "
            "Tried to construct class \"Strict\" with null for non-nullable field \"id\".");

  // A failed decode is returned, not thrown; the exception comes only when the value is asked for.
  const auto failed = testSerializers().decode<Outer>(R"({"holder":{}})");
  ASSERT_FALSE(failed.ok());
  EXPECT_THROW((void)failed.value(), CodecError);
}

TEST(DecodeRules, WrongJsonKindsFail) {
  // member is a whole key and value added to a Holder that is otherwise valid, so the failure can
  // come from nothing else.
  struct Case {
    const char* member;
    const char* innermost;
  };
  // A null member counts as absent, but a null inside a list is an element: it reaches the
  // element's codec, and those of string and json refuse it. This is why "tags":null decodes and
  // "tags":["a",null] does not.
  const std::vector<Case> cases = {
      {R"("Upper":1)", "Deserializing to 'string' failed due to: Expected a string, got an integer"},
      {R"("flag":"true")", "Deserializing to 'bool' failed due to: Expected a boolean, got a string"},
      {R"("strict_opt":"x")", "Deserializing to 'Strict' failed due to: Expected a JSON object, got a string"},
      {R"("tags":"x")", "Deserializing to 'list<string>' failed due to: Expected a JSON array, got a string"},
      {R"("tags":["a",null])",
       "Deserializing to 'list<string>' failed due to: Deserializing to 'string' failed due to: Expected a string, got null"},
      {R"("raws":[{},null])",
       "Deserializing to 'list<json>' failed due to: Deserializing to 'json' failed due to: Expected a JSON value, got null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    const CodecError e = decodeError<Holder>(std::string(R"({"count":1,"strict":{"id":"s"},)") + c.member + "}");
    EXPECT_EQ(e.kind(), CodecError::Kind::type);
    EXPECT_EQ(e.text(), std::string("Deserializing to 'Holder' failed due to: ") + c.innermost);
  }
  // Text that does not parse as JSON is a format failure, apart from the type failures of
  // well-formed JSON with the wrong kind of value.
  EXPECT_EQ(testSerializers().decode<Holder>("{").error().kind(), CodecError::Kind::format);
  // A null at the root has no enclosing object to be absent from, so it reaches Holder's own
  // decoding and fails there.
  EXPECT_EQ(decodeError<Holder>("null").text(), "Deserializing to 'Holder' failed due to: Expected a JSON object, got null");
}

TEST(DecodeRules, ArraysAndObjectsInEachOthersPlaceReadAsFlatSequences) {
  // An array where a model is declared is its flat key/value sequence.
  EXPECT_EQ(decodeOk<Holder>(R"({"count":1,"strict":["id","x"]})").strict->id, "x");
  // The flat form works at the root too, and the forms mix: strict is an ordinary object inside
  // the array.
  EXPECT_EQ(decodeOk<Holder>(R"(["count",1,"strict",{"id":"s"}])"), decodeOk<Holder>(kMinimalHolder));
  // The sequence is read in pairs. A lone "id" has no value after it and runs past the end, an
  // index failure; 1 in a key's place is a type failure.
  EXPECT_EQ(decodeError<Holder>(R"({"count":1,"strict":["id"]})").kind(), CodecError::Kind::index);
  EXPECT_EQ(decodeError<Holder>(R"({"count":1,"strict":[1,"x"]})").kind(), CodecError::Kind::type);
  // An object where a list is declared is the list of its keys and values in turn.
  EXPECT_EQ(decodeOk<Holder>(R"({"count":1,"strict":{"id":"s"},"tags":{"a":"b","c":null}})").tags,
            (std::vector<std::string>{"a", "b"}));
  // A key is a text, so a list of raw values takes it as one; a list of another kind fails on it.
  const Holder raws = decodeOk<Holder>(
      R"({"count":1,"strict":{"id":"s"},"raws":{"a":{"x":[1,null]},"q\"b":null,"c":2},"raws_with_nulls":{"k":[]}})");
  ASSERT_TRUE(raws.raws);
  std::vector<std::string> texts;
  for (const RawJson& r : *raws.raws) texts.push_back(r.text());
  // Keys and values alternate, so two members give four elements. The member with the null value
  // goes together with its key, while the null inside the array under x stays, being part of a raw
  // value.
  EXPECT_EQ(texts, (std::vector<std::string>{R"("a")", R"({"x":[1,null]})", R"("c")", "2"}));
  ASSERT_TRUE(raws.rawsWithNulls);
  ASSERT_EQ(raws.rawsWithNulls->size(), 2u);
  EXPECT_EQ((*raws.rawsWithNulls)[0]->text(), R"("k")");
  EXPECT_EQ((*raws.rawsWithNulls)[1]->text(), "[]");
  // The object form is not remembered: once decoded, the list is written as a plain array.
  EXPECT_NE(encode(raws).find(R"("raws":["a",{"x":[1,null]},"c",2])"), std::string::npos) << encode(raws);
  // The first element is the key a, which is no integer. The wording is "Expected int64", where a
  // string value in an integer's place gives "Expected an integer", so a check on one text does
  // not cover the other.
  EXPECT_EQ(decodeError<Holder>(R"({"count":1,"strict":{"id":"s"},"ids":{"a":1}})").text(),
            "Deserializing to 'Holder' failed due to: Deserializing to 'list<int64>' failed due to: Deserializing to "
            "'int64' failed due to: Expected int64, got a string");
}

TEST(DecodeRules, MapsKeepTheirKeyOrderAndPassNullsToTheValueType) {
  // b comes twice, around a. The later value replaces the earlier one at b's first place, so the
  // map holds two entries in the order b, a.
  const Holder h = decodeOk<Holder>(R"({"count":1,"strict":{"id":"s"},"by_id":{"b":{"text":"1"},"a":{},"b":{"text":"2"}}})");
  ASSERT_TRUE(h.byId);
  ASSERT_EQ(h.byId->size(), 2u);
  EXPECT_EQ(h.byId->entries()[0].first, "b");
  EXPECT_EQ(h.byId->entries()[0].second.text, "2");
  EXPECT_EQ(h.byId->entries()[1].first, "a");
  EXPECT_EQ(encode(h.byId->entries()[1].second), "{}");
  // A map value that is null is not dropped as a null member of a model is: it goes to the value's
  // codec, which refuses it, so this fails instead of giving an empty map.
  EXPECT_EQ(decodeError<Holder>(R"({"count":1,"strict":{"id":"s"},"by_id":{"a":null}})").kind(), CodecError::Kind::type);
}

}  // namespace
}  // namespace tarvix::testmodel
