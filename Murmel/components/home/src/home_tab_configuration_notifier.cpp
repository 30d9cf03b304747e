/*
 * Keeps the home tabs of an account as state and in step with that account's preferences. Loading
 * decodes and checks the stored text and falls back to the defaults. An edit copies the state,
 * alters the copy and passes it to change(), which publishes it first and stores it second. The
 * bookmark edition's notifier here just loads.
 */
#include "murmel/home/home_tab_configuration_notifier.h"

#include <random>

#include "murmel/preferences/auth_preferences.h"
#include "murmel/preferences/preferences_provider.h"
#include "ulo/misc/handle_error.h"

namespace murmel::home {
namespace {

// Throws at the first broken rule: the number of default entries must equal that of the built-in
// ones, each entry must be valid, and the lists must not exceed kMaxHomeTabLists.
template <typename Configuration>
void check(const Configuration& configuration, std::size_t builtInCount) {
  const std::size_t stored = configuration.defaultEntries().size();
  if (stored != builtInCount) {
    throw HomeTabFormatError("invalid default tabs count: " + std::to_string(stored) + "\nexpected " +
                             std::to_string(builtInCount));
  }
  for (const auto& entry : configuration.entries) {
    if (!entry.valid()) throw HomeTabFormatError("invalid entry in configuration");
  }
  if (configuration.listEntries().size() > kMaxHomeTabLists) throw HomeTabFormatError("invalid list count");
}

template <typename Configuration>
void store(const ulo::Preferences& preferences, const char* key, const Configuration& configuration) {
  (void)preferences.setString(key, encodeHomeTabConfiguration(configuration));
}

// The stored configuration, checked; the defaults, written back, when it does not pass.
template <typename Configuration, typename Decode>
Configuration load(const ulo::Preferences& preferences, const char* key, Decode decode, log::Logger& logger) {
  const std::string text = preferences.getString(key, "");
  // Nothing stored is no error: the defaults are returned without being written.
  if (text.empty()) {
    logger.fine("no home tabs configuration exists");
    return Configuration::defaultConfiguration();
  }
  try {
    // As stored: entries in their order, repeated ones too (each is a tab of its own).
    Configuration configuration = decode(text);
    // The expected number comes from the edition's own defaults, two for HomeTabConfiguration and
    // three for HomeTabConfigurationTrv.
    check(configuration, Configuration::defaultConfiguration().entries.size());
    logger.fine("initialized home tabs configuration");
    return configuration;
  } catch (const std::exception& error) {
    logger.severe("invalid home tabs configuration " + text, error.what());
  }
  // Writing the defaults replaces the rejected text, so the next load passes; the old entries then
  // remain just in the log message.
  Configuration defaults = Configuration::defaultConfiguration();
  store(preferences, key, defaults);
  return defaults;
}

// The count must be at least 1, since count - 1 would wrap round at 0. Both bounds are included,
// so a count of 43 gives 0 to 42.
std::size_t defaultRandomIndex(std::size_t count) {
  static thread_local std::mt19937 engine{std::random_device{}()};
  return std::uniform_int_distribution<std::size_t>(0, count - 1)(engine);
}

ulo::Preferences accountPreferences(state::Ref& ref) {
  const std::string userId = ref.watch(authPreferencesProvider).userId;
  return ref.watch(preferencesProvider(std::optional<std::string>(userId)));
}

}  // namespace

HomeTabConfigurationNotifier::HomeTabConfigurationNotifier(ulo::Preferences preferences,
                                                           std::function<std::size_t(std::size_t)> randomIndex)
    : StateNotifier(HomeTabConfiguration::defaultConfiguration()),
      preferences_(std::move(preferences)),
      randomIndex_(randomIndex ? std::move(randomIndex) : defaultRandomIndex) {
  // Replaces the defaults the base class started with. It runs in the body because preferences_
  // has to be initialised first.
  setState(load<HomeTabConfiguration>(preferences_, kHomeTabConfigurationKey, decodeHomeTabConfiguration, log()));
}

// The state has to be set before persistValue, which stores whatever state() then holds.
void HomeTabConfigurationNotifier::change(HomeTabConfiguration next) {
  setState(std::move(next));
  persistValue();
}

void HomeTabConfigurationNotifier::persistValue() {
  try {
    store(preferences_, kHomeTabConfigurationKey, state());
  } catch (...) {
    // When storing throws, the edit is given up for the defaults and the error is logged, so the
    // caller of the edit gets no exception.
    setState(HomeTabConfiguration::defaultConfiguration());
    ulo::logErrorHandler(std::current_exception());
  }
}

// An index out of range is ignored. The edit works on a copy, so the state changes through
// setState and not behind its back.
void HomeTabConfigurationNotifier::editEntry(std::size_t index, const std::function<void(HomeTabEntry&)>& edit) {
  if (!has(index)) return;
  HomeTabConfiguration next = state();
  edit(next.entries[index]);
  change(std::move(next));
}

void HomeTabConfigurationNotifier::addList(const data::TwitterListData& list) {
  if (!state().canAddMoreLists()) return;
  for (const HomeTabEntry& entry : state().entries) {
    // The customisation page tells its cards apart by id: a list gets one tab.
    if (entry.type == HomeTabEntryType::list && entry.id == list.id) return;
  }
  log().fine("adding list " + list.name);
  std::string icon = firstCharacter(list.name);
  // A list without a name has no first letter to show, so it gets a random key. The first four are
  // skipped: with 47 keys the draw is 0 to 42 and the index 4 to 46.
  if (icon.empty()) icon = std::string(kHomeTabIconKeys[4 + randomIndex_(kHomeTabIconKeys.size() - 4)]);
  HomeTabConfiguration next = state();
  next.entries.push_back(HomeTabEntry{list.id, HomeTabEntryType::list, icon, list.name, true, false});
  change(std::move(next));
}

void HomeTabConfigurationNotifier::reorder(std::size_t oldIndex, std::size_t newIndex) {
  log().fine("reordering from " + std::to_string(oldIndex) + " to " + std::to_string(newIndex));
  if (!has(oldIndex)) return;
  HomeTabConfiguration next = state();
  // newIndex counts places before the entry is taken out, so a move towards the end loses one: in
  // A B C D, moving 0 to 3 has target 2 and gives B C A D. Too large an index is cut to the last
  // place; has() has ensured the list is not empty, so size - 1 cannot wrap.
  const std::size_t target = std::min(oldIndex < newIndex ? newIndex - 1 : newIndex, next.entries.size() - 1);
  HomeTabEntry moved = next.entries[oldIndex];
  next.entries.erase(next.entries.begin() + static_cast<std::ptrdiff_t>(oldIndex));
  next.entries.insert(next.entries.begin() + static_cast<std::ptrdiff_t>(target), std::move(moved));
  change(std::move(next));
}

// An index out of range or an entry that is not removable leaves the list as it is, though the
// state is still set and stored again.
void HomeTabConfigurationNotifier::remove(std::size_t index) {
  log().fine("removing " + std::to_string(index));
  HomeTabConfiguration next = state();
  if (has(index) && next.entries[index].removable()) {
    next.entries.erase(next.entries.begin() + static_cast<std::ptrdiff_t>(index));
  }
  change(std::move(next));
}

void HomeTabConfigurationNotifier::changeName(std::size_t index, const std::string& name) {
  log().fine("changing name to " + name);
  editEntry(index, [&](HomeTabEntry& entry) { entry.name = name; });
}

void HomeTabConfigurationNotifier::changeIcon(std::size_t index, const std::string& icon) {
  log().fine("changing icon to " + icon);
  editEntry(index, [&](HomeTabEntry& entry) { entry.icon = icon; });
}

void HomeTabConfigurationNotifier::toggleVisible(std::size_t index) {
  log().fine("toggling visibility for " + std::to_string(index));
  editEntry(index, [&](HomeTabEntry& entry) { entry.visible = !entry.visible; });
}

void HomeTabConfigurationNotifier::switchMediaModel(std::size_t index) {
  log().fine("switch Media Model " + std::to_string(index));
  editEntry(index, [&](HomeTabEntry& entry) { entry.mediaModel = !entry.mediaModel; });
}

// Turns the entry into its index and edits by that. Of several equal entries the first is
// switched; an entry that no longer matches the state is ignored.
void HomeTabConfigurationNotifier::switchMediaModelByHomeTabEntry(const HomeTabEntry& entry) {
  const auto& entries = state().entries;
  const auto found = std::find(entries.begin(), entries.end(), entry);
  if (found == entries.end()) return;
  editEntry(static_cast<std::size_t>(found - entries.begin()), [](HomeTabEntry& e) { e.mediaModel = !e.mediaModel; });
}

TrvHomeTabConfigurationTrvNotifier::TrvHomeTabConfigurationTrvNotifier(ulo::Preferences preferences)
    : StateNotifier(HomeTabConfigurationTrv::defaultConfiguration()) {
  // The preferences serve this one load and are not kept in a member.
  setState(load<HomeTabConfigurationTrv>(preferences, kHomeTabConfigurationTrvKey, decodeHomeTabConfigurationTrv, log()));
}

const state::StateNotifierProvider<HomeTabConfigurationNotifier> homeTabConfigurationProvider(
    [](state::Ref& ref) { return std::make_unique<HomeTabConfigurationNotifier>(accountPreferences(ref)); },
    {.name = "HomeTabConfigurationProvider", .autoDispose = true});

const state::StateNotifierProvider<TrvHomeTabConfigurationTrvNotifier> trvHomeTabConfigurationTrvProvider(
    [](state::Ref& ref) { return std::make_unique<TrvHomeTabConfigurationTrvNotifier>(accountPreferences(ref)); },
    {.name = "TrvHomeTabConfigurationTrvProvider", .autoDispose = true});

}  // namespace murmel::home
