#pragma once
// "Timeline": the performance switches, select-to-copy, the list scrolling speed and the line limit of
// long tweets (two sliders that write their own plain keys), vibration, and automatic translation, which
// asks for a confirmation before it changes either way. Every change is stored at once.

#include <map>
#include <string>

#include "murmel/settings/general_preferences.h"
#include "murmel/settings/settings_frame.h"
#include "murmel/state/subscription.h"
#include "ulo/widgets/controls.h"

namespace murmel {

// The plain keys the two sliders own (the line limit's, kListMaxLineKey, beside the general record). Their
// readers read the store when they use them; nothing else hears of a change.
inline constexpr const char* kScrollSpeedKey = "scroll_speed";

class GeneralSettingsPage : public SettingsPageFrame {
 public:
  explicit GeneralSettingsPage(state::ProviderContainer& container);

  // The switch rows by their record key ("performanceMode", "autoTransateTweets" ...).
  [[nodiscard]] ulo::UloSwitchTile& switchRow(const std::string& key) { return *switches_.at(key); }
  [[nodiscard]] StepSlider& scrollSpeed() { return *scrollSpeed_; }
  [[nodiscard]] StepSlider& maxLines() { return *maxLines_; }

 private:
  std::map<std::string, ulo::UloSwitchTile*> switches_;
  StepSlider* scrollSpeed_ = nullptr;
  StepSlider* maxLines_ = nullptr;
  state::Subscription record_;
};

}  // namespace murmel
