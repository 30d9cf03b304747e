/*
 * Checks the list converter base class through a small concrete subclass. The subclass handles one
 * element in each direction, while the base class handles the array around the elements and
 * refuses input of another shape. JSON text goes through a simdjson parser on the way in and
 * Boost.JSON on the way out.
 */
#include "murmel/misc/built_list_converter.h"

#include <gtest/gtest.h>

#include <string>

namespace murmel {
namespace {

struct Entry {
  std::string id;
  bool enabled = false;
  bool operator==(const Entry&) const = default;
};

class EntriesConverter final : public BuiltListConverter<Entry> {
 protected:
  Entry readElement(simdjson::dom::object object) const override {
    std::string_view id;
    bool enabled = false;
    // A missing key and a value of the wrong type both arrive as an error code, so one check
    // covers both.
    if (object["id"].get(id) != simdjson::SUCCESS || object["enabled"].get(enabled) != simdjson::SUCCESS) {
      throw std::invalid_argument("bad entry");
    }
    return Entry{std::string(id), enabled};
  }
  boost::json::value writeElement(const Entry& e) const override {
    return boost::json::object{{"id", e.id}, {"enabled", e.enabled}};
  }
};

simdjson::dom::element parse(simdjson::dom::parser& parser, const std::string& text) {
  // The element points into the parser's memory: it is valid only while the parser lives and until
  // its next parse.
  return parser.parse(text);
}

TEST(BuiltListConverter, RoundTripsAList) {
  const EntriesConverter converter;
  const std::vector<Entry> entries = {{"home", true}, {"lists", false}};
  const std::string text = boost::json::serialize(converter.toJson(entries));
  // Comparing text works because a Boost.JSON object keeps its keys in insertion order.
  EXPECT_EQ(text, R"([{"id":"home","enabled":true},{"id":"lists","enabled":false}])");
  simdjson::dom::parser parser;
  EXPECT_EQ(converter.fromJson(parse(parser, text)), entries);
  EXPECT_TRUE(converter.fromJson(parse(parser, "[]")).empty());
}

TEST(BuiltListConverter, RefusesWhatIsNotAListOfObjects) {
  const EntriesConverter converter;
  simdjson::dom::parser parser;
  // The last text starts with a good entry: one bad element refuses the whole list.
  for (const char* text : {R"({"id":"home"})", "null", "3", R"([{"id":"home","enabled":true}, "home"])"}) {
    EXPECT_THROW((void)converter.fromJson(parse(parser, text)), std::invalid_argument) << text;
  }
  simdjson::dom::element root = parse(parser, R"({"other":[]})");
  EXPECT_THROW((void)converter.fromJson(root["entries"]), std::invalid_argument);  // an absent value
}

}  // namespace
}  // namespace murmel
