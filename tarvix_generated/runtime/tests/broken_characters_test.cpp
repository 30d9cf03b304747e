// A broken character in a reply (a byte that is no UTF-8, a \u escape of half a surrogate pair) is read
// as U+FFFD in its own string, where simdjson alone refuses the whole reply; all else reads as it stands.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarvix/runtime/reply_parse.h"

namespace tarvix::codec {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

struct Case {
  const char* name;
  std::string written;  // the text between the quotes of a string in the reply
  std::string read;     // what the string holds once parsed
};

std::vector<Case> cases() {
  const std::string& r = kReplacement;
  return {
      {"lone high surrogate", R"(a\ud800b)", "a" + r + "b"},
      {"lone low surrogate", R"(a\udc00b)", "a" + r + "b"},
      {"high surrogate at the end", R"(cut \uD83D)", "cut " + r},
      {"low surrogate at the start", R"(\uDE00 cut)", r + " cut"},
      {"reversed pair", R"(\ude00\ud83d)", r + r},
      {"high before a pair", R"(\ud800\ud83d\ude00)", r + "\xF0\x9F\x98\x80"},
      {"high before another escape", R"(\ud800\u0041)", r + "A"},
      {"high before a plain letter", R"(\ud800u0041)", r + "u0041"},
      {"two highs", R"(\ud800\udbff)", r + r},
      {"valid pair", R"(\ud83d\ude00)", "\xF0\x9F\x98\x80"},
      {"valid pair in capitals", R"(\uD83D\uDE00)", "\xF0\x9F\x98\x80"},
      {"an escaped backslash before u", R"(\\ud800)", R"(\ud800)"},
      {"an escaped quote beside a lone half", R"(\"\ud800\")", "\"" + r + "\""},
      {"invalid byte", "na\xFFme", "na" + r + "me"},
      {"stray continuation byte", "a\x80" "b", "a" + r + "b"},
      {"overlong slash in two bytes", "a\xC0\xAF" "b", "a" + r + r + "b"},
      {"overlong slash in three bytes", "a\xE0\x80\xAF" "b", "a" + r + r + r + "b"},
      {"surrogate written in UTF-8", "a\xED\xA0\x80" "b", "a" + r + r + r + "b"},
      {"beyond U+10FFFF", "a\xF4\x90\x80\x80" "b", "a" + r + r + r + r + "b"},
      {"lead byte F5", "a\xF5\x80" "b", "a" + r + r + "b"},
      {"three-byte sequence cut at the end", "euro \xE2\x82", "euro " + r},
      {"four-byte sequence cut at the end", "smile \xF0\x9F\x98", "smile " + r},
      {"four-byte sequence cut before a letter", "\xF0\x9F" "a", r + "a"},
      {"valid multibyte text", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"plain escapes", R"(\n\t\/\u00e9)", "\n\t/\xC3\xA9"},
  };
}

// The reply `{"<written>":1,"member":"<written>","other":"kept \ud83d\ude00","list":[1,2,3]}`, read by both
// entry points.
TEST(BrokenCharacters, AreReadAsReplacementCharactersInTheirOwnStringOnly) {
  simdjson::dom::parser parser;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const std::string reply = R"({")" + c.written + R"(":1,"member":")" + c.written +
                              R"(","other":"kept \ud83d\ude00","list":[1,2,3]})";
    for (const bool padded : {false, true}) {
      SCOPED_TRACE(padded ? "padded" : "plain");
      simdjson::dom::element root;
      const simdjson::padded_string copy(reply);
      const auto error = padded ? parsePaddedReply(parser, copy, root) : parseReply(parser, reply, root);
      ASSERT_EQ(error, simdjson::SUCCESS) << simdjson::error_message(error);
      simdjson::dom::object object;
      ASSERT_EQ(root.get_object().get(object), simdjson::SUCCESS);
      std::string_view member;
      ASSERT_EQ(object["member"].get_string().get(member), simdjson::SUCCESS);
      EXPECT_EQ(member, c.read);
      std::int64_t one = 0;
      EXPECT_EQ(object[c.read].get_int64().get(one), simdjson::SUCCESS);
      EXPECT_EQ(one, 1);
      std::string_view other;
      ASSERT_EQ(object["other"].get_string().get(other), simdjson::SUCCESS);
      EXPECT_EQ(other, "kept \xF0\x9F\x98\x80");
      simdjson::dom::array list;
      ASSERT_EQ(object["list"].get_array().get(list), simdjson::SUCCESS);
      EXPECT_EQ(list.size(), 3u);
    }
  }
  // What is not JSON for another reason stays refused, and a text without a broken character is left alone.
  for (const std::string reply : {R"({"a":"\x"})", R"({"a":"\u12"})", R"({"a":"\ud800\uzzzz"})", R"({"a":"open)",
                                  "{\"a\":1,\xFF}", "{\"a\":\"\xFF"}) {
    SCOPED_TRACE(reply);
    simdjson::dom::element root;
    EXPECT_NE(parseReply(parser, reply, root), simdjson::SUCCESS);
  }
  for (const std::string sound : {R"({"a":"\ud83d\ude00 \\ud800 \"x\""})", "{\"a\":\"\xC3\xA9\"}", "[]"}) {
    EXPECT_FALSE(brokenCharactersReplaced(sound)) << sound;
  }
  EXPECT_EQ(brokenCharactersReplaced("{\"a\":\"\\ud800\xFF\"}"), "{\"a\":\"\\ufffd" + kReplacement + "\"}");
}

// A broken character beside a number beyond what the parser holds: both are mended, in either order.
TEST(BrokenCharacters, BesideANumberBeyondRangeAreMendedBoth) {
  simdjson::dom::parser parser;
  for (const std::string reply : {R"({"big":18446744073709551616,"name":"a\ud800"})",
                                  "{\"name\":\"a\xFF\",\"big\":18446744073709551616}",
                                  "{\"name\":\"a\\udfff\",\"big\":1e400,\"text\":\"b\xC0\"}"}) {
    SCOPED_TRACE(reply);
    simdjson::dom::element root;
    ASSERT_EQ(parseReply(parser, reply, root), simdjson::SUCCESS);
    std::string_view name;
    ASSERT_EQ(root["name"].get_string().get(name), simdjson::SUCCESS);
    EXPECT_EQ(name, "a" + kReplacement);
  }
}

}  // namespace
}  // namespace tarvix::codec
