#pragma once
// "display": the text size in five steps (every text of the program follows each step at once, also
// while the slider moves). The font families and absolute tweet times are not chosen here: the font
// selection page is reached by its route only.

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

 private:
  void show(const DisplayPreferences& record);

  StepSlider* fontSize_ = nullptr;
  state::Subscription record_;
};

}  // namespace murmel
