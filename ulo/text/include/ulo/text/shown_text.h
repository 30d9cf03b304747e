#pragma once
// How much of a text from outside (a post, a name, a profile text) a view lays out.
//
// Pango lays a label's text out whole, on the main thread, however long it is: a text of a megabyte kept
// the window busy for minutes and one of 50 MB took gigabytes. And it looks for a line's last word break
// over the rest of an unbroken run on every line it wraps, so a word of n characters costs n² (a word of
// 25,000 characters took over a second on every resize). A view therefore lays out at most
// kShownGraphemes characters, more than the longest post the service takes (25,000), and a run of more
// than kUnbrokenRun characters without a place to break gets one (a zero-width space) where a character
// ends.

#include <cstddef>
#include <string>
#include <string_view>

namespace ulo {

// Characters as a person counts them (grapheme clusters), and code points, which bound the memory of
// a cluster of many marks.
inline constexpr std::size_t kShownGraphemes = 30'000;
inline constexpr std::size_t kShownCodePoints = 120'000;
// Long enough that a real text (a long link written out, a word in a script without spaces) is copied as
// it came; short enough that the search over a run costs little.
inline constexpr std::size_t kUnbrokenRun = 1'000;
// A plain label's bound. Labels show names, handles, a list's name or description: texts far shorter
// than a post (posts are shown as tweet texts). GTK measures a wrapping label at its narrowest as well,
// a line for each character, which costs as much as a thousand lines.
inline constexpr std::size_t kLabelGraphemes = 500;
inline constexpr std::size_t kLabelCodePoints = 2'000;

// How much of a text is shown: its first `bytes` bytes, `graphemes` characters of `codePoints` code points.
struct ShownPart {
  std::size_t bytes = 0;
  std::size_t graphemes = 0;
  std::size_t codePoints = 0;
};

// The part of `text` shown when at most `graphemes` characters of at most `codePoints` code points are
// left to show: all of it, or as many characters as fit, cut where a character ends (never inside one,
// nor inside a UTF-8 sequence).
[[nodiscard]] ShownPart shownPart(std::string_view text, std::size_t graphemes = kShownGraphemes,
                                  std::size_t codePoints = kShownCodePoints);

// `text` with a zero-width space wherever kUnbrokenRun characters passed with no place to break a
// line. `run` is the length of the run `text` continues (the text before it, in the same paragraph)
// and becomes the length of the run it leaves open.
[[nodiscard]] std::string withLineBreaks(std::string_view text, std::size_t& run);

// The text as a view lays it out: cut (with an ellipsis) as `shownPart` says, runs broken.
[[nodiscard]] std::string shownText(std::string_view text, std::size_t graphemes = kShownGraphemes,
                                    std::size_t codePoints = kShownCodePoints);

}  // namespace ulo
