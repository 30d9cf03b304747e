/*
 * Maps locale names to message-set names in one shared table, which setupLocales fills and the two
 * lookups read. Before that call the lookups find nothing.
 */
#include "murmel/startup/relative_time.h"

#include <algorithm>
#include <utility>

namespace murmel {
namespace {

// Locale key -> the message set (an ICU locale) whose texts it uses.
std::vector<std::pair<std::string, std::string>>& registry() {
  static std::vector<std::pair<std::string, std::string>> sets;
  return sets;
}

// A known locale has its messages replaced in place, so running setupLocales again adds no
// duplicates and keeps the order.
void add(std::string locale, std::string messages) {
  auto& sets = registry();
  const auto found = std::find_if(sets.begin(), sets.end(), [&](const auto& s) { return s.first == locale; });
  if (found != sets.end()) {
    found->second = std::move(messages);
  } else {
    sets.emplace_back(std::move(locale), std::move(messages));
  }
}

}  // namespace

void setupLocales() {
  add("en", "en");
  add("de", "de");
  add("ja", "ja");
  add("th", "th");
  add("zh_CN", "zh_CN");
  add("zh", "zh_CN");
  add("ar", "ar");
}

std::vector<std::string> relativeTimeLocales() {
  std::vector<std::string> names;
  for (const auto& [locale, messages] : registry()) names.push_back(locale);
  return names;
}

// The name must match exactly: "zh" gives "zh_CN", but "de_AT" gives none although "de" is
// registered. The fallback to English is left to the caller.
std::optional<std::string> relativeTimeMessages(std::string_view locale) {
  for (const auto& [name, messages] : registry()) {
    if (name == locale) return messages;
  }
  return std::nullopt;
}

}  // namespace murmel
