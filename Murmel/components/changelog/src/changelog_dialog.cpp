#include "murmel/changelog/changelog_dialog.h"

#include <glibmm/main.h>
#include <gtkmm/label.h>

#include "murmel/changelog/changelog.h"
#include "murmel/http/url.h"
#include "murmel/log/logger.h"
#include "murmel/services/dialog_service.h"
#include "murmel/services/root_view_handle.h"
#include "murmel/services/url_launcher.h"
#include "murmel/settings/general_preferences.h"
#include "murmel/settings/theme_providers.h"
#include "ulo/theme/theme_extensions.h"
#include "ulo/widgets/controls.h"

namespace murmel::changelog {

std::string changelogText(const db::ChangelogData& record) {
  // A blank line above and below the descriptions; only a description the record lacks is left out.
  std::string text = "\n";
  for (const auto& part : {record.updateDesc, record.linuxUpdateDesc}) {
    if (part) text += *part + "\n";
  }
  return text;
}

ChangelogDecision ChangelogDialog::shouldShowChangelogDialog(const DeviceInfo& device, const db::ChangelogData& record) {
  // Part by part, by the rule that picks the newest stored record, so that the notice and the about page
  // agree: taken as one number with the dots removed, 2.0.0 (200) would be older than 1.10.0 (1100).
  const bool announced = record.linuxVersion && !record.linuxVersion->empty();
  const std::string app = device.packageInfo ? device.packageInfo->version : std::string();
  const bool newer = announced && db::compareVersions(app, *record.linuxVersion) < 0;
  return {newer, record.linuxForceUpgrade.value_or(false)};
}

namespace {

// The notice's frame: its title, the text inset by the base spacing, and "cancel" (unless forced) and
// "update" (only for an https download address) as text buttons.
// `self` is the notice being made: only its cancel button's tap reaches it, once it stands.
ulo::UloDialogOptions noticeOptions(state::ProviderContainer& container, const db::ChangelogData& record, bool forced,
                                    ChangelogDialog* self) {
  const ulo::ThemeData& theme = container.read(brindleThemeProvider).themeData();
  ulo::UloDialogOptions options;
  options.title = "New Update Available";
  auto* text = Gtk::make_managed<Gtk::Label>(changelogText(record));
  text->get_style_context()->add_class("title-medium");
  text->set_line_wrap(true);
  text->set_xalign(0);
  text->set_selectable(false);
  const int base = static_cast<int>(ulo::UloSpacingThemeExtension::spacing(theme).base);
  text->set_margin_start(base);
  text->set_margin_end(base);
  text->set_margin_top(base);
  text->set_margin_bottom(base);
  options.content = text;
  if (!forced) {
    options.actions.push_back(ulo::UloButton::text(theme, nullptr, "cancel", [self] {
      if (auto route = DialogRoute::of(*self)) route->close();
    }));
  }
  // Only an https download address is ever offered: anything else could hand the user a program from
  // anywhere on the way.
  const auto url = record.linuxUrl ? http::Url::parse(*record.linuxUrl) : std::nullopt;
  if (url && url->scheme == "https" && !url->host.empty()) {
    state::ProviderContainer* c = &container;
    // The system's browser or handler; the notice stays open.
    options.actions.push_back(ulo::UloButton::text(
        theme, nullptr, "update", [c, address = *record.linuxUrl] { openWithPlatform(*c, address); }));
  } else if (record.linuxUrl) {
    log::Logger::get("ChangelogDialog").warning("the download address is not an https address; not offered");
  }
  return options;
}

}  // namespace

ChangelogDialog::ChangelogDialog(state::ProviderContainer& container, const db::ChangelogData& record, bool forced)
    : ulo::UloDialog(container.read(brindleThemeProvider).themeData(), noticeOptions(container, record, forced, this)) {
  set_name("ChangelogDialog");
  show_all();
}

std::shared_ptr<DialogRoute> ChangelogDialog::open(state::ProviderContainer& container, const db::ChangelogData& record,
                                                   bool forced) {
  auto* dialog = Gtk::make_managed<ChangelogDialog>(container, record, forced);
  DialogOptions options;
  options.framed = false;  // it draws its own surface
  return container.read(dialogServiceProvider)->open(*dialog, options);
}

async::Task<void> ChangelogDialog::maybeShow(state::ProviderContainer& container) {
  const DeviceInfo device = container.read(deviceInfoProvider);
  const std::optional<db::Changelog> newest = container.read(currentChangelogProvider.notifier()).getLastChangelogData();
  if (!newest) co_return;
  const ChangelogDecision decision = shouldShowChangelogDialog(device, *newest);
  if (decision.show && rootViewHandle().overlay() == nullptr) {
    log::Logger::get("ChangelogDialog").info("no window for the update notice");
  } else if (decision.show) {
    try {
      (void)open(container, *newest, decision.forced);
    } catch (const std::exception& error) {
      log::Logger::get("ChangelogDialog").info("no window for the update notice", error.what());
    }
  }
  state::ProviderContainer* c = &container;
  Glib::signal_idle().connect_once([c] { c->read(generalPreferencesProvider.notifier()).updateLastShownVersion(); });
  co_return;
}

}  // namespace murmel::changelog
