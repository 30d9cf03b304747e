/*
 * Lists the settings entries in one expansion card, followed by a row that opens the account
 * switch dialog. The entries come from a fixed table that gives each row its icon, its title, its
 * route and the way the route is opened. A tap on an entry's row passes the table entry to open,
 * which hands the route to the router with a slide transition.
 */
#include "murmel/settings/settings_page.h"

#include "murmel/app_router/routes.h"
#include "murmel/l10n/s.h"
#include "murmel/login/switch_dialog.h"
#include "murmel/router/router.h"
#include "ulo/widgets/control_name.h"

namespace murmel {

// Titles are functions, not strings, so each new page asks for the text in the language current at
// that time. The table is static because the rows keep references into it.
const std::vector<SettingsEntry>& settingsEntries() {
  static const std::vector<SettingsEntry> entries{
      {ulo::UloIcon::palette, [] { return S::current().theme(); }, "theme_settings", false},
      {ulo::UloIcon::media, [] { return S::current().media(); }, "media_settings", false},
      {ulo::UloIcon::font, [] { return S::current().fontSize(); }, "display_settings", false},
      {ulo::UloIcon::timeline, [] { return S::current().timeline(); }, "general_settings", false},
      {ulo::UloIcon::home, [] { return S::current().homeTab(); }, "custom_home_tab_settings", true},
      {ulo::UloIcon::actionButtons, [] { return S::current().customActionButtons(); },
       "custom_buttom_button_settings", true},
      {ulo::UloIcon::translate, [] { return S::current().translate(); }, "translate_settings", true},
      {ulo::UloIcon::language, [] { return S::current().language(); }, "locale_settings", true},
      {ulo::UloIcon::clearCache, [] { return S::current().clearCache(); }, "clear", true},
      {ulo::UloIcon::about, [] { return S::current().about(); }, "about", true},
  };
  return entries;
}

SettingsPage::SettingsPage(state::ProviderContainer& container)
    : SettingsPageFrame(container, S::current().settings(), "SettingsPage") {
  std::vector<Gtk::Widget*> children;
  const auto gap = [this] {
    auto* box = Gtk::make_managed<Gtk::Box>();
    box->set_size_request(-1, static_cast<int>(base()));
    return box;
  };
  for (const SettingsEntry& entry : settingsEntries()) {
    ulo::UloListTileOptions options;
    options.titleText = entry.title();
    options.leading = settingsIcon(entry.icon);
    options.rounded = true;
    // The reference is to an element of the static table, not to a loop local, so it is still
    // valid when the row is tapped later.
    options.onTap = [this, &entry] { open(entry); };
    auto* row = Gtk::make_managed<ulo::UloListTile>(theme(), std::move(options));
    row->set_name(entry.route);
    rows_.push_back(row);
    children.push_back(row);
    children.push_back(gap());
  }
  // Each entry already brought a gap after it, so this one makes two base spacings before the
  // account row.
  children.push_back(gap());
  ulo::UloListTileOptions account;
  account.titleText = S::current().switchAccount();
  auto* icon = settingsIcon(ulo::UloIcon::switchAccount);
  icon->get_style_context()->add_class("error-text");
  account.leading = icon;
  account.onTap = [this] { (void)showSwitchDialog(container_); };
  auto* accountCard = Gtk::make_managed<ulo::UloListCard>(theme(), std::move(account));
  accountCard->set_name("switch-account");
  // The account row comes last in rows_, after the ten entries in table order, at index 10. The
  // gaps are not counted there.
  rows_.push_back(&accountCard->tile());
  children.push_back(accountCard);

  card_ = Gtk::make_managed<ulo::ExpansionCard>(theme(), "", std::move(children), false);
  ulo::nameForScreenReader(card_->toggleButton(), S::current().settings());
  append(*card_);
  show_all();
}

// The entry's push flag decides between pushNamed and goNamed; the first four entries of the table
// use goNamed. The route name doubles as the row's widget name, so renaming one renames both.
void SettingsPage::open(const SettingsEntry& entry) {
  auto router = container_.read(routerProvider());
  const router::QueryParameters slide{{"transition", "slide"}};
  if (entry.push) {
    (void)router->pushNamed(entry.route, {}, slide);
  } else {
    router->goNamed(entry.route, {}, slide);
  }
}

}  // namespace murmel
