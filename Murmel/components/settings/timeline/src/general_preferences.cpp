/*
 * Loads the application-wide settings into one record, lets a notifier change single fields, and
 * gives records a printed form and a hash. The store is read once, when the notifier is built;
 * from then on the record in memory is what listeners see, and later writes to the store by other
 * code don't reach it. A setter goes the other way: it copies the record, changes one field,
 * publishes the copy and then writes the matching key. The provider joins the parts, building the
 * notifier from the plain preference store and the device information.
 */
#include "murmel/settings/general_preferences.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <charconv>

#include "murmel/preferences/preferences_provider.h"
#include "murmel/widgets/action_button_config.h"

namespace murmel {
namespace {

// The shifted seed makes the result depend on order, so ["share", "reply"] and ["reply", "share"]
// are mixed differently. The added constant moves the seed even when seed and value are both 0, so
// leading zero hashes still count.
void hashCombine(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

}  // namespace

const std::vector<std::string>& defaultListBottomActionButton() {
  return defaultBottomActionButtons();
}

// The record starts with its defaults and each field passes its own current value as the fallback,
// so a default is changed in the struct alone. The keys are the stored format: renaming one here
// loses what users have saved under it.
GeneralPreferences GeneralPreferences::read(const ulo::Preferences& plain) {
  GeneralPreferences p;
  p.showChangelogDialog = plain.getBool("showChangelogDialog", p.showChangelogDialog);
  p.lastShownVersion = plain.getInt("lastShownVersion", p.lastShownVersion);
  p.performanceMode = plain.getBool("performanceMode", p.performanceMode);
  p.timeLinePerformanceMode = plain.getBool("timeLinePerformanceMode", p.timeLinePerformanceMode);
  p.crashReports = plain.getBool("crashReports", p.crashReports);
  p.homeTimelinePositionBehavior = plain.getInt("homeTimelinePositionBehavior", p.homeTimelinePositionBehavior);
  p.followingTimelinePositionBehavior =
      plain.getInt("followingTimelinePositionBehavior", p.followingTimelinePositionBehavior);
  p.floatingComposeButton = plain.getBool("floatingComposeButton", p.floatingComposeButton);
  p.homeTimelineRefreshBehavior = plain.getBool("homeTimelineRefreshBehavior", p.homeTimelineRefreshBehavior);
  p.followingTimelineRefreshBehavior =
      plain.getBool("followingTimelineRefreshBehavior", p.followingTimelineRefreshBehavior);
  p.hideHomeAppBar = plain.getBool("hideHomeTabBar", p.hideHomeAppBar);
  p.bottomAppBar = plain.getBool("bottomAppBar", p.bottomAppBar);
  p.alwaysUse24HourFormat = plain.getBool("alwaysUse24HourFormat", p.alwaysUse24HourFormat);
  p.listCopyMode = plain.getBool("listCopyMode", p.listCopyMode);
  p.mlApple = plain.getBool("mlApple", p.mlApple);
  p.disabledVibration = plain.getBool("disabledVibration", p.disabledVibration);
  // The default order stands in only for a missing or wrongly typed value; a stored empty list
  // stays empty and means no buttons.
  p.listBottomActionButton = plain.getStringList(kListBottomActionButtonKey, defaultListBottomActionButton());
  p.autoTransateTweets = plain.getBool("autoTransateTweets", p.autoTransateTweets);
  p.ipadWideModeLayout = plain.getBool("ipadWideModeLayout", p.ipadWideModeLayout);
  return p;
}

// Placeholders are filled by position, so the arguments must follow the order of the names in the
// text. Most neighbours are bools, and swapping two would still compile and print the wrong
// values.
std::string GeneralPreferences::toString() const {
  return fmt::format(
      "GeneralPreferences(showChangelogDialog: {}, lastShownVersion: {}, performanceMode: {}, "
      "timeLinePerformanceMode: {}, listCopyMode: {}, mlApple: {}, disabledVibration: {}, crashReports: {}, "
      "homeTimelinePositionBehavior: {}, followingTimelinePositionBehavior: {}, floatingComposeButton: {}, "
      "homeTimelineRefreshBehavior: {}, followingTimelineRefreshBehavior: {}, hideHomeAppBar: {}, "
      "bottomAppBar: {}, alwaysUse24HourFormat: {}, autoTransateTweets: {}, ipadWideModeLayout: {}, "
      "listBottomActionButton: [{}])",
      showChangelogDialog, lastShownVersion, performanceMode, timeLinePerformanceMode, listCopyMode, mlApple,
      disabledVibration, crashReports, homeTimelinePositionBehavior, followingTimelinePositionBehavior,
      floatingComposeButton, homeTimelineRefreshBehavior, followingTimelineRefreshBehavior, hideHomeAppBar,
      bottomAppBar, alwaysUse24HourFormat, autoTransateTweets, ipadWideModeLayout,
      fmt::join(listBottomActionButton, ", "));
}

// The base class is initialised before the members, so the record is read from the parameter
// before it is moved into preferences_.
GeneralPreferencesNotifier::GeneralPreferencesNotifier(DeviceInfo deviceInfo, ulo::Preferences preferences)
    : StateNotifier(GeneralPreferences::read(preferences)),
      deviceInfo_(std::move(deviceInfo)),
      preferences_(std::move(preferences)) {}

// Shared body of the bool setters. The field and the key must belong together, which the compiler
// can't check: a wrong pair would show the change now and lose it at the next read. The write
// isn't skipped when the value is unchanged, so a missing key gets stored.
void GeneralPreferencesNotifier::setBool(bool GeneralPreferences::*field, const char* key, bool value) {
  GeneralPreferences next = state();
  next.*field = value;
  setState(std::move(next));
  (void)preferences_.setBool(key, value);
}

void GeneralPreferencesNotifier::setPerformanceMode(bool value) {
  setBool(&GeneralPreferences::performanceMode, "performanceMode", value);
}
void GeneralPreferencesNotifier::setTimeLinePerformanceMode(bool value) {
  setBool(&GeneralPreferences::timeLinePerformanceMode, "timeLinePerformanceMode", value);
}
void GeneralPreferencesNotifier::setListCopyMode(bool value) {
  setBool(&GeneralPreferences::listCopyMode, "listCopyMode", value);
}
void GeneralPreferencesNotifier::setDisabledVibration(bool value) {
  setBool(&GeneralPreferences::disabledVibration, "disabledVibration", value);
}
void GeneralPreferencesNotifier::setAutoTransateTweets(bool value) {
  setBool(&GeneralPreferences::autoTransateTweets, "autoTransateTweets", value);
}

void GeneralPreferencesNotifier::updateLastShownVersion() {
  if (!deviceInfo_.packageInfo) return;
  const std::string& text = deviceInfo_.packageInfo->buildNumber;
  std::int64_t build = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), build);
  // The whole text must be consumed: "57" passes, while "12a" parses as 12 but stops at the "a"
  // and "1.0" stops at the dot. A number too large for 64 bits sets the error and is dropped too.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return;
  GeneralPreferences next = state();
  next.lastShownVersion = build;
  setState(std::move(next));
  (void)preferences_.setInt("lastShownVersion", build);
}

// Both inputs are watched, so a change in either builds a new notifier, which reads the store
// afresh and thereby picks up keys that other code wrote in the meantime.
const state::StateNotifierProvider<GeneralPreferencesNotifier> generalPreferencesProvider(
    [](state::Ref& ref) {
      const ulo::Preferences& plain = ref.watch(preferencesProvider(std::nullopt));
      return std::make_unique<GeneralPreferencesNotifier>(ref.watch(deviceInfoProvider), plain);
    },
    {.name = "GeneralPreferencesProvider"});

}  // namespace murmel

// Covers the same fields as the defaulted comparison, in a fixed order, so equal records hash
// alike. A new field belongs here too: left out, it would make records that differ only in that
// field collide.
std::size_t std::hash<murmel::GeneralPreferences>::operator()(const murmel::GeneralPreferences& p) const noexcept {
  std::size_t seed = 0;
  const auto add = [&seed](std::size_t v) { murmel::hashCombine(seed, v); };
  for (const bool b : {p.showChangelogDialog, p.performanceMode, p.timeLinePerformanceMode, p.listCopyMode, p.mlApple,
                       p.disabledVibration, p.crashReports, p.floatingComposeButton, p.homeTimelineRefreshBehavior,
                       p.followingTimelineRefreshBehavior, p.hideHomeAppBar, p.bottomAppBar, p.alwaysUse24HourFormat,
                       p.autoTransateTweets, p.ipadWideModeLayout})
    add(std::hash<bool>{}(b));
  for (const std::int64_t i : {p.lastShownVersion, p.homeTimelinePositionBehavior, p.followingTimelinePositionBehavior})
    add(std::hash<std::int64_t>{}(i));
  for (const std::string& s : p.listBottomActionButton) add(std::hash<std::string>{}(s));
  return seed;
}
