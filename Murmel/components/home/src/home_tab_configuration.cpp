/*
 * Describes the home tabs of both editions as data: the built-in entries, the test for a valid
 * entry, and the conversion to and from JSON text. Decoding runs through parse, readEntries and
 * readEntry and throws HomeTabFormatError at the first thing that does not fit, so a caller gets a
 * whole configuration or none. It judges the form alone; whether the entries belong together is
 * for valid() and the caller to check. Templates carry what the editions share, and mediaModel is
 * handled apart from them.
 */
#include "murmel/home/home_tab_configuration.h"

#include <boost/json.hpp>

#include <algorithm>

#include "murmel/l10n/s.h"

namespace murmel::home {
namespace {

namespace json = boost::json;

// A missing or null type is accepted and gives an entry without one, for which the home page makes
// a tab without a timeline. Another word or another kind of value throws, so it is not mistaken
// for one of the two types.
template <typename Type>
std::optional<Type> readType(const json::object& object) {
  const json::value* value = object.if_contains("type");
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (value->is_string()) {
    if (value->get_string() == "defaultType") return Type::defaultType;
    if (value->get_string() == "list") return Type::list;
  }
  throw HomeTabFormatError("\"type\" is neither \"defaultType\" nor \"list\"");
}

std::optional<std::string> readOptionalText(const json::object& object, std::string_view key) {
  const json::value* value = object.if_contains(key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_string()) throw HomeTabFormatError("\"" + std::string(key) + "\" is not a text");
  return std::string(value->get_string());
}

// The fallback stands for null as well as for a missing key: "visible": null reads as true, while
// "visible": 0 throws.
bool readFlag(const json::object& object, std::string_view key, bool absent) {
  const json::value* value = object.if_contains(key);
  if (value == nullptr || value->is_null()) return absent;
  if (!value->is_bool()) throw HomeTabFormatError("\"" + std::string(key) + "\" is not a boolean");
  return value->get_bool();
}

// The common fields of both editions' entries.
template <typename Entry>
Entry readEntry(const json::value& value) {
  if (!value.is_object()) throw HomeTabFormatError("an entry is not an object");
  const json::object& object = value.get_object();
  // The id is the one field an entry must have; the others have a meaning when they are absent.
  const json::value* id = object.if_contains("id");
  if (id == nullptr || !id->is_string()) throw HomeTabFormatError("\"id\" is missing or not a text");
  Entry entry;
  entry.id = std::string(id->get_string());
  // The enum is taken from the entry's own optional field, so each edition reads into its own
  // type.
  entry.type = readType<typename decltype(Entry::type)::value_type>(object);
  entry.icon = readOptionalText(object, "icon");
  entry.name = readOptionalText(object, "name").value_or("");
  entry.visible = readFlag(object, "visible", true);
  return entry;
}

// The result refers into root, so root has to outlive it. That is why the decoders hold the parsed
// value in a local variable and do not pass a temporary to this function.
const json::array& readEntries(const json::value& root) {
  if (!root.is_object()) throw HomeTabFormatError("the configuration is not an object");
  const json::value* entries = root.get_object().if_contains("entries");
  if (entries == nullptr || !entries->is_array()) throw HomeTabFormatError("\"entries\" is missing or not an array");
  return entries->get_array();
}

json::value parse(std::string_view text) {
  boost::system::error_code error;
  // With an error code Boost.JSON reports bad syntax without throwing, so the caller sees the same
  // HomeTabFormatError as for a wrong field.
  json::value root = json::parse(text, error);
  if (error) throw HomeTabFormatError("not JSON: " + error.message());
  return root;
}

// A missing type or icon is written as an explicit null, which the readers treat like an absent
// key, so the entry comes back unchanged.
template <typename Entry>
json::object writeEntry(const Entry& entry) {
  json::object object;
  object["id"] = entry.id;
  if (entry.type) {
    object["type"] = *entry.type == decltype(Entry::type)::value_type::defaultType ? "defaultType" : "list";
  } else {
    object["type"] = nullptr;
  }
  if (entry.icon) {
    object["icon"] = *entry.icon;
  } else {
    object["icon"] = nullptr;
  }
  object["name"] = entry.name;
  object["visible"] = entry.visible;
  return object;
}

template <typename Configuration>
std::string writeConfiguration(const Configuration& configuration) {
  json::array entries;
  for (const auto& entry : configuration.entries) {
    json::object object = writeEntry(entry);
    // The test depends on the entry's type, so for an entry without this field the assignment is
    // left out instead of failing to compile.
    if constexpr (requires { entry.mediaModel; }) object["mediaModel"] = entry.mediaModel;
    entries.push_back(std::move(object));
  }
  json::object root;
  root["entries"] = std::move(entries);
  return json::serialize(root);
}

template <typename Entry>
std::string entryText(const char* className, const Entry& entry, std::string typeText) {
  std::string text = std::string(className) + "(id: " + entry.id + ", type: " + typeText +
                     ", icon: " + entry.icon.value_or("null") + ", name: " + entry.name +
                     ", visible: " + (entry.visible ? "true" : "false");
  if constexpr (requires { entry.mediaModel; }) text += std::string(", mediaModel: ") + (entry.mediaModel ? "true" : "false");
  return text + ")";
}

template <typename Configuration>
std::string configurationText(const char* className, const Configuration& configuration) {
  std::string text = std::string(className) + "(entries: [";
  for (std::size_t i = 0; i < configuration.entries.size(); ++i) {
    if (i > 0) text += ", ";
    text += configuration.entries[i].toString();
  }
  return text + "])";
}

// Compares ids alone, so a built-in tab that was renamed, hidden or given another icon still
// counts as built in.
template <typename Entry>
bool isBuiltIn(const Entry& entry, const std::vector<Entry>& defaults) {
  return std::any_of(defaults.begin(), defaults.end(), [&](const Entry& d) { return d.id == entry.id; });
}

}  // namespace

// The order matters: addList leaves out the first four keys when it draws a random icon. The
// number of keys has to agree with kHomeTabIconCount, as missing ones would become empty texts.
const std::array<std::string_view, kHomeTabIconCount> kHomeTabIconKeys{
    "home",        "photo",        "at",           "following",   "search",     "suit_club",      "suit_diamond",
    "suit_heart",  "suit_spade",   "cloud",        "drop",        "hurricane",  "moon",           "snow",
    "sun_max",     "umbrella",     "wind",         "compass",     "exclamationmark", "flag",      "flame",
    "gift",        "hammer",       "hand_thumbsup", "headphones", "hourglass",  "lightbulb",      "mic",
    "music_note",  "music_note_2", "question",     "scissors",    "sparkles",   "waveform",       "zzz",
    "money_dollar", "money_euro",  "money_pound",  "money_rubl",  "money_yen",  "add",            "divide",
    "minus",       "circle",       "hexagon",      "square",      "triangle"};

// Reads the length of the first UTF-8 character from its lead byte: "é" is C3 A9, and C3 lies
// between C0 and E0, so two bytes are taken. This is one code point, so a combining mark that
// follows is not included.
std::string firstCharacter(std::string_view text) {
  if (text.empty()) return {};
  const auto lead = static_cast<unsigned char>(text.front());
  std::size_t length = 1;
  if (lead >= 0xF0) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = 3;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  // A text cut off inside a character is shorter than its lead byte says; the limit returns just
  // the bytes that are there.
  return std::string(text.substr(0, std::min(length, text.size())));
}

// True for a text of exactly one character, such as "A" or "é". A key such as "home" is longer
// than its first character and gives false, as does an empty text.
bool isLetterIcon(std::string_view icon) { return !icon.empty() && firstCharacter(icon).size() == icon.size(); }

std::string toString(HomeTabEntryType type) {
  return type == HomeTabEntryType::defaultType ? "HomeTabEntryType.defaultType" : "HomeTabEntryType.list";
}
std::string toString(HomeTabEntryTypeTrv type) {
  return type == HomeTabEntryTypeTrv::defaultType ? "HomeTabEntryTypeTrv.defaultType" : "HomeTabEntryTypeTrv.list";
}

// The built-in ids matter for the default type alone; a list, or an entry without a type, passes
// with whatever id it has.
bool HomeTabEntry::valid() const { return type != HomeTabEntryType::defaultType || isBuiltIn(*this, defaultHomeTabEntries()); }
bool HomeTabEntryTrv::valid() const {
  return type != HomeTabEntryTypeTrv::defaultType || isBuiltIn(*this, defaultHomeTabEntriesTrv());
}

std::string HomeTabEntry::toString() const {
  // The qualified name is needed: inside the class a plain toString finds the member and hides the
  // overloads for the enums.
  return entryText("HomeTabEntry", *this, type ? home::toString(*type) : "null");
}
std::string HomeTabEntryTrv::toString() const {
  return entryText("HomeTabEntryTrv", *this, type ? home::toString(*type) : "null");
}

const std::vector<HomeTabEntry>& defaultHomeTabEntries() {
  // Named once, in the language loaded at their first use; a stored configuration keeps the names it was
  // written with.
  static const std::vector<HomeTabEntry> entries{
      {"home", HomeTabEntryType::defaultType, "home", S::current().foryou(), true, false},
      {"following", HomeTabEntryType::defaultType, "following", S::current().following(), true, false},
  };
  return entries;
}

// These names are fixed texts, so unlike the other edition's they do not depend on the loaded
// language.
const std::vector<HomeTabEntryTrv>& defaultHomeTabEntriesTrv() {
  static const std::vector<HomeTabEntryTrv> entries{
      {"bookmarks", HomeTabEntryTypeTrv::defaultType, "bookMarks", "BookMarks", true},
      {"mytweets", HomeTabEntryTypeTrv::defaultType, "myTweets", "MyTweets", true},
      {"myFavorites", HomeTabEntryTypeTrv::defaultType, "favorites", "MyFavorites", true},
  };
  return entries;
}

// The defaults are copied into the configuration, so a caller may edit the result without touching
// the shared list.
HomeTabConfiguration HomeTabConfiguration::defaultConfiguration() { return {{defaultHomeTabEntries()}}; }
HomeTabConfigurationTrv HomeTabConfigurationTrv::defaultConfiguration() { return {{defaultHomeTabEntriesTrv()}}; }

std::string HomeTabConfiguration::toString() const { return configurationText("HomeTabConfiguration", *this); }
std::string HomeTabConfigurationTrv::toString() const { return configurationText("HomeTabConfigurationTrv", *this); }

std::string encodeHomeTabConfiguration(const HomeTabConfiguration& configuration) {
  return writeConfiguration(configuration);
}
std::string encodeHomeTabConfiguration(const HomeTabConfigurationTrv& configuration) {
  return writeConfiguration(configuration);
}

HomeTabConfiguration decodeHomeTabConfiguration(std::string_view text) {
  HomeTabConfiguration configuration;
  const json::value root = parse(text);
  for (const json::value& value : readEntries(root)) {
    auto entry = readEntry<HomeTabEntry>(value);
    // Read here because readEntry fills just the common fields. A text without the flag still
    // decodes, with the flag off.
    entry.mediaModel = readFlag(value.get_object(), "mediaModel", false);
    configuration.entries.push_back(std::move(entry));
  }
  return configuration;
}

HomeTabConfigurationTrv decodeHomeTabConfigurationTrv(std::string_view text) {
  HomeTabConfigurationTrv configuration;
  const json::value root = parse(text);
  for (const json::value& value : readEntries(root)) configuration.entries.push_back(readEntry<HomeTabEntryTrv>(value));
  return configuration;
}

}  // namespace murmel::home
