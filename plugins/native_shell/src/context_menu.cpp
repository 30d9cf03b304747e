#include <glibmm/main.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/separatormenuitem.h>

#include "murmel/log/logger.h"
#include "native_shell_parts.h"

namespace plugins::native_shell {
namespace {

// One shown menu. GTK deactivates a menu before it activates the chosen item, so the outcome is
// reported from the main loop after both, once, and the menu is deleted there (never inside one of its
// own signals).
struct MenuSession {
  std::function<void(std::optional<std::string>)> onClosed;
  std::optional<std::string> chosen;
  std::unique_ptr<Gtk::Menu> menu;
  bool closing = false;

  static void close(const std::shared_ptr<MenuSession>& session) {
    if (session->closing) return;
    session->closing = true;
    Glib::signal_idle().connect_once([session] {
      auto onClosed = std::move(session->onClosed);
      auto chosen = std::move(session->chosen);
      session->menu.reset();  // drops the signal slots that keep the session alive
      if (onClosed) onClosed(std::move(chosen));
    });
  }
};

}  // namespace

Gtk::Menu* popUpContextMenu(Gtk::Widget& anchor, int x, int y, const std::vector<MenuItem>& items,
                            std::function<void(std::optional<std::string>)> onClosed) {
  auto session = std::make_shared<MenuSession>();
  session->onClosed = std::move(onClosed);
  session->menu = std::make_unique<Gtk::Menu>();
  Gtk::Menu& menu = *session->menu;
  for (const auto& item : items) {
    if (item.separator) {
      menu.append(*Gtk::make_managed<Gtk::SeparatorMenuItem>());
      continue;
    }
    auto* entry = Gtk::make_managed<Gtk::MenuItem>(item.label);
    entry->set_sensitive(item.enabled);
    entry->signal_activate().connect([weak = std::weak_ptr<MenuSession>(session), id = item.id] {
      if (auto s = weak.lock()) s->chosen = id;
    });
    menu.append(*entry);
  }
  menu.show_all();
  // The menu holds the session until it closes; close() breaks that cycle.
  menu.signal_deactivate().connect([session] { MenuSession::close(session); });

  GdkWindow* window = gtk_widget_get_window(anchor.gobj());
  if (window == nullptr || !anchor.get_mapped()) {
    murmel::log::Logger::get("ContextMenu")
        .warning("cannot show a context menu on a widget that is not shown");
    MenuSession::close(session);
    return nullptr;
  }
  // A widget without a window of its own draws in its parent's, at its allocation.
  GdkRectangle rect{x, y, 1, 1};
  if (!anchor.get_has_window()) {
    const Gtk::Allocation allocation = anchor.get_allocation();
    rect.x += allocation.get_x();
    rect.y += allocation.get_y();
  }
  gtk_menu_popup_at_rect(menu.gobj(), window, &rect, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
  return &menu;
}

namespace {

class GtkContextMenu final : public ContextMenu {
 public:
  void show(Gtk::Widget& anchor, int x, int y, std::vector<MenuItem> items,
            std::function<void(std::optional<std::string>)> onClosed) override {
    (void)popUpContextMenu(anchor, x, y, items, std::move(onClosed));
  }
};

}  // namespace

std::shared_ptr<ContextMenu> createContextMenu() {
  return std::make_shared<GtkContextMenu>();
}

}  // namespace plugins::native_shell
