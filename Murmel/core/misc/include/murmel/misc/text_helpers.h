#pragma once
// Small text helpers shared by tweet texts, search filters, media file names and settings labels. All are
// pure. Texts are UTF-8; "character" means one Unicode code point.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace murmel {

// "&amp;" -> "&", then "&lt;" -> "<", then "&gt;" -> ">", in three passes in this order (the service
// escapes only these three; "&amp;lt;" therefore ends as "<"). Other entities stay as they are.
[[nodiscard]] std::string parseHtmlEntities(std::string_view text);

// `text` without the first symbol (in `symbols` order) that it starts with; unchanged when none fits.
[[nodiscard]] std::string removePrependedSymbol(std::string_view text,
                                                const std::vector<std::string>& symbols);

// "" stays ""; a text that is only one of `symbols` gives none; a text starting with one of them stays as
// it is; anything else gets `prefix` in front. A lone "@" or "#" typed into a filter so adds nothing.
[[nodiscard]] std::optional<std::string> prependIfMissing(std::string_view text, std::string_view prefix,
                                                          const std::vector<std::string>& symbols);

// With `trim` set, removes one trailing white-space character (see isTrimmableSpace); otherwise, or when
// the text does not end in one, returns it unchanged.
[[nodiscard]] std::string trimOne(std::string_view text, bool trim);

// The white space trimOne removes: U+0009-000D, U+0020, U+0085, U+00A0, U+1680, U+2000-200A, U+2028,
// U+2029, U+202F, U+205F, U+3000 and U+FEFF.
[[nodiscard]] bool isTrimmableSpace(char32_t c) noexcept;

// `text` without the white space of isTrimmableSpace at both ends; broken UTF-8 is never taken for it.
[[nodiscard]] std::string_view trimSpace(std::string_view text) noexcept;

// The part after the last "/" and before the last "?" ("https://a/b/photo.jpg?name=orig" -> "photo.jpg");
// none when that "?" comes before that "/".
[[nodiscard]] std::optional<std::string> filenameFromUrl(std::string_view url);

// "1:15" for 75 s, "5:03" for 5 min 3 s: whole minutes, ":", the seconds of the minute as two digits.
[[nodiscard]] std::string prettyPrintDuration(std::chrono::milliseconds duration);

// "59 seconds" under a minute, else "1:30 minutes", "61:00 minutes" (no hours).
[[nodiscard]] std::string prettyPrintDurationDifference(std::chrono::milliseconds duration);

// "#ff0080" from an ARGB value; with `displayOpacity` "#ff0080 · 100%" (the alpha as a whole percentage,
// rounded down) or "transparent" when the alpha is zero.
[[nodiscard]] std::string colorValueToDisplayHex(std::uint32_t argb, bool displayOpacity = true);

}  // namespace murmel
