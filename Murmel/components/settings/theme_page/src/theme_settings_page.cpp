/*
 * Shows the predefined themes as a column of cards and lets the user pick one for the system's
 * light side, its dark side or both. A tap chooses for the brightness in effect; a long press, a
 * right click or the Menu key opens a sheet where the side is chosen. Both ways end in
 * selectTheme(), which writes the theme preferences. The page listens to these and to the platform
 * brightness, and refresh() passes the outcome to the cards, so a card changes its marks and
 * border because the stored choice changed, not because it was clicked. A card's position in the
 * list serves as its theme id.
 */
#include "murmel/settings/theme_settings_page.h"

#include <gtkmm/cssprovider.h>
#include <glibmm/markup.h>
#include <gtkmm/scrolledwindow.h>

#include <cmath>
#include <map>

#include "murmel/app_router/screens.h"
#include "murmel/l10n/s.h"
#include "murmel/log/logger.h"
#include "murmel/router/router.h"
#include "murmel/app_router/routes.h"
#include "murmel/services/dialog_service.h"
#include "murmel/services/platform_brightness.h"
#include "murmel/settings/custom_theme_page.h"
#include "murmel/settings/theme_preferences.h"
#include "murmel/settings/theme_providers.h"
#include "murmel/settings/widget_tint.h"
#include "ulo/icons/icons.h"
#include "ulo/sliver/scroll_helpers.h"
#include "ulo/theme/theme_css.h"
#include "ulo/theme/theme_extensions.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/page_frame.h"
#include "ulo/widgets/screen_reader_control.h"

namespace murmel {
namespace {

// The size of a mark drawn in `theme`: its icon theme's, which follows the text size.
int markSize(const ulo::ThemeData& theme) { return static_cast<int>(std::lround(theme.iconTheme.size)); }

// Only builds the path; the caller fills or strokes it. Cairo joins the four corner arcs with
// straight lines, and the new sub path keeps it from drawing a line from an earlier point. The
// radius should not exceed half of either side, or the arcs overlap.
void roundedRectangle(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double w, double h, double r) {
  cr->begin_new_sub_path();
  cr->arc(x + w - r, y + r, r, -M_PI / 2, 0);
  cr->arc(x + w - r, y + h - r, r, 0, M_PI / 2);
  cr->arc(x + r, y + h - r, r, M_PI / 2, M_PI);
  cr->arc(x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cr->close_path();
}

// Cairo wants channels from 0 to 1, so 255 becomes 1.0; the opacity is a fraction already.
void setSource(const Cairo::RefPtr<Cairo::Context>& cr, ulo::Color c) {
  cr->set_source_rgba(c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0, c.opacity());
}

}  // namespace

// Gives the translated label for a stored theme name: "Dark Ocean" is shown as blueSerenity(). The
// map holds getters instead of texts, so although it is built once, each call asks the current
// language. A name that is not in it comes back unchanged.
std::string themeLabel(const std::string& storedName) {
  using Text = std::string (S::*)() const;
  static const std::map<std::string, Text> labels{
      {"Fresh Sky", &S::lightTheme},           {"Dark Ocean", &S::blueSerenity},
      {"Mystic Night", &S::darkNightViolet},   {"Sunset Glow", &S::sunsetGlow},
      {"Enchanted Forest", &S::enchantedForest}, {"Autumn Whisper", &S::autumnWhisper},
      {"Arctic Frost", &S::arcticFrost},       {"Cherry Blossom", &S::cherryBlossom},
      {"Pristine Elegance", &S::pristineElegance}, {"Nocturnal Depths", &S::nocturnalDepths},
      {"Obsidian Grace", &S::obsidianGrace},   {"Jade Lagoon", &S::jadeLagoon},
      {"Timber Essence", &S::timberEssence},   {"Rustic Canvas", &S::rusticCanvas},
      {"Plum Blossom", &S::plumBlossom},       {"Natural Linen", &S::naturalLinen},
      {"Pristine Snow", &S::pristineSnow},     {"Emerald Depths", &S::emeraldDepths},
  };
  const auto found = labels.find(storedName);
  return found == labels.end() ? storedName : (S::current().*found->second)();
}

// The type name passed to ObjectBase gives the card a GTK class of its own, so the class
// initialiser for the accessible does not alter plain event boxes.
ThemeCard::ThemeCard(const BrindleTheme& theme, Actions actions, std::chrono::milliseconds borderChange)
    : Glib::ObjectBase("MurmelThemeCard"),
      Glib::ExtraClassInit(ulo::controlClassInit, ulo::controlClassData(ulo::AccessibleBase::container)),
      theme_(theme),
      actions_(std::move(actions)),
      row_(Gtk::ORIENTATION_HORIZONTAL),
      borderChange_(borderChange) {
  borderFade_.setWidget(this);
  // The card paints on its parent's window, so the parent shows through outside the rounded
  // corners.
  set_visible_window(false);
  set_app_paintable(true);
  set_can_focus(true);
  set_name(theme.name());
  // Read as it is shown: the stored name is English, and for a few themes another name altogether. The
  // label and the sun and moon marks inside are said by the name, the state and the description.
  ulo::readAsControl(*this, themeLabel(theme.name()),
                     {.role = ATK_ROLE_RADIO_BUTTON,
                      .activate = [this] { tap(); },
                      .states = [this] {
                        // Evaluated when asked, from the members setSelection() stored. Checked
                        // means chosen for the side in effect, and the condition has to stay the
                        // same as in the notification sent there.
                        std::vector<AtkStateType> states{ATK_STATE_CHECKABLE};
                        if (darkBrightness_ ? dark_ : light_) states.push_back(ATK_STATE_CHECKED);
                        return states;
                      },
                      .hidesContents = true});
  get_style_context()->add_class("theme-card");
  css_.apply(theme_);

  const int base = static_cast<int>(theme_.padding());
  // The local variable hides the function of the same name, hence the qualified call.
  const int markSize = murmel::markSize(theme_.themeData());
  // Reserves the height of a mark with its margins, since hidden marks ask for no space and the
  // card would otherwise grow when one appears. A mark of 24 and a padding of 8 give 24 + 2 + 16 =
  // 42.
  set_size_request(-1, markSize + 2 + 2 * base);
  label_.set_text(themeLabel(theme.name()));
  label_.get_style_context()->add_class("title-small");
  label_.set_ellipsize(Pango::ELLIPSIZE_END);
  label_.set_xalign(0);
  label_.set_hexpand(true);
  label_.set_margin_start(base);
  label_.set_margin_end(base);
  label_.set_margin_top(base);
  label_.set_margin_bottom(base);
  row_.pack_start(label_, Gtk::PACK_EXPAND_WIDGET);
  sun_ = ulo::makeIcon(ulo::UloIcon::sun, markSize);
  moon_ = ulo::makeIcon(ulo::UloIcon::moon, markSize);
  for (Gtk::Image* mark : {sun_, moon_}) {
    mark->set_margin_start(base);
    mark->set_margin_end(base);
    mark->set_margin_top(base);
    mark->set_margin_bottom(base);
    row_.pack_start(*mark, Gtk::PACK_SHRINK);
    // A show_all() on the page must not reveal the marks; setSelection() alone shows and hides
    // them.
    mark->set_no_show_all(true);
  }
  add(row_);
  row_.show_all();
  css_.attach(*this);

  held_ = &ulo::LongPress::attach(*this, [this](double, double) {
    if (actions_.onLongPress) actions_.onLongPress();
  });
}

// Takes the choice for both sides, which can fall on the same card, and the brightness that
// decides which side counts as current. It has to run once before the border means anything.
void ThemeCard::setSelection(bool light, bool dark, bool darkBrightness) {
  light_ = light;
  dark_ = dark;
  darkBrightness_ = darkBrightness;
  const BrindleThemeColors& c = theme_.colors();
  const ulo::Color muted = c.onBackground.withOpacity(0.5);
  // The mark of the side in effect gets the full secondary colour, the other one a half faded text
  // colour.
  tint(*sun_, darkBrightness ? muted : c.secondary);
  tint(*moon_, darkBrightness ? c.secondary : muted);
  sun_->set_visible(light);
  moon_->set_visible(dark);
  // What the marks show, in the sheet's words.
  std::string sides;
  if (light) sides = "used as system light theme";
  // The comma appears only when both sides use this theme.
  if (dark) sides += std::string(sides.empty() ? "" : ", ") + "used as system dark theme";
  if (auto accessible = get_accessible()) accessible->set_description(sides);
  ulo::notifyControlState(*this, ATK_STATE_CHECKED, darkBrightness ? dark : light);

  // The border: the primary colour for the theme in use now, the divider for the other side's theme.
  const bool current = darkBrightness ? dark : light;
  const bool other = darkBrightness ? light : dark;
  const bool bordered = current || other;
  const ulo::Color wanted = current ? c.primary : theme_.themeData().dividerColor;
  // Read before the fade's ends are replaced, so a change in the middle of a fade goes on from the
  // colour on screen.
  const ulo::Color shown = border();
  // No border is the shown colour faded out, and a new one fades in from its own colour.
  const ulo::Color to = bordered ? wanted : shown.withAlpha(0);
  // The first call puts the border in place without a fade, so a newly opened page does not
  // animate.
  if (!selectionSet_) {
    selectionSet_ = true;
    borderFrom_ = borderTo_ = to;
    borderAt_ = 1;
  } else if (to != borderTo_) {
    // Reached only when the target differs, so a refresh that wants the same border lets a running
    // fade go on.
    borderFrom_ = shown.alpha() == 0 && bordered ? wanted.withAlpha(0) : shown;
    borderTo_ = to;
    borderAt_ = 0;
    // The fade only moves borderAt_ from 0 to 1 and asks for a redraw; border() works out the
    // colour each time it is needed.
    borderFade_.run(0, 1, borderChange_, [this](double at) {
      borderAt_ = at;
      queue_draw();
    });
  }
  queue_draw();
}

ulo::Color ThemeCard::border() const {
  return ulo::blend(borderFrom_, borderTo_, borderAt_);
}

// Paints from back to front: gradient, border, focus ring, and last the base class, which draws
// the label and marks on top.
bool ThemeCard::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const Gtk::Allocation a = get_allocation();
  const double radius = ulo::UloShapeThemeExtension::shape(theme_.themeData()).radius();
  const BrindleThemeColors& c = theme_.colors();
  // Offset by half a pixel so the line of width 1 covers whole pixels: a card 200 wide has its
  // edges at 0.5 and 199.5.
  roundedRectangle(cr, 0.5, 0.5, a.get_width() - 1.0, a.get_height() - 1.0, radius);
  auto gradient = Cairo::LinearGradient::create(0, 0, a.get_width(), 0);
  const auto& colours = c.backgroundColors;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    // Spreads the colours evenly from left to right: three get the stops 0, 0.5 and 1. A single
    // colour is set at 0, which avoids dividing by zero, and cairo extends it over the whole card.
    const double at = colours.size() == 1 ? 0.0 : static_cast<double>(i) / static_cast<double>(colours.size() - 1);
    gradient->add_color_stop_rgba(at, colours[i].red() / 255.0, colours[i].green() / 255.0, colours[i].blue() / 255.0,
                                  colours[i].opacity());
  }
  cr->set_source(gradient);
  // Keeps the outline so that the border can be stroked along it.
  cr->fill_preserve();
  if (const ulo::Color line = border(); line.alpha() > 0) {
    setSource(cr, line);
    cr->set_line_width(1);
    cr->stroke();
  } else {
    // Drops the outline kept by the fill, which would otherwise be stroked together with the focus
    // ring.
    cr->begin_new_path();
  }
  if (has_focus()) {
    setSource(cr, c.primary.withOpacity(0.5));
    // The ring lies 3 pixels inside, so its radius shrinks by 3 as well: 12 becomes 9, and
    // anything below 3 becomes 0.
    roundedRectangle(cr, 3, 3, a.get_width() - 6.0, a.get_height() - 6.0, std::max(0.0, radius - 3));
    cr->set_line_width(1);
    cr->stroke();
  }
  return Gtk::EventBox::on_draw(cr);
}

bool ThemeCard::on_button_press_event(GdkEventButton* event) {
  if (event->button == 3) {  // the mouse's way to the long press
    if (actions_.onLongPress) actions_.onLongPress();
    return true;
  }
  // Remembers that the press began on this card. GTK's extra double and triple click events repeat
  // a press already counted and are left out.
  if (event->button == 1 && event->type == GDK_BUTTON_PRESS) pressed_ = true;
  return false;
}

bool ThemeCard::on_button_release_event(GdkEventButton* event) {
  // A release is a tap only after a press here that did not end as a hold; otherwise lifting the
  // finger after a long press would also select the theme behind the sheet.
  const bool tap = event->button == 1 && pressed_ && !held_->endedHeld();
  pressed_ = false;
  if (tap && actions_.onTap) actions_.onTap();
  return tap;
}

// Gives the keyboard both of the pointer's actions: Enter or space for the tap, the Menu key for
// the long press.
bool ThemeCard::on_key_press_event(GdkEventKey* event) {
  if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter || event->keyval == GDK_KEY_space) {
    if (actions_.onTap) actions_.onTap();
    return true;
  }
  if (event->keyval == GDK_KEY_Menu && actions_.onLongPress) {
    actions_.onLongPress();
    return true;
  }
  return Gtk::EventBox::on_key_press_event(event);
}

ThemeSettingsPage::ThemeSettingsPage(state::ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), container_(container) {
  set_name("ThemeSettingsPage");
  const ulo::ThemeData& theme = container_.read(brindleThemeProvider).themeData();
  const double base = ulo::UloSpacingThemeExtension::spacing(theme).base;
  const double small = ulo::UloSpacingThemeExtension::spacing(theme).small;
  const auto borderChange = std::chrono::duration_cast<std::chrono::milliseconds>(
      ulo::UloAnimationThemeExtension::animation(theme).short_);

  auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, static_cast<int>(small));
  list->set_margin_start(static_cast<int>(base));
  list->set_margin_end(static_cast<int>(base));
  list->set_margin_top(static_cast<int>(base));
  list->set_margin_bottom(static_cast<int>(small));
  const std::vector<BrindleTheme>& themes = container_.read(predefinedThemesProvider);
  for (std::size_t k = 0; k < themes.size(); ++k) {
    // The index becomes the theme id, and refresh() and cardFor() rely on it, so cards_ has to
    // keep the order of the themes. The cards are made only here; later changes reach them through
    // refresh().
    auto* card =
        Gtk::make_managed<ThemeCard>(themes[k], cardActions(static_cast<std::int64_t>(k)), borderChange);
    list->pack_start(*card, Gtk::PACK_SHRINK);
    cards_.push_back(card);
  }

  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll->add(*list);
  scroll->set_vexpand(true);
  auto* appBar = Gtk::make_managed<ulo::BrindleSliverAppBar>(
      theme, "theme", std::vector<Gtk::Widget*>{}, ulo::AppBarLeading::back,
      [this] { (void)container_.read(routerProvider())->pop(); }, S::current().back());
  pack_start(*Gtk::make_managed<ulo::BrindleScaffold>(*Gtk::make_managed<ulo::FloatingAppBar>(*scroll, *appBar)),
             Gtk::PACK_EXPAND_WIDGET);
  show_all();

  // Generic because the three providers deliver different types. The value is ignored, as
  // refresh() reads what it needs itself.
  const auto update = [this](const auto&) { refresh(); };
  subscriptions_.push_back(container_.listen(themePreferencesProvider, update));
  subscriptions_.push_back(container_.listen(platformBrightnessProvider, update));
  // Keeps the built themes alive while the page is shown.
  subscriptions_.push_back(container_.listen(predefinedThemesProvider, update));
  // Gives the cards their first selection, which also sets up their borders.
  refresh();
}

// The id is captured by value, but the brightness is read at the tap, so a card follows a desktop
// that changed its style meanwhile. Tapping card 4 on a dark desktop calls selectTheme() with no
// light id and 4 for dark.
ThemeCard::Actions ThemeSettingsPage::cardActions(std::int64_t id) {
  ThemeCard::Actions actions;
  actions.onTap = [this, id] {
    if (container_.read(platformBrightnessProvider) == ulo::Brightness::light) {
      selectTheme(id, std::nullopt);
    } else {
      selectTheme(std::nullopt, id);
    }
  };
  actions.onLongPress = [this, id] { showSelectionSheet(id); };
  return actions;
}

void ThemeSettingsPage::refresh() {
  const ThemePreferences& chosen = container_.read(themePreferencesProvider);
  const bool dark = container_.read(platformBrightnessProvider) == ulo::Brightness::dark;
  for (std::size_t k = 0; k < cards_.size(); ++k) {
    const auto id = static_cast<std::int64_t>(k);
    // With light id 0 and dark id 2 on a dark desktop, card 2 gets the primary border, card 0 the
    // divider border and the others none. An id without a card marks nothing.
    cards_[k]->setSelection(chosen.lightThemeId == id, chosen.darkThemeId == id, dark);
  }
}

// Null for a negative id or one past the last card; callers have to check.
ThemeCard* ThemeSettingsPage::cardFor(std::int64_t id) const {
  return id >= 0 && static_cast<std::size_t>(id) < cards_.size() ? cards_[static_cast<std::size_t>(id)] : nullptr;
}

void ThemeSettingsPage::selectTheme(std::optional<std::int64_t> light, std::optional<std::int64_t> dark) {
  // Haptic feedback has no desktop counterpart.
  container_.read(themePreferencesProvider.notifier()).setThemeId(light, dark);
}

void ThemeSettingsPage::showSelectionSheet(std::int64_t id) {
  ThemeCard* found = cardFor(id);
  if (found == nullptr) return;
  ThemeCard& card = *found;
  const ulo::ThemeData& theme = container_.read(brindleThemeProvider).themeData();
  const ulo::Color primary = container_.read(brindleThemeProvider).colors().primary;
  std::vector<Gtk::Widget*> rows{ulo::bottomSheetHeader(theme, card.theme().name())};
  if (auto* header = dynamic_cast<Gtk::Label*>(rows.front())) {
    // The name is escaped because an ampersand or angle bracket in it would be read as markup.
    header->set_markup("<b>" + Glib::Markup::escape_text(card.theme().name()) + "</b>");
  }
  // A row closes the sheet before it acts.
  const auto sheetRow = [&](Gtk::Widget* icon, const std::string& title, const std::string& name,
                            std::function<void()> act) {
    ulo::UloListTileOptions options;
    options.leading = icon;
    options.titleText = title;
    options.rounded = true;
    // The handler needs the tile, but has to be in the options before the tile exists, so both
    // share this cell, filled in below. It does not own the tile. When no dialog route is found,
    // the action still runs.
    auto self = std::make_shared<Gtk::Widget*>(nullptr);
    options.onTap = [self, act = std::move(act)] {
      if (auto route = *self != nullptr ? DialogRoute::of(**self) : nullptr) route->close();
      act();
    };
    auto* tile = Gtk::make_managed<ulo::UloListTile>(theme, std::move(options));
    *self = tile;
    tile->set_name(name);
    rows.push_back(tile);
    return tile;
  };
  // One row of the sheet. Exactly one of light and dark holds the id; it decides the row's name
  // and which side the tap sets.
  struct Side {
    ulo::UloIcon icon;
    bool selected;
    const char* used;
    const char* use;
    std::optional<std::int64_t> light, dark;
  };
  for (const Side& side : {Side{ulo::UloIcon::sun, card.selectedLight(), "used as system light theme",
                                "use as system light theme", id, std::nullopt},
                           Side{ulo::UloIcon::moon, card.selectedDark(), "used as system dark theme",
                                "use as system dark theme", std::nullopt, id}}) {
    Gtk::Image* icon = ulo::makeIcon(side.icon, markSize(theme));
    if (side.selected) tint(*icon, primary);
    // The ids are copied into the handler because the Side values are gone by the time the row is
    // tapped.
    ulo::UloListTile* tile = sheetRow(icon, side.selected ? side.used : side.use,
                                      side.light ? "select-light" : "select-dark",
                                      [this, light = side.light, dark = side.dark] { selectTheme(light, dark); });
    if (side.selected && tile->titleLabel() != nullptr) {
      // This text goes into the markup unescaped, so the strings in the list above must not
      // contain markup characters.
      tile->titleLabel()->set_markup("<b>" + std::string(side.used) + "</b>");
      tile->titleLabel()->get_style_context()->add_class("primary-text");
    }
  }
  Gtk::Widget* sheet = ulo::bottomSheet(theme, rows);
  sheet->set_size_request(360, -1);
  sheet->set_name("theme-selection-sheet");
  DialogOptions options;
  options.kind = DialogKind::modalSheet;
  // The result of opening is not needed, as the rows do the choosing themselves. A failure is
  // logged and goes no further, since this runs inside an input handler, and the page stays usable
  // without the sheet.
  try {
    (void)container_.read(dialogServiceProvider)->open(*sheet, options);
  } catch (...) {
    log::Logger::get("ThemeSettingsPage").warning("no theme selection sheet", async::describe(std::current_exception()));
  }
}

// Registers the theme list and, through the call at the end, the editor, so one call makes both
// screens known.
void registerThemeSettingsScreens() {
  registerScreen("ThemeSettingsPage", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    return Gtk::make_managed<ThemeSettingsPage>(*request.container);
  });
  registerCustomThemeScreen();
}

}  // namespace murmel
