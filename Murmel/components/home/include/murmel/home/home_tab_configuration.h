#pragma once
// The home tabs of an account: which timelines the home page shows as tabs, in which order, with which
// label and icon, hidden or not, as tweets or as a media grid. The full client has two built-in tabs
// ("home", "following") and up to ten of the user's lists; the Trove edition has three built-in tabs
// ("bookmarks", "mytweets", "myFavorites") and is never edited.
//
// Stored per account as JSON: {"entries":[{"id":…,"type":…,"icon":…,"name":…,"visible":…,"mediaModel":…}]}
// (Trove entries have no "mediaModel"). decodeHomeTabs reads that text strictly; anything else throws
// HomeTabFormatError.
//
//   HomeTabConfiguration tabs = decodeHomeTabConfiguration(text);
//   for (const HomeTabEntry& entry : tabs.visibleEntries()) ...

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace murmel::home {

class HomeTabFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The icon keys in their fixed order (the icon dialog offers them so; a new unnamed list gets one of
// them after the first four at random).
inline constexpr std::size_t kHomeTabIconCount = 47;
extern const std::array<std::string_view, kHomeTabIconCount> kHomeTabIconKeys;
// Whether `icon` is shown as a letter: exactly one character.
[[nodiscard]] bool isLetterIcon(std::string_view icon);
// The first character of `text` (UTF-8), "" for an empty text.
[[nodiscard]] std::string firstCharacter(std::string_view text);

inline constexpr std::size_t kMaxHomeTabLists = 10;

enum class HomeTabEntryType { defaultType, list };

struct HomeTabEntry {
  std::string id;
  std::optional<HomeTabEntryType> type;
  std::optional<std::string> icon;
  std::string name;
  bool visible = true;
  bool mediaModel = false;

  [[nodiscard]] bool removable() const { return type != HomeTabEntryType::defaultType; }
  [[nodiscard]] bool showMediaModel() const { return mediaModel; }
  [[nodiscard]] bool valid() const;
  bool operator==(const HomeTabEntry&) const = default;
  [[nodiscard]] std::string toString() const;
};

enum class HomeTabEntryTypeTrv { defaultType, list };

struct HomeTabEntryTrv {
  std::string id;
  std::optional<HomeTabEntryTypeTrv> type;
  std::optional<std::string> icon;
  std::string name;
  bool visible = true;

  [[nodiscard]] bool valid() const;
  bool operator==(const HomeTabEntryTrv&) const = default;
  [[nodiscard]] std::string toString() const;
};

[[nodiscard]] std::string toString(HomeTabEntryType type);     // "HomeTabEntryType.list"
[[nodiscard]] std::string toString(HomeTabEntryTypeTrv type);  // "HomeTabEntryTypeTrv.list"

// One configuration: the entries in tab order.
template <typename Entry>
struct HomeTabs {
  std::vector<Entry> entries;

  [[nodiscard]] std::vector<Entry> visibleEntries() const {
    std::vector<Entry> out;
    for (const Entry& e : entries)
      if (e.visible) out.push_back(e);
    return out;
  }
  [[nodiscard]] std::vector<Entry> defaultEntries() const { return ofType(decltype(Entry::type)::value_type::defaultType); }
  [[nodiscard]] std::vector<Entry> listEntries() const { return ofType(decltype(Entry::type)::value_type::list); }
  bool operator==(const HomeTabs&) const = default;

 private:
  [[nodiscard]] std::vector<Entry> ofType(typename decltype(Entry::type)::value_type type) const {
    std::vector<Entry> out;
    for (const Entry& e : entries)
      if (e.type == type) out.push_back(e);
    return out;
  }
};

struct HomeTabConfiguration : HomeTabs<HomeTabEntry> {
  [[nodiscard]] bool canAddMoreLists() const { return listEntries().size() < kMaxHomeTabLists; }
  [[nodiscard]] static HomeTabConfiguration defaultConfiguration();
  [[nodiscard]] std::string toString() const;
};

struct HomeTabConfigurationTrv : HomeTabs<HomeTabEntryTrv> {
  [[nodiscard]] static HomeTabConfigurationTrv defaultConfiguration();
  [[nodiscard]] std::string toString() const;
};

// The built-in tabs, made once per process and named in the interface language of that moment.
[[nodiscard]] const std::vector<HomeTabEntry>& defaultHomeTabEntries();
// The built-in tabs of the bookmark edition, made once per process.
[[nodiscard]] const std::vector<HomeTabEntryTrv>& defaultHomeTabEntriesTrv();

// The stored form. Decoding throws HomeTabFormatError for a text that breaks the rules.
[[nodiscard]] std::string encodeHomeTabConfiguration(const HomeTabConfiguration& configuration);
[[nodiscard]] HomeTabConfiguration decodeHomeTabConfiguration(std::string_view text);
[[nodiscard]] std::string encodeHomeTabConfiguration(const HomeTabConfigurationTrv& configuration);
[[nodiscard]] HomeTabConfigurationTrv decodeHomeTabConfigurationTrv(std::string_view text);

}  // namespace murmel::home
