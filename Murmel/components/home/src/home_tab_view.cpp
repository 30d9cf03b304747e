#include "murmel/home/home_tab_view.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/label.h>

#include <cmath>
#include <map>

#include "murmel/home/home_tab_configuration.h"
#include "ulo/icons/icons.h"

namespace murmel::home {
namespace {

// The glyph of each icon key: an icon of the desktop's theme where it has one of that meaning, else a
// line-style character.
struct IconGlyph {
  std::optional<ulo::UloIcon> icon;
  const char* text = "";
};

const std::map<std::string_view, IconGlyph>& iconGlyphs() {
  using ulo::UloIcon;
  static const std::map<std::string_view, IconGlyph> glyphs{
      {"home", {UloIcon::home}},        {"photo", {UloIcon::image}},      {"at", {{}, "@"}},
      {"following", {UloIcon::people}}, {"search", {UloIcon::search}},    {"suit_club", {{}, "♧"}},
      {"suit_diamond", {{}, "♢"}},      {"suit_heart", {{}, "♡"}},        {"suit_spade", {{}, "♤"}},
      {"cloud", {{}, "☁"}},             {"drop", {{}, "🌢"}},             {"hurricane", {{}, "🌪"}},
      {"moon", {{}, "☾"}},              {"snow", {{}, "❄"}},              {"sun_max", {{}, "☼"}},
      {"umbrella", {{}, "☂"}},          {"wind", {{}, "🌬"}},             {"compass", {{}, "⌖"}},
      {"exclamationmark", {{}, "!"}},   {"flag", {{}, "⚑"}},              {"flame", {{}, "🜂"}},
      {"gift", {{}, "❖"}},              {"hammer", {{}, "⚒"}},            {"hand_thumbsup", {{}, "👍"}},
      {"headphones", {{}, "🎧"}},       {"hourglass", {{}, "⌛"}},        {"lightbulb", {{}, "🕯"}},
      {"mic", {{}, "🎙"}},              {"music_note", {{}, "♪"}},        {"music_note_2", {{}, "♫"}},
      {"question", {{}, "?"}},          {"scissors", {{}, "✂"}},          {"sparkles", {{}, "✧"}},
      {"waveform", {{}, "∿"}},          {"zzz", {{}, "⏾"}},               {"money_dollar", {{}, "$"}},
      {"money_euro", {{}, "€"}},        {"money_pound", {{}, "£"}},       {"money_rubl", {{}, "₽"}},
      {"money_yen", {{}, "¥"}},         {"add", {{}, "+"}},               {"divide", {{}, "÷"}},
      {"minus", {{}, "−"}},             {"circle", {{}, "○"}},            {"hexagon", {{}, "⬡"}},
      {"square", {{}, "□"}},            {"triangle", {{}, "△"}},
  };
  return glyphs;
}

Gtk::Widget* glyphLabel(const std::string& text, int size) {
  auto* label = Gtk::make_managed<Gtk::Label>();
  // U+FE0E asks for the text (monochrome) form, so the glyph takes the tab's colour.
  label->set_text(text + "\uFE0E");
  label->get_style_context()->add_class("home-tab-glyph");
  label->set_size_request(size, size);
  return label;
}

}  // namespace

Gtk::Widget* homeTabEntryIcon(const std::optional<std::string>& icon, int size) {
  if (icon && isLetterIcon(*icon)) return glyphLabel(*icon, size);
  const auto& glyphs = iconGlyphs();
  auto found = icon ? glyphs.find(*icon) : glyphs.end();
  if (found == glyphs.end()) found = glyphs.find("circle");
  if (found->second.icon) return ulo::makeIcon(*found->second.icon, size);
  return glyphLabel(found->second.text, size);
}

HomeTabView::HomeTabView(const ulo::ThemeData& theme, HomeSettings settings) : theme_(theme), settings_(settings) {
  get_style_context()->add_class("home-tab-view");
  set_can_focus(false);
  stack_.set_transition_type(Gtk::STACK_TRANSITION_TYPE_SLIDE_LEFT_RIGHT);
  stack_.set_transition_duration(250);
  stack_.set_hexpand(true);
  stack_.set_vexpand(true);
  add(stack_);

  const double base = ulo::UloSpacingThemeExtension::spacing(theme_).base;
  bar_.get_style_context()->add_class("home-tab-bar");
  bar_.set_size_request(-1, static_cast<int>(kHomeTabBarHeight));
  bar_.set_spacing(4);
  barFrame_.set_border_width(static_cast<unsigned>(base));
  barFrame_.pack_start(bar_, Gtk::PACK_SHRINK);
  barFrame_.set_halign(Gtk::ALIGN_CENTER);
  barFrame_.set_valign(settings_.bottomAppBar ? Gtk::ALIGN_END : Gtk::ALIGN_START);
  add_overlay(barFrame_);
  set_overlay_pass_through(barFrame_, false);
  show_all();

  // A drag across the pages (touch, or a pen) pages past the threshold; a mouse drag selects text instead.
  drag_ = gtk_gesture_drag_new(GTK_WIDGET(stack_.gobj()));
  gtk_gesture_single_set_touch_only(GTK_GESTURE_SINGLE(drag_), TRUE);
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(drag_), GTK_PHASE_CAPTURE);
  g_signal_connect(drag_, "drag-end", G_CALLBACK(+[](GtkGestureDrag*, double dx, double, gpointer self) {
                     static_cast<HomeTabView*>(self)->onDragEnd(dx);
                   }),
                   this);
  // A sideways two-finger swipe on a touchpad arrives as smooth scrolling; the lists keep every scroll
  // they use (the vertical ones), the view takes what they leave.
  scroll_ = gtk_event_controller_scroll_new(GTK_WIDGET(gobj()), GTK_EVENT_CONTROLLER_SCROLL_HORIZONTAL);
  gtk_event_controller_set_propagation_phase(scroll_, GTK_PHASE_BUBBLE);
  g_signal_connect(scroll_, "scroll", G_CALLBACK(+[](GtkEventControllerScroll*, double dx, double dy, gpointer self) {
                     static_cast<HomeTabView*>(self)->onSwipe(dx, dy);
                   }),
                   this);
  g_signal_connect(scroll_, "scroll-end", G_CALLBACK(+[](GtkEventControllerScroll*, gpointer self) {
                     auto* view = static_cast<HomeTabView*>(self);
                     view->swipe_ = 0;
                     view->swiped_ = false;
                   }),
                   this);
}

HomeTabView::~HomeTabView() {
  if (drag_ != nullptr) g_object_unref(drag_);
  if (scroll_ != nullptr) g_object_unref(scroll_);
}

void HomeTabView::setPages(std::vector<HomeTabPage> pages) {
  const std::size_t oldCount = pages_.size();
  // Pages that stay keep their widget (and what it shows); the others go, with their listeners.
  std::map<std::string, Gtk::Widget*> kept;
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    if (built_[i] != nullptr) kept[pages_[i].key] = built_[i];
  }
  std::vector<Gtk::Widget*> built(pages.size(), nullptr);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (auto found = kept.find(pages[i].key); found != kept.end()) {
      built[i] = found->second;
      kept.erase(found);
    }
  }
  for (auto& [key, widget] : kept) {
    stack_.remove(*widget);  // managed: destroyed here
  }
  // The stack's children follow the page order, so the slide runs the right way.
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (built[i] != nullptr) stack_.child_property_position(*built[i]) = static_cast<int>(i);
  }
  pages_ = std::move(pages);
  built_ = std::move(built);
  rebuildTabs();
  const std::size_t next = oldCount == 0 ? (pages_.size() > 1 ? 1 : 0) : pageAfterTabsChanged(selected_, oldCount, pages_.size());
  selected_ = next;
  select(next);
}

void HomeTabView::rebuildTabs() {
  for (Gtk::Button* tab : tabs_) bar_.remove(*tab);
  tabs_.clear();
  const int iconSize = 18;
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    const HomeTabPage& page = pages_[i];
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->get_style_context()->add_class("home-tab");
    button->set_name("home-tab-" + std::to_string(i));
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    if (page.drawer) {
      row->pack_start(*ulo::makeIcon(ulo::UloIcon::menu, iconSize), Gtk::PACK_SHRINK);
      button->set_tooltip_text("Menu");
    } else {
      row->pack_start(*homeTabEntryIcon(page.icon, iconSize), Gtk::PACK_SHRINK);
      if (!page.name.empty()) {
        auto* label = Gtk::make_managed<Gtk::Label>(page.name);
        label->get_style_context()->add_class("home-tab-label");
        row->pack_start(*label, Gtk::PACK_SHRINK);
      } else {
        button->set_tooltip_text(page.icon.value_or(""));
      }
    }
    button->add(*row);
    button->signal_clicked().connect([this, i] { select(i); });
    bar_.pack_start(*button, Gtk::PACK_SHRINK);
    tabs_.push_back(button);
  }
  bar_.show_all();
}

void HomeTabView::ensureBuilt(std::size_t index) {
  if (index >= pages_.size() || built_[index] != nullptr) return;
  Gtk::Widget* widget = pages_[index].build ? pages_[index].build() : Gtk::make_managed<Gtk::Box>();
  widget->set_name("home-page-" + pages_[index].key);
  stack_.add(*widget, pages_[index].key);
  widget->show();
  built_[index] = widget;
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    if (built_[i] != nullptr) stack_.child_property_position(*built_[i]) = static_cast<int>(i);
  }
}

void HomeTabView::select(std::size_t index) {
  if (pages_.empty()) return;
  if (index >= pages_.size()) index = pages_.size() - 1;
  ensureBuilt(index);
  const bool changed = index != selected_;
  selected_ = index;
  stack_.set_visible_child(*built_[index]);
  markSelected();
  (void)changed;
  selectedSignal_.emit(index);
}

void HomeTabView::markSelected() {
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    auto style = tabs_[i]->get_style_context();
    if (i == selected_) {
      style->add_class("selected");
    } else {
      style->remove_class("selected");
    }
  }
}

Gtk::Widget* HomeTabView::pageWidget(std::size_t index) const { return index < built_.size() ? built_[index] : nullptr; }

Gtk::Button* HomeTabView::tabButton(std::size_t index) const { return index < tabs_.size() ? tabs_[index] : nullptr; }

void HomeTabView::onDragEnd(double dx) {
  select(pageAfterDrag(selected_, dx, get_allocated_width(), pages_.size()));
}

void HomeTabView::onSwipe(double dx, double dy) {
  if (swiped_ || std::abs(dx) < std::abs(dy)) return;
  // Touchpad deltas come in tenths of a pixel's travel; a swipe pages once, at the threshold.
  swipe_ -= dx * 10;
  const std::size_t next = pageAfterDrag(selected_, swipe_, get_allocated_width(), pages_.size());
  if (next != selected_) {
    swiped_ = true;
    select(next);
  }
}

bool HomeTabView::on_key_press_event(GdkEventKey* event) {
  if ((event->state & GDK_CONTROL_MASK) != 0) {
    if (event->keyval == GDK_KEY_Page_Up && selected_ > 0) {
      select(selected_ - 1);
      return true;
    }
    if (event->keyval == GDK_KEY_Page_Down && selected_ + 1 < pages_.size()) {
      select(selected_ + 1);
      return true;
    }
  }
  return Gtk::Overlay::on_key_press_event(event);
}

}  // namespace murmel::home
