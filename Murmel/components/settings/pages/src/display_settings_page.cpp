/*
 * Lets the user pick the font size step on a slider. A move goes to the display preferences'
 * notifier, and a change of the stored record, from here or elsewhere, comes back through the
 * listener to show(), which moves the thumb if it stands on another step.
 */
#include "murmel/settings/display_settings_page.h"

#include "murmel/l10n/s.h"
#include "ulo/widgets/control_name.h"

namespace murmel {

// Names the slider's five steps, -2 to 2; any other value gives an empty name.
std::string fontSizeName(std::int64_t step) {
  switch (step) {
    case -2: return "smallest";
    case -1: return "small";
    case 0: return "normal";
    case 1: return "big";
    case 2: return "biggest";
    default: return "";
  }
}

DisplaySettingsPage::DisplaySettingsPage(state::ProviderContainer& container)
    : SettingsPageFrame(container, "display", "DisplaySettingsPage") {
  const DisplayPreferences& record = container_.read(displayPreferencesProvider);
  state::ProviderContainer* c = &container_;
  fontSize_ = Gtk::make_managed<StepSlider>(record.fontSizeDeltaId, -2, 2, 1, fontSizeName, [c](std::int64_t step) {
    // The notifier is looked up on each move rather than kept, so the step goes to the one in
    // place at that time.
    c->read(displayPreferencesProvider.notifier()).setFontSizeDeltaId(step);
  });
  fontSize_->set_name("fontSizeDeltaId");
  ulo::nameForScreenReader(*fontSize_, S::current().fontSize());
  append(*Gtk::make_managed<ulo::ExpansionCard>(theme(), S::current().fontSize(), std::vector<Gtk::Widget*>{fontSize_},
                                                false));
  show(record);
  show_all();
  record_ = container_.listen(displayPreferencesProvider, [this](const DisplayPreferences& now) { show(now); });
}

void DisplaySettingsPage::show(const DisplayPreferences& record) {
  // The thumb follows the stored step; moving it there reports nothing, as the step is the same.
  if (fontSize_->step() != record.fontSizeDeltaId) fontSize_->moveTo(static_cast<double>(record.fontSizeDeltaId));
}

}  // namespace murmel
