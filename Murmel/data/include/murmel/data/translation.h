#pragma once
// The result of translating a text, kept in the tweet record it belongs to.

#include <boost/json/object.hpp>

#include <optional>
#include <string>

namespace murmel::data {

struct Translation {
  std::string original;  // the text as translated (as the engine echoes it, or as sent)
  std::string text;      // the translation
  std::optional<std::string> languageCode;
  std::optional<std::string> language;

  // The translation differs from the text it came from. Line breaks the engines append do not count,
  // so a text that was already in the target language is not shown as translated.
  [[nodiscard]] bool isTranslated() const;

  [[nodiscard]] boost::json::object toJson() const;
  [[nodiscard]] static Translation fromJson(const boost::json::object& json);

  bool operator==(const Translation&) const = default;
  [[nodiscard]] std::string toString() const;
};

}  // namespace murmel::data
