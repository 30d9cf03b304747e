#include "murmel/home/home_tab_view.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/extraclassinit.h>
#include <glibmm/main.h>
#include <gtkmm/label.h>

#include <cmath>
#include <map>

#include "murmel/home/home_tab_configuration.h"
#include "murmel/l10n/s.h"
#include "ulo/icons/icons.h"
#include "ulo/widgets/children.h"
#include "ulo/widgets/screen_reader_control.h"
#include "ulo/widgets/shared_views.h"

namespace murmel::home {
namespace {

// The glyph of each icon key: a line-style icon of the same meaning, the desktop theme's where it has one,
// else one drawn for this program.
const std::map<std::string_view, ulo::UloIcon>& iconGlyphs() {
  using ulo::UloIcon;
  static const std::map<std::string_view, UloIcon> glyphs{
      {"home", UloIcon::home},
      {"photo", UloIcon::image},
      {"at", UloIcon::at},
      {"following", UloIcon::people},
      {"search", UloIcon::search},
      {"suit_club", UloIcon::suitClub},
      {"suit_diamond", UloIcon::suitDiamond},
      {"suit_heart", UloIcon::favoriteOutline},
      {"suit_spade", UloIcon::suitSpade},
      {"cloud", UloIcon::cloud},
      {"drop", UloIcon::drop},
      {"hurricane", UloIcon::hurricane},
      {"moon", UloIcon::moon},
      {"snow", UloIcon::snow},
      {"sun_max", UloIcon::brightness},
      {"umbrella", UloIcon::umbrella},
      {"wind", UloIcon::wind},
      {"compass", UloIcon::compass},
      {"exclamationmark", UloIcon::exclamationMark},
      {"flag", UloIcon::flag},
      {"flame", UloIcon::flame},
      {"gift", UloIcon::gift},
      {"hammer", UloIcon::hammer},
      {"hand_thumbsup", UloIcon::thumbsUp},
      {"headphones", UloIcon::headphones},
      {"hourglass", UloIcon::hourglass},
      {"lightbulb", UloIcon::lightbulb},
      {"mic", UloIcon::microphone},
      {"music_note", UloIcon::musicNote},
      {"music_note_2", UloIcon::musicNotes},
      {"question", UloIcon::questionMark},
      {"scissors", UloIcon::scissors},
      {"sparkles", UloIcon::sparkles},
      {"waveform", UloIcon::waveform},
      {"zzz", UloIcon::zzz},
      {"money_dollar", UloIcon::dollar},
      {"money_euro", UloIcon::euro},
      {"money_pound", UloIcon::pound},
      {"money_rubl", UloIcon::rouble},
      {"money_yen", UloIcon::yen},
      {"add", UloIcon::add},
      {"divide", UloIcon::divide},
      {"minus", UloIcon::minus},
      {"circle", UloIcon::circle},
      {"hexagon", UloIcon::hexagon},
      {"square", UloIcon::square},
      {"triangle", UloIcon::triangle},
  };
  return glyphs;
}

// A home tab: a button (a focus stop with a name, pressed by the pointer, Enter or Space) around the
// folding tab, which follows the selection value the bar hands it: its label folds away while it is not
// selected.
// The focus stop of its tab: a screen reader reads it as a page tab named `name` that says whether it is
// the chosen one.
class HomeTab : public Glib::ExtraClassInit, public Gtk::Button, public ulo::BrindleTabScope {
 public:
  HomeTab(const ulo::ThemeData& theme, Gtk::Widget* icon, const std::string& text, const char* palette,
          const std::string& name)
      : Glib::ObjectBase("MurmelHomeTab"),
        Glib::ExtraClassInit(ulo::controlClassInit, ulo::controlClassData(ulo::AccessibleBase::button)),
        tab_(Gtk::make_managed<ulo::BrindleTab>(theme, icon, text, true, palette)) {
    get_style_context()->add_class("home-tab");
    set_relief(Gtk::RELIEF_NONE);
    add(*tab_);
    ulo::readAsControl(*this, name, {.role = ATK_ROLE_PAGE_TAB, .states = [this] {
                                       std::vector<AtkStateType> states{ATK_STATE_SELECTABLE};
                                       if (ulo::tabChosen(*this)) states.push_back(ATK_STATE_SELECTED);
                                       return states;
                                     }});
  }
  void setSelectionValue(double value) override { tab_->setSelectionValue(value); }

 private:
  ulo::BrindleTab* tab_;
};

Gtk::Widget* letterLabel(const std::string& text, int size) {
  auto* label = Gtk::make_managed<Gtk::Label>();
  // U+FE0E asks for the text (monochrome) form, so the letter takes the tab's colour.
  label->set_text(text + "\uFE0E");
  label->get_style_context()->add_class("home-tab-glyph");
  label->set_size_request(size, size);
  return label;
}

}  // namespace

Gtk::Widget* homeTabEntryIcon(const std::optional<std::string>& icon, int size) {
  if (icon && isLetterIcon(*icon)) return letterLabel(*icon, size);
  const auto& glyphs = iconGlyphs();
  auto found = icon ? glyphs.find(*icon) : glyphs.end();
  if (found == glyphs.end()) found = glyphs.find("circle");
  return ulo::makeIcon(found->second, size);
}

HomeTabView::HomeTabView(const ulo::ThemeData& theme, HomeSettings settings) : theme_(theme), settings_(settings) {
  get_style_context()->add_class("home-tab-view");
  set_can_focus(false);

  // The bar is a tab high, half the base spacing from its edge: the room the pages keep for it.
  const int base = static_cast<int>(std::lround(ulo::UloSpacingThemeExtension::spacing(theme_).base));
  bar_.get_style_context()->add_class("home-tab-bar");
  bar_.set_size_request(-1, static_cast<int>(std::lround(ulo::BrindleTab::height(theme_))));
  barFrame_.set_margin_start(base);
  barFrame_.set_margin_end(base);
  if (settings_.bottomAppBar) {
    barFrame_.set_margin_bottom(base / 2);
  } else {
    barFrame_.set_margin_top(base / 2);
  }
  barFrame_.pack_start(bar_, Gtk::PACK_SHRINK);
  barFrame_.set_halign(Gtk::ALIGN_CENTER);
  barFrame_.set_valign(settings_.bottomAppBar ? Gtk::ALIGN_END : Gtk::ALIGN_START);
  add_overlay(barFrame_);
  set_overlay_pass_through(barFrame_, false);
  show_all();

  // A sideways two-finger swipe on a touchpad arrives as smooth scrolling; the lists keep every scroll
  // they use (the vertical ones), the view takes what they leave.
  scroll_ = gtk_event_controller_scroll_new(
      GTK_WIDGET(gobj()),
      static_cast<GtkEventControllerScrollFlags>(GTK_EVENT_CONTROLLER_SCROLL_HORIZONTAL |
                                                 GTK_EVENT_CONTROLLER_SCROLL_KINETIC));
  gtk_event_controller_set_propagation_phase(scroll_, GTK_PHASE_BUBBLE);
  g_signal_connect(scroll_, "scroll", G_CALLBACK(+[](GtkEventControllerScroll*, double dx, double dy, gpointer self) {
                     GdkEvent* event = gtk_get_current_event();
                     const bool smooth = event != nullptr && event->type == GDK_SCROLL &&
                                         event->scroll.direction == GDK_SCROLL_SMOOTH;
                     if (event != nullptr) gdk_event_free(event);
                     static_cast<HomeTabView*>(self)->scrollBy(dx, dy, smooth);
                   }),
                   this);
  // The fingers left the touchpad (or trackpoint): its speed tells whether the swipe was a fling.
  g_signal_connect(scroll_, "decelerate",
                   G_CALLBACK(+[](GtkEventControllerScroll*, double vx, double, gpointer self) {
                     static_cast<HomeTabView*>(self)->scrollEnd(vx);
                   }),
                   this);
}

HomeTabView::~HomeTabView() {
  scrollQuiet_.disconnect();
  positionConnection_.disconnect();
  indexConnection_.disconnect();
  if (scroll_ != nullptr) g_object_unref(scroll_);
}

void HomeTabView::setPages(std::vector<HomeTabPage> pages) {
  const std::size_t oldCount = pages_.size();
  const std::size_t oldSelected = selected();
  // Pages that stay keep their widget (and what it shows); the others go, with their listeners. Taken out
  // of its holder, a page stays alive (floating) until its new holder takes it.
  std::map<std::string, Gtk::Widget*> kept;
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    if (built_[i] == nullptr) continue;
    holders_[i]->remove(*built_[i]);
    kept[pages_[i].key] = built_[i];
  }
  pages_ = std::move(pages);
  const std::size_t next =
      oldCount == 0 ? (pages_.size() > 1 ? 1 : 0) : pageAfterTabsChanged(oldSelected, oldCount, pages_.size());

  // A new controller and pager for the new pages; the old pager goes with its holders, the old tabs with
  // the bar that listens to the old controller.
  if (tabBar_ != nullptr) ulo::destroyChild(bar_, *tabBar_);
  tabBar_ = nullptr;
  tabs_.clear();
  scrollQuiet_.disconnect();
  scrolling_ = false;
  positionConnection_.disconnect();
  indexConnection_.disconnect();
  holders_.clear();
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    auto* holder = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    holder->set_name("home-page-holder-" + std::to_string(i));
    holders_.push_back(holder);
  }
  auto controller = std::make_unique<ulo::TabController>(static_cast<int>(pages_.size()), static_cast<int>(next));
  auto* pager = Gtk::make_managed<ulo::BrindleTabView>(std::vector<Gtk::Widget*>(holders_.begin(), holders_.end()),
                                                       *controller, std::max(1, get_allocated_width()));
  // A pointer drag over the pages selects tweet text, as everywhere on the desktop.
  pager->setTouchOnly(true);
  pager->set_hexpand(true);
  pager->set_vexpand(true);
  if (pager_ != nullptr) ulo::destroyChild(*this, *pager_);  // with its holders
  controller_ = std::move(controller);
  pager_ = pager;
  add(*pager_);
  pager_->show();

  built_.assign(pages_.size(), nullptr);
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    auto found = kept.find(pages_[i].key);
    if (found == kept.end()) continue;
    holders_[i]->pack_start(*found->second, Gtk::PACK_EXPAND_WIDGET);
    built_[i] = found->second;
    kept.erase(found);
  }
  // Pages that went are destroyed on the next idle turn: a change of tabs often comes from a button of the
  // page that goes (its list / grid switch), whose handler is still running.
  for (auto& [key, widget] : kept) {
    widget->hide();
    Glib::signal_idle().connect_once([widget = widget] { ulo::destroyRemoved(*widget); });
  }

  positionConnection_ = controller_->signalAnimation().connect([this] { onPosition(); });
  indexConnection_ = controller_->signalIndexChanged().connect([this](int index) {
    ensureBuilt(static_cast<std::size_t>(index));
    selectedSignal_.emit(static_cast<std::size_t>(index));
  });
  rebuildTabs();
  marked_ = SIZE_MAX;
  ensureBuilt(next);
  onPosition();
  selectedSignal_.emit(next);
}

void HomeTabView::rebuildTabs() {
  if (tabBar_ != nullptr) ulo::destroyChild(bar_, *tabBar_);
  tabs_.clear();
  const int iconSize = static_cast<int>(std::lround(theme_.iconTheme.size));
  std::vector<Gtk::Widget*> tabs;
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    const HomeTabPage& page = pages_[i];
    HomeTab* tab = nullptr;
    if (page.drawer) {
      tab = Gtk::make_managed<HomeTab>(theme_, ulo::makeIcon(ulo::UloIcon::menu, iconSize), "", "home_drawer_tab",
                                       S::current().menu());
      tab->get_style_context()->add_class("home-drawer-tab");
    } else {
      // Folded away, the name is no longer on screen: the pointer and the screen reader still find it.
      tab = Gtk::make_managed<HomeTab>(theme_, homeTabEntryIcon(page.icon, iconSize), page.name, "home_tab",
                                       page.name.empty() ? page.icon.value_or("") : page.name);
    }
    tab->set_name("home-tab-" + std::to_string(i));
    tab->signal_clicked().connect([this, i] { select(i); });
    tabs.push_back(tab);
    tabs_.push_back(tab);
  }
  tabBar_ = Gtk::make_managed<ulo::BrindleTabBar>(theme_, tabs, *controller_, 0);
  bar_.pack_start(*tabBar_, Gtk::PACK_EXPAND_WIDGET);
  tabBar_->show();
}

void HomeTabView::ensureBuilt(std::size_t index) {
  if (index >= pages_.size() || built_[index] != nullptr) return;
  Gtk::Widget* widget = pages_[index].build ? pages_[index].build() : Gtk::make_managed<Gtk::Box>();
  widget->set_name("home-page-" + pages_[index].key);
  holders_[index]->pack_start(*widget, Gtk::PACK_EXPAND_WIDGET);
  widget->show();
  built_[index] = widget;
}

void HomeTabView::onPosition() {
  if (!controller_ || pages_.empty()) return;
  const double value = controller_->animationValue();
  // A page is built when it comes into view; a glide across several tabs builds only where it goes.
  if (controller_->animating()) {
    ensureBuilt(static_cast<std::size_t>(controller_->index()));
  } else {
    ensureBuilt(static_cast<std::size_t>(std::floor(value)));
    ensureBuilt(static_cast<std::size_t>(std::ceil(value)));
  }
  markSelected();
  positionSignal_.emit(value);
}

void HomeTabView::select(std::size_t index, bool animate) {
  if (pages_.empty() || !controller_) return;
  if (index >= pages_.size()) index = pages_.size() - 1;
  ensureBuilt(index);
  controller_->animateTo(static_cast<int>(index), animate);
}

std::size_t HomeTabView::selected() const {
  return controller_ ? static_cast<std::size_t>(controller_->index()) : 0;
}

double HomeTabView::position() const { return controller_ ? controller_->animationValue() : 0; }

void HomeTabView::markSelected() {
  // The tab under the pages' middle is the selected one, also halfway through a swipe.
  const auto current = static_cast<std::size_t>(std::lround(position()));
  if (current == marked_) return;
  marked_ = current;
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    auto style = tabs_[i]->get_style_context();
    if (i == current) {
      style->add_class("selected");
    } else {
      style->remove_class("selected");
    }
  }
}

Gtk::Widget* HomeTabView::pageWidget(std::size_t index) const { return index < built_.size() ? built_[index] : nullptr; }

Gtk::Button* HomeTabView::tabButton(std::size_t index) const { return index < tabs_.size() ? tabs_[index] : nullptr; }

void HomeTabView::scrollBy(double dx, double dy, bool smooth) {
  if (pager_ == nullptr || pages_.empty()) return;
  if (!scrolling_ && std::abs(dx) <= std::abs(dy)) return;
  if (!smooth) {
    // A tilt wheel's click: the next page that way.
    if (dx > 0) {
      select(selected() + 1);
    } else if (selected() > 0) {
      select(selected() - 1);
    }
    return;
  }
  if (!scrolling_) {
    scrolling_ = true;
    scrolled_ = 0;
    pager_->dragBegin();
  }
  // Scrolling right moves the content left, as a finger dragged to the left does.
  scrolled_ -= dx * kTouchpadPixelsPerUnit;
  pager_->dragUpdate(scrolled_, 0);
  // Devices that never say that the scroll stopped (smooth mouse wheels) settle once they are quiet.
  scrollQuiet_.disconnect();
  scrollQuiet_ = Glib::signal_timeout().connect(
      [this] {
        scrollEnd(0);
        return false;
      },
      250);
}

void HomeTabView::scrollEnd(double velocityX) {
  scrollQuiet_.disconnect();
  if (!scrolling_ || pager_ == nullptr) return;
  scrolling_ = false;
  // The pager takes the speed of a finger on the pages, which moves the other way.
  pager_->dragEnd(-velocityX * kTouchpadPixelsPerUnit);
}

void HomeTabView::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Overlay::on_size_allocate(allocation);
  // The drag threshold is a tenth of the width the pages have.
  if (pager_ != nullptr) pager_->setViewportWidth(allocation.get_width());
}

bool HomeTabView::on_key_press_event(GdkEventKey* event) {
  if ((event->state & GDK_CONTROL_MASK) != 0) {
    if (event->keyval == GDK_KEY_Page_Up && selected() > 0) {
      select(selected() - 1);
      return true;
    }
    if (event->keyval == GDK_KEY_Page_Down && selected() + 1 < pages_.size()) {
      select(selected() + 1);
      return true;
    }
  }
  return Gtk::Overlay::on_key_press_event(event);
}

}  // namespace murmel::home
