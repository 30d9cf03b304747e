#pragma once
// "display": the text size in five steps (every text of the program follows each step at once, also
// while the slider moves), absolute tweet times, and the display and body font families, each chosen on
// the font selection page.

#include "murmel/settings/display_preferences.h"
#include "murmel/settings/settings_frame.h"
#include "murmel/state/subscription.h"

namespace murmel {

// "smallest", "small", "normal", "big", "biggest" for the steps -2 to 2; "" for any other.
[[nodiscard]] std::string fontSizeName(std::int64_t step);

class DisplaySettingsPage : public SettingsPageFrame {
 public:
  explicit DisplaySettingsPage(state::ProviderContainer& container);

  [[nodiscard]] StepSlider& fontSize() { return *fontSize_; }
  [[nodiscard]] ulo::UloSwitchTile& absoluteTime() { return *absoluteTime_; }
  [[nodiscard]] ulo::UloListTile& displayFontRow() { return *displayFont_; }
  [[nodiscard]] ulo::UloListTile& bodyFontRow() { return *bodyFont_; }

 private:
  ulo::UloListTile* fontRow(const std::string& name, const std::string& title, bool display, const std::string& family);
  void show(const DisplayPreferences& record);

  StepSlider* fontSize_ = nullptr;
  ulo::UloSwitchTile* absoluteTime_ = nullptr;
  ulo::UloListTile* displayFont_ = nullptr;
  ulo::UloListTile* bodyFont_ = nullptr;
  state::Subscription record_;
};

}  // namespace murmel
