#include "murmel/main/brindle_app.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/settings.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "murmel/app_router/routes.h"
#include "murmel/l10n/app_localization_delegate.h"
#include "murmel/l10n/s.h"
#include "murmel/l10n/toolkit_language.h"
#include "murmel/main/shortcuts.h"
#include "murmel/provider_logger/video_autopause_observer.h"
#include "murmel/services/device_info.h"
#include "murmel/services/platform_brightness.h"
#include "murmel/services/root_view_handle.h"
#include "murmel/startup/theme_providers.h"
#include "ulo/widgets/children.h"
#include "ulo/widgets/focus_reveal.h"

namespace murmel {
namespace {

router::RouteKind routeKindOf(DialogKind kind) {
  switch (kind) {
    case DialogKind::heroDialog: return router::RouteKind::heroDialog;
    case DialogKind::modalSheet: return router::RouteKind::modalSheet;
    case DialogKind::dialog: break;
  }
  return router::RouteKind::dialog;
}

bool isTextField(const Gtk::Widget* widget) {
  return dynamic_cast<const Gtk::Entry*>(widget) != nullptr || dynamic_cast<const Gtk::TextView*>(widget) != nullptr;
}

bool canScroll(Gtk::ScrolledWindow& view, bool horizontal) {
  auto adjustment = horizontal ? view.get_hadjustment() : view.get_vadjustment();
  return adjustment->get_upper() - adjustment->get_lower() > adjustment->get_page_size() + 0.5;
}

// The mapped widgets of type W below `root` (itself included), the largest on screen first.
template <typename W>
std::vector<W*> shownBelow(Gtk::Widget& root) {
  std::vector<W*> found;
  std::function<void(Gtk::Widget&)> visit = [&](Gtk::Widget& widget) {
    if (!widget.get_mapped()) return;
    if (auto* typed = dynamic_cast<W*>(&widget)) found.push_back(typed);
    if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
      for (Gtk::Widget* child : container->get_children()) visit(*child);
    }
  };
  visit(root);
  std::stable_sort(found.begin(), found.end(), [](W* a, W* b) {
    return a->get_allocated_width() * a->get_allocated_height() > b->get_allocated_width() * b->get_allocated_height();
  });
  return found;
}

// The widget of type W (that `keep` accepts) nearest to `focus`: one around it, else the largest shown in
// the nearest part of the window around it that has one (the rail's focus finds the page's list), else
// the largest shown below `root` when nothing has the focus.
template <typename W>
W* nearestTo(Gtk::Widget* focus, Gtk::Widget& root, const std::function<bool(W&)>& keep) {
  for (Gtk::Widget* at = focus; at != nullptr; at = at->get_parent()) {
    if (auto* typed = dynamic_cast<W*>(at); typed != nullptr && keep(*typed)) return typed;
  }
  for (Gtk::Widget* at = focus != nullptr ? focus : &root; at != nullptr; at = at->get_parent()) {
    for (W* candidate : shownBelow<W>(*at)) {
      if (keep(*candidate)) return candidate;
    }
    if (at == &root) break;
  }
  return nullptr;
}

// Scrolls the scroll view of the focused page by a line or a page; false when there is none.
bool scroll(Gtk::Widget* focus, Gtk::Widget& root, Intent intent) {
  const bool horizontal = intent == Intent::scrollLeftLine || intent == Intent::scrollRightLine;
  Gtk::ScrolledWindow* view = nearestTo<Gtk::ScrolledWindow>(
      focus, root, [horizontal](Gtk::ScrolledWindow& v) { return canScroll(v, horizontal); });
  if (view == nullptr) return false;
  auto adjustment = horizontal ? view->get_hadjustment() : view->get_vadjustment();
  const bool page = intent == Intent::scrollUpPage || intent == Intent::scrollDownPage;
  const bool back = intent == Intent::scrollUpLine || intent == Intent::scrollLeftLine || intent == Intent::scrollUpPage;
  const double step = page ? adjustment->get_page_increment() : adjustment->get_step_increment();
  const double target = adjustment->get_value() + (back ? -step : step);
  adjustment->set_value(std::clamp(target, adjustment->get_lower(), adjustment->get_upper() - adjustment->get_page_size()));
  return true;
}

}  // namespace

const std::vector<l10n::Locale>& BrindleApp::supportedLocales() {
  static const std::vector<l10n::Locale> locales = [] {
    std::vector<l10n::Locale> list;
    for (const char* name : {"en", "ar", "de", "es", "fi", "fr", "id", "ja", "ka", "ko", "ms", "no", "ru", "sv", "th",
                             "tr", "zh_CN", "zh_HK", "zh_TW"}) {
      list.push_back(l10n::parseLocale(name));
    }
    return list;
  }();
  return locales;
}

BrindleApp::BrindleApp(state::ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), container_(container) {
  set_hexpand(true);
  set_vexpand(true);
  // Every click passes here on its way up, so a click outside a text field can take its focus away.
  auto* clicks = Gtk::make_managed<Gtk::EventBox>();
  clicks->set_visible_window(false);
  clicks->signal_button_press_event().connect(sigc::mem_fun(*this, &BrindleApp::onButtonPress));
  overlay_ = Gtk::make_managed<OverlayHost>();
  clicks->add(*overlay_);
  pack_start(*clicks, Gtk::PACK_EXPAND_WIDGET);
  rootViewHandle().attachOverlay(*overlay_);

  // The overlay host's dialogs sit above the pages as a pushed route would.
  std::weak_ptr<VideoAutopauseObserver> observer = container_.read(videoAutoPauseObserver);
  overlay_->signalDialogPushed().connect([observer](DialogRoute& dialog) {
    if (auto self = observer.lock()) self->routePushed(routeKindOf(dialog.kind()));
  });

  const auto rebuild = [this](const auto&) { build(); };
  subscriptions_.push_back(container_.listen(platformBrightnessProvider, rebuild));
  subscriptions_.push_back(container_.listen(lightThemeProvider, rebuild));
  subscriptions_.push_back(container_.listen(darkThemeProvider, rebuild));
  subscriptions_.push_back(container_.listen(localePreferencesProvider, rebuild));
  subscriptions_.push_back(container_.listen(routerProvider(), rebuild));
  build();
  show_all();
}

BrindleApp::~BrindleApp() {
  subscriptions_.clear();
  pageChanges_.close();
  keys_.disconnect();
  focusMoved_.disconnect();
  destroyReplaced();
  rootViewHandle().setPushNamed({});
  rootViewHandle().detachOverlay(*overlay_);
}

void BrindleApp::build() {
  // Read, not watched: a change of the device information alone does not rebuild the view.
  const DeviceInfo& device = container_.read(deviceInfoProvider);
  title_ = device.packageInfo ? device.packageInfo->appName : "Murmel";

  const ulo::Brightness mode = container_.read(platformBrightnessProvider);
  const BrindleTheme& theme = mode == ulo::Brightness::light ? container_.read(lightThemeProvider)
                                                            : container_.read(darkThemeProvider);
  // Another theme fades in over the picture of the window as it was, unless the desktop asks for no
  // animations.
  const bool animate = Gtk::Settings::get_default() && Gtk::Settings::get_default()->property_gtk_enable_animations();
  if (animate && shownTheme_ && !(theme == *shownTheme_)) fade_.capture(*this);
  shownTheme_ = theme;
  themeMode_ = mode;
  themeName_ = theme.name();
  css_.apply(theme);

  static const l10n::AppLocalizationDelegate delegate(supportedLocales());
  const l10n::Locale previousLocale = locale_;
  locale_ = delegate.resolve(container_.read(localePreferencesProvider).selectLocale.locale);
  delegate.load(locale_);
  l10n::useToolkitLanguage(locale_);
  // Arabic lays the whole window out from the right: every widget without a direction of its own
  // follows the default, and GTK picks the mirrored variants of directional icons.
  const Gtk::TextDirection direction = locale_.languageCode == "ar" ? Gtk::TEXT_DIR_RTL : Gtk::TEXT_DIR_LTR;
  if (Gtk::Widget::get_default_direction() != direction) Gtk::Widget::set_default_direction(direction);

  // Pages take their texts when they are built: a new language builds the pages at the router's
  // current location again.
  const auto& router = container_.read(routerProvider());
  if (routerView_ == nullptr || routerView_->sharedRouter() != router || locale_ != previousLocale) showRouter(router);
}

bool BrindleApp::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const bool handled = Gtk::Box::on_draw(cr);
  fade_.paintOver(cr);
  return handled;
}

void BrindleApp::showRouter(const std::shared_ptr<router::Router>& router) {
  if (routerView_ != nullptr) {
    // The view replaced goes with all its pages (kept, they listened on, and an old home page ran its
    // update check and showed the notice once more), but on the next turn of the loop: the change that
    // asked for a new view may come from one of its pages, whose handler is still running.
    overlay_->remove();
    replaced_.push_back(routerView_);
    if (!replacedIdle_.connected()) {
      replacedIdle_ = Glib::signal_idle().connect([this] {
        destroyReplaced();
        return false;
      });
    }
  }
  routerView_ = Gtk::make_managed<router::RouterView>(router);
  overlay_->add(*routerView_);
  routerView_->show();
  std::weak_ptr<router::Router> weak = router;
  // Leaving a page takes its notices with it.
  pageChanges_ = router->listen([this, weak, shown = router->location()]() mutable {
    auto current = weak.lock();
    if (!current || current->location() == shown) return;
    shown = current->location();
    overlay_->pageChanged();
  });
  rootViewHandle().setPushNamed([weak](const std::string& name, const RouteQuery& query) {
    if (auto current = weak.lock()) (void)current->pushNamed(name, {}, query);
  });
}

void BrindleApp::destroyReplaced() {
  replacedIdle_.disconnect();
  for (Gtk::Widget* view : std::exchange(replaced_, {})) ulo::destroyRemoved(*view);
}

void BrindleApp::on_realize() {
  Gtk::Box::on_realize();
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) {
    keys_.disconnect();
    keys_ = window->signal_key_press_event().connect(sigc::mem_fun(*this, &BrindleApp::onKeyPress), false);
    // A control the keys reached stands wholly in view; one the pointer took is where the pointer was.
    focusMoved_.disconnect();
    focusMoved_ = window->signal_set_focus().connect(
        [](Gtk::Widget* focus) {
          GdkEvent* event = gtk_get_current_event();
          const bool byKey = event != nullptr && event->type == GDK_KEY_PRESS;
          if (event != nullptr) gdk_event_free(event);
          if (focus != nullptr && byKey) ulo::revealFocus(*focus);
        },
        true);
  }
}

bool BrindleApp::onKeyPress(GdkEventKey* event) {
  if (routerView_ == nullptr) return false;
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  Gtk::Widget* focus = window != nullptr ? window->get_focus() : nullptr;
  const auto intent = intentFor(event->keyval, event->state);
  if (!intent) return false;
  switch (*intent) {
    case Intent::dismiss: {
      router::Navigator& root = routerView_->router().rootNavigator();
      const auto top = root.top();
      if (top && !top->opaque() && top->barrierDismissible()) return root.pop();
      return false;  // the overlay host closes its own dialogs
    }
    case Intent::focusLeft:
    case Intent::focusRight:
    case Intent::focusUp:
    case Intent::focusDown:
    case Intent::scrollLeftLine:
    case Intent::scrollRightLine:
      // A one-line field keeps the arrows (with Ctrl: by words); the window would move the focus out of it
      // on every arrow the field does not use.
      if (dynamic_cast<Gtk::Entry*>(focus) != nullptr) {
        gtk_window_propagate_key_event(window->gobj(), event);
        return true;
      }
      if (*intent == Intent::scrollLeftLine || *intent == Intent::scrollRightLine) {
        return !isTextField(focus) && scroll(focus, *routerView_, *intent);
      }
      return false;
    case Intent::scrollUpLine:
    case Intent::scrollDownLine:
      // A one-line field has no lines to move between: the page around it scrolls, as with Page Down.
      if (dynamic_cast<Gtk::TextView*>(focus) != nullptr) return false;
      if (dynamic_cast<Gtk::Entry*>(focus) != nullptr) {
        (void)scroll(focus, *routerView_, *intent);
        return true;
      }
      return scroll(focus, *routerView_, *intent);
    case Intent::scrollUpPage:
    case Intent::scrollDownPage:
      // A one-line field has no pages of its own: the page around it scrolls (the search results).
      if (dynamic_cast<Gtk::TextView*>(focus) != nullptr) return false;
      return scroll(focus, *routerView_, *intent);
    default:
      // Activation, Tab and the arrows' focus moves are the widgets' and the window's own; text fields
      // keep the arrows.
      return false;
  }
}

bool BrindleApp::onButtonPress(GdkEventButton* event) {
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  Gtk::Widget* focus = window != nullptr ? window->get_focus() : nullptr;
  if (!isTextField(focus)) return false;
  GtkWidget* target = gtk_get_event_widget(reinterpret_cast<GdkEvent*>(event));
  if (target != nullptr && (target == focus->gobj() || gtk_widget_is_ancestor(target, focus->gobj()))) return false;
  window->unset_focus();
  return false;
}

}  // namespace murmel
