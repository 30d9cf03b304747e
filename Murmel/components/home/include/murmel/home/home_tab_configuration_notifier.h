#pragma once
// The notifiers of the home tabs of the signed-in account. Each reads its stored configuration when it
// is made: nothing stored gives the built-in tabs (nothing written); a stored text that does not decode,
// lacks or misnames a built-in tab, or holds more than ten lists is logged (severe) and replaced by the
// built-in tabs, which are written back. An entry stored twice (same type and id) is dropped from the
// second place on, logged and written back, so no tab shows twice.
//
// Every change replaces the whole configuration and writes the whole text at once (not awaited).
//
//   auto& tabs = container.read(homeTabConfigurationProvider.notifier());
//   tabs.toggleVisible(1);

#include <functional>
#include <string>

#include "murmel/data/user_data.h"
#include "murmel/home/home_tab_configuration.h"
#include "murmel/state/providers.h"
#include "murmel/state/state_notifier.h"
#include "ulo/misc/logger_mixin.h"
#include "ulo/misc/preferences.h"

namespace murmel::home {

inline constexpr const char* kHomeTabConfigurationKey = "homeTabConfiguration";
inline constexpr const char* kHomeTabConfigurationTrvKey = "HomeTabConfigurationTrv";

class HomeTabConfigurationNotifier : public state::StateNotifier<HomeTabConfiguration>, public ulo::LoggerMixin {
 public:
  // `randomIndex(n)` picks the icon of an unnamed list: a number in [0, n).
  explicit HomeTabConfigurationNotifier(ulo::Preferences preferences,
                                        std::function<std::size_t(std::size_t)> randomIndex = {});

  // Nothing happens at ten lists, or for a list that already has a tab.
  void addList(const data::TwitterListData& list);
  // The reorderable list's convention: the entry ends before the one that was at `newIndex`.
  void reorder(std::size_t oldIndex, std::size_t newIndex);
  // Built-in tabs stay (the store is written all the same).
  void remove(std::size_t index);
  void changeName(std::size_t index, const std::string& name);
  void changeIcon(std::size_t index, const std::string& icon);
  void toggleVisible(std::size_t index);
  void switchMediaModel(std::size_t index);
  void switchMediaModelByHomeTabEntry(const HomeTabEntry& entry);

 private:
  void change(HomeTabConfiguration next);
  void editEntry(std::size_t index, const std::function<void(HomeTabEntry&)>& edit);
  void persistValue();
  [[nodiscard]] bool has(std::size_t index) const { return index < state().entries.size(); }

  ulo::Preferences preferences_;
  std::function<std::size_t(std::size_t)> randomIndex_;
};

// The Trove edition's tabs: read, checked and repaired, never changed.
class TrvHomeTabConfigurationTrvNotifier : public state::StateNotifier<HomeTabConfigurationTrv>,
                                           public ulo::LoggerMixin {
 public:
  explicit TrvHomeTabConfigurationTrvNotifier(ulo::Preferences preferences);
};

// "HomeTabConfigurationProvider" / "TrvHomeTabConfigurationTrvProvider": auto-disposing, one notifier per
// signed-in account (they watch the session's user id and that account's preferences).
extern const state::StateNotifierProvider<HomeTabConfigurationNotifier> homeTabConfigurationProvider;
extern const state::StateNotifierProvider<TrvHomeTabConfigurationTrvNotifier> trvHomeTabConfigurationTrvProvider;

}  // namespace murmel::home
