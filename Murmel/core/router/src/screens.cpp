#include "murmel/app_router/screens.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include <map>

#include "murmel/authentication/authentication.h"
#include "murmel/router/router.h"
#include "murmel/state/container.h"

namespace murmel {
namespace {

std::map<std::string, ScreenBuilder, std::less<>>& registry() {
  static std::map<std::string, ScreenBuilder, std::less<>> builders;
  return builders;
}

// Keeps the shell's rail to signed-in users: the sign-in pages live in the home branch too.
class ShellBox : public Gtk::Box {
 public:
  ShellBox() : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL) {}
  state::Subscription watching;
};

// The navigation shells until the real ones exist: one button per branch beside the branch shown.
// A click on the branch already shown takes it back to its first page.
Gtk::Widget* plainShell(router::BuildContext& context, state::ProviderContainer* container) {
  auto* box = Gtk::make_managed<ShellBox>();
  box->get_style_context()->add_class("brindle-scaffold");
  auto* rail = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  rail->set_size_request(72, -1);
  rail->set_border_width(4);
  router::NavigationShell* shell = context.shell;
  for (std::size_t i = 0; i < shell->branchCount(); ++i) {
    std::string label = shell->branchNavigator(static_cast<int>(i)).key().debugLabel();
    if (label.rfind("murmel_", 0) == 0) label.erase(0, 7);
    auto* button = Gtk::make_managed<Gtk::Button>(label);
    button->set_relief(Gtk::RELIEF_NONE);
    button->set_name("branch-" + std::to_string(i));
    const int index = static_cast<int>(i);
    button->signal_clicked().connect([shell, index] { shell->goBranch(index, index == shell->currentIndex()); });
    rail->pack_start(*button, Gtk::PACK_SHRINK);
  }
  box->pack_start(*rail, Gtk::PACK_SHRINK);
  box->pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
  box->pack_start(*context.shellBody, Gtk::PACK_EXPAND_WIDGET);
  box->show_all();
  if (container != nullptr) {
    auto* separator = box->get_children().at(1);
    rail->set_no_show_all(true);
    separator->set_no_show_all(true);
    box->watching = container->listen(
        authenticationStateProvider,
        [rail, separator](const AuthenticationState& state) {
          rail->set_visible(state.isAuthenticated());
          separator->set_visible(state.isAuthenticated());
        },
        true);
  }
  return box;
}

}  // namespace

void registerScreen(const std::string& screen, ScreenBuilder builder) { registry()[screen] = std::move(builder); }

bool hasRegisteredScreen(const std::string& screen) { return registry().contains(screen); }

Gtk::Widget* buildScreen(const ScreenRequest& request, router::BuildContext& context) {
  if (const auto found = registry().find(request.screen); found != registry().end() && found->second) {
    if (Gtk::Widget* widget = found->second(request, context)) return widget;
  }
  if (context.shell != nullptr && context.shellBody != nullptr) return plainShell(context, request.container);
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
