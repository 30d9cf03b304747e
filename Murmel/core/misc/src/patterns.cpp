#include "murmel/misc/patterns.h"

#include <unicode/regex.h>
#include <unicode/utext.h>

#include <stdexcept>

namespace murmel {
namespace {

// The white space of the web client's \s, spelled out: ICU's \s is a different set.
#define MURMEL_JS_SPACE R"(\t\n\u000B\f\r \u00A0\u1680\u2000-\u200A\u2028\u2029\u202F\u205F\u3000\uFEFF)"
// The web client's \w is ASCII even in Unicode mode; ICU's is not.
#define MURMEL_JS_WORD "A-Za-z0-9_"
// Preceded by a non-letter, or at the start. The client writes this as `(?<=[^\p{L}]+|_|^)`; ICU needs a
// bounded look-behind, and one non-letter before the sign is the same condition ("_" is one too).
#define MURMEL_AFTER_NON_LETTER R"((?<=[^\p{L}]|^))"

constexpr const char* kHtmlTag = R"((?<=>)([)" MURMEL_JS_WORD MURMEL_JS_SPACE R"(]+)(?=</))";
constexpr const char* kWhitespace = "[" MURMEL_JS_SPACE "]";
// The client matched the surrogate pairs D83C-D83E followed by a low surrogate: U+1F000 to U+1FBFF.
constexpr const char* kEmoji = R"((\u00A9|\u00AE|[\u2000-\u3300]|[\x{1F000}-\x{1FBFF}]))";
constexpr const char* kUrl =
    R"(((https?:www\.)|(https?://)|(www\.))[-a-zA-Z0-9@:%._+~#=]{1,256}\.[a-zA-Z0-9]{1,6}(/[-a-zA-Z0-9()@:%_+.~#?&/=]*)?)";
constexpr const char* kMention = MURMEL_AFTER_NON_LETTER "(@{1}[" MURMEL_JS_WORD "]+)";
// "." of the client stops at line terminators only.
constexpr const char* kHashtag = MURMEL_AFTER_NON_LETTER
    R"((?=[^\n\r\u2028\u2029]{2,140})(#|\uFF03){1}([0-9_\p{L}]*[_\p{L}][0-9_\p{L}]*))";

#undef MURMEL_JS_SPACE
#undef MURMEL_JS_WORD
#undef MURMEL_AFTER_NON_LETTER

struct UTextCloser {
  void operator()(UText* text) const { utext_close(text); }
};

}  // namespace

struct Pattern::Compiled {
  std::unique_ptr<icu::RegexPattern> regex;
};

Pattern::Pattern(std::string_view icuPattern, std::uint32_t flags) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError parseError{};
  const uint32_t icuFlags = (flags & caseInsensitive) ? UREGEX_CASE_INSENSITIVE : 0;
  pattern_ = std::make_unique<Compiled>();
  pattern_->regex.reset(
      icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(icu::StringPiece(
                                     icuPattern.data(), static_cast<int32_t>(icuPattern.size()))),
                                 icuFlags, parseError, status));
  if (U_FAILURE(status)) {
    throw std::invalid_argument(std::string("bad pattern (") + u_errorName(status) + ") at offset " +
                                std::to_string(parseError.offset) + ": " + std::string(icuPattern));
  }
}

Pattern::~Pattern() = default;

std::vector<PatternMatch> Pattern::find(std::string_view text, std::size_t limit) const {
  std::vector<PatternMatch> matches;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UText, UTextCloser> utext(
      utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
  if (U_FAILURE(status)) throw std::runtime_error(std::string("cannot read text: ") + u_errorName(status));
  std::unique_ptr<icu::RegexMatcher> matcher(pattern_->regex->matcher(status));
  if (U_FAILURE(status)) throw std::runtime_error(std::string("cannot match: ") + u_errorName(status));
  matcher->reset(utext.get());
  while (matches.size() < limit && matcher->find(status) && U_SUCCESS(status)) {
    PatternMatch match;
    // With UTF-8 input ICU's native indexes are byte offsets.
    match.start = static_cast<std::size_t>(matcher->start64(status));
    match.end = static_cast<std::size_t>(matcher->end64(status));
    for (int32_t group = 0; group <= matcher->groupCount(); ++group) {
      const int64_t begin = matcher->start64(group, status);
      const int64_t end = matcher->end64(group, status);
      if (begin < 0 || end < begin) {
        match.groups.emplace_back(std::nullopt);
      } else {
        match.groups.emplace_back(
            std::string(text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin))));
      }
    }
    matches.push_back(std::move(match));
  }
  if (U_FAILURE(status)) throw std::runtime_error(std::string("matching failed: ") + u_errorName(status));
  return matches;
}

bool Pattern::hasMatch(std::string_view text) const {
  return !find(text, 1).empty();
}

std::optional<PatternMatch> Pattern::firstMatch(std::string_view text) const {
  auto matches = find(text, 1);
  if (matches.empty()) return std::nullopt;
  return std::move(matches.front());
}

std::vector<PatternMatch> Pattern::allMatches(std::string_view text) const {
  return find(text, SIZE_MAX);
}

const Pattern& htmlTagRegex() {
  static const Pattern pattern(kHtmlTag, Pattern::none);
  return pattern;
}

const Pattern& whitespaceRegex() {
  static const Pattern pattern(kWhitespace, Pattern::none);
  return pattern;
}

const Pattern& emojiRegex() {
  static const Pattern pattern(kEmoji, Pattern::none);
  return pattern;
}

const Pattern& urlRegex() {
  static const Pattern pattern(kUrl, Pattern::none);
  return pattern;
}

const Pattern& mentionRegex() {
  static const Pattern pattern(kMention, Pattern::caseInsensitive);
  return pattern;
}

const Pattern& hashtagRegex() {
  static const Pattern pattern(kHashtag, Pattern::caseInsensitive);
  return pattern;
}

}  // namespace murmel
