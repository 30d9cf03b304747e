/*
 * Converts theme records to and from JSON, builds them from a colour palette, and gives them a
 * text form and a hash. Stored text passes through decodeCustomThemes and decodeCustomTheme to
 * fromJsonText, which parses it and hands the root to fromJson, where member and integerOf check
 * presence and type. A rejected record surfaces as ThemeDataFormatError, which decodeCustomTheme
 * turns into a logged warning and no value. toJson and toJsonText write what fromJson reads, so
 * both directions must agree on keys and types.
 */
#include "murmel/theme/brindle_theme_data.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <boost/json/serialize.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include "murmel/log/logger.h"

namespace murmel {
namespace {

// fromJson picks these by index, so their order must stay: 0 is the name, 1 the backgrounds, 2 to
// 6 the single colours. toJson spells the keys out itself, so a renamed key has to change in both
// places.
constexpr std::string_view kKeys[] = {"name",      "backgroundColors", "primaryColor", "secondaryColor",
                                      "cardColor", "statusBarColor",   "navBarColor"};

// Fractions are cut towards zero, so 4280381166.9 gives 4280381166 and -1.7 gives -1, while 1e30
// ends in the out of range error. The key passed as what appears only in the message.
std::int64_t integerOf(simdjson::dom::element value, std::string_view what) {
  switch (value.type()) {
    case simdjson::dom::element_type::INT64:
      return value.get_int64().value_unsafe();
    case simdjson::dom::element_type::UINT64: {
      const std::uint64_t v = value.get_uint64().value_unsafe();
      if (v <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return static_cast<std::int64_t>(v);
      break;
    }
    case simdjson::dom::element_type::DOUBLE: {
      const double v = std::trunc(value.get_double().value_unsafe());
      // 2^63 itself is out of range, so compare against it exclusively.
      if (v >= -9223372036854775808.0 && v < 9223372036854775808.0) return static_cast<std::int64_t>(v);
      break;
    }
    default:
      throw ThemeDataFormatError(fmt::format("\"{}\" must be a number", what));
  }
  throw ThemeDataFormatError(fmt::format("\"{}\" is out of range", what));
}

// A key that holds null counts as present here; the caller's type check is what turns it away.
simdjson::dom::element member(simdjson::dom::object object, std::string_view key) {
  simdjson::dom::element value;
  if (object.at_key(key).get(value) != simdjson::SUCCESS) {
    throw ThemeDataFormatError(fmt::format("\"{}\" is missing", key));
  }
  return value;
}

void hashCombine(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

}  // namespace

boost::json::object BrindleThemeData::toJson() const {
  boost::json::object json;
  // Boost.JSON objects keep insertion order, so the order of these assignments is the order of the
  // keys in the stored text.
  json["name"] = name;
  boost::json::array backgrounds;
  for (const std::int64_t c : backgroundColors) backgrounds.emplace_back(c);
  json["backgroundColors"] = std::move(backgrounds);
  json["primaryColor"] = primaryColor;
  json["secondaryColor"] = secondaryColor;
  json["cardColor"] = cardColor;
  json["statusBarColor"] = statusBarColor;
  json["navBarColor"] = navBarColor;
  return json;
}

std::string BrindleThemeData::toJsonText() const {
  return boost::json::serialize(toJson());
}

BrindleThemeData BrindleThemeData::fromJson(simdjson::dom::element json) {
  simdjson::dom::object object;
  if (json.get_object().get(object) != simdjson::SUCCESS)
    throw ThemeDataFormatError("a theme must be a JSON object");

  BrindleThemeData data;
  std::string_view name;
  if (member(object, kKeys[0]).get_string().get(name) != simdjson::SUCCESS) {
    throw ThemeDataFormatError("\"name\" must be a string");
  }
  // The view points into the parser's own buffer, which the next parse on this thread reuses, so
  // the name is copied out.
  data.name = std::string(name);

  simdjson::dom::array backgrounds;
  if (member(object, kKeys[1]).get_array().get(backgrounds) != simdjson::SUCCESS) {
    throw ThemeDataFormatError("\"backgroundColors\" must be an array");
  }
  // An empty list is a record too; the theme built from it has a background of its own.
  for (simdjson::dom::element c : backgrounds)
    data.backgroundColors.push_back(integerOf(c, "backgroundColors"));

  data.primaryColor = integerOf(member(object, kKeys[2]), kKeys[2]);
  data.secondaryColor = integerOf(member(object, kKeys[3]), kKeys[3]);
  data.cardColor = integerOf(member(object, kKeys[4]), kKeys[4]);
  data.statusBarColor = integerOf(member(object, kKeys[5]), kKeys[5]);
  data.navBarColor = integerOf(member(object, kKeys[6]), kKeys[6]);
  return data;
}

BrindleThemeData BrindleThemeData::fromJsonText(std::string_view text) {
  // One parser per thread lets its buffers be reused between calls. The root refers to them and is
  // valid only until the next parse, so fromJson must return a record that owns its data.
  thread_local simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (const auto error = parser.parse(simdjson::padded_string(text)).get(root); error != simdjson::SUCCESS) {
    throw ThemeDataFormatError(fmt::format("not JSON: {}", simdjson::error_message(error)));
  }
  return fromJson(root);
}

BrindleThemeData BrindleThemeData::fromCorePalette(const ulo::CorePalette& palette,
                                                   ulo::Brightness brightness, std::string name) {
  const bool light = brightness == ulo::Brightness::light;
  // Light themes set accents of tone 40 on a background of tone 99; dark ones turn the contrast
  // round, with 80 on 10.
  const ulo::Color background = palette.neutral.tone(light ? 99 : 10);
  const ulo::Color primary = palette.primary.tone(light ? 40 : 80);
  const ulo::Color tertiary = palette.tertiary.tone(light ? 40 : 80);
  const ulo::Color cardBase = palette.neutral.tone(light ? 80 : 30);
  // The bars keep the background's red, green and blue but get alpha 0, so they are fully
  // transparent.
  const ulo::Color bars = background.withAlpha(0);
  return BrindleThemeData{
      .name = std::move(name),
      .backgroundColors = {background.value},
      .primaryColor = primary.value,
      .secondaryColor = tertiary.value,
      .cardColor = cardBase.withOpacity(0.3).value,
      .statusBarColor = bars.value,
      .navBarColor = bars.value,
  };
}

// An unset field keeps the current value. A set one wins even when it is zero or empty, so an
// empty background list replaces the old list.
BrindleThemeData BrindleThemeData::copyWith(const Changes& c) const {
  return BrindleThemeData{
      .name = c.name.value_or(name),
      .backgroundColors = c.backgroundColors.value_or(backgroundColors),
      .primaryColor = c.primaryColor.value_or(primaryColor),
      .secondaryColor = c.secondaryColor.value_or(secondaryColor),
      .cardColor = c.cardColor.value_or(cardColor),
      .statusBarColor = c.statusBarColor.value_or(statusBarColor),
      .navBarColor = c.navBarColor.value_or(navBarColor),
  };
}

std::string BrindleThemeData::toString() const {
  return fmt::format(
      "BrindleThemeData(name: {}, backgroundColors: [{}], primaryColor: {}, secondaryColor: {}, cardColor: "
      "{}, "
      "statusBarColor: {}, navBarColor: {})",
      name, fmt::join(backgroundColors, ", "), primaryColor, secondaryColor, cardColor, statusBarColor,
      navBarColor);
}

std::ostream& operator<<(std::ostream& out, const BrindleThemeData& data) {
  return out << data.toString();
}

// Only format errors are caught; anything else, such as a failed allocation, goes on to the
// caller.
std::optional<BrindleThemeData> decodeCustomTheme(std::string_view stored) {
  try {
    return BrindleThemeData::fromJsonText(stored);
  } catch (const ThemeDataFormatError& error) {
    log::Logger::get("_decodeThemeData").warning("unable to decode custom theme data", error.what());
  }
  return std::nullopt;
}

// Order is kept but positions are not: if the third of four entries can't be read, the fourth ends
// up at index 2.
std::vector<BrindleThemeData> decodeCustomThemes(const std::vector<std::string>& stored) {
  std::vector<BrindleThemeData> themes;
  themes.reserve(stored.size());
  for (const std::string& text : stored) {
    if (auto theme = decodeCustomTheme(text)) themes.push_back(std::move(*theme));
  }
  return themes;
}

}  // namespace murmel

std::size_t std::hash<murmel::BrindleThemeData>::operator()(
    const murmel::BrindleThemeData& d) const noexcept {
  std::size_t seed = std::hash<std::string_view>{}("BrindleThemeData");
  murmel::hashCombine(seed, std::hash<std::string>{}(d.name));
  // The list is folded into a value of its own and enters the seed as one step, so its length
  // doesn't change how many steps the outer hash takes. An empty list contributes 0.
  std::size_t list = 0;
  for (const std::int64_t c : d.backgroundColors) murmel::hashCombine(list, std::hash<std::int64_t>{}(c));
  murmel::hashCombine(seed, list);
  for (const std::int64_t c :
       {d.primaryColor, d.secondaryColor, d.cardColor, d.statusBarColor, d.navBarColor}) {
    murmel::hashCombine(seed, std::hash<std::int64_t>{}(c));
  }
  return seed;
}
