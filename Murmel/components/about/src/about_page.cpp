/*
 * Builds the whole about page in one pass of the constructor, from the preference file, the device
 * information and the stored update record. Rows go through addRow(), which also files them by
 * name for row(), and a link is added only after its address passes isHttps(). The parts are not
 * rebuilt later; only the version row reads the update record again when clicked. Clicks leave by
 * three ways: open() hands an address to the launcher, the account row pushes a route, and the
 * policy rows go straight to the platform.
 */
#include "murmel/about/about_page.h"

#include <gdkmm/pixbufloader.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/grid.h>
#include <glibmm/markup.h>
#include <gtkmm/image.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "murmel/app_router/routes.h"
#include "murmel/app_router/screens.h"
#include "murmel/changelog/changelog.h"
#include "murmel/changelog/changelog_dialog.h"
#include "murmel/http/url.h"
#include "murmel/l10n/s.h"
#include "murmel/log/logger.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/router/router.h"
#include "murmel/services/device_info.h"
#include "murmel/services/dialog_service.h"
#include "murmel/services/url_launcher.h"
#include "murmel/share/share_picture.h"
#include "ulo/widgets/nested_control.h"

namespace murmel::about {
namespace {

// A book: the dictionary's picture.
constexpr ulo::UloIcon kBookIcon = ulo::UloIcon::translate;

// The gate for addresses: it is asked before a row or cell is built, and open() does not ask
// again. A new link must therefore pass through here first. An address with another scheme or
// without a host is refused.
bool isHttps(const std::string& url) {
  const auto parsed = http::Url::parse(url);
  return parsed && parsed->scheme == "https" && !parsed->host.empty();
}

// A cell of the other platforms' grid: as high as its width over 2.2 (never lower than what it holds), its
// content centred; a click on it does what its icon does.
class PlatformCell : public Gtk::EventBox {
 public:
  // Both masks are requested so that the release handler connected in the constructor below gets
  // its events.
  PlatformCell() { add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK); }

 protected:
  // Makes GTK ask for the height at a given width; the ratio below depends on that call.
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }
  // At a width of 220 the ratio gives 220 / 2.2 = 100; content that needs 130 keeps its 130. Both
  // values are raised, so the natural height does not fall below the minimum.
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    Gtk::EventBox::get_preferred_height_for_width_vfunc(width, minimum, natural);
    const int high = static_cast<int>(std::lround(width / kCellAspect));
    minimum = std::max(minimum, high);
    natural = std::max(natural, high);
  }

 private:
  static constexpr double kCellAspect = 2.2;
};

// The image is returned even when there is no picture or it cannot be decoded, so the page keeps
// the same 100 pixels of height at its top.
Gtk::Widget* logo() {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_name("about-logo");
  const std::string png = share::shareLogoPng();
  if (!png.empty()) {
    try {
      auto loader = Gdk::PixbufLoader::create();
      loader->write(reinterpret_cast<const guint8*>(png.data()), png.size());
      // Closing ends the decoding and reports incomplete data as an error, so it comes before the
      // picture is taken.
      loader->close();
      image->set(loader->get_pixbuf());
    } catch (const Glib::Error&) {  // the page goes without its logo
    }
  }
  image->set_size_request(-1, 100);
  return image;
}

}  // namespace

// Host "h" with path "/abc" gives "h/abc"; a bare "/" is dropped, giving "h". Text that does not
// parse is returned unchanged.
std::string shortAddress(const std::string& url) {
  const auto parsed = http::Url::parse(url);
  if (!parsed) return url;
  std::string path = parsed->path == "/" ? "" : parsed->path;
  return parsed->host + path;
}

AboutPage::AboutPage(state::ProviderContainer& container)
    : SettingsPageFrame(container, S::current().about(), "AboutPage") {
  append(*logo());

  const DeviceInfo& device = container_.read(deviceInfoProvider);
  // Read once here to decide whether the platforms card is built at all.
  const std::optional<db::Changelog> newest =
      container_.read(changelog::currentChangelogProvider.notifier()).getLastChangelogData();
  auto* summary = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // Copied into the handlers that need the container but not the page; the container has to
  // outlive them.
  state::ProviderContainer* c = &container_;
  addRow(*summary, "version", std::nullopt,
         "version " + (device.packageInfo ? device.packageInfo->version : std::string("null")), "", [c] {
           // The notice of a newer release, when one is announced; nothing otherwise.
           auto record = c->read(changelog::currentChangelogProvider.notifier()).getLastChangelogData();
           if (!record || !changelog::ChangelogDialog::shouldShowChangelogDialog(c->read(deviceInfoProvider), *record).show)
             return;
           (void)changelog::ChangelogDialog::open(*c, *record, false);
         });
  for (const auto& [name, key, title] :
       {std::tuple{"english-group", kEnglishGroupKey, "Telegram Group for English"},
        std::tuple{"chinese-group", kChineseGroupKey, "Telegram Group for Chinese"}}) {
    const std::string url = setting(key);
    if (!isHttps(url)) continue;
    addRow(*summary, name, std::nullopt, title, shortAddress(url), [this, url] { open(url, false); });
  }
  // A screen name, not an address, so it only has to be non-empty; it travels as a route parameter
  // instead of going to the launcher.
  if (const std::string account = setting(kAccountKey); !account.empty()) {
    addRow(*summary, "account", std::nullopt, "Murmel on Twitter", "Follow @" + account + " ", [c, account] {
      (void)c->read(routerProvider())->pushNamed("user", {{"screenName", account}});
    });
  }
  append(*onCard(*summary));

  if (newest) {
    const std::string play = setting(kPlayStoreKey), store = setting(kAppStoreKey), site = setting(kWebsiteKey);
    // Two columns apart by the base spacing, rows by half the small one.
    auto* grid = Gtk::make_managed<Gtk::Grid>();
    grid->set_column_homogeneous(true);
    grid->set_column_spacing(static_cast<guint>(base()));
    grid->set_row_spacing(static_cast<guint>(std::lround(ulo::UloSpacingThemeExtension::spacing(theme()).small / 2)));
    int cells = 0;
    // Six cells share three settings: the website serves the APK, Windows and Linux, the app store
    // serves MacOS and iOS. Clearing the website setting alone thus removes three cells.
    for (const auto& [label, icon, url] : {std::tuple{"Android", ulo::UloIcon::vibration, play},
                                           std::tuple{"Android APK", ulo::UloIcon::vibration, site},
                                           std::tuple{"MacOS", ulo::UloIcon::webBrowser, store},
                                           std::tuple{"iOS", ulo::UloIcon::vibration, store},
                                           std::tuple{"Windows", ulo::UloIcon::webBrowser, site},
                                           std::tuple{"Linux", ulo::UloIcon::webBrowser, site}}) {
      // Skipped before the counter moves, so the remaining cells close up without a hole.
      if (!isHttps(url)) continue;
      auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
      column->set_valign(Gtk::ALIGN_CENTER);
      auto* button = ulo::UloButton::transparent(theme(), settingsIcon(icon), "",
                                                 [this, url = url] { open(url, true); });
      column->pack_start(*button, Gtk::PACK_SHRINK);
      auto* text = Gtk::make_managed<Gtk::Label>(label);
      text->get_style_context()->add_class("label-large");
      column->pack_start(*text, Gtk::PACK_SHRINK);
      auto* cell = Gtk::make_managed<PlatformCell>();
      cell->add(*column);
      cell->set_name(std::string("platform:") + label);
      // A click on the icon is left to the button inside; without this test it could open the
      // address twice. The address is copied because the list of tuples ends with the loop.
      cell->signal_button_release_event().connect([this, cell, url = url](GdkEventButton* event) {
        if (event->button != 1 || ulo::onNestedControl(event, *cell)) return false;  // the icon answers its own
        open(url, true);
        return true;
      });
      // Fills row by row: the third cell, with the counter at 2, lands in column 0 of row 1.
      grid->attach(*cell, cells % 2, cells / 2);
      ++cells;
    }
    // Without a cell the grid is not put on the page and otherPlatforms() stays null.
    if (cells > 0) {
      otherPlatforms_ = Gtk::make_managed<ulo::ExpansionCard>(theme(), "other platforms", std::vector<Gtk::Widget*>{grid},
                                                              true);
      append(*otherPlatforms_);
    }
  }

  // A gap above each row; the card stands two gaps below the one above it. These two pages open in the
  // system's browser as they stand, not through the link launcher.
  auto* policies = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, static_cast<int>(base()));
  for (const auto& [name, key, title] : {std::tuple{"privacy", kPrivacyPolicyKey, S::current().privacyPolicy()},
                                          std::tuple{"terms", kTermsOfUseKey, S::current().termsOfUse()}}) {
    const std::string url = setting(key);
    if (!isHttps(url)) continue;
    addRow(*policies, name, kBookIcon, title, "", [c, url] { openWithPlatform(*c, url); });
  }
  // Either row may have been skipped, and an empty card with its gaps should not appear.
  if (!policies->get_children().empty()) {
    policies->set_margin_top(static_cast<int>(base()));
    appendGap();
    append(*onCard(*policies));
  }
  // GTK 3 widgets start hidden, so this comes after everything is appended.
  show_all();
}

// A preference that cannot be read counts as empty: its link is left out and the rest of the page
// is still built.
std::string AboutPage::setting(const char* key) const {
  try {
    return container_.read(preferencesProvider(std::nullopt)).getString(key, "");
  } catch (const std::exception&) {
    return "";
  }
}

ulo::UloListTile* AboutPage::row(const std::string& name) {
  const auto found = rows_.find(name);
  return found == rows_.end() ? nullptr : found->second;
}

// The column owns the tile, and the map keeps only a plain pointer to it. Names must be unique,
// since a repeated one would replace the earlier entry while both tiles stay visible.
void AboutPage::addRow(Gtk::Box& column, const std::string& name, std::optional<ulo::UloIcon> icon,
                       const std::string& title, const std::string& subtitle, std::function<void()> onTap) {
  ulo::UloListTileOptions options;
  options.titleText = title;
  options.subtitleText = subtitle;
  if (icon) options.leading = settingsIcon(*icon);
  options.rounded = true;
  options.onTap = std::move(onTap);
  auto* tile = Gtk::make_managed<ulo::UloListTile>(theme(), std::move(options));
  tile->set_name(name);
  if (tile->subtitleLabel() != nullptr) {
    tile->subtitleLabel()->get_style_context()->add_class("primary-text");
    // The subtitle can come from a setting, so it is escaped; a raw "&" in it would make the
    // markup invalid.
    tile->subtitleLabel()->set_markup("<b>" + Glib::Markup::escape_text(subtitle) + "</b>");
  }
  column.pack_start(*tile, Gtk::PACK_SHRINK);
  rows_[name] = tile;
}

// The chat group rows pass false for `external`, the platform cells true.
void AboutPage::open(const std::string& url, bool external) {
  container_.read(launcherProvider)(url, external);
}

void registerAboutScreen() {
  // A new page is made for each request, managed, so the GTK container that takes it also owns it.
  registerScreen("AboutPage", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    return Gtk::make_managed<AboutPage>(*request.container);
  });
}

}  // namespace murmel::about
