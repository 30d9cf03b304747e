#include "murmel/settings/display_settings_page.h"

#include "murmel/app_router/routes.h"
#include "murmel/app_router/screens.h"
#include "murmel/l10n/s.h"
#include "murmel/router/router.h"
#include "ulo/widgets/control_name.h"

namespace murmel {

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

namespace {
std::string familyLabel(const std::string& family) { return family.empty() ? "Default" : family; }
}  // namespace

DisplaySettingsPage::DisplaySettingsPage(state::ProviderContainer& container)
    : SettingsPageFrame(container, "display", "DisplaySettingsPage") {
  const DisplayPreferences& record = container_.read(displayPreferencesProvider);
  state::ProviderContainer* c = &container_;
  fontSize_ = Gtk::make_managed<StepSlider>(record.fontSizeDeltaId, -2, 2, 1, fontSizeName, [c](std::int64_t step) {
    c->read(displayPreferencesProvider.notifier()).setFontSizeDeltaId(step);
  });
  fontSize_->set_name("fontSizeDeltaId");
  ulo::nameForScreenReader(*fontSize_, S::current().fontSize());
  append(*Gtk::make_managed<ulo::ExpansionCard>(theme(), S::current().fontSize(), std::vector<Gtk::Widget*>{fontSize_},
                                                false));
  absoluteTime_ = &appendSwitch("showAbsoluteTime", ulo::UloIcon::timeline, "Show absolute time", "",
                                record.absoluteTweetTime, [c](bool value) {
                                  c->read(displayPreferencesProvider.notifier()).setAbsoluteTweetTime(value);
                                });
  auto* fonts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  displayFont_ = fontRow("displayFontFamily", "Display font", true, familyLabel(record.displayFont));
  bodyFont_ = fontRow("bodyFontFamily", "Body font", false, familyLabel(record.bodyFont));
  fonts->pack_start(*displayFont_, Gtk::PACK_SHRINK);
  fonts->pack_start(*bodyFont_, Gtk::PACK_SHRINK);
  append(*onCard(*fonts));
  show(record);
  show_all();
  record_ = container_.listen(displayPreferencesProvider, [this](const DisplayPreferences& now) { show(now); });
}

ulo::UloListTile* DisplaySettingsPage::fontRow(const std::string& name, const std::string& title, bool display,
                                               const std::string& family) {
  ulo::UloListTileOptions options;
  options.titleText = title;
  options.subtitleText = family;
  options.leading = settingsIcon(ulo::UloIcon::font);
  options.trailing = settingsIcon(ulo::UloIcon::next);
  options.rounded = true;
  state::ProviderContainer* c = &container_;
  options.onTap = [c, title, display] {
    const DisplayPreferences& now = c->read(displayPreferencesProvider);
    std::function<void(std::string)> onChanged = [c, display](std::string chosen) {
      auto& notifier = c->read(displayPreferencesProvider.notifier());
      if (display) {
        notifier.setDisplayFont(std::move(chosen));
      } else {
        notifier.setBodyFont(std::move(chosen));
      }
    };
    ExtraMap extra{{"title", title}, {"selectedFont", display ? now.displayFont : now.bodyFont},
                   {"onChanged", std::any(onChanged)}};
    (void)c->read(routerProvider())->pushNamed("font_selection", {}, {{"transition", "slide"}}, std::any(extra));
  };
  auto* row = Gtk::make_managed<ulo::UloListTile>(theme(), std::move(options));
  row->set_name(name);
  return row;
}

void DisplaySettingsPage::show(const DisplayPreferences& record) {
  absoluteTime_->setValue(record.absoluteTweetTime);
  if (displayFont_->subtitleLabel() != nullptr) displayFont_->subtitleLabel()->set_text(familyLabel(record.displayFont));
  if (bodyFont_->subtitleLabel() != nullptr) bodyFont_->subtitleLabel()->set_text(familyLabel(record.bodyFont));
  // The thumb follows the stored step; moving it there reports nothing, as the step is the same.
  if (fontSize_->step() != record.fontSizeDeltaId) fontSize_->moveTo(static_cast<double>(record.fontSizeDeltaId));
}

}  // namespace murmel
