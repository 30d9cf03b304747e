/*
 * Keeps one process-wide table from screen names to builder functions and turns a screen request
 * into a widget. buildScreen tries the registered builder first, then the bare shell body, then a
 * page showing only the screen's name, so a builder has to be registered before the first request
 * that needs it.
 */
#include "murmel/app_router/screens.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <map>

namespace murmel {
namespace {

// Made on first use, so a registration that runs during static initialisation finds the map ready
// whatever the link order.
std::map<std::string, ScreenBuilder, std::less<>>& registry() {
  static std::map<std::string, ScreenBuilder, std::less<>> builders;
  return builders;
}

}  // namespace

void registerScreen(const std::string& screen, ScreenBuilder builder) { registry()[screen] = std::move(builder); }

bool hasRegisteredScreen(const std::string& screen) { return registry().contains(screen); }

Gtk::Widget* buildScreen(const ScreenRequest& request, router::BuildContext& context) {
  // An empty builder, or one that returns null, falls through to the fallbacks below.
  if (const auto found = registry().find(request.screen); found != registry().end() && found->second) {
    if (Gtk::Widget* widget = found->second(request, context)) return widget;
  }
  // A shell without its view (a test without the screens) shows the branch alone.
  if (context.shell != nullptr && context.shellBody != nullptr) {
    auto* box = Gtk::make_managed<Gtk::Box>();
    box->pack_start(*context.shellBody, Gtk::PACK_EXPAND_WIDGET);
    box->show_all();
    return box;
  }
  return plainScreenPage(request.screen);
}

Gtk::Widget* plainScreenPage(const std::string& screen) {
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  page->get_style_context()->add_class("brindle-scaffold");
  auto* label = Gtk::make_managed<Gtk::Label>(screen);
  label->get_style_context()->add_class("title-large");
  label->set_name("screen-name");
  page->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  page->show_all();
  return page;
}

}  // namespace murmel
