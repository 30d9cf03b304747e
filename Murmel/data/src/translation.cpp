/*
 * Compares a translated text with its original and carries the pair, with its optional language
 * fields, to JSON, back and to a text form.
 */
#include "murmel/data/translation.h"

#include "json_support.h"
#include "text_form.h"

namespace murmel::data {

namespace {

std::string withoutTrailingBreaks(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

// Line breaks at the end do not count: "Hi" against "Hi\n" is untranslated, while a trailing space
// or a break inside the text makes a difference.
bool Translation::isTranslated() const { return withoutTrailingBreaks(text) != withoutTrailingBreaks(original); }

boost::json::object Translation::toJson() const {
  return {{"original", original},
          {"text", text},
          {"languageCode", json::orNull(languageCode)},
          {"language", json::orNull(language)}};
}

Translation Translation::fromJson(const boost::json::object& o) {
  return Translation{json::str(o, "original"), json::str(o, "text"), json::optStr(o, "languageCode"),
                     json::optStr(o, "language")};
}

std::string Translation::toString() const {
  return TextForm("Translation")
      .field("original", original)
      .field("text", text)
      .field("languageCode", languageCode)
      .field("language", language)
      .str();
}

}  // namespace murmel::data
