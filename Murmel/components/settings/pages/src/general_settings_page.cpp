/*
 * Builds the timeline settings: five switches bound to the general preferences record, and two
 * sliders that write straight to the plain preferences under their own keys. A switch's change
 * goes to the notifier, and the listener at the end sets the switches from each new record, so
 * they follow what is stored. The sliders are outside this circle: their values are read once,
 * when the page is built.
 */
#include "murmel/settings/general_settings_page.h"

#include "murmel/l10n/s.h"
#include "murmel/login/login_widgets.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/services/alert_dialog.h"
#include "murmel/settings/general_preferences.h"
#include "ulo/widgets/control_name.h"

// The settings pages' pictures (generated).
extern "C" GResource* settings_assets_get_resource(void);

namespace murmel {

GeneralSettingsPage::GeneralSettingsPage(state::ProviderContainer& container)
    : SettingsPageFrame(container, S::current().timeline(), "GeneralSettingsPage") {
  const GeneralPreferences& record = container_.read(generalPreferencesProvider);
  state::ProviderContainer* c = &container_;
  // The key does two jobs: it is handed to appendSwitch and it is the entry under which the
  // listener finds the switch again. The leading part is generic, as one row passes a picture
  // widget where the others pass an icon.
  const auto addSwitch = [&](const std::string& key, auto leading, const std::string& title,
                             const std::string& subtitle, bool value, std::function<void(bool)> onChanged) {
    switches_[key] = &appendSwitch(key, leading, title, subtitle, value, std::move(onChanged));
  };
  // Notifier methods are looked up on each change: a new device record replaces the notifier.
  const auto setter = [c](void (GeneralPreferencesNotifier::*set)(bool)) {
    // Takes a pointer to a notifier method and gives back a handler that calls it. It holds the
    // container rather than the page or a notifier.
    return [c, set](bool value) { (c->read(generalPreferencesProvider.notifier()).*set)(value); };
  };
  // One base spacing before the first card and after the last, besides the list's own inset.
  appendGap();
  addSwitch("performanceMode", ulo::UloIcon::speed, S::current().performanceMode(),
            S::current().reducesAnimationsAndEffects(), record.performanceMode,
            setter(&GeneralPreferencesNotifier::setPerformanceMode));
  addSwitch("timeLinePerformanceMode", ulo::UloIcon::display, S::current().rarareRenderingEngine(),
            S::current().rarareRenderingEngineDesc(), record.timeLinePerformanceMode,
            setter(&GeneralPreferencesNotifier::setTimeLinePerformanceMode));
  // Our own picture of a long press, at the size of the other rows' icons.
  addSwitch("listCopyMode",
            static_cast<Gtk::Widget*>(Gtk::make_managed<SvgPicture>(settings_assets_get_resource(),
                                                                    "/org/murmel/assets/img/long_press.svg", 20, 20)),
            S::current().SelectCopyTweetText(), "", record.listCopyMode,
            setter(&GeneralPreferencesNotifier::setListCopyMode));

  // The slider callbacks below each keep their own copy of this handle, so they do not depend on
  // the constructor's local variable.
  const ulo::Preferences plain = container_.read(preferencesProvider(std::nullopt));
  // Runs from -20 to 140 in tens, which makes 17 positions. With nothing stored it starts at 0,
  // the third of them.
  scrollSpeed_ = Gtk::make_managed<StepSlider>(
      plain.getInt(kScrollSpeedKey, 0), -20, 140, 10, [](std::int64_t v) { return std::to_string(v); },
      [plain](std::int64_t v) { (void)plain.setInt(kScrollSpeedKey, v); });
  scrollSpeed_->set_name(kScrollSpeedKey);
  ulo::nameForScreenReader(*scrollSpeed_, S::current().listScrollSpeed());
  append(*Gtk::make_managed<ulo::ExpansionCard>(theme(), S::current().listScrollSpeed(),
                                                std::vector<Gtk::Widget*>{scrollSpeed_}, false));
  // 0 is shown as "normal" but stored as the number 0, which is also the value when nothing is
  // stored; 1 to 14 are shown as they are.
  maxLines_ = Gtk::make_managed<StepSlider>(
      plain.getInt(kListMaxLineKey, 0), 0, 14, 1,
      [](std::int64_t v) { return v == 0 ? std::string("normal") : std::to_string(v); },
      [plain](std::int64_t v) { (void)plain.setInt(kListMaxLineKey, v); });
  maxLines_->set_name(kListMaxLineKey);
  ulo::nameForScreenReader(*maxLines_, S::current().listTweetMaxLines());
  append(*Gtk::make_managed<ulo::ExpansionCard>(theme(), S::current().listTweetMaxLines(),
                                                std::vector<Gtk::Widget*>{maxLines_}, false));

  addSwitch("disabledVibration", ulo::UloIcon::vibration, S::current().DisabledVibration(), "",
            record.disabledVibration, setter(&GeneralPreferencesNotifier::setDisabledVibration));
  addSwitch("autoTransateTweets", ulo::UloIcon::translate, S::current().AutoTranslateTweets(), "",
            record.autoTransateTweets, [c](bool value) {
              // Either way the user confirms first; Cancel leaves the switch as it was.
              (void)showAlertDialog(*c, S::current().AutoTranslateTweets(), S::current().AutoTranslateTweetsDesc(),
                                    S::current().confirm(), false,
                                    [c, value](const std::shared_ptr<DialogRoute>& self) {
                                      // This is the one place where the switch's new value is
                                      // stored: the click itself only opens the dialog. The
                                      // listener then brings the switch to the stored value.
                                      c->read(generalPreferencesProvider.notifier()).setAutoTransateTweets(value);
                                      self->close();
                                    });
            });
  appendGap();
  show_all();

  // Connected after all the switches are added, since at() throws for a key that is not in the
  // map. A new switch needs both an addSwitch call and a line here with the same key, or it will
  // not follow changes made elsewhere.
  record_ = container_.listen(generalPreferencesProvider, [this](const GeneralPreferences& now) {
    switches_.at("performanceMode")->setValue(now.performanceMode);
    switches_.at("timeLinePerformanceMode")->setValue(now.timeLinePerformanceMode);
    switches_.at("listCopyMode")->setValue(now.listCopyMode);
    switches_.at("disabledVibration")->setValue(now.disabledVibration);
    switches_.at("autoTransateTweets")->setValue(now.autoTransateTweets);
  });
}

}  // namespace murmel
