#pragma once
// "media": small images, three cards that explain downloads and dragging pictures out, hiding sensitive
// media, opening links outside the program, muted videos, and the video playback mode with the minute
// limit of its automatic mode (a slider shown only in that mode). Every change is stored at once.

#include <map>
#include <string>

#include "murmel/settings/media_preferences.h"
#include "murmel/settings/settings_frame.h"
#include "murmel/state/subscription.h"
#include "ulo/widgets/small_controls.h"

namespace murmel {

// The label of a playback mode (0 automatic with its minute limit, 1 fast, 2 slow).
[[nodiscard]] std::string playModeText(std::int64_t mode, std::int64_t minutes);

class MediaSettingsPage : public SettingsPageFrame {
 public:
  explicit MediaSettingsPage(state::ProviderContainer& container);

  [[nodiscard]] ulo::UloSwitchTile& switchRow(const std::string& key) { return *switches_.at(key); }
  [[nodiscard]] ulo::BrindleRadioDialogTile<std::int64_t>& playMode() { return *playMode_; }
  // The minute slider; null outside the automatic mode.
  [[nodiscard]] StepSlider* minutes() { return minutes_; }

 private:
  void showPlayback(const MediaPreferences& record, bool modeChanged);

  std::map<std::string, ulo::UloSwitchTile*> switches_;
  Gtk::Box playback_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box modeSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box sliderSlot_{Gtk::ORIENTATION_VERTICAL};
  ulo::BrindleRadioDialogTile<std::int64_t>* playMode_ = nullptr;
  StepSlider* minutes_ = nullptr;
  MediaPreferences shown_;
  state::Subscription record_;
};

}  // namespace murmel
