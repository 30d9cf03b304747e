// The decoder reads simdjson's parsed document straight off its tape (decode.h, decode.cpp), a layout
// simdjson keeps to itself and may change in any release. These tests hold the walk over the tape to
// simdjson's own reading of the same document, so that a simdjson whose tape differs fails here rather
// than decoding replies wrongly.

#include <gtest/gtest.h>

#include <simdjson.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tarvix/runtime/decode.h"

namespace tarvix::codec {
namespace {

using simdjson::dom::element_type;

// Every kind of value, nested, with texts that need escapes, hold a zero byte or run long.
std::string sampleDocument() {
  return R"({"int":1,"negative":-2,"big":18446744073709551615,"real":1.5,"yes":true,"no":false,"none":null,)"
         R"("text":"plain","escaped":"quote \" zero \u0000 end","empty":"",)"
         R"("list":[1,"x",[],{},[{"deep":[2.5,null,-7]}],true],"object":{},)"
         R"("long":")" +
         std::string(300, 'w') + R"(","\u00fcnicode key":"\u00fcn\u00efcode","last":{"a":{"b":{"c":[]}}}})";
}

// The place of an element on its document's tape.
std::size_t placeOf(const element& e) { return Tape::of(e).json_index; }

// Walks `onTape` with the decoder's tape helpers and `dom` with simdjson's own iterators, and fails on
// the first difference. `texts` gathers the tape places of every key and string in document order.
void compare(const element& onTape, const element& dom, std::vector<std::size_t>& texts) {
  ASSERT_EQ(onTape.type(), dom.type());
  const simdjson::dom::document* doc = Tape::of(onTape).doc;
  switch (dom.type()) {
    case element_type::OBJECT: {
      const TapeSpan span = spanOf(onTape);
      const simdjson::dom::object object = asObject(dom);
      // The opening word holds the count of members beside the place past the closing word.
      EXPECT_EQ((span.tape[span.first - 1] >> 32) & simdjson::internal::JSON_COUNT_MASK, object.size());
      EXPECT_EQ(static_cast<char>(span.tape[span.end] >> 56), '}');
      std::vector<std::pair<std::string_view, element>> fields;
      for (const auto field : object) fields.emplace_back(field.key, field.value);
      std::size_t at = 0;
      forEachObjectMember(onTape, [&](std::string_view key, const simdjson::dom::document* in, std::size_t value) {
        ASSERT_LT(at, fields.size());
        EXPECT_EQ(key, fields[at].first);
        texts.push_back(value - 1);
        compare(Tape::at(in, value), fields[at].second, texts);
        ++at;
      });
      EXPECT_EQ(at, fields.size());
      break;
    }
    case element_type::ARRAY: {
      const TapeSpan span = spanOf(onTape);
      const simdjson::dom::array array = asArray(dom);
      EXPECT_EQ((span.tape[span.first - 1] >> 32) & simdjson::internal::JSON_COUNT_MASK, array.size());
      EXPECT_EQ(static_cast<char>(span.tape[span.end] >> 56), ']');
      std::vector<element> items;
      for (const element item : array) items.push_back(item);
      std::size_t at = 0;
      forEachArrayElement(onTape, [&](const element& e) {
        ASSERT_LT(at, items.size());
        compare(e, items[at], texts);
        ++at;
      });
      EXPECT_EQ(at, items.size());
      break;
    }
    case element_type::STRING:
      EXPECT_EQ(textAt(doc, placeOf(onTape)), asString(dom));
      texts.push_back(placeOf(onTape));
      break;
    default:
      // Numbers take two words, the others one: a wrong step lands on another value above.
      EXPECT_EQ(simdjson::to_string(onTape), simdjson::to_string(dom));
      EXPECT_EQ(pastValue(doc->tape.get(), placeOf(onTape)),
                placeOf(onTape) + (dom.is_number() ? 2 : 1));
      break;
  }
}

TEST(SimdjsonTape, TheDecodersWalkReadsWhatSimdjsonReads) {
  simdjson::dom::parser parser;
  const simdjson::padded_string json(sampleDocument());
  simdjson::dom::element root;
  ASSERT_EQ(parser.parse(json).get(root), simdjson::SUCCESS);
  std::vector<std::size_t> texts;
  compare(Tape::at(Tape::of(root).doc, placeOf(root)), root, texts);
  // The walk came back to the end: the root word after the document's last value.
  const simdjson::dom::document* doc = Tape::of(root).doc;
  EXPECT_EQ(static_cast<char>(doc->tape[pastValue(doc->tape.get(), placeOf(root))] >> 56), 'r');
}

// Copies of a shared model are compared as one run of the string buffer (decode.cpp, sameAs): a value's
// texts stand one after the other in document order, each as its length, its bytes and a zero.
TEST(SimdjsonTape, TextsLieOneAfterAnotherOnTheStringBuffer) {
  simdjson::dom::parser parser;
  const simdjson::padded_string json(sampleDocument());
  simdjson::dom::element root;
  ASSERT_EQ(parser.parse(json).get(root), simdjson::SUCCESS);
  std::vector<std::size_t> texts;
  compare(root, root, texts);
  const simdjson::dom::document* doc = Tape::of(root).doc;
  const auto offset = [&](std::size_t place) { return doc->tape[place] & simdjson::internal::JSON_VALUE_MASK; };
  ASSERT_FALSE(texts.empty());
  for (std::size_t i = 0; i + 1 < texts.size(); ++i) {
    const std::string_view text = textAt(doc, texts[i]);
    EXPECT_EQ(doc->string_buf[offset(texts[i]) + sizeof(std::uint32_t) + text.size()], 0) << text;
    EXPECT_EQ(offset(texts[i + 1]), offset(texts[i]) + sizeof(std::uint32_t) + text.size() + 1) << text;
  }
}

}  // namespace
}  // namespace tarvix::codec
