/*
 * Turns locale text into names and Locale values and picks the best known match for them. System
 * text goes through parseLocale, and its result can be matched by resolveSupportedLocale;
 * catalogue names are searched by resolveLocaleName, which tries looser and looser forms. The
 * saved desktop language is one process-wide value that systemLocale prefers once it is set.
 * saveDesktopLanguage therefore has to run before LANGUAGE is changed.
 */
#include "murmel/l10n/locale.h"

#include "desktop_language.h"
#include "murmel/ascii/ascii.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <utility>

namespace murmel::l10n {
namespace {

std::string lower(std::string_view s) { return ascii::toLower(s); }

std::string upper(std::string_view s) { return ascii::toUpper(s); }

bool isSeparator(char c) {
  return c == '-' || c == '_';
}

// The separator after the language part: at index 2, else at index 3, else none.
std::optional<std::size_t> separatorIndex(std::string_view name) {
  if (name.size() > 2 && isSeparator(name[2])) return 2;
  if (name.size() > 3 && isSeparator(name[3])) return 3;
  return std::nullopt;
}

// Read in both directions by replacedLocale, so a code may appear in only one pair.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kRenamedLanguages{
    {{"iw", "he"}, {"fil", "tl"}, {"id", "in"}, {"no", "nb"}}};

// Read from left to right only: the left code is replaced by the right one and never the reverse.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kRetiredLanguages{
    {{"in", "id"}, {"iw", "he"}, {"ji", "yi"}}};
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kRetiredCountries{
    {{"BU", "MM"}, {"DD", "DE"}, {"FX", "FR"}, {"TP", "TL"}, {"YD", "YE"}, {"ZR", "CD"}}};

// Compares exactly, so the caller fixes the case first: lower for languages, upper for countries.
// A code not in the table comes back unchanged.
template <std::size_t N>
std::string mapped(const std::array<std::pair<std::string_view, std::string_view>, N>& table,
                   std::string code) {
  for (const auto& [from, to] : table) {
    if (code == from) return std::string(to);
  }
  return code;
}

bool sameLanguage(std::string_view wanted, std::string_view supported) {
  return wanted == supported || replacedLocale(wanted) == supported;
}

bool isAlpha(std::string_view s) {
  // all_of is true for an empty range, so emptiness is ruled out first.
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](char c) { return ascii::isAlpha(c); });
}

}  // namespace

std::string localeName(const Locale& locale) {
  std::string name = locale.languageCode;
  // An empty country code drops the script too: zh with Hant and "" gives "zh", while zh with Hant
  // and no country gives "zh_Hant".
  if (!(locale.countryCode && locale.countryCode->empty())) {
    if (locale.scriptCode) name += "_" + *locale.scriptCode;
    if (locale.countryCode) name += "_" + *locale.countryCode;
  }
  return canonicalizedLocale(name);
}

std::string canonicalizedLocale(std::string_view name) {
  if (name == "C") return "en_ISO";
  if (name.size() <= 4) return std::string(name);
  const auto sep = separatorIndex(name);
  if (!sep) return std::string(name);
  std::string rest(name.substr(*sep + 1));
  // Only a short remainder is taken as a region: "de-at" becomes "de_AT". In "zh-Hant-TW" the
  // remainder "Hant-TW" is kept as it is, giving "zh_Hant-TW".
  if (rest.size() < 4) rest = upper(rest);
  return std::string(name.substr(0, *sep)) + "_" + rest;
}

std::string shortLocale(std::string_view name) {
  if (name == "invalid") return "in";
  if (name.size() < 2) return std::string(name);
  if (const auto sep = separatorIndex(name)) return lower(name.substr(0, *sep));
  // Long names without a separator, such as "fallback", keep their case.
  if (name.size() > 3) return std::string(name);
  return lower(name);
}

std::string replacedLocale(std::string_view name) {
  for (const auto& [a, b] : kRenamedLanguages) {
    if (name == a) return std::string(b);
    if (name == b) return std::string(a);
  }
  return std::string(name);
}

// Candidates run from exact to loose, and the first known one wins. With only "no" known, "nb_NO"
// fails as itself and as "nb", then succeeds when the short form is replaced by "no".
// replacedLocale compares whole names, so "nb_NO" itself has no replacement.
std::optional<std::string> resolveLocaleName(std::string_view name,
                                             const std::function<bool(std::string_view)>& known) {
  const std::string canonical = canonicalizedLocale(name);
  const std::string shortName = shortLocale(name);
  for (std::string candidate :
       {std::string(name), canonical, shortName, replacedLocale(name), replacedLocale(shortName),
        replacedLocale(canonical), std::string("fallback")}) {
    if (known(candidate)) return candidate;
  }
  return std::nullopt;
}

Locale parseLocale(std::string_view text) {
  text = text.substr(0, text.find_first_of(".@"));  // codeset and modifier say nothing about language
  // This result has no country, so unless "C" itself is supported, resolveSupportedLocale ends at
  // the first supported locale.
  if (text.empty() || text == "C" || text == "POSIX") return Locale{"C", std::nullopt, std::nullopt};
  Locale locale;
  std::size_t start = 0;
  // The last piece sets start to one past the size, which ends the loop. A trailing separator
  // gives an empty piece that no branch accepts.
  for (int part = 0; start <= text.size(); ++part) {
    const std::size_t end = std::min(text.find_first_of("-_", start), text.size());
    const std::string_view piece = text.substr(start, end - start);
    if (part == 0) {
      locale.languageCode = mapped(kRetiredLanguages, lower(piece));
    } else if (piece.size() == 4 && isAlpha(piece) && !locale.scriptCode && !locale.countryCode) {
      // A script counts only before any country, and its case is normalised: "hANT" becomes
      // "Hant".
      locale.scriptCode = upper(piece.substr(0, 1)) + lower(piece.substr(1));
    } else if ((piece.size() == 2 && isAlpha(piece)) || piece.size() == 3) {
      // The first region wins. Three-character pieces need not be letters, so "es-419" keeps 419.
      if (!locale.countryCode) locale.countryCode = mapped(kRetiredCountries, upper(piece));
    }
    start = end + 1;
  }
  return locale;
}

namespace {

DesktopLanguage& desktopLanguage() {
  static DesktopLanguage language;
  return language;
}

std::string firstLanguageName() {
  const gchar* const* names = g_get_language_names();
  return names && names[0] ? names[0] : "C";
}

}  // namespace

void saveDesktopLanguage() {
  DesktopLanguage& desktop = desktopLanguage();
  // A later call would record the interface language already placed in LANGUAGE, so the first save
  // stands.
  if (desktop.saved) return;
  desktop.saved = true;
  // Copied, because the returned pointer may not survive a later change to the environment.
  // Staying nullopt when unset keeps that apart from an empty value.
  if (const char* variable = g_getenv("LANGUAGE")) desktop.variable = variable;
  desktop.firstName = firstLanguageName();
}

const DesktopLanguage& savedDesktopLanguage() { return desktopLanguage(); }

// Once the toolkit follows the interface language, LANGUAGE is ours: the system's is the one kept aside.
Locale systemLocale() {
  const DesktopLanguage& desktop = desktopLanguage();
  return parseLocale(desktop.saved ? desktop.firstName : firstLanguageName());
}

Locale resolveSupportedLocale(const Locale& wanted, std::span<const Locale> supported) {
  // front() at the end needs at least one entry.
  if (supported.empty()) return wanted;
  for (const Locale& s : supported) {
    // Two absent countries count as equal. The script is not compared, so zh_Hant_TW matches
    // zh_TW.
    if (sameLanguage(wanted.languageCode, s.languageCode) && s.countryCode == wanted.countryCode) return s;
  }
  for (const Locale& s : supported) {
    // The region is given up before the language: zh_HK gets whichever Chinese locale is listed
    // first.
    if (sameLanguage(wanted.languageCode, s.languageCode)) return s;
  }
  // Without this check an absent country would equal the absent country of a supported locale and
  // select it as a region match.
  if (wanted.countryCode) {
    for (const Locale& s : supported) {
      if (s.countryCode == wanted.countryCode) return s;
    }
  }
  return supported.front();
}

}  // namespace murmel::l10n
