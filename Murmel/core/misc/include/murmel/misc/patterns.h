#pragma once
// The regular expressions of tweet text analysis, compiled once on first use (ICU). They find the same
// things as the service's web client does: ASCII word characters where it uses \w, its white-space set
// where it uses \s, whole code points where it matched surrogate pairs.
//
//   for (const PatternMatch& m : mentionRegex().allMatches(text)) use(m.text());
//
// Offsets are byte offsets into the UTF-8 text. Safe to use from any thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace murmel {

struct PatternMatch {
  std::size_t start = 0;  // byte offset of the whole match
  std::size_t end = 0;
  // Group 0 is the whole match; a group that took no part is none.
  std::vector<std::optional<std::string>> groups;

  [[nodiscard]] const std::string& text() const { return *groups.front(); }
};

class Pattern {
 public:
  enum Flags : std::uint32_t { none = 0, caseInsensitive = 1 };

  // An ICU pattern; throws std::invalid_argument when ICU refuses it.
  Pattern(std::string_view icuPattern, std::uint32_t flags);
  ~Pattern();
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;

  [[nodiscard]] bool hasMatch(std::string_view text) const;
  [[nodiscard]] std::optional<PatternMatch> firstMatch(std::string_view text) const;
  [[nodiscard]] std::vector<PatternMatch> allMatches(std::string_view text) const;

 private:
  std::vector<PatternMatch> find(std::string_view text, std::size_t limit) const;
  struct Compiled;  // the ICU pattern
  std::unique_ptr<Compiled> pattern_;
};

// The source application's name inside a tweet's "source" link: group 1 of the text between ">" and "</".
[[nodiscard]] const Pattern& htmlTagRegex();
// One white-space character.
[[nodiscard]] const Pattern& whitespaceRegex();
// One emoji-like character, counted in a tweet's length.
[[nodiscard]] const Pattern& emojiRegex();
// A link ("https://...", "http:www...", "www..."), counted in a tweet's length.
[[nodiscard]] const Pattern& urlRegex();
// "@name" after a non-letter or at the start (group 1).
[[nodiscard]] const Pattern& mentionRegex();
// "#tag" or "＃tag" after a non-letter or at the start: group 1 the sign, group 2 the tag.
[[nodiscard]] const Pattern& hashtagRegex();

}  // namespace murmel
