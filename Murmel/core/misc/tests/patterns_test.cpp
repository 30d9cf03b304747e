#include "murmel/misc/patterns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace murmel {
namespace {

std::vector<std::string> texts(const Pattern& pattern, const std::string& text, std::size_t group = 0) {
  std::vector<std::string> out;
  for (const PatternMatch& m : pattern.allMatches(text)) out.push_back(m.groups.at(group).value_or("<none>"));
  return out;
}

using Texts = std::vector<std::string>;

struct Case {
  std::string text;
  Texts found;
};

TEST(MentionRegex, FindsMentionsAfterNonLetters) {
  const std::vector<Case> cases = {
      {"@ada hello", {"@ada"}},
      {"hi @bob and @al_1!", {"@bob", "@al_1"}},
      {"mail a@b.com", {}},    // a letter before the sign
      {"x_@y", {"@y"}},        // "_" is not a letter
      {"中@abc", {}},          // neither is it after a letter of another script
      {"，@abc", {"@abc"}},    // but after punctuation of any script
      {"@ada@bob", {"@ada"}},  // "a" before the second sign
      {"@Ünal", {}},           // names are ASCII words
      {"(@ADA)", {"@ADA"}},
      {"@", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(texts(mentionRegex(), c.text), c.found) << c.text;
}

TEST(HashtagRegex, FindsTagsWithEitherSign) {
  const std::vector<Case> cases = {
      {"#tag", {"#tag"}}, {"see #one and ＃日本語", {"#one", "＃日本語"}},
      {"#123", {}},  // needs a letter or "_"
      {"#1a2", {"#1a2"}}, {"#_", {"#_"}},
      {"a#tag", {}},      {"#", {}},
      {"#a", {"#a"}},  // two characters from the sign on
      {"x #ü-y", {"#ü"}},
  };
  for (const auto& c : cases) EXPECT_EQ(texts(hashtagRegex(), c.text), c.found) << c.text;
  const auto match = hashtagRegex().firstMatch("so ＃Ruby");
  ASSERT_TRUE(match);
  EXPECT_EQ(match->groups.at(1), "＃");
  EXPECT_EQ(match->groups.at(2), "Ruby");
  EXPECT_EQ(match->start, 3u);  // byte offsets
  EXPECT_EQ(match->end, 3u + 3u + 4u);
}

TEST(EmojiRegex, CountsWholeCodePoints) {
  const std::vector<Case> cases = {
      {"©®", {"©", "®"}},
      {"ok 😀👍🏽", {"😀", "👍", "🏽"}},
      {"🤖 🧠", {"🤖", "🧠"}},  // U+1F916 and U+1F9E0, from the third surrogate block
      {"\u2014 \u3300 \u3301", {"\u2014", "\u3300"}},
      {"🪀", {"🪀"}},  // U+1FA80
      {"plain text", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(texts(emojiRegex(), c.text), c.found) << c.text;
}

TEST(UrlRegex, FindsLinks) {
  const std::vector<Case> cases = {
      {"see https://x.com/a?b=1 now", {"https://x.com/a?b=1"}},
      {"http://example.org", {"http://example.org"}},
      {"www.example.com/path", {"www.example.com/path"}},
      {"https:www.example.org", {"https:www.example.org"}},
      {"no links here.", {}},
      {"HTTPS://EXAMPLE.COM", {}},  // case-sensitive
  };
  for (const auto& c : cases) EXPECT_EQ(texts(urlRegex(), c.text), c.found) << c.text;
}

TEST(HtmlTagRegex, FindsTheSourceName) {
  EXPECT_EQ(
      texts(htmlTagRegex(), R"(<a href="https://mobile.twitter.com" rel="nofollow">Twitter Web App</a>)", 1),
      Texts{"Twitter Web App"});
  EXPECT_EQ(texts(htmlTagRegex(), R"(<a href="x">Tweetbot für iOS</a>)", 1),
            Texts{});  // word characters are ASCII
  EXPECT_EQ(texts(htmlTagRegex(), "plain"), Texts{});
}

TEST(WhitespaceRegex, UsesTheClientsSet) {
  EXPECT_TRUE(whitespaceRegex().hasMatch("a\u000bb"));
  EXPECT_TRUE(whitespaceRegex().hasMatch("a\ufeffb"));
  EXPECT_TRUE(whitespaceRegex().hasMatch("a\u3000b"));
  EXPECT_FALSE(whitespaceRegex().hasMatch("a\u0085b"));  // not white space for the client
  EXPECT_FALSE(whitespaceRegex().hasMatch("a\u200bb"));
  EXPECT_FALSE(whitespaceRegex().hasMatch(""));
}

TEST(Pattern, RefusesABadPattern) {
  EXPECT_THROW(Pattern("(unclosed", Pattern::none), std::invalid_argument);
}

}  // namespace
}  // namespace murmel
