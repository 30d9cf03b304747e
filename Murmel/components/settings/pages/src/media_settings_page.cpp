/*
 * Builds a page of media switches and a playback card, and keeps both in step with the stored
 * media preferences. The callback of an adjustable control hands the new value to the preferences
 * notifier, and the listener set up at the end of the constructor carries the change back to the
 * widgets. Switches are updated in place, while the playback card is rebuilt in part by
 * showPlayback. The values last handled stay in shown_, which is how the listener tells what has
 * to be rebuilt.
 */
#include "murmel/settings/media_settings_page.h"

#include "murmel/l10n/s.h"
#include "murmel/startup/app_globals.h"
#include "ulo/widgets/children.h"
#include "ulo/widgets/control_name.h"

namespace murmel {

// Only the text of mode 0 contains the minutes, so a change of minutes makes that text stale. A
// mode other than 0 or 1 gets the slow text.
std::string playModeText(std::int64_t mode, std::int64_t minutes) {
  switch (mode) {
    case 0: return S::current().playVideoModelAuto(std::to_string(minutes));
    case 1: return S::current().playVideoModelFast();
    default: return S::current().playVideoModelSlow();
  }
}

MediaSettingsPage::MediaSettingsPage(state::ProviderContainer& container)
    : SettingsPageFrame(container, "media", "MediaSettingsPage") {
  const MediaPreferences& record = container_.read(mediaPreferencesProvider);
  shown_ = record;
  // The callbacks copy this pointer instead of capturing the page, and ask for the notifier at the
  // moment of the change. The container has to outlive the controls.
  state::ProviderContainer* c = &container_;
  // Turns a setter of the notifier into the callback a switch takes: turning the crop switch off
  // ends in setCropImage(false).
  const auto setter = [c](void (MediaPreferencesNotifier::*set)(bool)) {
    return [c, set](bool value) { (c->read(mediaPreferencesProvider.notifier()).*set)(value); };
  };
  const auto addSwitch = [&](const std::string& key, ulo::UloIcon icon, const std::string& title,
                             const std::string& subtitle, bool value, std::function<void(bool)> onChanged) {
    // The key is both the widget's name and the index the listener uses with at(), which throws
    // for an unknown key, so the two places must spell it alike.
    switches_[key] = &appendSwitch(key, icon, title, subtitle, value, std::move(onChanged));
  };
  // The information rows are switches that stay on: they say what the program does, nothing to change.
  // A tap reports to a handler that does nothing, so the switch stays on.
  const auto inform = [&](const std::string& key, ulo::UloIcon icon, const std::string& title,
                          const std::string& subtitle) {
    ulo::UloSwitchTile& tile = appendSwitch(key, icon, title, subtitle, true, [](bool) {});
    tile.keepOn();
    switches_[key] = &tile;
  };
  appendGap();  // one base spacing before the first card, besides the list's own inset
  addSwitch("cropImage", ulo::UloIcon::crop, S::current().smallImage(), S::current().smallImageSubTitle(),
            record.cropImage, setter(&MediaPreferencesNotifier::setCropImage));
  inform("imageDownload", ulo::UloIcon::image, S::current().imageDownLoad(), S::current().imageDownLoadToPhoto());
  if (!appGlobals().isCheckVersion) {
    inform("videoDownload", ulo::UloIcon::video, S::current().videoDownLoad(),
           S::current().videoDownloadToPhoto(S::current().downloadManager()));
  }
  inform("dragImage", ulo::UloIcon::dragDrop, S::current().DropImageToShareOtherApp(), "");
  addSwitch("hidePossiblySensitive", ulo::UloIcon::hidden, S::current().hidePossiblySensitiveMedia(), "",
            record.hidePossiblySensitive, setter(&MediaPreferencesNotifier::setHidePossiblySensitive));
  addSwitch("openLinksExternally", ulo::UloIcon::link, S::current().openLinksExternally(), "",
            record.openLinksExternally, setter(&MediaPreferencesNotifier::setOpenLinksExternally));
  addSwitch("startVideoPlaybackMuted", ulo::UloIcon::volumeMuted, S::current().startVideoPlaybackMuted(), "",
            record.startVideoPlaybackMuted, setter(&MediaPreferencesNotifier::setStartVideoPlaybackMuted));

  playback_.pack_start(modeSlot_, Gtk::PACK_SHRINK);
  // Two gaps of the base spacing under the mode row, whether or not the slider follows.
  auto* gaps = Gtk::make_managed<Gtk::Box>();
  gaps->set_name("playback-gaps");
  gaps->set_size_request(-1, 2 * static_cast<int>(base()));
  playback_.pack_start(*gaps, Gtk::PACK_SHRINK);
  playback_.pack_start(sliderSlot_, Gtk::PACK_SHRINK);
  sliderSlot_.set_margin_start(static_cast<int>(base()));
  sliderSlot_.set_margin_end(static_cast<int>(base()));
  sliderSlot_.set_margin_bottom(static_cast<int>(base()));
  append(*onCard(playback_));
  // The first call passes true although nothing has changed yet: with false it would return before
  // filling the slider's slot.
  showPlayback(record, true);
  show_all();

  // Listening starts after the rows exist, because the callback looks them up and uses them
  // without a check.
  record_ = container_.listen(mediaPreferencesProvider, [this](const MediaPreferences& now) {
    switches_.at("cropImage")->setValue(now.cropImage);
    switches_.at("hidePossiblySensitive")->setValue(now.hidePossiblySensitive);
    switches_.at("openLinksExternally")->setValue(now.openLinksExternally);
    switches_.at("startVideoPlaybackMuted")->setValue(now.startVideoPlaybackMuted);
    // Compared before shown_ is overwritten below, and captured by value, since the deferred call
    // runs when shown_ already holds the new values.
    const bool modeChanged = now.playSource != shown_.playSource;
    // Going from 3 to 4 minutes in mode 0 rebuilds the mode row alone; going from mode 0 to 1 also
    // removes the slider. The deferred call reads the preferences again, so it draws what is
    // stored by then.
    if (modeChanged || now.playM3u8Minutes != shown_.playM3u8Minutes) {
      // The mode row reports from its own dialog's callback: it is replaced after that returns.
      later([this, modeChanged] { showPlayback(container_.read(mediaPreferencesProvider), modeChanged); });
    }
    shown_ = now;
  });
}

void MediaSettingsPage::showPlayback(const MediaPreferences& record, bool modeChanged) {
  state::ProviderContainer* c = &container_;
  ulo::destroyChildren(modeSlot_);
  std::vector<std::pair<std::int64_t, std::string>> modes;
  for (std::int64_t mode = 0; mode <= 2; ++mode) modes.emplace_back(mode, playModeText(mode, record.playM3u8Minutes));
  // The index is valid because the loop above has just added modes 0, 1 and 2.
  modes[2].second = "[Android] " + modes[2].second;
  playMode_ = Gtk::make_managed<ulo::BrindleRadioDialogTile<std::int64_t>>(
      theme(), S::current().playVideoModel(), S::current().playVideoModel(), modes, record.playSource,
      [c](const std::int64_t& mode) { c->read(mediaPreferencesProvider.notifier()).setPlaySource(mode); });
  playMode_->set_name("playSource");
  modeSlot_.pack_start(*playMode_, Gtk::PACK_SHRINK);
  modeSlot_.show_all();
  if (!modeChanged) return;  // the slider stays under the thumb while it is moved
  ulo::destroyChildren(sliderSlot_);
  // The slider this pointed to has just been destroyed; the pointer stays null in the modes that
  // have no slider.
  minutes_ = nullptr;
  if (record.playSource == 0) {
    // Fifteen stops, 0 to 14, one minute apart: 0 reads "normal" and 5 reads "5 minutes".
    // StepSlider reports only when the stop differs from the last one.
    minutes_ = Gtk::make_managed<StepSlider>(
        record.playM3u8Minutes, 0, 14, 1,
        [](std::int64_t v) { return v == 0 ? std::string("normal") : std::to_string(v) + " minutes"; },
        [c](std::int64_t v) { c->read(mediaPreferencesProvider.notifier()).setPlayM3u8Minutes(v); });
    minutes_->set_name("playM3u8Minutes");
    ulo::nameForScreenReader(*minutes_, S::current().playVideoModel());
    sliderSlot_.pack_start(*minutes_, Gtk::PACK_SHRINK);
  }
  // Widgets added after the page's own show_all are still hidden, so a rebuilt slot has to be
  // shown again.
  sliderSlot_.show_all();
}

}  // namespace murmel
