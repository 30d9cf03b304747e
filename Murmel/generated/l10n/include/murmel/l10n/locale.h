#pragma once
// Locales and locale names: building a name from a locale, the canonical, short and replaced forms,
// the rule that finds a known name for a wanted one, reading the system's locale, and choosing one of
// the supported locales for a wanted one.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace murmel::l10n {

struct Locale {
  std::string languageCode;
  std::optional<std::string> scriptCode;
  std::optional<std::string> countryCode;

  friend bool operator==(const Locale&, const Locale&) = default;
};

// "de", "zh_CN", "zh_Hant_TW" (then canonicalised); a present but empty country code is left out.
[[nodiscard]] std::string localeName(const Locale& locale);

// "C" → "en_ISO"; "de-at" → "de_AT"; names of at most four characters, and names without a separator
// after their first two or three letters, stay.
[[nodiscard]] std::string canonicalizedLocale(std::string_view name);
// The language part in lower case: "de_AT" → "de"; "invalid" → "in".
[[nodiscard]] std::string shortLocale(std::string_view name);
// The other code of a renamed language (iw/he, fil/tl, id/in, no/nb); any other name stays.
[[nodiscard]] std::string replacedLocale(std::string_view name);

// The first known of: the name, its canonical form, its short form, and the replaced forms of the
// name, of its short form and of its canonical form; then "fallback". None when nothing is known.
[[nodiscard]] std::optional<std::string> resolveLocaleName(
    std::string_view name, const std::function<bool(std::string_view)>& known);

// A POSIX locale ("de_AT.UTF-8@euro", "zh_TW", "C") or a tag with hyphens ("zh-Hant-TW"), with
// retired codes mapped to their current ones ("in" → "id", "iw" → "he", "DD" → "DE", ...).
[[nodiscard]] Locale parseLocale(std::string_view text);

// The user's preferred locale for messages (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), "C" when unset.
[[nodiscard]] Locale systemLocale();

// The supported locale to show for a wanted one: the same language (a renamed language counts as the
// same: nb finds no) and region, else the first of the same language, else the first of the same
// region, else the first supported locale.
[[nodiscard]] Locale resolveSupportedLocale(const Locale& wanted, std::span<const Locale> supported);

}  // namespace murmel::l10n
