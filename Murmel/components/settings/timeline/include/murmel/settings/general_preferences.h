#pragma once
// The general settings of the whole application (not per account), under plain keys of the preference
// store: performance switches, copy mode, vibration, automatic translation, the 24-hour clock, the home
// view's layout, how the home and following timelines restore their position, the order of a tweet
// card's action buttons and the build for which the update notice last ran.
//
//   const GeneralPreferences& general = container.read(generalPreferencesProvider);
//   container.read(generalPreferencesProvider.notifier()).setListCopyMode(false);
//
// A missing key, or a value of another type (the store logs the key), reads as the field's default.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "murmel/services/device_info.h"
#include "murmel/state/providers.h"
#include "murmel/state/state_notifier.h"
#include "ulo/misc/preferences.h"

namespace murmel {

// The action buttons of a tweet card in their default order.
[[nodiscard]] const std::vector<std::string>& defaultListBottomActionButton();

// The key the action-button order lives under; its editor writes it directly, and the record holds the
// order as it was when the record was read: cards read the key from the store when they are built.
inline constexpr const char* kListBottomActionButtonKey = "listBottomActionButton";

struct GeneralPreferences {
  bool showChangelogDialog = false;             // "showChangelogDialog"
  std::int64_t lastShownVersion = 0;            // "lastShownVersion"
  bool performanceMode = true;                  // "performanceMode"
  bool timeLinePerformanceMode = true;          // "timeLinePerformanceMode"
  bool listCopyMode = true;                     // "listCopyMode"
  bool mlApple = false;                         // "mlApple"
  bool disabledVibration = false;               // "disabledVibration"
  bool crashReports = false;                    // "crashReports"
  std::int64_t homeTimelinePositionBehavior = 2;       // "homeTimelinePositionBehavior"
  std::int64_t followingTimelinePositionBehavior = 2;  // "followingTimelinePositionBehavior"
  bool floatingComposeButton = false;           // "floatingComposeButton"
  bool homeTimelineRefreshBehavior = false;     // "homeTimelineRefreshBehavior"
  bool followingTimelineRefreshBehavior = false;  // "followingTimelineRefreshBehavior"
  bool hideHomeAppBar = true;                   // "hideHomeTabBar" (the key differs)
  bool bottomAppBar = true;                     // "bottomAppBar"
  bool alwaysUse24HourFormat = false;           // "alwaysUse24HourFormat"
  bool autoTransateTweets = false;              // "autoTransateTweets" (spelt so, also in the store)
  bool ipadWideModeLayout = false;              // "ipadWideModeLayout"
  std::vector<std::string> listBottomActionButton = defaultListBottomActionButton();  // "listBottomActionButton"

  // The stored record: every key above, its default when absent or of another type.
  [[nodiscard]] static GeneralPreferences read(const ulo::Preferences& plain);

  // Only the value 2 turns keeping the position off.
  [[nodiscard]] bool keepLastHomeTimelinePosition() const { return homeTimelinePositionBehavior != 2; }
  [[nodiscard]] bool keepLastFollowingTimelinePosition() const { return followingTimelinePositionBehavior != 2; }

  bool operator==(const GeneralPreferences&) const = default;
  // "GeneralPreferences(showChangelogDialog: false, lastShownVersion: 0, ...)"
  [[nodiscard]] std::string toString() const;
};

class GeneralPreferencesNotifier : public state::StateNotifier<GeneralPreferences> {
 public:
  GeneralPreferencesNotifier(DeviceInfo deviceInfo, ulo::Preferences preferences);

  // Each publishes the changed record, then writes its key without waiting.
  void setPerformanceMode(bool value);
  void setTimeLinePerformanceMode(bool value);
  void setListCopyMode(bool value);
  void setDisabledVibration(bool value);
  void setAutoTransateTweets(bool value);

  // Records the running build for the update notice; nothing happens when the build number is unknown
  // or not a whole number.
  void updateLastShownVersion();

 private:
  void setBool(bool GeneralPreferences::*field, const char* key, bool value);

  DeviceInfo deviceInfo_;
  ulo::Preferences preferences_;
};

// "GeneralPreferencesProvider": lives for the process; made again when the device information arrives.
extern const state::StateNotifierProvider<GeneralPreferencesNotifier> generalPreferencesProvider;

// The line limit of tweet texts in lists (0: none), under a key of its own that the general settings
// page's slider writes. Its readers read the store when they use it.
inline constexpr const char* kListMaxLineKey = "list_max_line";

}  // namespace murmel

template <>
struct std::hash<murmel::GeneralPreferences> {
  std::size_t operator()(const murmel::GeneralPreferences& p) const noexcept;
};
