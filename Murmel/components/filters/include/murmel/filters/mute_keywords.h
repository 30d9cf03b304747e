#pragma once
// The mute keywords: words that hide every tweet whose text holds one of them, letter case ignored. They
// live in the preference "mute_keywords" (no account prefix: shared by every account), joined by ","
// with no keyword twice; every timeline reads them when it filters its next page.
//
//   auto& keywords = container.read(muteKeywordsProvider.notifier());
//   keywords.add("spoiler");                          // shown and stored at once
//   keywords.addAll(muteListItems()[2].keywords());   // a preset, without repeats
//
// A keyword cannot hold "," (it would read back as two): typed text with commas is taken as several
// keywords. Text that is empty or only blanks adds nothing.

#include <chrono>
#include <string>
#include <vector>

#include "murmel/state/providers.h"
#include "murmel/state/state_notifier.h"
#include "ulo/misc/preferences.h"

namespace murmel::filters {

inline constexpr const char* kMuteKeywordsKey = "mute_keywords";

// The stored keywords in order: the text split at ",", without empty entries.
[[nodiscard]] std::vector<std::string> readMuteKeywords(const ulo::Preferences& preferences);
// Stores the keywords without repeats (the first of each stays), joined by ","; not awaited.
void saveMuteKeywords(const ulo::Preferences& preferences, const std::vector<std::string>& keywords);

// The keywords a typed text stands for. Without a comma the text as typed (blanks kept: " ass " mutes
// only the whole word); with commas each part between them, trimmed ("spam, scam" is two keywords).
// Parts that are empty or only blanks are left out.
[[nodiscard]] std::vector<std::string> keywordsFromInput(const std::string& text);

// A preset list of keywords the user can add at once.
struct MuteList {
  std::string id;
  std::string name;
  std::string description;  // the same hint on every preset
  std::string content;      // the keywords joined by ","
  std::chrono::system_clock::time_point listUpdateTime;

  [[nodiscard]] std::vector<std::string> keywords() const;
  [[nodiscard]] std::string toJson() const;
  bool operator==(const MuteList&) const = default;
};

// The three presets ("1", "2", "30"), made on first use.
[[nodiscard]] const std::vector<MuteList>& muteListItems();

// The keywords as the mute keyword page shows them; every change is stored at once.
class MuteKeywordsNotifier : public state::StateNotifier<std::vector<std::string>> {
 public:
  explicit MuteKeywordsNotifier(ulo::Preferences preferences);

  // Adds the keywords of a typed text that are not there yet. False when the text stands for none.
  bool add(const std::string& text);
  // Adds the keywords that are not there yet, in their order, after the existing ones.
  void addAll(const std::vector<std::string>& keywords);
  // Removes the first equal keyword.
  void remove(const std::string& keyword);
  void removeAll();

 private:
  ulo::Preferences preferences_;
};

// "MuteKeywordsProvider": read from the store when the page opens, gone when it closes.
extern const state::StateNotifierProvider<MuteKeywordsNotifier> muteKeywordsProvider;

}  // namespace murmel::filters
