#include "murmel/changelog/changelog_dialog.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/buttonbox.h>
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

namespace murmel::changelog {

std::string changelogText(const db::ChangelogData& record) {
  // A blank line above and below the descriptions.
  std::string text = "\n";
  for (const auto& part : {record.updateDesc, record.linuxUpdateDesc}) {
    if (part && !part->empty()) text += *part + "\n";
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

ChangelogDialog::ChangelogDialog(state::ProviderContainer& container, const db::ChangelogData& record, bool forced)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16) {
  set_name("ChangelogDialog");
  set_size_request(420, -1);
  auto* title = Gtk::make_managed<Gtk::Label>("New Update Available");
  title->get_style_context()->add_class("title-large");
  pack_start(*title, Gtk::PACK_SHRINK);
  auto* text = Gtk::make_managed<Gtk::Label>(changelogText(record));
  text->get_style_context()->add_class("title-medium");
  text->set_line_wrap(true);
  text->set_xalign(0);
  text->set_selectable(false);
  const ulo::ThemeData& theme = container.read(brindleThemeProvider).themeData();
  const int base = static_cast<int>(ulo::UloSpacingThemeExtension::spacing(theme).base);
  text->set_margin_start(base);
  text->set_margin_end(base);
  text->set_margin_top(base);
  text->set_margin_bottom(base);
  pack_start(*text, Gtk::PACK_SHRINK);
  auto* actions = Gtk::make_managed<Gtk::ButtonBox>(Gtk::ORIENTATION_HORIZONTAL);
  actions->set_layout(Gtk::BUTTONBOX_END);
  actions->set_spacing(8);
  if (!forced) {
    auto* cancel = Gtk::make_managed<Gtk::Button>("cancel");
    cancel->set_relief(Gtk::RELIEF_NONE);
    cancel->signal_clicked().connect([this] {
      if (auto route = DialogRoute::of(*this)) route->close();
    });
    actions->add(*cancel);
  }
  // Only an https download address is ever offered: anything else could hand the user a program from
  // anywhere on the way.
  const auto url = record.linuxUrl ? http::Url::parse(*record.linuxUrl) : std::nullopt;
  if (url && url->scheme == "https" && !url->host.empty()) {
    auto* update = Gtk::make_managed<Gtk::Button>("update");
    update->set_relief(Gtk::RELIEF_NONE);
    update->get_style_context()->add_class("primary-text");
    state::ProviderContainer* c = &container;
    update->signal_clicked().connect([c, address = *record.linuxUrl] {
      // The system's browser or handler; the notice stays open. A failure is not the user's to read.
      try {
        if (auto launcher = c->read(platformUrlLauncherProvider)) (void)launcher->launch(address);
      } catch (const std::exception& error) {
        log::Logger::get("ChangelogDialog").info("the download address did not open", error.what());
      }
    });
    actions->add(*update);
  } else if (record.linuxUrl) {
    log::Logger::get("ChangelogDialog").warning("the download address is not an https address; not offered");
  }
  pack_start(*actions, Gtk::PACK_SHRINK);
  show_all();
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
      auto* dialog = Gtk::make_managed<ChangelogDialog>(container, *newest, decision.forced);
      (void)container.read(dialogServiceProvider)->open(*dialog);
    } catch (const std::exception& error) {
      log::Logger::get("ChangelogDialog").info("no window for the update notice", error.what());
    }
  }
  state::ProviderContainer* c = &container;
  Glib::signal_idle().connect_once([c] { c->read(generalPreferencesProvider.notifier()).updateLastShownVersion(); });
  co_return;
}

}  // namespace murmel::changelog
